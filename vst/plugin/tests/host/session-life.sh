#!/bin/sh
# A real host's whole life with the plug-in: Ardour 7's Lua session (ardour7-lua, Debian's ardour package) on
# the Dummy back end, in a fresh home folder, as a user runs it:
#  1. the build is installed with `cmake --install` into a new prefix (which links the plug-in's bundle into the
#     home's ~/.vst3), the host's scanner lists every bundle the install put or linked where hosts scan (the
#     home's ~/.vst3 and the prefix's lib/vst3) as a plug-in and caches the one found in ~/.vst3, and
#     session-life.lua runs its cycles: the
#     plug-in on four MIDI tracks, the engine rolling with parameters moving, save, close, reopen (parameters
#     and state chunks as saved), two plug-ins removed and two added. On a copy of the saved session, the host
#     saves a plug-in as its preset, two parameters move, and the host loads the preset: the load returns within
#     a minute (a host that hangs in it is ended, and the test fails saying so), the parameters and the
#     plug-in's state are back. `cmake --build --target uninstall` then removes exactly what the install put;
#  2. the bundle alone is copied into another home's ~/.vst3: the plug-in refuses to start, the host offers
#     no such instrument and keeps running, and the session saved in step 1 opens, rolls, saves and reopens
#     with every plug-in state the host kept unchanged.
# The host must never die. Exits 77 (skipped) where ardour7-lua or its scanner is missing or cannot start.
#
# Usage: session-life.sh <cmake> <build folder> <stage folder> <session-life.lua> [cycles]
set -u
cmake=$1
build=$2
stage=$3
script=$4
cycles=${5:-3}
scanner=/usr/lib/ardour7/ardour-vst3-scanner
status=0

fail() {
    echo "FAILED: $*"
    status=1
}

if ! command -v ardour7-lua >/dev/null 2>&1 || [ ! -x "$scanner" ]; then
    echo "skipped: ardour7-lua or $scanner is not installed (Debian package ardour)"
    exit 77
fi
# A sanitizer build's libraries need the sanitizer's runtime loaded first into the host, and with it
# preloaded Ardour 7's Lua session hangs at its start (in glibc's bindtextdomain, before any plug-in loads).
if [ -n "${TARNLOW_HOST_SANITIZER:-}" ]; then
    echo "skipped: the host cannot start with the $TARNLOW_HOST_SANITIZER sanitizer's runtime this build's" \
        "libraries need; scripts/release-check.sh runs this test in a plain Release build"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnlow-ardour.XXXXXX") || exit 1
