#!/usr/bin/env bash
# Installs what is missing, builds the editor (Release, without the tests) and starts the standalone program
# from the build's stage, so that it loads the libraries and the plug-in just built. The arguments go to the
# program (a file to open, --simulated-instrument[=A|B]); its exit code is this command's.
set -euo pipefail

here="$(pwd)"
cd "$(dirname "$0")/.."

build_dir="${TARNLOW_BUILD_DIR:-build/release}"
scripts/install-deps.sh
# A user's build never fails on a warning a newer compiler adds (CI builds with warnings as errors).
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNLOW_TESTS=OFF -DTARNLOW_UNITY=ON \
    -DTARNLOW_WERROR=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

stage="$(cd "$build_dir" && pwd)/stage"
program="$stage/bin/tarnlow_standalone"
echo "Starting $program"
# A file named relative to where the command was given is found from there.
cd "$here"
TARNLOW_ROOT="$stage" exec "$program" "$@"
