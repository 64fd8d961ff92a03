#!/bin/sh
# The plug-in's editor in a real host's GUI: Ardour 7 (Debian's ardour) on an Xvfb display of its own with the
# Dummy back end and a window manager (openbox), driven through xdotool as a user drives it. The build is
# installed into a new prefix (which links the bundle into the home's ~/.vst3), the host's scanner caches it,
# and editor-gui.lua makes a session with the plug-in on a MIDI track. Then, in the GUI:
#  1. the mixer strip's context menu "Edit..." opens the plug-in's window, which holds the editor's own X
#     window (window tree) and shows it painted (screenshot, left as <build>/snapshots/ardour-editor.png); the
#     session, loaded as saved with the plug-in, is not modified by that (no "*" in the host's title);
#  1b. a click in the editor gives it the keyboard: Space rolls the host's transport where no text field has
#     the focus, Escape closes the About box, a word typed into the voice library's SEARCH field shows there
#     and leaves the transport; "éé" typed after it on a French keyboard layout lands there as the nearest
#     letters the instrument's names hold, "ee", and leaves the transport too;
#  1c. keys the editor leaves go to the host once, though the host's plug-in window sends every key it gets back
#     into the editor's window: after a click on the General page where no text field is, Ctrl+Z and then Shift
#     alone each leave the host's CPU time over 3 s near idle and only a handful of key events on its plug-in
#     window; "Warm Pad" typed into the page's voice name field (capitals and all) names part 1's voice so (read
#     from the plug-in's state in the session saved in step 2) and leaves the transport, and the host counts its
#     session modified by that rename ("*" in its title, the session saved just before);
#  2. part 1's Cutoff knob is dragged; the session saved then holds that parameter's new value and no other
#     change (read back by editor-gui.lua);
#  2b. ten drags of that knob then ten Ctrl+Z: each takes one drag back in the editor, and no Z reaches the host;
#  2c. the plug-in window's "+" saves the host's preset "SetA"; part 1's voice renamed and its Cutoff knob turned,
#      "SetA" picked from the host's preset list: the host answers within seconds (Ctrl+S saves the session), and
#      the saved session holds the preset's voice name and Cutoff again;
#  2c+. after that load the bar shows the preset unchanged (no "*" beside its name, its save button greyed),
#      an edit then shows it changed, and a second load of "SetA" unchanged again;
#  2d. the document saved as an editor file (File > Save As), File > Import of it, and its first user voice
#      dragged onto the second slot of the first user bank: the host counts its session modified ("*");
#  2e. part 1's voice renamed "Cold Pad", then File > Open, its question about the changes answered No, the
#      editor file's whole path typed into the dialog's name field and Return, while the host's plug-in window
#      gets a key (Ardour then calls the view's onFocus): the dialog closes, and the session saved then holds
#      the file's voice name "Warm Pad" again;
#  3. the editor's window is closed and opened again, and still holds the editor, the session saved before
#     not modified by that; then the generic controls and back: the editor where and as at its first opening;
#  3c. the session as the GUI saved it (the rename and the knob in it), the host quit and started again on it:
#     saved with the editor closed, the title is clean after the load and after the editor opens; part 1's voice
#     reset then (BackSpace on the part, Return in INITIALIZE CURRENT PART VOICE) marks it modified; saved with
#     the editor open, the host opens the editor itself on the next start and the title is clean;
#  3d. a host's save changes nothing of the editor: a knob turned, Ctrl+S, Ctrl+Z still takes the turn back;
#      another turn, Ctrl+S, the Mixing Compare (Ctrl+M) still plays the session as loaded; restarted with the
#      host's periodic backup every 5 s, a turn, the backup written, Ctrl+Z still takes it back; a voice library
#      try on part 1, Ctrl+S, Cancel: the state saved during the try is the one Cancel leaves, and after a
#      restart part 1 holds its voice from before the try;
#  3e. in the voice library (Ctrl+L on part 3): "Pr3 Voice 001" dragged onto part 3's VOICE cell, OK; Normal User
#      2's row 2 dragged onto its row 6 in the bank view, CANCEL: the host keeps running and answering, each marks
#      the session modified once (the drop on the part only at OK), the saved state holds part 3's voice and the
#      bank as 001 003 004 005 002 006, and both come back after the host quits and starts again;
#  4. the plug-in is removed while its editor is open: the window goes;
#  5. the session is closed (the host stays, with its session dialog) and the host quits, with exit code 0;
#     the host's terminal shows no warning of Qt's and, where the machine has no ALSA sequencer, says so once
#     (so at each quit).
# The host must be alive after every step. Exits 77 (skipped) only where Xvfb or Ardour cannot start.
#
# Usage: editor-gui.sh <cmake> <build folder> <editor-gui.lua> <snapshots folder> <close-window program>
set -u
cmake=$1
build=$2
script=$3
snapshots=$4
close_window=$5
scanner=/usr/lib/ardour7/ardour-vst3-scanner

skip() {
    echo "skipped: $*"
    exit 77
}
for tool in ardour ardour7-lua Xvfb openbox xdotool xwininfo xev import compare setxkbmap; do
    command -v $tool >/dev/null 2>&1 || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done
[ -x "$scanner" ] || skip "$scanner is not installed (Debian package ardour)"
# A sanitizer build's libraries need the sanitizer's runtime preloaded into the host, and with it Ardour 7
# hangs at its start (in glibc's bindtextdomain, before any plug-in loads).
if [ -n "${TARNLOW_HOST_SANITIZER:-}" ]; then
    skip "Ardour cannot start with the $TARNLOW_HOST_SANITIZER sanitizer's runtime this build's libraries need;" \
        "scripts/release-check.sh runs this test in a plain Release build"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnlow-ardour-gui.XXXXXX") || exit 1
