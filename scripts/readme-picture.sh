#!/usr/bin/env bash
# Refreshes the README's picture of the main window (docs/main-window.png) from the one the build draws
# (<build>/snapshots/maineditor_mix_edit.png, written by the CTest entry maineditor_snapshots), and commits
# nothing: the change is reviewed and committed with the code that changed the picture.
# Usage: scripts/readme-picture.sh [build folder, default build/test]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build/test}"
picture="$build_dir/snapshots/maineditor_mix_edit.png"
if [ ! -f "$picture" ]; then
  ctest --test-dir "$build_dir" -R '^maineditor_snapshots$' --output-on-failure >/dev/null || true
fi
if [ ! -f "$picture" ]; then
  echo "no $picture: build the tests and run ctest -R maineditor_snapshots first" >&2
  exit 1
fi
cp "$picture" docs/main-window.png
echo "docs/main-window.png refreshed from $picture"
