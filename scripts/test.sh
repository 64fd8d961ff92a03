#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test (AddressSanitizer + UBSan build), and every
# benchmark once as a smoke test.
# Usage: scripts/test.sh [extra ctest arguments]
# TARNLOW_SANITIZE=thread (with TARNLOW_BUILD_DIR=build/tsan) gives the ThreadSanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${TARNLOW_BUILD_DIR:-build/test}"
jobs="${TARNLOW_JOBS:-$(nproc)}"

scripts/install-deps.sh

start=$(date +%s)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNLOW_SANITIZE="${TARNLOW_SANITIZE:-ON}" -DTARNLOW_BENCH=ON \
    -DTARNLOW_WERROR=ON -DTARNLOW_UNITY=ON >/dev/null
cmake --build "$build_dir" -j "$jobs"
built=$(date +%s)
echo "build: $((built - start)) s"

# Each shard leaves its results here; the old ones must not count again.
rm -rf "$build_dir/test-results"
status=0
# A test entry that runs longer than this is taken for hung. The thread sanitizer runs the same code several times
# slower than the address sanitizer (its programs are also cut into more shards, cmake/Tarnlow.cmake), so its
# limit is scaled with it.
timeout=600
if [ "${TARNLOW_SANITIZE:-ON}" = thread ]; then
    timeout=1800
fi
ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --timeout "$timeout" "$@" || status=$?
echo "tests: $(($(date +%s) - built)) s"
cases=$(cat "$build_dir"/test-results/*.xml 2>/dev/null | grep -o '<testsuites tests="[0-9]*"' | grep -o '[0-9]*' |
    awk '{ n += $1 } END { print n + 0 }')
echo "test cases run: $cases"
exit $status