manifest="$build/install_manifest.txt"
xvfb=""
wm=""
host_pid=""
cleanup() {
    # A host that hangs may not end on the first signal.
    if [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null; then
        for _ in $(seq 25); do
            kill -0 "$host_pid" 2>/dev/null || break
            sleep 0.2
        done
        kill -9 "$host_pid" 2>/dev/null
    fi
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    # What the install put goes; a manifest of the user's own install from this build is put back.
    [ -n "$prefix_installed" ] && "$cmake" --build "$build" --target uninstall >/dev/null 2>&1
    if [ -f "$work/manifest" ]; then
        cp "$work/manifest" "$manifest"
    fi
    rm -rf "$work"
}
prefix_installed=""
trap cleanup EXIT
unset TARNLOW_ROOT TARNLOW_MIDI_DRIVER TARNLOW_SIMULATED_INSTRUMENT QT_QPA_PLATFORM
start=$(date +%s)
status=0
fail() {
    echo "FAILED: $*"
    status=1
}
tail_of() {
    echo "--- last lines of $(basename "$1"):"
    tail -n 30 "$1"
}

home=$work/home
mkdir -p "$home/.config/ardour7"
run() {
    log=$1
    shift
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
        "$@" >"$log" 2>&1
}

# The build installed, the bundle scanned, the session made.
prefix=$work/prefix
[ -f "$manifest" ] && cp "$manifest" "$work/manifest"
if ! run "$work/install.log" "$cmake" --install "$build" --prefix "$prefix"; then
    tail_of "$work/install.log"
    echo "FAILED: the install failed"
    exit 1
fi
prefix_installed=1
find -L "$home/.vst3" -name '*.so' -exec touch -d '-1 minute' {} +
run "$work/scan.log" env LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "$scanner" "$home/.vst3/Tarnlow AB.vst3"
if ! run "$work/make.log" timeout 300 ardour7-lua "$script" "$work/session" make "$work/values"; then
    if grep -q FAILED "$work/make.log"; then
        tail_of "$work/make.log"
        echo "FAILED: the session with the plug-in could not be made"
        exit 1
    fi
    tail_of "$work/make.log"
    skip "ardour7-lua cannot start here"
fi

# The host's settings: past its first-run wizard, the Dummy back end started by itself.
touch "$home/.config/ardour7/.a7"
cat >"$home/.config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device=""
          sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input=""
          lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML

# An X server of its own; it names its display through a pipe.
Xvfb -displayfd 3 -screen 0 2200x1400x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || skip "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
# A window manager, as on a desktop: it hands the keyboard to the window clicked, and the host keeps it on a
# window of its own. Without frames, so that the host's windows lie where they do on a bare display.
mkdir -p "$home/.config/openbox"
cat >"$home/.config/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications>
    <application class="*"><decor>no</decor><position force="yes"><x>0</x><y>0</y></position></application>
  </applications>
</openbox_config>
XML
HOME="$home" XDG_CONFIG_HOME="$home/.config" openbox --sm-disable >"$work/wm.log" 2>&1 &
wm=$!

# start_host <log>: the host started on the session; its terminal goes to the log, which is $host_log from then on.
start_host() {
    host_log=$1
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
        ardour --no-splash -a "$work/session/gui.ardour" >"$host_log" 2>&1 &
    host_pid=$!
}
start_host "$work/host.log"

# alive <step>: the host still runs.
alive() {
    if ! kill -0 "$host_pid" 2>/dev/null; then
        fail "the host died ($1)"
        tail_of "$host_log"
        exit 1
    fi
}
# quit_host <when>: Ctrl+Q; the host ends with exit code 0, and its terminal shows no warning of Qt's and nothing
# of the plug-in's MIDI but one line in words where the machine has no sequencer.
quit_host() {
    xdotool key --window "$main" ctrl+q
    for _ in $(seq 150); do
        kill -0 "$host_pid" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$host_pid" 2>/dev/null; then
        shot failed-quit
        fail "the host does not quit $1: $(xdotool getwindowname "$main" 2>/dev/null)"
        return 1
    fi
    wait "$host_pid"
    result=$?
    host_pid=""
    [ $result -eq 0 ] || { fail "the host ended with $result $1"; tail_of "$host_log"; }
    if grep -q "must be a top level window" "$host_log"; then
        fail "Qt warned in the host's terminal: $(grep -m 1 "must be a top level window" "$host_log")"
    fi
    grep -q "cannot open the ALSA sequencer" "$host_log" &&
        fail "the host's terminal shows: $(grep -m 1 "cannot open the ALSA sequencer" "$host_log")"
    if [ ! -e /dev/snd/seq ]; then
        said=$(grep -c "MIDI: this machine has no ALSA sequencer" "$host_log")
        [ "$said" -eq 1 ] || fail "the missing ALSA sequencer is said $said times in the host's terminal, not once"
    fi
    return 0
}
# modified: whether the host's title says its session is modified ("*" before the session's name).
modified() {
    case $(xdotool getwindowname "$main" 2>/dev/null) in
    '*'*) return 0 ;;
    esac
    return 1
}
# window <name pattern> [seconds]: the id of the first visible window whose name matches, waited for.
window() {
    for _ in $(seq $((${2:-30} * 5))); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}
# gone <window id> [seconds]: true once the window is no longer viewable.
gone() {
    for _ in $(seq $((${2:-10} * 5))); do
        xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable" || return 0
        sleep 0.2
    done
    return 1
}
shot() {
    import -window root "$work/$1.png" 2>/dev/null
}
# colours <window id>: how many colours the window shows.
colours() {
    import -window "$1" "$work/colours.png" 2>/dev/null && identify -format '%k' "$work/colours.png" 2>/dev/null || echo 0
}
# holds_editor <window id>: the window's tree holds the editor's own X window (Qt names its windows' class
# after the application, "TarnlowEditor"), and the window shows more than a few colours.
holds_editor() {
    xwininfo -tree -id "$1" 2>/dev/null | grep -q '"TarnlowEditor"' || {
        echo "no editor window in the tree of $1:"
        xwininfo -tree -id "$1" 2>&1 | head -n 20
        return 1
    }
    shown=$(colours "$1")
    [ "$shown" -gt 40 ] || { echo "the window shows $shown colours"; return 1; }
}
# The strip's plug-in entry and its context menu's items, where Ardour 7.3 puts them on this screen.
entry_x=340
entry_y=187
# open_editor: the entry's context menu, "Edit..."; the plug-in window's id, moved off the mixer strip.
open_editor() {
    xdotool mousemove $entry_x $entry_y click 3
    sleep 1.5
    xdotool mousemove $((entry_x + 34)) $((entry_y + 26)) click 1
    id=$(window "Tarnlow" 30) || return 1
    xdotool windowmove "$id" 420 120
    sleep 1
    echo "$id"
}

# reopen <when>: "Edit..." again; the plug-in window it opens holds the editor and is $editor from then on.
reopen() {
    again=$(open_editor)
    if [ -z "$again" ]; then
        fail "the editor does not open $1"
        return 1
    fi
    sleep 3
    holds_editor "$again" || fail "the plug-in window opened $1 does not show the editor"
    editor=$again
}

main=$(window " - Ardour" 120)
if [ -z "$main" ]; then
    if grep -q "could not initialize Ardour" "$host_log"; then
        tail_of "$host_log"
        skip "Ardour cannot start here (it could not initialise, before any plug-in loads)"
    fi
    alive "start"
    fail "Ardour's window did not show"
    tail_of "$host_log"
    exit 1
fi
echo "the host runs: $(($(date +%s) - start)) s"
# The mixer.
xdotool mousemove 1326 72 click 1
sleep 3
alive "mixer"

# -- The session as loaded is not modified.
modified && fail "the session is modified right after it was loaded: $(xdotool getwindowname "$main")"
# --

# 1. "Edit..." opens the editor inside the plug-in window.
editor=$(open_editor)
if [ -z "$editor" ]; then
    shot failed-open
    fail "the strip's \"Edit...\" opened no plug-in window"
    tail_of "$host_log"
    exit 1
fi
alive "editor opened"
sleep 3
holds_editor "$editor" || fail "the plug-in window does not show the editor"
# -- The host hears of the editor's changes, and of nothing else: the editor opened on the session just loaded
#    changes nothing the session saves.
sleep 2
modified && fail "opening the editor on the session just loaded marked it modified: $(xdotool getwindowname "$main")"
# --
mkdir -p "$snapshots"
import -window root "$snapshots/ardour-editor.png" 2>/dev/null
echo "the editor is open: $(($(date +%s) - start)) s"