manifest="$build/install_manifest.txt"
cleanup() {
    # A manifest of the user's own install from this build is put back.
    if [ -f "$work/manifest" ]; then
        cp "$work/manifest" "$manifest"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# Nothing of the test set-up steers the plug-in: it finds its libraries by itself, as for a user.
unset TARNLOW_ROOT TARNLOW_MIDI_DRIVER TARNLOW_SIMULATED_INSTRUMENT


# run <home> <log> <command...>: a command with the home folder's settings, cache and data.
run() {
    home=$1
    log=$2
    shift 2
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
        "$@" >"$log" 2>&1
}


# host <home> <log> <arguments...>: the Lua session; its exit code. Ten minutes at most, or $host_limit seconds.
host() {
    home=$1
    log=$2
    shift 2
    run "$home" "$log" timeout -k 10 "${host_limit:-600}" ardour7-lua "$script" "$@"
}

# scan <home> <log> [bundle]: the host's scanner on a bundle (the plug-in's in the home's ~/.vst3 by default), as
# the host runs it on a new bundle, even where an earlier scan cached it; it caches what it finds for the Lua
# session. The bundle's file is dated a minute back first: the host takes a cache only when it is newer than the
# file, to the second.
scan() {
    find -L "$1/.vst3" -name '*.so' -exec touch -d '-1 minute' {} +
    run "$1" "$2" env LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "$scanner" -f "${3:-$1/.vst3/Tarnlow AB.vst3}"
}

# tail_of <log>: the end of a log, for a failure.
tail_of() {
    echo "--- last lines of $(basename "$1"):"
    tail -n 40 "$1"
}

start=$(date +%s)
home=$work/home-installed
mkdir -p "$home"
if ! run "$home" "$work/start.log" timeout 120 ardour7-lua /dev/null; then
    echo "skipped: ardour7-lua cannot start here:"
    tail -n 20 "$work/start.log"
    exit 77
fi

# 1. Installed with its libraries.
prefix=$work/prefix
mkdir -p "$prefix/bin"
echo "not the install's" >"$prefix/bin/keep-me"
[ -f "$manifest" ] && cp "$manifest" "$work/manifest"
if ! run "$home" "$work/install.log" "$cmake" --install "$build" --prefix "$prefix"; then
    fail "the install failed"
    tail_of "$work/install.log"
    exit 1
fi
link="$home/.vst3/Tarnlow AB.vst3"
[ -L "$link" ] && [ "$(readlink "$link")" = "$prefix/lib/vst3/Korvel/Tarnlow AB.vst3" ] ||
    fail "the install did not link Tarnlow AB.vst3 into ~/.vst3"
# Every bundle where hosts scan is a plug-in: a host's plug-in manager lists any other as an error. The prefix's
# lib/vst3 is where the bundles lie for the prefixes /usr and /usr/local, which hosts scan themselves.
find "$home/.vst3" "$prefix/lib/vst3" -mindepth 1 -name '*.vst3' -prune >"$work/bundles"
count=0
while IFS= read -r bundle; do
    count=$((count + 1))
    scan "$home" "$work/scan-$count.log" "$bundle" </dev/null
    grep -q "Found Plugin: " "$work/scan-$count.log" ||
        { fail "the host's scanner does not list $bundle as a plug-in"; tail_of "$work/scan-$count.log"; }
done <"$work/bundles"
echo "scanned where hosts look: $(tr '\n' ' ' <"$work/bundles")"
[ "$count" -eq 2 ] || fail "expected the plug-in's bundle in ~/.vst3 and in the prefix's lib/vst3, found $count"
scan "$home" "$work/scan-installed.log"
grep -q "Found Plugin: Tarnlow A / Tarnlow B VST" "$work/scan-installed.log" ||
    { fail "the scanner does not find the installed plug-in"; tail_of "$work/scan-installed.log"; }
host "$home" "$work/life.log" "$work/session" "$cycles" life
result=$?
grep -E '^(life|FAILED):' "$work/life.log"
if [ $result -ne 0 ] || ! grep -q '^life: passed' "$work/life.log"; then
    fail "the host's life with the installed plug-in ended with $result"
    tail_of "$work/life.log"
fi
echo "installed: $(($(date +%s) - start)) s"

# The host's preset of the plug-in, saved and loaded again in its Lua session, on a copy of the saved session.
cp -a "$work/session" "$work/session-preset"
host_limit=60
host "$home" "$work/preset.log" "$work/session-preset" 1 preset
result=$?
host_limit=
grep -E '^(life|FAILED):' "$work/preset.log"
if [ $result -eq 124 ]; then
    if grep -q '^life: preset SetA saved' "$work/preset.log" && ! grep -q "^life: the preset's load returned" \
        "$work/preset.log"; then
        fail "the host's load of its preset of the plug-in did not return within 60 s: the host hangs in it"
    else
        fail "the host's preset test did not end within 60 s"
    fi
    tail_of "$work/preset.log"
elif [ $result -ne 0 ] || ! grep -q '^life: passed' "$work/preset.log"; then
    fail "the host's preset test ended with $result"
    tail_of "$work/preset.log"
fi
# The host keeps its presets in ~/.vst3/presets, the user's own: the uninstall would keep ~/.vst3 for them.
rm -rf "$home/.vst3/presets"

# Uninstalled: what the install made goes (the prefix, the home's ~/.vst3), what was there stays.
cp -a "$work/session" "$work/session-saved"
if ! "$cmake" --build "$build" --target uninstall >"$work/uninstall.log" 2>&1; then
    fail "the uninstall failed"
    tail_of "$work/uninstall.log"
fi
left=$(cd "$prefix" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./bin ./bin/keep-me " ] || fail "the uninstall left or removed: $left"
[ -e "$home/.vst3" ] && fail "the uninstall left $home/.vst3: $(ls -A "$home/.vst3")"

# 2. The bundle alone, copied into ~/.vst3.
phase=$(date +%s)
home=$work/home-alone
mkdir -p "$home/.vst3"
cp -R "$stage/lib/vst3/Korvel/Tarnlow AB.vst3" "$home/.vst3/"
scan "$home" "$work/scan-alone.log"
grep -q "cannot open the editor server" "$work/scan-alone.log" ||
    { fail "the bundle alone does not say that its editor server is missing"; tail_of "$work/scan-alone.log"; }
host "$home" "$work/alone.log" "$work/session-saved" "$cycles" refused
result=$?
grep -E '^(life|FAILED):' "$work/alone.log"
if [ $result -ne 0 ] || ! grep -q '^life: passed' "$work/alone.log"; then
    fail "the host's life with the bundle alone ended with $result"
    tail_of "$work/alone.log"
fi
echo "bundle alone: $(($(date +%s) - phase)) s"

[ $status -eq 0 ] && echo "1 passed, 0 failed ($(($(date +%s) - start)) s)"
exit $status
