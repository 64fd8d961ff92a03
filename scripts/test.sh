#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test (AddressSanitizer + UBSan build).
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${TARNLOW_BUILD_DIR:-build/test}"
jobs="${TARNLOW_JOBS:-$(nproc)}"

scripts/install-deps.sh

start=$(date +%s)
cmake -S . -B "$build_dir" -G Ninja -DTARNLOW_SANITIZE=ON -DTARNLOW_BENCH=ON >/dev/null
cmake --build "$build_dir" -j "$jobs"
built=$(date +%s)
echo "build: $((built - start)) s"

status=0
ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --timeout 300 "$@" || status=$?
echo "tests: $(( $(date +%s) - built )) s"
exit $status