# 1b. The keyboard. The host hands no keys on to the view: a click in the editor gives its own window the
#     keyboard. With no text field in focus the keys the editor leaves are the host's: Space rolls the
#     transport (its clocks move) and stops it. Escape closes the About box. A word typed into the voice
#     library's SEARCH field shows there (its pixels change) and leaves the transport where it was.
# inner <plug-in window id>: the place and size of the editor's own window, "x y width height" on the screen.
inner() {
    xwininfo -id "$(xwininfo -tree -id "$1" | awk '/"TarnlowEditor"/ {print $1; exit}')" 2>/dev/null |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
             END {print x, y, w, h}'
}
# top <name>: the editor's tabs right under its menu bar (VOICE, MULTI, OFFLINE), which every page shows.
top() {
    import -window root -crop 190x16+$((inner_x))+$((inner_y + 26)) "$work/$1.png" 2>/dev/null
}
first_place=$(inner "$editor")
set -- $first_place
inner_x=$1
inner_y=$2
top top-first
# clocks <name>: the host's two clocks in its main window's toolbar; moved <a> <b>: whether they differ.
clocks() {
    import -window root -crop 320x34+495+28 "$work/clocks-$1.png" 2>/dev/null
}
differ() {
    count=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)
    [ "${count%%.*}" -gt "${3:-0}" ] 2>/dev/null
}
xdotool mousemove $((inner_x + 920)) $((inner_y + 526)) click 1
sleep 0.5
clocks still
xdotool key space
sleep 2
clocks rolling
xdotool key space
sleep 1
differ clocks-still clocks-rolling || { shot failed-space; fail "Space in the editor without a text field in focus did not roll the host's transport"; }
alive "space"
# Help > About shows the About box in place of the editor's pages (its tabs go); Escape closes it again.
xdotool mousemove $((inner_x + 132)) $((inner_y + 9)) click 1
sleep 1.5
xdotool mousemove $((inner_x + 152)) $((inner_y + 44)) click 1
sleep 2
top about-open
differ top-first about-open 40 || { shot failed-about; fail "Help > About showed no About box"; }
xdotool key Escape
sleep 1.5
top about-closed
differ top-first about-closed 40 && { shot failed-escape; fail "Escape did not close the About box"; }
alive "about"
xdotool mousemove $((inner_x + 213)) $((inner_y + 130)) click 1
sleep 2
import -window root -crop 110x16+$((inner_x + 535))+$((inner_y + 529)) "$work/search-empty.png" 2>/dev/null
clocks before-typing
xdotool mousemove $((inner_x + 588)) $((inner_y + 537)) click 1
sleep 0.5
xdotool type --delay 80 pad
sleep 1.5
import -window root -crop 110x16+$((inner_x + 535))+$((inner_y + 529)) "$work/search-typed.png" 2>/dev/null
# Then "é" from a keyboard that has it, as a French one has (on its own key, unshifted, so that xdotool need not
# lend the letter a spare key for a moment). The field writes the nearest character the instrument's names hold,
# as in the standalone program: it shows "padee", and the key does not go on to the host. Two letters, so that
# they change more of the field than the blinking cursor alone can (a bar of about 10 pixels).
setxkbmap -layout fr
sleep 1
xdotool type --delay 80 'éé'
sleep 1.5
setxkbmap -layout us
import -window root -crop 110x16+$((inner_x + 535))+$((inner_y + 529)) "$work/search-accented.png" 2>/dev/null
clocks after-typing
differ search-empty search-typed 20 || { shot failed-typing; fail "the word typed into the SEARCH field does not show there"; }
differ search-typed search-accented 18 || { shot failed-accented; cp "$work/search-typed.png" "$work/search-accented.png" "$snapshots/" 2>/dev/null; fail "\"é\" typed into the SEARCH field left no letter there ($(compare -metric AE "$work/search-typed.png" "$work/search-accented.png" null: 2>&1) pixels changed)"; }
differ clocks-before-typing clocks-after-typing && { shot failed-typing; fail "typing into the SEARCH field moved the host's transport"; }
import -window root "$snapshots/ardour-editor-search.png" 2>/dev/null
alive "typed"
echo "the editor took the keys: $(($(date +%s) - start)) s"

# 1c. The host's plug-in window sends each key it gets back into the editor's window. A key the editor leaves
#     must reach the host once and stop there; one that ran between the two would keep the host busy (its CPU time
#     over 3 s far above idle) and flood its plug-in window with key events. The voice library closed (CANCEL), the
#     General page, a click where no text field is; then each key, counted on the plug-in window by xev.
xdotool mousemove $((inner_x + 934)) $((inner_y + 537)) click 1
sleep 1
xdotool mousemove $((inner_x + 943)) $((inner_y + 109)) click 1
sleep 2
xdotool mousemove $((inner_x + 980)) $((inner_y + 200)) click 1
sleep 1
# ticks: the host's CPU time so far, in clock ticks (a hundredth of a second).
ticks() {
    awk '{print $14 + $15}' "/proc/$host_pid/stat"
}
idle_from=$(ticks)
sleep 3
idle=$(($(ticks) - idle_from))
# lone_key <name> <xdotool key>: the key pressed; the host's CPU ticks and the key events on its plug-in window
# over the 3 s after.
lone_key() {
    xev -id "$editor" -event keyboard >"$work/xev-$1.log" 2>&1 &
    listener=$!
    sleep 0.5
    from=$(ticks)
    xdotool key "$2"
    sleep 3
    used=$(($(ticks) - from))
    kill "$listener" 2>/dev/null
    wait "$listener" 2>/dev/null
    events=$(grep -c '^Key\(Press\|Release\) event' "$work/xev-$1.log")
    echo "$1: the host used $used ticks of CPU in 3 s (idle: $idle), its plug-in window had $events key events"
    [ "$used" -le $((idle + 45)) ] || fail "$1 in the editor kept the host busy: $used ticks of CPU in 3 s, $idle idle"
    [ "$events" -le 8 ] || fail "$1 in the editor ran between it and the host: $events key events in 3 s"
    alive "$1"
}
lone_key Ctrl+Z ctrl+z
lone_key Shift shift
# -- The session saved first, so that its title is clean before the rename.
xdotool key --window "$main" ctrl+s
sleep 2
modified && fail "the session is modified right after it was saved: $(xdotool getwindowname "$main")"
# --
# The voice name, typed over the one there: the field keeps the Shift of each capital, and nothing reaches the host.
clocks before-name
xdotool mousemove $((inner_x + 600)) $((inner_y + 46)) click 1
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 80 'Warm Pad'
xdotool key Return
sleep 1.5
clocks after-name
import -window root -crop 210x16+$((inner_x + 514))+$((inner_y + 38)) "$snapshots/ardour-editor-name.png" 2>/dev/null
differ clocks-before-name clocks-after-name && { shot failed-name; fail "typing the voice name moved the host's transport"; }
alive "named"
# -- The rename is a change of the plug-in's state beyond its parameters: the host counts its session modified.
modified || { shot failed-name-dirty; fail "the rename did not mark the session modified: $(xdotool getwindowname "$main")"; }
# --

# 2. Part 1's Cutoff knob dragged as a person drags it (its dial follows the pointer's angle: to the right, up
#    its range); the saved session holds the new, higher value of that parameter and of no other.
xdotool key --window "$main" ctrl+s
sleep 2
# The plug-in's state in the session saved holds part 1's voice name as typed in 1c, the rest of the name's room
# empty.
sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' "$work/session/gui.ardour" | base64 -d 2>/dev/null >"$work/state.bin"
LC_ALL=C grep -a -q -P 'Warm Pad\x00' "$work/state.bin" ||
    { shot failed-name; fail "the plug-in's state does not name part 1's voice \"Warm Pad\" ($(LC_ALL=C grep -a -o -P '[ -~]{0,4}arm Pad[ -~]{0,4}' "$work/state.bin" | head -n 1))"; }
