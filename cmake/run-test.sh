#!/bin/sh
# Runs one test program in a fresh home folder: HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR point into a new
# temporary folder that is removed afterwards, so no test reads the user's settings or leaves any behind.
# Usage: run-test.sh <program> [arguments...]
home=$(mktemp -d "${TMPDIR:-/tmp}/tarnlow-test.XXXXXX") || exit 1
mkdir -p "$home/.config" "$home/runtime" && chmod 700 "$home/runtime"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" "$@"
status=$?
rm -rf "$home"
exit $status
