#!/bin/sh
# The thread sanitizer build's check of its suppressions (TsanPlantedRaces.cpp beside it): every planted race of the
# project's own kind is reported, naming the planted function, and Qt's own hand-overs between threads are not.
# Usage: tsan-planted-races.sh <tsan_planted_races program>
program=$1
status=0
output=$(mktemp)
for case in posted:plantedWorkerWrite list:plantedStaleRead image:plantedPixelWrite marshall:plantedCaptureWrite; do
    name=${case%%:*}
    planted=${case#*:}
    "$program" "$name" >"$output" 2>&1
    code=$?
    if [ "$code" -eq 66 ] && grep -q "WARNING: ThreadSanitizer: data race" "$output" && grep -q "$planted" "$output"; then
        echo "$name: reported, as it must be"
    else
        echo "$name: the planted race in $planted was not reported (exit code $code); the suppressions hide it:"
        cat "$output"
        status=1
    fi
done
"$program" qt-own >"$output" 2>&1
code=$?
if [ "$code" -eq 0 ] && ! grep -q "ThreadSanitizer" "$output"; then
    echo "qt-own: no report, as Qt's own hand-overs are suppressed"
else
    echo "qt-own: Qt's own work was reported or did not finish (exit code $code):"
    cat "$output"
    status=1
fi
rm -f "$output"
exit $status
