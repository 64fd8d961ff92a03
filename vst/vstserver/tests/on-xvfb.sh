#!/bin/sh
# Runs a command on an Xvfb display of its own (Xvfb picks a free display and names it through a pipe) with
# Qt's X11 platform and Qt's own event dispatcher in place of GLib's: nothing runs Qt's events but what the
# program itself calls, as in a host whose loop is not GLib's (a GTK host's loop runs them by itself). Exits 77
# (skipped) where Xvfb cannot start.
# Usage: on-xvfb.sh <command> [arguments...]
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "skipped: Xvfb is not installed (scripts/install-deps.sh installs it)"
    exit 77
fi
pipe=$(mktemp "${TMPDIR:-/tmp}/tarnlow-xvfb.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$pipe" 2>/dev/null &
server=$!
for _ in $(seq 100); do
    [ -s "$pipe" ] && break
    sleep 0.1
done
if [ ! -s "$pipe" ]; then
    kill "$server" 2>/dev/null
    rm -f "$pipe"
    echo "skipped: Xvfb did not start"
    exit 77
fi
DISPLAY=:$(head -n 1 "$pipe") QT_QPA_PLATFORM=xcb QT_NO_GLIB=1 "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -f "$pipe"
exit $status
