#!/usr/bin/env bash
# One version for the whole package: the game and its tools print the project's version, the
# changelog's newest entry is that version, and every installed manual page carries it.
# Usage: version_test.sh VERSION SOURCE_ROOT BUILD_DIR PROGRAM...
set -uo pipefail
version="$1"
root="$2"
build="$3"
shift 3
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

for program in "$@"; do
    name="$(basename "$program")"
    said="$("$program" --version 2>&1)"
    [ "$said" = "$name $version" ] || fail "$name --version says \"$said\", not \"$name $version\""
done

newest="$(head -n1 "$root/packaging/changelog")"
[[ $newest == "tilewalker ($version) "* ]] ||
    fail "the changelog's newest entry is \"$newest\", not version $version"

cmake --install "$build" --prefix "$scratch/usr" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install: $(tail -n3 "$scratch/install.log")"
pages=0
for page in "$scratch"/usr/share/man/man6/*.6.gz; do
    [ -e "$page" ] || continue
    pages=$((pages + 1))
    heading="$(zcat "$page" | grep -m1 '^\.TH')"
    [[ $heading == *"\"tilewalker $version\""* ]] ||
        fail "$(basename "$page") is headed \"$heading\", without version $version"
done
[ "$pages" -eq $# ] || fail "$pages manual pages installed for $# programs"

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "ok: $# programs, the changelog and $pages manual pages say $version"
