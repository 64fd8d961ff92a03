#!/usr/bin/env bash
# The build type users build, checked where it differs from the test build: a Release build without sanitizers (-O3
# -DNDEBUG; the test files themselves at -O1) of the test programs of the user interface, which is where a fault that
# shows only in such a build has been found (resources of a static library left uninitialised without the unity
# batches, teardown order under the optimiser), and of what a host loads; then their tests and the real host's whole
# life with the installed plug-in (vstplugin_ardour_session_life) and the plug-in's editor in that host's GUI
# (vstplugin_ardour_editor_gui), which the sanitizer build cannot run, and the editor in a host's X11 window on the
# test host (vstserver_x11_embed). Every test here must run: a skipped one fails the check, a ctest entry or a
# case inside a test program alike.
# Usage: scripts/release-check.sh [extra ctest arguments]
# TARNLOW_BUILD_DIR chooses the folder (build/release-check), TARNLOW_JOBS the jobs (all cores). By default the
# build has CMake's default options (no unity batches); TARNLOW_UNITY=ON compiles the libraries in unity batches
# as scripts/run.sh does, which CI uses to keep its time.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${TARNLOW_BUILD_DIR:-build/release-check}"
jobs="${TARNLOW_JOBS:-$(nproc)}"

# The test programs of the user interface (the staged standalone program's journey included), and the host test.
programs=(
  qtoptserver_tests utilities_tests widgets_tests effectframework_qt_tests effect_editors_tests genericeditor_tests
  maineditor_tests sync_addon_tests import_store_addon_tests file_about_addons_tests vstserver_tests
  vstplugin_tests standalone_tests standalone_journey
)
tests="^($(IFS='|'; echo "${programs[*]}"))\\.|^vstplugin_ardour_(session_life|editor_gui)$|^vstserver_x11_embed$"

scripts/install-deps.sh

start=$(date +%s)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNLOW_UNITY="${TARNLOW_UNITY:-OFF}" >/dev/null
# Everything the install puts (the host test installs it), and the programs.
cmake --build "$build_dir" -j "$jobs" --target tarnlow_install_targets x11_close_window "${programs[@]}"
built=$(date +%s)
echo "release check build: $((built - start)) s"

rm -rf "$build_dir/test-results"
status=0
log="$build_dir/release-check-ctest.log"
ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --timeout 600 -R "$tests" "$@" 2>&1 | tee "$log" ||
    status=1
if grep -q '\*\*\*Skipped\|Not Run' "$log"; then
    echo "release check: a test was skipped or did not run; each of these must run here:"
    grep '\*\*\*Skipped\|Not Run' "$log"
    status=1
fi
# A case that skips itself inside a test program (GTEST_SKIP: no display, Xvfb missing or slow) leaves the
# program's exit code 0, and ctest says "Passed": the results each program writes name it.
skipped=$(scripts/skipped-cases.sh "$build_dir/test-results") || status=1
if [ -n "$skipped" ]; then
    echo "release check: cases inside these test programs skipped; each must run here:"
    echo "$skipped"
    status=1
fi
echo "release check tests: $(($(date +%s) - built)) s"
exit $status
