#!/usr/bin/env bash
# The menu entry under an install prefix that holds a space, a dollar and a percent sign: valid,
# and its Exec line, read as a desktop reads it, names the installed program and world; that
# command finds the world, and the game started with no world names the installed one.
# Usage: desktop_entry_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix="$work/tile games/a\$b%c"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "install: $(cat "$work/install.log")"
entry="$prefix/share/applications/tilewalker.desktop"
desktop-file-validate "$entry" || fail "the menu entry is not valid"
value="$(sed -n 's/^Exec=//p' "$entry")"
echo "Exec=$value"

# The value's own escapes first, then the Exec line's quoting, then its doubled percent signs.
text="" i=0
while [ "$i" -lt "${#value}" ]; do
    c="${value:i:1}"
    if [ "$c" = '\' ]; then
        case "${value:i+1:1}" in
            s) text+=' ' ;; n) text+=$'\n' ;; t) text+=$'\t' ;; r) text+=$'\r' ;; *) text+="${value:i+1:1}" ;;
        esac
        i=$((i + 2))
    else
        text+="$c"
        i=$((i + 1))
    fi
done
words=() word="" quoted=0 started=0 i=0
while [ "$i" -lt "${#text}" ]; do
    c="${text:i:1}"
    i=$((i + 1))
    if [ "$quoted" -eq 1 ]; then
        if [ "$c" = '\' ]; then
            word+="${text:i:1}"
            i=$((i + 1))
        elif [ "$c" = '"' ]; then
            quoted=0
        else
            word+="$c"
        fi
    elif [ "$c" = ' ' ]; then
        [ "$started" -eq 0 ] || words+=("${word//%%/%}")
        word="" started=0
    elif [ "$c" = '"' ]; then
        quoted=1 started=1
    else
        word+="$c" started=1
    fi
done
[ "$quoted" -eq 0 ] || fail "an unclosed quote in the Exec line"
[ "$started" -eq 0 ] || words+=("${word//%%/%}")

[ "${#words[@]}" -eq 2 ] || fail "the Exec line holds ${#words[@]} arguments, not 2: ${words[*]}"
[ "${words[0]}" = "$prefix/games/tilewalker" ] || fail "the program read as \"${words[0]}\""
[ "${words[1]}" = "$prefix/share/tilewalker" ] || fail "the world read as \"${words[1]}\""
echo "read as: \"${words[0]}\" \"${words[1]}\""

# With no display the game ends with status 1 once past its command line: the world was found.
mkdir "$work/elsewhere"
status=0
(cd "$work/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 \
    "${words[@]}") >/dev/null 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "the menu's command ended with status $status: $(cat "$work/stderr")"
! grep -q "no data folder" "$work/stderr" || fail "the world was not found: $(cat "$work/stderr")"
status=0
(cd "$work/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 \
    "${words[0]}") >/dev/null 2>"$work/stderr" || status=$?
grep -qF "no data folder in $work/elsewhere" "$work/stderr" &&
    grep -qF "tilewalker '$prefix/share/tilewalker'," "$work/stderr" ||
    fail "with no world, not the line naming the installed one: $(cat "$work/stderr")"
echo "with no world: $(grep "no data folder" "$work/stderr")"