geometry=$(xwininfo -id "$editor" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
set -- $geometry
knob_x=$(($1 + 328))
knob_y=$(($2 + 632))
xdotool mousemove $knob_x $knob_y mousedown 1
sleep 0.2
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((knob_x + step * 5)) $knob_y
    sleep 0.03
done
xdotool mouseup 1
sleep 2
alive "knob dragged"
xdotool key --window "$main" ctrl+s
sleep 3
cp -a "$work/session" "$work/dragged"
run "$work/changed.log" timeout 300 ardour7-lua "$script" "$work/dragged" changed "$work/values"
grep '^changed:' "$work/changed.log"
changed=$(grep '^changed:' "$work/changed.log")
echo "$changed" | awk '$3 == "Cutoff" && $4 == 1 && $6 > $5 {found = 1} END {exit !found}' &&
    [ "$(echo "$changed" | grep -c .)" -eq 1 ] ||
    { fail "the dragged Cutoff knob of part 1 is not the one parameter the saved session changed"; tail_of "$work/changed.log"; }

# 2b. Ten drags of that knob, each further up its dial (three of them finer, with Shift pressed right after the
#     button, as a musician turns finer), then Ctrl+Z ten times: each Ctrl+Z takes one drag back in the editor,
#     newest first (the knob and its value show in turn what they showed before that drag), and no Z reaches
#     the host, whose own undo would take back an edit of the musician's arrangement. The session is saved
#     again afterwards, for step 3.
undo_start=$(date +%s)
# dial <name>: the knob with its value beside it, the pointer out of its way.
dial() {
    xdotool mousemove $((inner_x + 980)) $((inner_y + 200))
    sleep 0.6
    import -window root -crop 90x44+$((knob_x - 22))+$((knob_y - 22)) "$work/dial-$1.png" 2>/dev/null
}
# arc <unit> [radius]: the point that many 5 degree units on from the knob's lower left, 28 pixels from its
# middle or as far as said (a press lies on the knob), "x y".
arc() {
    awk -v u="$1" -v r="${2:-28}" -v x="$knob_x" -v y="$knob_y" \
        'BEGIN {a = (230 - 5 * u) * atan2(0, -1) / 180; printf "%d %d", x + r * cos(a), y - r * sin(a)}'
}
# along <from> <to>: xdotool's moves through the dial's points between two units.
along() {
    for u in $(seq $(($1 + 1)) "$2"); do
        printf ' mousemove %s sleep 0.03' "$(arc "$u")"
    done
}
dial 0
xev -id "$editor" -event keyboard >"$work/xev-undo.log" 2>&1 &
listener=$!
sleep 0.5
unit=0
for drag in 1 2 3 4 5 6 7 8 9 10; do
    case $drag in
    3 | 6 | 9)
        # shellcheck disable=SC2046
        xdotool mousemove $(arc $unit 6) mousedown 1 sleep 0.05 keydown shift sleep 0.05 \
            $(along $unit $((unit + 9))) mouseup 1 keyup shift
        unit=$((unit + 9))
        ;;
    *)
        # shellcheck disable=SC2046
        xdotool mousemove $(arc $unit 6) mousedown 1 sleep 0.05 $(along $unit $((unit + 3))) mouseup 1
        unit=$((unit + 3))
        ;;
    esac
    dial "$drag"
    differ "dial-$((drag - 1))" "dial-$drag" 20 || { shot failed-drag; fail "drag $drag of the knob changed nothing it shows"; }
done
alive "ten drags"
for drag in 10 9 8 7 6 5 4 3 2 1; do
    xdotool key ctrl+z
    dial "undone-$drag"
    differ "dial-$((drag - 1))" "dial-undone-$drag" 10 &&
        { shot failed-undo; fail "Ctrl+Z number $((11 - drag)) did not take drag $drag back ($(compare -metric AE "$work/dial-$((drag - 1)).png" "$work/dial-undone-$drag.png" null: 2>&1) pixels differ)"; }
done
sleep 0.5
kill "$listener" 2>/dev/null
wait "$listener" 2>/dev/null
reached=$(grep -A 3 '^KeyPress event' "$work/xev-undo.log" | grep -c 'keysym 0x7a, z')
[ "$reached" -eq 0 ] || fail "$reached of the ten Ctrl+Z after the knob's drags reached the host"
alive "ten undos"
xdotool key --window "$main" ctrl+s
sleep 2
echo "ten drags undone one by one in the editor: $(($(date +%s) - undo_start)) s"

