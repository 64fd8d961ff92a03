#!/bin/sh
# The release check's report of the cases that skipped themselves (scripts/skipped-cases.sh), over a real skip:
# the journey run with Xvfb hidden from the PATH skips every case and exits 0, as ctest sees it "Passed"; the
# report names each of its cases with the reason.
# Usage: skip-report-test.sh <journey program> <scripts/skipped-cases.sh>
folder=$(mktemp -d "${TMPDIR:-/tmp}/tarnlow-skips.XXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/path" "$folder/results" || exit 1
env PATH="$folder/path" "$1" --gtest_brief=1 --gtest_output="xml:$folder/results/standalone_journey.0.xml" \
    >"$folder/output" 2>&1
status=$?
if [ $status -ne 0 ]; then
    echo "the journey without Xvfb exited with $status, where a skip exits 0:"
    cat "$folder/output"
    exit 1
fi
report=$(bash "$2" "$folder/results") || exit 1
echo "$report"
cases=$(grep -c '<testcase ' "$folder/results/standalone_journey.0.xml")
named=$(printf '%s\n' "$report" |
    grep -c '^standalone_journey\.0: StandaloneJourney\.[A-Za-z0-9_]*: no X display for the journey: Xvfb is not installed')
if [ "$cases" -eq 0 ] || [ "$named" -ne "$cases" ]; then
    echo "the report names $named of the journey's $cases cases"
    exit 1
fi
