#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a given time.
# Usage: scripts/fuzz.sh [seconds per target, default 60; 0 builds the targets and runs none] [target ...]
#   TARNLOW_FUZZ_DIR  build folder (default build/fuzz); corpora grow in <build>/corpus/<target>
#   TARNLOW_JOBS      build jobs (default: all cores)
#   TARNLOW_FUZZ_DEBUG_INFO=OFF  no debug info (a build that only checks that the targets compile; a finding's
#                     stack then names functions without file and line)
#   TARNLOW_FUZZ_UNITY=OFF  each library source compiled on its own (default: in unity batches, as CI builds them;
#                     about a third of the compile time)
# Each corpus starts from seeds the target's own writers make and from the inputs kept for it in
# fuzz/seeds/<target>/ (those that once showed a fault). A crash leaves its input in <build>/findings/<target>
# and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
build_dir="${TARNLOW_FUZZ_DIR:-build/fuzz}"
jobs="${TARNLOW_JOBS:-$(nproc)}"
all=(model_events_fuzz catalogue_fuzz container_fuzz payload_text_fuzz sample_file_fuzz waveform_fuzz older_file_fuzz genericeditor_state_fuzz part_clipboard_fuzz)
targets=("${@:-${all[@]}}")

scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNLOW_FUZZ=ON -DTARNLOW_FUZZ_DEBUG_INFO="${TARNLOW_FUZZ_DEBUG_INFO:-ON}" \
    -DTARNLOW_UNITY="${TARNLOW_FUZZ_UNITY:-ON}" -DTARNLOW_TESTS=OFF -DTARNLOW_BENCH=OFF \
    >/dev/null
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"
[ "$seconds" != 0 ] || exit 0

status=0
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for target in "${targets[@]}"; do
    corpus="$build_dir/corpus/$target"
    findings="$build_dir/findings/$target"
    mkdir -p "$corpus" "$findings"
    TARNLOW_FUZZ_SEEDS="$corpus" "$build_dir/bin/$target"
    if [ -d "fuzz/seeds/$target" ]; then cp fuzz/seeds/"$target"/* "$corpus/"; fi
    echo "== $target: ${seconds} s from $(ls "$corpus" | wc -l) inputs"
    if ! "$build_dir/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" 2>"$build_dir/$target.log"; then
        status=1
        echo "!! $target found a fault: see $build_dir/$target.log and $findings" >&2
    fi
    grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec|^#[0-9]+.*DONE" "$build_dir/$target.log" || true
done
exit $status