# 2c. The host's own preset of the plug-in, from its plug-in window's bar: "+" saves the plug-in as "SetA" (as the
#     session was saved in 2b: part 1's voice "Warm Pad"); part 1's voice is renamed "Cold Pad" and its Cutoff
#     knob dragged (the session saved then holds both); "SetA" picked from the host's preset list: the host loads
#     it and answers within seconds (Ctrl+S saves the session), and the session it saves holds the preset's name
#     and Cutoff again. A host that waits for good inside that load is ended, and the test fails saying so.
preset_start=$(date +%s)
# cutoff: part 1's Cutoff as the host saved it; state: the plug-in's state in the saved session, in state.bin.
cutoff() {
    sed -n 's:.*<Port id="50053000" value="\([^"]*\)"/>.*:\1:p' "$work/session/gui.ardour" | head -n 1
}
state() {
    sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' "$work/session/gui.ardour" | base64 -d 2>/dev/null >"$work/state.bin"
}
# saved_now <when>: Ctrl+S saves the session within 20 s (the host answers); the session file changed.
saved_now() {
    before=$(stat -c %y "$work/session/gui.ardour")
    xdotool key --window "$main" ctrl+s
    for _ in $(seq 100); do
        [ "$(stat -c %y "$work/session/gui.ardour")" != "$before" ] && sleep 1 && return 0
        sleep 0.2
    done
    shot failed-save
    fail "the host does not answer $1: Ctrl+S saved nothing in 20 s"
    return 1
}
preset_cutoff=$(cutoff)
set -- $(xwininfo -id "$editor" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
bar_x=$1
bar_y=$2
xdotool mousemove $((bar_x + 814)) $((bar_y + 18)) click 1
if named=$(window "New Preset" 10); then
    # The dialog takes keys once it is drawn and focused, which a loaded machine can take a moment to do.
    sleep 1
    xdotool type --window "$named" --delay 50 SetA
    xdotool key --window "$named" Return
    gone "$named" || fail "the host's New Preset dialog stays open"
else
    shot failed-preset-new
    fail "the plug-in window's \"+\" opened no New Preset dialog"
fi
# The host writes the preset's file after its dialog has gone.
for _ in $(seq 50); do
    [ -n "$(find "$home/.vst3/presets" -name 'SetA.vstpreset' 2>/dev/null)" ] && break
    sleep 0.2
done
if [ -z "$(find "$home/.vst3/presets" -name 'SetA.vstpreset' 2>/dev/null)" ]; then
    shot failed-preset-saved
    fail "the host saved no preset SetA in 10 s (its presets: $(find "$home/.vst3/presets" -type f 2>/dev/null | tr '\n' ' '))"
    exit 1
fi
xdotool mousemove $((inner_x + 600)) $((inner_y + 46)) click 1
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 80 'Cold Pad'
xdotool key Return
sleep 1
# Up the dial's left half, where the knob was not: its dial follows the pointer's angle.
# shellcheck disable=SC2046
xdotool mousemove $(arc 20 6) mousedown 1 sleep 0.05 $(along 20 26) mouseup 1
sleep 1.5
saved_now "after the rename and the drag" || exit 1
state
LC_ALL=C grep -a -q 'Cold Pad' "$work/state.bin" || fail "the rename to \"Cold Pad\" did not reach the saved state"
[ "$(cutoff)" != "$preset_cutoff" ] || fail "the drag of the Cutoff knob did not reach the saved session"
xdotool mousemove $((bar_x + 762)) $((bar_y + 18)) click 1
sleep 1.5
xdotool mousemove $((bar_x + 770)) $((bar_y + 20)) click 1
sleep 2
alive "preset loaded"
saved_now "after loading its preset SetA of the plug-in" || { tail_of "$host_log"; exit 1; }
state
LC_ALL=C grep -a -q -P 'Warm Pad\x00' "$work/state.bin" && ! LC_ALL=C grep -a -q 'Cold Pad' "$work/state.bin" ||
    { shot failed-preset; fail "the preset SetA did not bring part 1's voice name \"Warm Pad\" back"; }
[ "$(cutoff)" = "$preset_cutoff" ] || fail "part 1's Cutoff is $(cutoff) after the preset's load, $preset_cutoff in it"
modified && fail "the session is modified right after it was saved: $(xdotool getwindowname "$main")"
echo "the host's preset saved and loaded: $(($(date +%s) - preset_start)) s"

# 2c+. The preset unchanged after a host preset load: the plug-in window's bar shows no "*" beside the preset's
#      name and its save button stays greyed, also after the ticks that follow the load (a restart then would
#      reach the host as a change of the preset). A drag of the Cutoff knob then shows both (the check sees the
#      mark); "SetA" picked again clears them once more, and the session is saved as it was.
preset_unchanged_after_load() {
    mark_start=$(date +%s)
    # preset_bar <name>: the bar's "*" beside the preset's name and its save button, the pointer out of the way.
    preset_bar() {
        xdotool mousemove $((inner_x + 980)) $((inner_y + 200))
        sleep 0.5
        import -window root -crop 16x16+$((bar_x + 720))+$((bar_y + 8)) +repage "$work/mark-$1.png" 2>/dev/null
        import -window root -crop 22x22+$((bar_x + 829))+$((bar_y + 5)) +repage "$work/save-$1.png" 2>/dev/null
    }
    # unmarked <name>: no "*" (the mark's place is one colour).
    unmarked() {
        [ "$(identify -format '%k' "$work/mark-$1.png" 2>/dev/null)" = 1 ]
    }
    sleep 2
    preset_bar loaded
    unmarked loaded || { shot failed-preset-mark; fail "after the host's preset load the bar shows the preset SetA as changed (\"*\")"; }
    # shellcheck disable=SC2046
    xdotool mousemove $(arc 26 6) mousedown 1 sleep 0.05 $(along 26 30) mouseup 1
    sleep 1.5
    preset_bar edited
    if unmarked edited || ! differ save-loaded save-edited 50; then
        shot failed-preset-mark-edit
        fail "a drag of the Cutoff knob after the preset's load did not show the preset as changed (\"*\", the save button)"
    fi
    xdotool mousemove $((bar_x + 762)) $((bar_y + 18)) click 1
    sleep 1.5
    xdotool mousemove $((bar_x + 770)) $((bar_y + 20)) click 1
    sleep 3
    alive "preset loaded again"
    preset_bar reloaded
    unmarked reloaded || { shot failed-preset-mark-again; fail "after the preset SetA was loaded again the bar shows it as changed (\"*\")"; }
    differ save-loaded save-reloaded 20 && { shot failed-preset-save-button; fail "after the preset SetA was loaded again its save button is enabled"; }
    saved_now "after loading the preset SetA again" || { tail_of "$host_log"; exit 1; }
    echo "the preset unchanged after its load: $(($(date +%s) - mark_start)) s"
}
preset_unchanged_after_load

# 2d. Voices imported into a user bank change the plug-in's state: the document saved as an editor file (File >
#     Save As), File > Import of that file (its dialog's FILE), the bank view, and the file's first user voice
#     dragged onto the second slot of the first user bank: the host counts its session modified ("*" in its
#     title), and the session saved then holds the slot's new voice.
import_start=$(date +%s)
# menu <x> <y>: the editor's File menu, then its item at that place. A click that comes while the editor is still
# busy (writing a file) may open no menu: then File is clicked again, and no item is clicked without the menu.
menu() {
    for _ in 1 2; do
        import -window root -crop 160x100+$((inner_x + 10))+$((inner_y + 16)) "$work/menu-closed.png" 2>/dev/null
        xdotool mousemove $((inner_x + 16)) $((inner_y + 8)) click 1
        sleep 1
        import -window root -crop 160x100+$((inner_x + 10))+$((inner_y + 16)) "$work/menu-open.png" 2>/dev/null
        if differ menu-closed menu-open 400; then
            xdotool mousemove $((inner_x + $1)) $((inner_y + $2)) click 1
            return 0
        fi
    done
    shot failed-menu
    fail "the editor's File menu does not open"
    return 1
}
mkdir -p "$work/voices"
menu 45 70
if dialog=$(window "Choose a filename to save under" 10); then
    sleep 1
    xdotool type --delay 30 "$work/voices/voices.T5E"
    xdotool key Return
    for _ in $(seq 50); do
        [ -s "$work/voices/voices.T5E" ] && break
        sleep 0.2
    done
fi
[ -s "$work/voices/voices.T5E" ] || { shot failed-save-as; fail "File > Save As wrote no editor file"; }
sleep 1
menu 47 97
sleep 2
xdotool mousemove $((inner_x + 276)) $((inner_y + 107)) click 1
# The dialog opens in the folder last saved to, which holds the one file: its first row.
if dialog=$(window "^Open$" 10); then
    sleep 1
    xdotool mousemove 164 71 click --repeat 2 --delay 80 1
    gone "$dialog" || fail "the import's Open dialog did not open the editor file"
else
    shot failed-import-open
    fail "the import's FILE opened no dialog"
fi
sleep 2
xdotool mousemove $((inner_x + 397)) $((inner_y + 107)) click 1
sleep 1.5
xdotool mousemove $((inner_x + 91)) $((inner_y + 156)) click 1
sleep 1
xdotool mousemove $((inner_x + 594)) $((inner_y + 156)) click 1
sleep 1
# The title clean before the drag: saved, if the steps before changed anything.
if modified; then
    xdotool key --window "$main" ctrl+s
    sleep 2
fi
modified && fail "the session is modified right after it was saved: $(xdotool getwindowname "$main")"
# shellcheck disable=SC2046
xdotool mousemove $((inner_x + 142)) $((inner_y + 169)) mousedown 1 sleep 0.3 \
    $(for x in 160 300 450 600 640 644; do printf ' mousemove %d %d sleep 0.15' $((inner_x + x)) $((inner_y + 182)); done) \
    sleep 0.3 mouseup 1
sleep 2
alive "voice imported"
modified || { shot failed-import-dirty; fail "the voice imported onto a user slot did not mark the session modified: $(xdotool getwindowname "$main")"; }
xdotool mousemove $((inner_x + 87)) $((inner_y + 94)) click 1
sleep 1
saved_now "after the import" || exit 1
state
[ "$(LC_ALL=C grep -a -o 'Us1 Voice 002' "$work/state.bin" | wc -l)" -eq 0 ] ||
    { shot failed-import; fail "the saved state still holds user voice 2 after the first was imported onto its slot"; }
echo "a voice imported into a user bank: $(($(date +%s) - import_start)) s"

# 2e. The editor file opened by its path, typed as a person who knows it types it. The document changed since it
#     was saved (part 1's voice renamed): its question answered No. Ardour calls the view's onFocus(true) for
#     each key its plug-in window gets, here while the dialog waits; the dialog keeps the keyboard. The file
#     names part 1's voice "Warm Pad", as saved in 2d.
open_start=$(date +%s)
xdotool mousemove $((inner_x + 600)) $((inner_y + 46)) click 1
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 50 'Cold Pad'
xdotool key Return
sleep 1
modified || { shot failed-open-rename; fail "the rename before File > Open did not mark the session modified"; }
menu 45 44
for _ in $(seq 50); do
    xdotool search --onlyvisible --name "Choose a document to load" >/dev/null 2>&1 && break
    if box=$(xdotool search --onlyvisible --name "^Tarnlow A / Tarnlow B Editor$" 2>/dev/null | head -n 1) &&
        [ -n "$box" ]; then
        # Its No, left of Cancel: the buttons stand at the box's right edge, and the box is as wide as its
        # question, which names the document's whole path (the temporary folder's random letters among it).
        set -- $(xwininfo -id "$box" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} END {print x, y, w}')
        xdotool mousemove $(($1 + $3 - 168)) $(($2 + 61)) click 1
        gone "$box" || fail "the question before File > Open stays open"
    fi
    sleep 0.2
done
if dialog=$(window "Choose a document to load" 5); then
    sleep 1
    xdotool key --window "$editor" shift
    sleep 0.5
    xdotool type --delay 30 "$work/voices/voices.T5E"
    xdotool key Return
    gone "$dialog" || { shot failed-open-typed; fail "File > Open did not open the path typed into its dialog"; }
else
    shot failed-open
    fail "File > Open opened no dialog"
fi
# The load shows the AUTO SYNC page; closed, as a person closes it.
sleep 2
xdotool mousemove $((inner_x + 87)) $((inner_y + 94)) click 1
sleep 1
alive "document opened"
saved_now "after File > Open" || exit 1
state
LC_ALL=C grep -a -q -P 'Warm Pad\x00' "$work/state.bin" && ! LC_ALL=C grep -a -q 'Cold Pad' "$work/state.bin" ||
    { shot failed-open-state; fail "the session saved after File > Open does not name part 1's voice \"Warm Pad\" as the file does"; }
echo "an editor file opened by its typed path: $(($(date +%s) - open_start)) s"

# 3. Closed and opened again; the session saved before is not modified by that.
case $(xdotool getwindowname "$main") in
'*'*) fail "the session saved is modified before the editor closes: $(xdotool getwindowname "$main")" ;;
esac
"$close_window" "$editor" || fail "the plug-in window cannot be asked to close"
gone "$editor" || fail "the plug-in window stays open when asked to close"
alive "editor closed"
sleep 1
reopen "again"
case $(xdotool getwindowname "$main") in
'*'*) fail "opening and closing the editor modified the saved session: $(xdotool getwindowname "$main")" ;;
esac
alive "editor reopened"

