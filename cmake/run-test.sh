#!/bin/sh
# Runs one test program in a fresh home folder: HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR point into a new
# temporary folder that is removed afterwards, so no test reads the user's settings or leaves any behind, and
# what a test leaves in its temporary folder (a crashed test cannot clean up) goes with it.
# Usage: run-test.sh <program> [arguments...]
home=$(mktemp -d "${TMPDIR:-/tmp}/tarnlow-test.XXXXXX") || exit 1
mkdir -p "$home/.config" "$home/runtime" "$home/tmp" && chmod 700 "$home/runtime"
# Others may pass through (not list) the home and its temporary folder: a test of file permissions runs its case
# as another, ordinary user, in a folder of that user's inside TMPDIR.
chmod 711 "$home" "$home/tmp"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" "$@"
status=$?
rm -rf "$home"
exit $status
