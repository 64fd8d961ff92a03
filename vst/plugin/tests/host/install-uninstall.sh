#!/bin/sh
# The install and the uninstall as a user runs them: `cmake --install <build> --prefix <prefix>` in a fresh home
# folder, then `cmake --build <build> --target uninstall`, for each prefix of the table below. After the install,
# the folders hosts scan (the home's ~/.vst3 and the prefix's lib/vst3) hold the plug-in bundle only, linked by an
# absolute path that resolves, and the assistant bundle lies beside the libraries; the desktop entry starts the
# installed program by its absolute path. The user then puts files of their own into the installed tree and the
# home's ~/.vst3. The uninstall removes every file and link the install put and every folder it made that is
# empty; the user's files, and the folders that hold them, stay as they were. Needs no host: never skipped.
#
# Prefixes: absolute with "[", "]" and a space in its name; absolute with an unmatched "[" and the characters the
# desktop entry's Exec value escapes (quotes, "$", "`", "%", a tab and a carriage return); relative with brackets,
# under folders that do not exist yet (taken from the folder the install runs in, which the uninstall does not run
# in). The relative one is then installed again and uninstalled with nothing of the user's in the way: everything
# the install made goes, the folders above the prefix included. Then an install over one of an earlier build, which
# put the assistant bundle where hosts scan, takes that bundle and its link away; an install twice into the same
# prefix, then the uninstall, leaves nothing but the user's file beside it, and an install into a staging tree
# before that into the same prefix does not make the uninstall take the folders that were there before. Last, a
# prefix, or a HOME, that holds a ";" or a line end, which the list of installed files cannot hold (the uninstall
# removed a file of the user's named by a piece of such a path), or a "\", which CMake's paths turn into "/" (the
# install stopped after its files with no manifest): the install refuses it in words before it puts anything. A
# prefix and a HOME that hold "${HOME}" install and uninstall exactly (the folders the install made were left).
# A DESTDIR that holds a "\" is refused as well (the install put its files into another folder, and the uninstall
# with that DESTDIR removed nothing and exited 0), and so is an uninstall given one; a DESTDIR that holds a ";" or a
# line end, which the manifest does not hold, installs and uninstalls exactly.
#
# Usage: install-uninstall.sh <cmake> <build folder>
set -u
cmake=$1
build=$(cd "$2" && pwd)
status=0

