#!/usr/bin/env bash
# Names the cases that skipped themselves (GTEST_SKIP) in the GoogleTest results under a folder, one a line:
# "<results file>: <suite>.<case>: <reason>". A program whose cases skip exits 0, so ctest counts it as passed;
# only its results tell. Prints nothing when no case skipped; fails when the folder holds no results at all.
# Usage: scripts/skipped-cases.sh <build>/test-results
set -euo pipefail
folder="${1:?usage: scripts/skipped-cases.sh <results folder>}"
shopt -s nullglob
files=("$folder"/*.xml)
if [ ${#files[@]} -eq 0 ]; then
    echo "no test results in $folder" >&2
    exit 1
fi
for file in "${files[@]}"; do
    # GoogleTest writes each case's element on a line of its own, the reason in the skipped element after it
    # ("file:line", a line break and the message, the breaks as &#x0A;).
    awk -v results="$(basename "$file" .xml)" '
        function attribute(line, name,    value) {
            value = line
            if (!sub(".* " name "=\"", "", value))
                return ""
            sub(/".*/, "", value)
            return value
        }
        function finish() {
            if (open) {
                print results ": " suite "." name (reason == "" ? "" : ": " reason)
                open = 0
            }
        }
        /<testcase / {
            finish()
            if ($0 ~ /result="skipped"/) {
                open = 1
                name = attribute($0, "name")
                suite = attribute($0, "classname")
                reason = ""
            }
            next
        }
        open && /<skipped message="/ {
            reason = attribute($0, "message")
            gsub(/&#x0A;/, " ", reason)
            sub(/^[^ ]* /, "", reason)
            sub(/^Skipped /, "", reason)
            gsub(/&quot;/, "\"", reason)
            gsub(/&apos;/, "\047", reason)
            gsub(/&lt;/, "<", reason)
            gsub(/&gt;/, ">", reason)
            gsub(/&amp;/, "\\&", reason)
        }
        /<\/testcase>/ { finish() }
        END { finish() }' "$file"
done
