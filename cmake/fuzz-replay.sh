#!/bin/sh
# Replays a fuzz target (built without the fuzzing engine, fuzz/ReplayMain.cpp) over the seeds its own writers make
# and over the inputs kept in the source tree for it (fuzz/seeds/<target>/, if any: reproducers of mended findings).
# Usage: fuzz-replay.sh <program> <kept inputs folder>
program=$1
kept=$2
seeds=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-seeds.XXXXXX") || exit 1
status=0
if TARNLOW_FUZZ_SEEDS="$seeds" "$program"; then
    if [ -d "$kept" ]; then
        "$program" "$seeds" "$kept" || status=$?
    else
        "$program" "$seeds" || status=$?
    fi
else
    status=$?
    echo "$program could not write its seeds" >&2
fi
rm -rf "$seeds"
exit $status
