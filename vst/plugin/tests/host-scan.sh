#!/bin/sh
# A real VST 3 host accepts the bundles: Debian's ardour package has a VST 3 scanner, which loads a bundle,
# makes and initialises its processor, lists its classes and busses, terminates and unloads it. The check
# also makes sure the staged bundles link no library of the project and no Qt.
#
# Usage: host-scan.sh <stage> <tree of the bundles to scan>
# (the stage, except in a sanitizer build, whose staged bundles need a sanitizer runtime that the scanner does
# not have: it scans copies built without the sanitizers, laid out as in the stage). The plug-in lies in
# lib/vst3/Korvel/, the assistant beside the libraries in lib/korvel-vst/Tarnlow AB/.
# Exits 77 (skipped) when the scanner is not installed.
set -u
staged=$1
scanned=$2
scanner=/usr/lib/ardour7/ardour-vst3-scanner
status=0

fail() {
    echo "FAILED: $*"
    status=1
}

# place <bundle>: the bundle's folder below a tree.
place() {
    case $1 in
    "Tarnlow AB") echo "lib/vst3/Korvel/$1.vst3" ;;
    *) echo "lib/korvel-vst/Tarnlow AB/$1.vst3" ;;
    esac
}

binary() {
    echo "$1/$(place "$2")/Contents/x86_64-linux/$2.so"
}

for bundle in "Tarnlow AB" "tarnlow_vst_assistant"; do
    so=$(binary "$staged" "$bundle")
    [ -f "$so" ] || { fail "$so is not staged"; continue; }
    needed=$(readelf -d "$so" | grep NEEDED)
    if echo "$needed" | grep -Eq 'libvst_tarnlow|libQt'; then
        fail "$bundle links a library of the project or Qt:"
        echo "$needed"
    fi
done

if [ ! -x "$scanner" ]; then
    echo "skipped: $scanner is not installed (Debian package ardour)"
    [ $status -eq 0 ] && exit 77
    exit $status
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# Runs the scanner on one bundle; its output goes to $home/out.
scan() {
    HOME="$home" XDG_CACHE_HOME="$home/cache" LD_LIBRARY_PATH=/usr/lib/ardour7 \
        timeout 120 "$scanner" -f -v "$scanned/$(place "$1")" >"$home/out" 2>&1
}

expect() {
    grep -qF -- "$1" "$home/out" || fail "the scanner's output lacks: $1"
}

scan "Tarnlow AB"
result=$?
[ $result -eq 0 ] || fail "scanning Tarnlow AB exited with $result"
expect "Class count: 2"
expect "Class: 0 'Tarnlow A / Tarnlow B VST' 'Audio Module Class'"
expect "media: kAudio dir: kInput type: kMain n_busses: 0"
expect "media: kAudio dir: kOutput type: kMain n_busses: 2"
expect "- bus: 1 count: 2"
expect "media: kEvent dir: kInput type: kMain n_busses: 1"
expect "media: kEvent dir: kOutput type: kMain n_busses: 1"
expect "- bus: 0 count: 16"
expect "Found Plugin: Tarnlow A / Tarnlow B VST"
expect 'uid="659A6D1CD0FE46A0BE55A481BE5E591F" name="Tarnlow A / Tarnlow B VST" vendor="Korvel Corporation" category="Instrument|External|OnlyRT|DSPBased" version="1.6.6"'
expect 'n_inputs="0" n_outputs="4" n_aux_inputs="0" n_aux_outputs="0" n_midi_inputs="1" n_midi_outputs="1"'
[ $status -eq 0 ] || cat "$home/out"

scan "tarnlow_vst_assistant"
result=$?
[ $result -eq 0 ] || fail "scanning tarnlow_vst_assistant exited with $result"
expect "Class count: 2"
expect "Skipping non-effect class: Service"
expect "Skipping non-effect class: --------"
[ $status -eq 0 ] || cat "$home/out"

[ $status -eq 0 ] && echo "1 passed, 0 failed"
exit $status
