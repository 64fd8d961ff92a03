#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${TARNLOW_BUILD_DIR:-build/release}"
scripts/install-deps.sh
# A user's build never fails on a warning a newer compiler adds (CI builds with warnings as errors).
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNLOW_TESTS=OFF -DTARNLOW_UNITY=ON \
    -DTARNLOW_WERROR=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

program="$build_dir/bin/tarnlow_standalone"
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Built the service libraries in $build_dir/lib. The standalone editor ($program) is not built yet;"
echo "this command will start it once it exists."