fail() {
    echo "FAILED: $*"
    status=1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnlow-install.XXXXXX") || exit 1
manifest="$build/install_manifest.txt"
destdir_record="$build/install_destdir.txt"
cleanup() {
    # A manifest of the user's own install from this build, and the record of its DESTDIR, are put back.
    rm -f "$manifest" "$destdir_record"
    if [ -f "$work/manifest" ]; then
        cp "$work/manifest" "$manifest"
    fi
    if [ -f "$work/destdir" ]; then
        cp "$work/destdir" "$destdir_record"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
[ -f "$manifest" ] && cp "$manifest" "$work/manifest"
[ -f "$destdir_record" ] && cp "$destdir_record" "$work/destdir"

tail_of() {
    echo "--- last lines of $(basename "$1"):"
    tail -n 30 "$1"
}

# listing <folder>: every path below the folder, relative to it, one a line, sorted.
listing() {
    (cd "$1" && find . -mindepth 1 | sort)
}

# user_file <path> <text>: a file of the user's own.
user_file() {
    mkdir -p "$(dirname "$1")"
    printf '%s\n' "$2" >"$1"
}

# kept <path> <text>: the user's file is still there with its text.
kept() {
    [ -f "$1" ] && [ "$(cat "$1")" = "$2" ] || fail "the uninstall removed or changed the user's $1"
}

# exec_argv <entry> <file>: the command the desktop entry's Exec key starts for the file, one argument a line, read
# as the Desktop Entry format says: first the escapes of a string value ("\s", "\n", "\t", "\r", "\\"; any other
# backslash, and a control character, is an error), then the arguments, split at spaces, where one in double quotes has a backslash before
# each double quote, "`", "$" and "\" it holds (and before nothing else) and an unquoted one holds none of the
# reserved characters; then the field codes: "%%" is "%", an unquoted argument "%f" is the file, any other "%" is an
# error. Prints "ERROR: <why>" for an entry that breaks these rules.
exec_argv() {
    awk -v file="$2" '
    function error(why) {
        print "ERROR: " why
        exit
    }
    # One argument, its field codes replaced.
    function add(arg, quoted,    out, i, c) {
        if (!quoted && arg == "%f") {
            argv[n++] = file
            return
        }
        out = ""
        for (i = 1; i <= length(arg); i++) {
            c = substr(arg, i, 1)
            if (c == "%") {
                i++
                if (substr(arg, i, 1) != "%")
                    error("a field code %" substr(arg, i, 1) " inside the argument \"" arg "\"")
            }
            out = out c
        }
        argv[n++] = out
    }
    /^Exec=/ {
        value = substr($0, 6)
        controls = ""
        for (i = 1; i < 32; i++)
            controls = controls sprintf("%c", i)
        text = ""
        for (i = 1; i <= length(value); i++) {
            c = substr(value, i, 1)
            if (index(controls, c) != 0)
                error("a control character (" index(controls, c) ") in a string value")
            if (c == "\\") {
                i++
                d = substr(value, i, 1)
                if (d == "s") c = " "
                else if (d == "n") c = "\n"
                else if (d == "t") c = "\t"
                else if (d == "r") c = "\r"
                else if (d == "\\") c = "\\"
                else error("\\" d " is no escape of a string value")
            }
            text = text c
        }
        reserved = "\t\n\"" sprintf("%c", 39) "\\><~|&;$*?#`()"
        n = 0
        arg = ""
        started = 0
        quoted = 0
        inside = 0
        for (i = 1; i <= length(text); i++) {
            c = substr(text, i, 1)
            if (inside) {
                if (c == "\"") {
                    inside = 0
                } else if (c == "\\") {
                    i++
                    d = substr(text, i, 1)
                    if (index("\"`$\\", d) == 0)
                        error("\\" d " inside a quoted argument")
                    arg = arg d
                } else if (c == "`" || c == "$") {
                    error("\"" c "\" without a backslash inside a quoted argument")
                } else {
                    arg = arg c
                }
            } else if (c == " ") {
                if (started)
                    add(arg, quoted)
                arg = ""
                started = 0
                quoted = 0
            } else if (c == "\"") {
                inside = 1
                started = 1
                quoted = 1
            } else if (index(reserved, c) != 0) {
                error("\"" c "\" outside quotes")
            } else {
                arg = arg c
                started = 1
            }
        }
        if (inside)
            error("a quote that is not closed")
        if (started)
            add(arg, quoted)
        for (i = 0; i < n; i++)
            print argv[i]
        exit
    }' "$1"
}

# check_case <name> <prefix as given> <folder the install runs in> [again]
check_case() {
    name=$1
    given=$2
    cwd=$3
    again=${4:-}
    echo "--- $name: --prefix \"$given\""
    home=${case_home:-$work/home-$name}
    mkdir -p "$home" "$cwd"
    case $given in
    /*) prefix=$given ;;
    *) prefix=$cwd/$given ;;
    esac
    log=$work/$name
    if ! (cd "$cwd" && HOME="$home" "$cmake" --install "$build" --prefix "$given") >"$log-install.log" 2>&1; then
        fail "$name: the install failed (the build must have built the target tarnlow_install_targets)"
        tail_of "$log-install.log"
        return
    fi
    cp "$manifest" "$log-manifest"

    # What hosts see: the plug-in alone, through a link by absolute path that resolves into the install.
    link="$home/.vst3/Tarnlow AB.vst3"
    target=$(readlink "$link")
    [ "$target" = "$prefix/lib/vst3/Korvel/Tarnlow AB.vst3" ] ||
        fail "$name: the link in ~/.vst3 points to \"$target\", not to the installed bundle by its absolute path"
    [ -f "$link/Contents/x86_64-linux/Tarnlow AB.so" ] || fail "$name: the link in ~/.vst3 does not resolve"
    [ "$(ls -A "$home/.vst3")" = "Tarnlow AB.vst3" ] ||
        fail "$name: ~/.vst3 holds more than the plug-in: $(ls -A "$home/.vst3" | tr '\n' ' ')"
    bundles=$(cd "$prefix/lib/vst3" && find . -name '*.vst3' | sort | tr '\n' ' ')
    [ "$bundles" = "./Korvel/Tarnlow AB.vst3 " ] || fail "$name: the hosts' folder lib/vst3 holds: $bundles"
    [ -f "$prefix/lib/korvel-vst/Tarnlow AB/tarnlow_vst_assistant.vst3/Contents/x86_64-linux/tarnlow_vst_assistant.so" ] ||
        fail "$name: the assistant bundle is not beside the libraries"
    # The desktop entry, as a desktop reads it, starts the installed program with the file it is given.
    entry="$prefix/share/applications/tarnlow_standalone.desktop"
    [ -x "$prefix/bin/tarnlow_standalone" ] || fail "$name: the program is not installed at $prefix/bin"
    argv=$(exec_argv "$entry" "/my voices/Pad %f.T5E")
    [ "$argv" = "$prefix/bin/tarnlow_standalone
/my voices/Pad %f.T5E" ] || fail "$name: the desktop entry's $(grep '^Exec=' "$entry") starts (one argument a line):" \
        "$argv"

    # The user's own files, put after the install: beside the installed files, deep in the tree, in the prefix
    # itself (which the install made), and another plug-in in ~/.vst3 (which the install made too).
    user_file "$prefix/Strings [pad].T5E" "a voice of mine"
    user_file "$prefix/lib/korvel-vst/Tarnlow AB/Plugins/notes.txt" "my notes"
    user_file "$prefix/share/applications/other.desktop" "[Desktop Entry]"
    user_file "$home/.vst3/Other [x].vst3/Contents/x86_64-linux/Other.so" "another plug-in"

    if ! (cd / && "$cmake" --build "$build" --target uninstall) >"$log-uninstall.log" 2>&1; then
        fail "$name: the uninstall failed"
        tail_of "$log-uninstall.log"
    fi
    kept "$prefix/Strings [pad].T5E" "a voice of mine"
    kept "$prefix/lib/korvel-vst/Tarnlow AB/Plugins/notes.txt" "my notes"
    kept "$prefix/share/applications/other.desktop" "[Desktop Entry]"
    kept "$home/.vst3/Other [x].vst3/Contents/x86_64-linux/Other.so" "another plug-in"
    # Nothing else of the install is left: only the user's files and the folders that hold them.
    left=$(listing "$prefix" | tr '\n' '|')
    expected="./Strings [pad].T5E|./lib|./lib/korvel-vst|./lib/korvel-vst/Tarnlow AB|./lib/korvel-vst/Tarnlow AB/Plugins|./lib/korvel-vst/Tarnlow AB/Plugins/notes.txt|./share|./share/applications|./share/applications/other.desktop|"
    [ "$left" = "$expected" ] || fail "$name: the prefix holds after the uninstall: $left"
    [ "$(ls -A "$home/.vst3")" = "Other [x].vst3" ] ||
        fail "$name: ~/.vst3 holds after the uninstall: $(ls -A "$home/.vst3" | tr '\n' ' ')"
    grep -qF "Keeping: $prefix (it holds files this install did not put)" "$log-uninstall.log" ||
        fail "$name: the uninstall does not name the prefix it kept"
    [ -e "$manifest" ] && fail "$name: the uninstall left the manifest"

    # Installed again and uninstalled with nothing of the user's in the way: everything the install made goes,
    # up to the first folder that was there before it.
    [ -n "$again" ] || return
    find "$cwd" -mindepth 1 -delete
    rm -rf "$home/.vst3"
    if ! (cd "$cwd" && HOME="$home" "$cmake" --install "$build" --prefix "$given") >"$log-install2.log" 2>&1; then
        fail "$name: the second install failed"
        tail_of "$log-install2.log"
        return
    fi
    if ! (cd / && "$cmake" --build "$build" --target uninstall) >"$log-uninstall2.log" 2>&1; then
        fail "$name: the second uninstall failed"
        tail_of "$log-uninstall2.log"
    fi
    [ -z "$(listing "$cwd")" ] || fail "$name: left in $cwd: $(listing "$cwd" | tr '\n' ' ')"
    [ -e "$home/.vst3" ] && fail "$name: the uninstall left ~/.vst3: $(ls -A "$home/.vst3" | tr '\n' ' ')"
}

# check_upgrade: an install over one of an earlier build, which put the assistant bundle into the prefix's
# lib/vst3 and linked it into ~/.vst3, leaves the plug-in alone where hosts scan; then the uninstall leaves what
# was there before.
check_upgrade() {
    echo "--- upgrade: the assistant of an earlier install where hosts scan"
    cwd=$work/upgrade
    prefix=$cwd/prefix
    home=$work/home-upgrade
    old="$prefix/lib/vst3/Korvel/tarnlow_vst_assistant.vst3"
    user_file "$old/Contents/x86_64-linux/tarnlow_vst_assistant.so" "an earlier build's assistant"
    mkdir -p "$home/.vst3"
    ln -s "$old" "$home/.vst3/tarnlow_vst_assistant.vst3"
    if ! (cd "$cwd" && HOME="$home" "$cmake" --install "$build" --prefix "$prefix") >"$work/upgrade-install.log" 2>&1; then
        fail "upgrade: the install failed"
        tail_of "$work/upgrade-install.log"
        return
    fi
    [ "$(ls -A "$home/.vst3")" = "Tarnlow AB.vst3" ] ||
        fail "upgrade: ~/.vst3 holds more than the plug-in: $(ls -A "$home/.vst3" | tr '\n' ' ')"
    bundles=$(cd "$prefix/lib/vst3" && find . -name '*.vst3' | sort | tr '\n' ' ')
    [ "$bundles" = "./Korvel/Tarnlow AB.vst3 " ] || fail "upgrade: the hosts' folder lib/vst3 holds: $bundles"
    if ! (cd / && "$cmake" --build "$build" --target uninstall) >"$work/upgrade-uninstall.log" 2>&1; then
        fail "upgrade: the uninstall failed"
        tail_of "$work/upgrade-uninstall.log"
    fi
    left=$(listing "$prefix" | tr '\n' ' ')
    [ "$left" = "./lib ./lib/vst3 ./lib/vst3/Korvel " ] || fail "upgrade: the prefix holds after the uninstall: $left"
    [ "$(ls -A "$home/.vst3")" = "" ] || fail "upgrade: ~/.vst3 holds after the uninstall: $(ls -A "$home/.vst3")"
}

# check_twice: installed twice into the same prefix, whose folders do not exist yet (nor ~/.vst3), then
# uninstalled: the second install finds the folders the first made, and the uninstall still removes them all, up
# to the user's folder that holds the user's own file.
check_twice() {
    echo "--- twice: install, install again, uninstall"
    dir=$work/twice
    home=$work/home-twice
    user_file "$dir/mine.txt" "my own file"
    mkdir -p "$home"
    for step in 1 2; do
        if ! (cd / && HOME="$home" "$cmake" --install "$build" --prefix "$dir/Apps [2]/prefix") \
            >"$work/twice-install$step.log" 2>&1; then
            fail "twice: install $step failed"
            tail_of "$work/twice-install$step.log"
            return
        fi
    done
    if ! (cd / && "$cmake" --build "$build" --target uninstall) >"$work/twice-uninstall.log" 2>&1; then
        fail "twice: the uninstall failed"
        tail_of "$work/twice-uninstall.log"
    fi
    kept "$dir/mine.txt" "my own file"
    [ "$(listing "$dir")" = "./mine.txt" ] || fail "twice: left in $dir: $(listing "$dir" | tr '\n' ' ')"
    [ -e "$home/.vst3" ] && fail "twice: the uninstall left ~/.vst3: $(ls -A "$home/.vst3" | tr '\n' ' ')"
}

# check_staged: an install into a staging tree that does not exist yet (DESTDIR, which makes the tree whole, the
# folders above the prefix included), then one into the same prefix without DESTDIR, where the folder above the
# prefix is the user's, empty: the uninstall removes what the second install made and leaves the user's folder.
check_staged() {
    echo "--- staged: an install into a staging tree, then into the same prefix without it"
    dir=$work/staged
    home=$work/home-staged
    mkdir -p "$dir" "$home"
    if ! (cd / && DESTDIR="$work/staging" HOME="$home" "$cmake" --install "$build" --prefix "$dir/prefix") \
        >"$work/staged-install1.log" 2>&1; then
        fail "staged: the install into the staging tree failed"
        tail_of "$work/staged-install1.log"
        return
    fi
    if ! (cd / && HOME="$home" "$cmake" --install "$build" --prefix "$dir/prefix") >"$work/staged-install2.log" 2>&1
    then
        fail "staged: the install failed"
        tail_of "$work/staged-install2.log"
        return
    fi
    if ! (cd / && "$cmake" --build "$build" --target uninstall) >"$work/staged-uninstall.log" 2>&1; then
        fail "staged: the uninstall failed"
        tail_of "$work/staged-uninstall.log"
    fi
    if [ ! -d "$dir" ]; then
        fail "staged: the uninstall removed the user's empty folder $dir"
    elif [ -n "$(listing "$dir")" ]; then
        fail "staged: left in $dir: $(listing "$dir" | tr '\n' ' ')"
    fi
    [ -e "$home/.vst3" ] && fail "staged: the uninstall left ~/.vst3: $(ls -A "$home/.vst3" | tr '\n' ' ')"
    rm -rf "$work/staging"
}

# check_refused <name> <prefix> <home> <words> <left> [DESTDIR]: an install with a prefix, HOME or DESTDIR the
# manifest cannot hold runs from the folder <work>/<name>, which holds the user's own files "Apps" and "me" (a piece
# of such a path names them). It is refused with the words given (the log's lines joined) before it puts anything:
# no manifest, no ~/.vst3, and the folder holds what it held (<left>: its listing, "|" after each path).
check_refused() {
    name=$1
    prefix=$2
    home=$3
    destdir=${6:-}
    dir=$work/$name
    echo "--- $name: refused"
    user_file "$dir/Apps" "my own file named Apps"
    user_file "$dir/me" "my own file named me"
    mkdir -p "$home"
    rm -f "$manifest"
    log=$work/$name-install.log
    if (cd "$dir" && if [ -n "$destdir" ]; then DESTDIR=$destdir && export DESTDIR; fi &&
        HOME="$home" "$cmake" --install "$build" --prefix "$prefix") >"$log" 2>&1; then
        fail "$name: the install was not refused"
        # What the uninstall of such an install does.
        (cd / && if [ -n "$destdir" ]; then DESTDIR=$destdir && export DESTDIR; fi &&
            "$cmake" --build "$build" --target uninstall) >"$work/$name-uninstall.log" 2>&1
    else
        said=$(tr '\n' ' ' <"$log" | tr -s ' ')
        case $said in
        *"Nothing was installed: $4"*) ;;
        *) fail "$name: the install did not say why in words: $said" ;;
        esac
        [ -e "$manifest" ] && fail "$name: the refused install wrote a manifest"
    fi
    kept "$dir/Apps" "my own file named Apps"
    kept "$dir/me" "my own file named me"
    [ "$(listing "$dir" | tr '\n' '|')" = "$5" ] || fail "$name: the folder holds: $(listing "$dir" | tr '\n' '|')"
    [ -e "$home/.vst3" ] && fail "$name: ~/.vst3 was made"
}

# check_destdir <name> <DESTDIR>: an install into a staging tree whose name holds what the manifest does not hold,
# under the folder <work>/<name>: the files are in that tree and nowhere else (no ~/.vst3 link either); an uninstall
# given the DESTDIR with a "\" in place of its last "/" is refused in words and removes nothing; one given the
# DESTDIR removes every file and folder the install put, leaving the tree's own folder, empty.
check_destdir() {
    name=$1
    destdir=$2
    dir=$work/$name
    home=$work/home-$name
    echo "--- $name: DESTDIR \"$destdir\""
    mkdir -p "$dir" "$home"
    if ! (cd / && DESTDIR=$destdir HOME="$home" "$cmake" --install "$build" --prefix /opt/tarnlow) \
        >"$work/$name-install.log" 2>&1; then
        fail "$name: the install failed"
        tail_of "$work/$name-install.log"
        return
    fi
    [ -f "$destdir/opt/tarnlow/lib/vst3/Korvel/Tarnlow AB.vst3/Contents/x86_64-linux/Tarnlow AB.so" ] ||
        fail "$name: the plug-in is not in the staging tree"
    [ "$(find "$dir" -mindepth 1 -maxdepth 1 -print0 | tr '\0' '|')" = "$destdir|" ] ||
        fail "$name: $dir holds: $(find "$dir" -mindepth 1 -maxdepth 1 | tr '\n' ' ')"
    [ -e "$home/.vst3" ] && fail "$name: an install into a staging tree linked the plug-in into ~/.vst3"
    before=$(find "$destdir" | wc -l)
    mistyped="${destdir%/*}\\${destdir##*/}"
    if (cd / && DESTDIR=$mistyped "$cmake" --build "$build" --target uninstall) >"$work/$name-mistyped.log" 2>&1; then
        fail "$name: the uninstall given DESTDIR \"$mistyped\" was not refused"
    else
        said=$(tr '\n' ' ' <"$work/$name-mistyped.log" | tr -s ' ')
        want=$(printf '%s' "Nothing was removed: DESTDIR \"$mistyped\" holds a \"\\\"." | tr '\n' ' ' | tr -s ' ')
        case $said in
        *"$want"*) ;;
        *) fail "$name: the uninstall given DESTDIR \"$mistyped\" did not say why in words: $said" ;;
        esac
    fi
    [ "$(find "$destdir" | wc -l)" -eq "$before" ] || fail "$name: the refused uninstall removed something"
    if ! (cd / && DESTDIR=$destdir "$cmake" --build "$build" --target uninstall) >"$work/$name-uninstall.log" 2>&1; then
        fail "$name: the uninstall failed"
        tail_of "$work/$name-uninstall.log"
    fi
    [ -z "$(find "$destdir" -mindepth 1 -print -quit)" ] ||
        fail "$name: the uninstall left in the staging tree: $(cd "$destdir" && find . -mindepth 1 | head -n 5 | tr '\n' ' ')"
    [ "$(find "$dir" -mindepth 1 -maxdepth 1 -print0 | tr '\0' '|')" = "$destdir|" ] ||
        fail "$name: after the uninstall $dir holds: $(find "$dir" -mindepth 1 -maxdepth 1 | tr '\n' ' ')"
    [ -e "$manifest" ] && fail "$name: the uninstall left the manifest"
}