# 3b. Switched to the host's generic controls and back: the host makes a new view, and the editor's window is
#     where and as large as at its first opening, its pages right under its menu bar as then.
xdotool mousemove $entry_x $entry_y click 3
sleep 1.5
xdotool mousemove $((entry_x + 60)) $((entry_y + 44)) click 1
gone "$editor" || fail "the editor's window stays when the generic controls are asked for"
generic=$(window "Tarnlow" 30)
if [ -z "$generic" ]; then
    shot failed-generic
    fail "the strip's \"Edit with generic controls...\" opened no window"
else
    sleep 2
    "$close_window" "$generic"
    gone "$generic" || fail "the generic controls' window stays open when asked to close"
fi
alive "generic controls"
sleep 1
if reopen "after the generic controls"; then
    [ "$(inner "$editor")" = "$first_place" ] ||
        fail "the editor's window lies at $(inner "$editor"), at its first opening at $first_place"
    top top-back
    differ top-first top-back 40 && { shot failed-generic-back; fail "the editor is drawn lower than at its first opening"; }
fi
alive "editor back from the generic controls"

# 3c. The musician's session across restarts of the host. The session the GUI saved holds what was edited in it
#     (part 1's voice named "Warm Pad", the Cutoff knob turned), so its load sets values a new instance does not
#     have, which must not come back to the host as edits of the user's. Saved with the editor closed, the host
#     quit and started again on it: the title is clean after the load and stays so when the editor opens. Part
#     1's voice reset then (BackSpace on the part asks INITIALIZE CURRENT PART VOICE, Return starts it) marks the
#     session modified, where a click on another part before it did not, and the saved state holds the reset. Saved with the editor open, the host quit and
#     started again: the host opens the editor itself, and the title is clean.
restart_start=$(date +%s)
"$close_window" "$editor" || fail "the plug-in window cannot be asked to close"
gone "$editor" || fail "the plug-in window stays open when asked to close"
xdotool key --window "$main" ctrl+s
sleep 1.5
quit_host "with the session saved and the editor closed" || exit 1
start_host "$work/host-closed.log"
main=$(window " - Ardour" 120) || { fail "the host did not start again on the session it saved"; tail_of "$host_log"; exit 1; }
sleep 3
alive "started again"
modified && fail "the session saved from the GUI with the editor closed is modified after its load: $(xdotool getwindowname "$main")"
reopen "on the session saved from the GUI" || exit 1
modified && { shot failed-reopen-dirty; fail "opening the editor on the session saved from the GUI marked it modified: $(xdotool getwindowname "$main")"; }
# The session saved first, so that its title is clean before the reset.
xdotool key --window "$main" ctrl+s
sleep 1.5
modified && fail "the session is modified right after it was saved: $(xdotool getwindowname "$main")"
set -- $(inner "$editor")
inner_x=$1
inner_y=$2
# A click on another part in the mixer only looks at it: the title stays clean.
parts() {
    import -window root -crop 40x70+$((inner_x))+$((inner_y + 118)) "$work/$1.png" 2>/dev/null
}
parts parts-before
xdotool mousemove $((inner_x + 12)) $((inner_y + 182)) click 1
sleep 1.5
parts parts-third
differ parts-before parts-third 40 || { shot failed-part-click; fail "a click on part 3's row did not select it"; }
modified && { shot failed-part-dirty; fail "a click on another part marked the session modified: $(xdotool getwindowname "$main")"; }
top before-reset
xdotool mousemove $((inner_x + 12)) $((inner_y + 129)) click 1
sleep 0.5
xdotool key BackSpace
sleep 1.5
top reset-asked
differ before-reset reset-asked 40 || { shot failed-reset; fail "BackSpace on part 1 did not ask INITIALIZE CURRENT PART VOICE"; }
xdotool key Return
sleep 2
alive "part voice reset"
modified || { shot failed-reset-dirty; fail "the part voice reset did not mark the session modified: $(xdotool getwindowname "$main")"; }
xdotool key --window "$main" ctrl+s
sleep 1.5
modified && fail "the session is modified right after it was saved: $(xdotool getwindowname "$main")"
sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' "$work/session/gui.ardour" | base64 -d 2>/dev/null >"$work/state.bin"
LC_ALL=C grep -a -q 'Warm Pad' "$work/state.bin" && fail "the saved state still names part 1's voice \"Warm Pad\" after its reset"
quit_host "with the session saved and the editor open" || exit 1
start_host "$work/host-open.log"
main=$(window " - Ardour" 120) || { fail "the host did not start again on the session it saved"; tail_of "$host_log"; exit 1; }
editor=$(window "Tarnlow" 30) || { shot failed-saved-open; fail "the host did not open the editor saved open"; exit 1; }
xdotool windowmove "$editor" 420 120
sleep 3
alive "started again with the editor"
holds_editor "$editor" || fail "the plug-in window the host opened itself does not show the editor"
modified && { shot failed-open-dirty; fail "the session saved from the GUI with the editor open is modified after its load: $(xdotool getwindowname "$main")"; }
echo "the session saved from the GUI, started again twice: $(($(date +%s) - restart_start)) s"

