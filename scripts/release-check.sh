#!/usr/bin/env bash
# The build type users build, checked where it differs from the test build: a plain Release build with the
# default options (no unity batches, no sanitizer, -O2 -DNDEBUG) of the test programs of the user interface,
# which is where a fault that shows only in such a build has been found (resources of a static library left
# uninitialised without the batches, teardown order under the optimiser), and of what a host loads; then their
# tests and the real host's whole life with the installed plug-in (vstplugin_ardour_session_life), and its
# editor in the host's GUI (vstplugin_ardour_editor_gui).
# Usage: scripts/release-check.sh [--host] [extra ctest arguments]
# --host: only what the install puts and the real host's two tests, which cannot run in the sanitizer build
# (the host hangs with the sanitizer's runtime); .ci/run runs this after the test command.
# TARNLOW_BUILD_DIR chooses the folder (build/release-check), TARNLOW_JOBS the jobs (all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${TARNLOW_BUILD_DIR:-build/release-check}"
jobs="${TARNLOW_JOBS:-$(nproc)}"

# The test programs of the user interface, and the host test.
programs=(
  qtoptserver_tests utilities_tests widgets_tests effectframework_qt_tests effect_editors_tests genericeditor_tests
  maineditor_tests sync_addon_tests import_store_addon_tests file_about_addons_tests vstserver_tests
  standalone_tests
)
tests="^($(IFS='|'; echo "${programs[*]}"))\\.|^vstplugin_ardour_(session_life|editor_gui)$|^vstserver_x11_embed$"
if [ "${1:-}" = "--host" ]; then
  shift
  programs=()
  tests="^vstplugin_ardour_(session_life|editor_gui)$"
fi

scripts/install-deps.sh

start=$(date +%s)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Everything the install puts (the host test installs it), and the programs.
cmake --build "$build_dir" -j "$jobs" --target tarnlow_install_targets x11_close_window "${programs[@]}"
built=$(date +%s)
echo "release check build: $((built - start)) s"

rm -rf "$build_dir/test-results"
status=0
ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --timeout 600 -R "$tests" "$@" || status=$?
echo "release check tests: $(($(date +%s) - built)) s"
exit $status