nl='
'
tab=$(printf '\t')
cr=$(printf '\r')
start=$(date +%s)
check_case brackets "$work/brackets/Apps [beta]" "$work/brackets"
check_case unmatched "$work/unmatched/Apps [beta \"q\" \$HOME 100%u \`id\` 'q'${tab}tab${cr}cr" "$work/unmatched"
check_case relative "made [here]/prefix" "$work/relative" again
# A "${...}" in the prefix and in HOME is a name like any other: installed and removed exactly.
case_home="$work/home \${HOME}"
check_case dollar "$work/dollar/Apps \${HOME} \${x}" "$work/dollar" again
case_home=
check_upgrade
check_twice
check_staged
check_refused semicolon "$work/semicolon/Apps;beta" "$work/home-semicolon" \
    "the prefix \"$work/semicolon/Apps;beta\" holds a \";\"." "./Apps|./me|"
check_refused line-end "$work/line-end/Apps${nl}beta" "$work/home-line-end" \
    "the prefix \"$work/line-end/Apps beta\" holds a line end." "./Apps|./me|"
check_refused home "$work/home/prefix" "$work/home/me;x" "HOME \"$work/home/me;x\" holds a \";\"." \
    "./Apps|./me|./me;x|"
check_refused backslash "$work/backslash/Apps\\beta" "$work/home-bs-prefix" \
    "the prefix \"$work/backslash/Apps\\beta\" holds a \"\\\"." "./Apps|./me|"
check_refused home-backslash "$work/home-backslash/prefix" "$work/home-backslash/me\\x" \
    "HOME \"$work/home-backslash/me\\x\" holds a \"\\\"." "./Apps|./me|./me\\x|"
check_refused destdir-backslash /opt/tarnlow "$work/home-destdir-backslash" \
    "DESTDIR \"$work/destdir-backslash/stage\\x\" holds a \"\\\"." "./Apps|./me|" "$work/destdir-backslash/stage\\x"
check_destdir destdir-semicolon "$work/destdir-semicolon/stage;x"
check_destdir destdir-line-end "$work/destdir-line-end/stage${nl}x"

[ $status -eq 0 ] && echo "1 passed, 0 failed ($(($(date +%s) - start)) s)"
exit $status