# 3d. A host's save takes the state and leaves the editor as it was. Part 1's Cutoff knob turned, then the host's
#    Ctrl+S: Ctrl+Z in the editor still takes the turn back (the session saved then holds the value from before
#    it), and after another turn and Ctrl+S the editor's Mixing Compare (Ctrl+M) still plays the session as loaded
#    and gives the turn back when it ends. The host started again with its periodic backup every 5 s: a turn, the
#    backup written (the session's .pending file), and Ctrl+Z still takes it back. The voice library (Ctrl+L), a
#    click on a row (part 1 plays it, the title stays clean), Ctrl+S, Escape (Cancel): part 1's voice as before
#    the try, the title clean, the state saved during the try the one saved after the Cancel; the host quit and
#    started again: part 1 holds the voice from before the try.
host_saves() {
    hs_start=$(date +%s)
    # hs_place: the plug-in window's and the editor's places; the knob where step 2 finds it.
    hs_place() {
        set -- $(xwininfo -id "$editor" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
        hs_knob_x=$(($1 + 328))
        hs_knob_y=$(($2 + 632))
        set -- $(inner "$editor")
        hs_ix=$1
        hs_iy=$2
    }
    # hs_dial <name>: the knob and its value, the pointer out of its way.
    hs_dial() {
        xdotool mousemove $((hs_ix + 980)) $((hs_iy + 200))
        sleep 0.6
        import -window root -crop 90x44+$((hs_knob_x - 22))+$((hs_knob_y - 22)) "$work/hs-dial-$1.png" 2>/dev/null
    }
    # hs_turn <from unit> <to unit>: the knob dragged along its dial (5 degree units from its lower left).
    hs_turn() {
        hs_point() {
            awk -v u="$1" -v r="${2:-28}" -v x="$hs_knob_x" -v y="$hs_knob_y" \
                'BEGIN {a = (230 - 5 * u) * atan2(0, -1) / 180; printf "%d %d", x + r * cos(a), y - r * sin(a)}'
        }
        # shellcheck disable=SC2046
        xdotool mousemove $(hs_point "$1" 6) mousedown 1 sleep 0.05 \
            $(for u in $(seq $(($1 + 1)) "$2"); do printf ' mousemove %s sleep 0.03' "$(hs_point "$u")"; done) mouseup 1
        sleep 1.5
    }
    # hs_value <name>: the knob's value as its digits show it, in black and white: a compare tints the page.
    hs_value() {
        convert "$work/hs-dial-$1.png" +repage -crop 30x16+36+6 +repage -colorspace gray -normalize -threshold 60% \
            "$work/hs-value-$1.png" 2>/dev/null
    }
    # hs_part1 <name>: part 1's row in the mixer, its bank, number and voice name.
    hs_part1() {
        import -window root -crop 150x16+$((hs_ix + 125))+$((hs_iy + 123)) "$work/hs-part1-$1.png" 2>/dev/null
    }
    # hs_chunk <name>: the plug-in's state in the session saved, as its text in the session file.
    hs_chunk() {
        sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' "$work/session/gui.ardour" >"$work/hs-chunk-$1.txt"
    }
    hs_cutoff() {
        sed -n 's:.*<Port id="50053000" value="\([^"]*\)"/>.*:\1:p' "$work/session/gui.ardour" | head -n 1
    }
    hs_place
    saved_now "before the host's saves are tried" || return 1
    hs_loaded=$(hs_cutoff)
    hs_dial loaded

    # Ctrl+S between an edit and its undo.
    hs_turn 2 8
    hs_dial turned
    differ hs-dial-loaded hs-dial-turned 20 || { shot failed-hs-turn; fail "the knob's turn changed nothing it shows"; }
    saved_now "after the knob's turn" || return 1
    [ "$(hs_cutoff)" != "$hs_loaded" ] || fail "the knob's turn did not reach the saved session"
    xdotool key ctrl+z
    hs_dial undone
    differ hs-dial-loaded hs-dial-undone 10 &&
        { shot failed-hs-undo; fail "Ctrl+Z after the host's Ctrl+S did not take the knob's turn back"; }
    saved_now "after the undo" || return 1
    [ "$(hs_cutoff)" = "$hs_loaded" ] || fail "the session saved after Ctrl+Z holds Cutoff $(hs_cutoff), $hs_loaded before the turn"

    # Ctrl+S between an edit and a compare.
    hs_turn 2 10
    hs_dial edited
    differ hs-dial-loaded hs-dial-edited 20 || { shot failed-hs-edit; fail "the knob's second turn changed nothing it shows"; }
    saved_now "after the knob's second turn" || return 1
    xdotool key ctrl+m
    hs_dial compared
    for hs_shown in loaded edited compared; do hs_value $hs_shown; done
    differ hs-value-loaded hs-value-compared 5 || ! differ hs-value-edited hs-value-compared 5 &&
        { shot failed-hs-compare; fail "the Mixing Compare after the host's Ctrl+S does not play the session as loaded"; }
    xdotool key ctrl+m
    hs_dial compare-ended
    differ hs-dial-edited hs-dial-compare-ended 10 &&
        { shot failed-hs-compare-end; fail "the Mixing Compare's end did not give the knob's turn back"; }
    xdotool key ctrl+z
    sleep 1
    alive "host saves between edits, undo and compare"

    # The host's periodic backup between an edit and its undo: the host started again, backing up every 5 s.
    saved_now "before the backups" || return 1
    quit_host "before the backups" || return 1
    cp "$home/.config/ardour7/config" "$work/hs-config"
    sed -i 's:<Config>:<Config>\n    <Option name="periodic-safety-backups" value="1"/>\n    <Option name="periodic-safety-backup-interval" value="5"/>:' \
        "$home/.config/ardour7/config"
    start_host "$work/host-backups.log"
    main=$(window " - Ardour" 120) || { fail "the host did not start again for the backups"; tail_of "$host_log"; return 1; }
    sleep 3
    editor=$(window "Tarnlow" 30) || editor=$(open_editor) || { fail "no editor after the start for the backups"; return 1; }
    xdotool windowmove "$editor" 420 120
    sleep 3
    hs_place
    hs_dial backup-before
    rm -f "$work"/session/*.pending
    hs_turn 2 8
    hs_dial backup-turned
    differ hs-dial-backup-before hs-dial-backup-turned 20 || { shot failed-hs-backup-turn; fail "the knob's turn before the backup changed nothing it shows"; }
    modified || fail "the knob's turn did not mark the session modified"
    hs_backup=""
    for _ in $(seq 100); do
        hs_backup=$(find "$work/session" -maxdepth 1 -name '*.pending' 2>/dev/null | head -n 1)
        [ -n "$hs_backup" ] && break
        sleep 0.2
    done
    [ -n "$hs_backup" ] || { fail "the host wrote no periodic backup in 20 s"; ls -la "$work/session" | tail_of /dev/stdin; }
    sleep 1
    xdotool key ctrl+z
    hs_dial backup-undone
    differ hs-dial-backup-before hs-dial-backup-undone 10 &&
        { shot failed-hs-backup-undo; fail "Ctrl+Z after the host's periodic backup did not take the knob's turn back"; }
    alive "periodic backup"

    # Ctrl+S during a library try, then Cancel.
    saved_now "before the library's try" || return 1
    modified && fail "the session is modified right after it was saved: $(xdotool getwindowname "$main")"
    hs_part1 before-try
    xdotool mousemove $((hs_ix + 920)) $((hs_iy + 526)) click 1
    sleep 0.5
    xdotool key ctrl+l
    sleep 2
    shot hs-library
    xdotool mousemove $((hs_ix + 700)) $((hs_iy + 200)) click 1
    sleep 2
    shot hs-tried
    hs_part1 tried
    differ hs-part1-before-try hs-part1-tried 20 || { shot failed-hs-try; fail "the click on a library row tried no voice on part 1"; }
    modified && { shot failed-hs-try-dirty; fail "the library's try marked the session modified"; }
    saved_now "during the library's try" || return 1
    hs_chunk during-try
    hs_part1 tried-saved
    differ hs-part1-tried hs-part1-tried-saved 10 && { shot failed-hs-try-saved; fail "the host's save ended the library's try"; }
    xdotool key Escape
    sleep 2
    hs_part1 cancelled
    differ hs-part1-before-try hs-part1-cancelled 10 && { shot failed-hs-cancel; fail "Cancel did not give part 1 its voice back"; }
    modified && { shot failed-hs-cancel-dirty; fail "the library's Cancel after the host's save marked the session modified"; }
    saved_now "after the library's Cancel" || return 1
    hs_chunk cancelled
    cmp -s "$work/hs-chunk-during-try.txt" "$work/hs-chunk-cancelled.txt" ||
        fail "the state the host saved during the library's try is not the one Cancel leaves"
    quit_host "after the library's Cancel" || return 1
    cp "$work/hs-config" "$home/.config/ardour7/config"
    start_host "$work/host-after-try.log"
    main=$(window " - Ardour" 120) || { fail "the host did not start again after the library's try"; tail_of "$host_log"; return 1; }
    sleep 3
    editor=$(window "Tarnlow" 30) || editor=$(open_editor) || { fail "no editor after the start after the try"; return 1; }
    xdotool windowmove "$editor" 420 120
    sleep 3
    hs_place
    hs_part1 restarted
    differ hs-part1-before-try hs-part1-restarted 10 &&
        { shot failed-hs-restart; fail "after the restart part 1 does not hold its voice from before the library's try"; }
    alive "started again after the library's try"
    echo "a host's saves leave the editor as it was: $(($(date +%s) - hs_start)) s"
}
host_saves

# 3e. Drags from the voice library inside the host's window. Part 3 clicked in the mixer and Ctrl+L: "Pr3 Voice
#     001" pressed in the category view and dragged onto part 3's VOICE cell (its strip shows its drop frame),
#     then OK: the host keeps running and answering, the drop is a try (the title clean) and OK marks the session
#     modified. Saved. Ctrl+L again, BANK, Normal Preset 3's folder closed and Normal User 2's opened, its row 2
#     dragged onto its row 6, then CANCEL (the drop's audition on part 3 taken back): the move marks the session
#     modified. Saved: the bank reads 001 003 004 005 002 006 and part 3 holds "Pr3 Voice 001". The host quit and
#     started again on it (the editor saved open): both come back (in the state saved then).
library_drag_start=$(date +%s)
set -- $(inner "$editor")
inner_x=$1
inner_y=$2
# library_drag <from x> <from y> <to x> <to y>: the left button pressed at a place of the editor and the pointer
# moved to another in steps, a person's drag, then let go; inside the editor's window.
library_drag() {
    # shellcheck disable=SC2046
    xdotool mousemove $((inner_x + $1)) $((inner_y + $2)) mousedown 1 sleep 0.3 \
        $(for k in 1 2 3 4 5; do
            printf ' mousemove %d %d sleep 0.15' $((inner_x + $1 + ($3 - $1) * k / 5)) $((inner_y + $2 + ($4 - $2) * k / 5))
        done) sleep 0.5 mouseup 1
}
# user_two: the first six voice names of Normal User 2 in the saved state, in their order.
user_two() {
    state
    LC_ALL=C grep -a -o 'Us2 Voice 00[1-9]' "$work/state.bin" | head -n 6 | sed 's/Us2 Voice //' | tr '\n' ' '
}
state
dropped_before=$(LC_ALL=C grep -a -c 'Pr3 Voice 001' "$work/state.bin")
modified && fail "the session is modified before the library's drags: $(xdotool getwindowname "$main")"
xdotool mousemove $((inner_x + 14)) $((inner_y + 184)) click 1
sleep 1
xdotool key ctrl+l
sleep 2
library_drag 573 157 215 184
sleep 2
alive "a voice dropped from the library onto part 3"
xdotool getwindowname "$main" >/dev/null 2>&1 || fail "the host does not answer after the drop onto part 3"
modified && { shot failed-drop-try; fail "the drop onto part 3, a try, marked the session modified before OK"; }
xdotool mousemove $((inner_x + 866)) $((inner_y + 537)) click 1
sleep 2
modified || { shot failed-drop-kept; fail "the voice dropped on part 3 and kept with OK did not mark the session modified"; }
saved_now "after the drop onto part 3" || exit 1
state
[ "$(LC_ALL=C grep -a -c 'Pr3 Voice 001' "$work/state.bin")" -gt "$dropped_before" ] ||
    { shot failed-drop; fail "the session saved after the drop does not give part 3 \"Pr3 Voice 001\""; }
xdotool mousemove $((inner_x + 14)) $((inner_y + 184)) click 1
sleep 1
xdotool key ctrl+l
sleep 2
xdotool mousemove $((inner_x + 757)) $((inner_y + 43)) click 1
sleep 1.5
# The bank view opens on part 3's bank, Normal Preset 3: its folder closed, Normal User 2's opened.
xdotool mousemove $((inner_x + 523)) $((inner_y + 118)) click 1
sleep 1
xdotool mousemove $((inner_x + 523)) $((inner_y + 209)) click 1
sleep 1
library_drag 573 235 580 287
sleep 2
alive "a row of a user bank dropped onto another"
modified || { shot failed-move-dirty; fail "the move inside Normal User 2 did not mark the session modified"; }
xdotool mousemove $((inner_x + 934)) $((inner_y + 537)) click 1
sleep 2
saved_now "after the move inside a user bank" || exit 1
[ "$(user_two)" = "001 003 004 005 002 006 " ] ||
    { shot failed-move; fail "Normal User 2 reads $(user_two)after its row 2 was dropped onto its row 6"; }
LC_ALL=C grep -a -q 'Pr3 Voice 001' "$work/state.bin" || fail "CANCEL after the move did not give part 3 \"Pr3 Voice 001\" back"
modified && fail "the session is modified right after it was saved: $(xdotool getwindowname "$main")"
quit_host "after the library's drags" || exit 1
start_host "$work/host-drags.log"
main=$(window " - Ardour" 120) || { fail "the host did not start again on the session it saved"; tail_of "$host_log"; exit 1; }
editor=$(window "Tarnlow" 30) || { shot failed-drags-open; fail "the host did not open the editor saved open"; exit 1; }
xdotool windowmove "$editor" 420 120
sleep 3
alive "started again after the library's drags"
saved_now "after the start on the session with the library's drags" || exit 1
[ "$(user_two)" = "001 003 004 005 002 006 " ] || fail "after a restart Normal User 2 reads $(user_two)"
LC_ALL=C grep -a -q 'Pr3 Voice 001' "$work/state.bin" || fail "after a restart part 3 does not hold \"Pr3 Voice 001\""
echo "a voice dropped on part 3 and a move inside a user bank, kept across a restart: $(($(date +%s) - library_drag_start)) s"
# 4. The plug-in removed while its editor is open: the window goes with it.
xdotool mousemove $entry_x $entry_y click 3
sleep 1.5
xdotool mousemove $((entry_x + 40)) $((entry_y + 390)) click 1
sleep 2
alive "plug-in removed"
gone "$editor" || fail "the editor's window stays after the plug-in was removed"
xdotool search --name "Tarnlow" >/dev/null 2>&1 && fail "a window of the plug-in is left: $(xdotool search --name Tarnlow)"

# 5. Saved, the session closed (Session > Close): the host stays, offering its session dialog; then it quits.
xdotool key --window "$main" ctrl+s
sleep 2
alive "saved"
xdotool mousemove 29 11 click 1
sleep 1.5
xdotool mousemove 43 87 click 1
setup=$(window "Session Setup" 60)
alive "session closed"
if [ -z "$setup" ]; then
    shot failed-close
    fail "closing the session did not bring the host's session dialog"
else
    xdotool key --window "$setup" Escape
    sleep 2
fi
quit_host "at the end"
[ $status -ne 0 ] && [ -d "$snapshots" ] && cp "$work"/*.png "$snapshots/" 2>/dev/null
[ $status -eq 0 ] && echo "1 passed, 0 failed ($(($(date +%s) - start)) s)"
exit $status
