#!/usr/bin/env bash
# Runs every shell block of the given documents as a newcomer pastes them: in order, each from
# the root of a fresh copy of the tree (the files git tracks, as they are now), with a home of
# its own, under an X server of its own. A game a block starts is played by holding Esc, and
# Tiled is closed with Ctrl+Q, as a person would. Offline: the packages are installed already,
# and a block that asks apt-get for one fails the test instead of reaching the network.
# Usage: run_blocks.sh SOURCE_ROOT DOCUMENT...
set -euo pipefail
source_root="$1"
shift
work="$(mktemp -d)"
game_pid="" xvfb_pid="" watcher_pid=""
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$source_root/tests/e2e/x_server.sh"
cleanup() {
    if [ -n "$watcher_pid" ]; then
        kill "$watcher_pid" 2>/dev/null || true
        wait "$watcher_pid" 2>/dev/null || true
    fi
    stop_game_and_x_server
}
trap cleanup EXIT

# The tree as a fresh clone has it: no build folders, nothing git does not know.
clone="$work/clone"
mkdir -p "$clone" "$work/home" "$work/bin"
git -C "$source_root" ls-files -z |
    (cd "$source_root" && tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
    tar -C "$clone" -xf -

# apt-get in place of the real one: the documents' package lists must already be met.
cat >"$work/bin/apt-get" <<'STANDIN'
#!/bin/sh
echo "apt-get $*: a package the documents name is not installed" >&2
exit 1
STANDIN
chmod +x "$work/bin/apt-get"

# The blocks fenced as sh, bash or shell, one file each, in document order.
blocks=()
for document in "$@"; do
    name="$(basename "$document" .md)"
    awk -v out="$work/$name" '
        /^```(sh|bash|shell)[[:space:]]*$/ { n++; file = sprintf("%s-%02d.sh", out, n); inside = 1; next }
        /^```/ { inside = 0; next }
        inside { print > file }
    ' "$document"
    for block in "$work/$name"-*.sh; do
        [ -e "$block" ] || fail "$document has no shell block"
        ! grep -nw sudo "$block" || fail "$(basename "$block"): a bare sudo, which a root shell may lack"
        blocks+=("$block")
    done
done

start_x_server 1024x768x24
# The player: Esc is held on every window of the game until it is gone; Tiled gets Ctrl+Q.
(
    while :; do
        for win in $(xdotool search --onlyvisible --name '^tilewalker$' 2>/dev/null); do
            xdotool windowfocus "$win" 2>/dev/null || continue
            xdotool keydown Escape
            while xdotool getwindowname "$win" >/dev/null 2>&1; do sleep 0.1; done
            xdotool keyup Escape
            echo "played a game until Esc" >>"$work/played"
        done
        for win in $(xdotool search --onlyvisible --class '^tiled$' 2>/dev/null); do
            xdotool windowfocus "$win" 2>/dev/null || continue
            sleep 0.3
            xdotool key ctrl+q
            while xdotool getwindowname "$win" >/dev/null 2>&1; do sleep 0.1; done
            echo "closed Tiled" >>"$work/played"
        done
        sleep 0.2
    done
) &
watcher_pid=$!

jobs="${JOBS:-6}"
for block in "${blocks[@]}"; do
    echo "== $(basename "$block")"
    sed 's/^/  $ /' "$block"
    status=0
    (cd "$clone" && env HOME="$work/home" PATH="$work/bin:$PATH" JOBS="$jobs" \
        CMAKE_BUILD_PARALLEL_LEVEL="$jobs" timeout 900 bash -e -o pipefail "$block") \
        >"$work/out" 2>&1 || status=$?
    tail -n 5 "$work/out" | sed 's/^/    /'
    [ "$status" -eq 0 ] || { cat "$work/out" >&2; fail "$(basename "$block") ended with status $status"; }
done
echo "ran ${#blocks[@]} blocks; $(sort "$work/played" 2>/dev/null | uniq -c | tr -s ' ' | paste -sd, -)"
