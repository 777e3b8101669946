#!/usr/bin/env bash
# Every C++ file of the project as clang-format would write it, by the .clang-format in the root.
# Usage: check_format.sh PROJECT_ROOT. Lists each file that drifts and exits 1 when there is any;
# `clang-format -i FILE` puts one right.
set -u

root=${1:?usage: check_format.sh PROJECT_ROOT}
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 2; }

drifting=()
while IFS= read -r -d '' file; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        drifting+=("${file#"$root"/}")
    fi
done < <(find "$root/src" "$root/tests" "$root/bench" "$root/fuzz" "$root/tools" \
    -path '*/node_modules' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if ((${#drifting[@]} > 0)); then
    printf '%s\n' "${drifting[@]}"
    echo "${#drifting[@]} files differ from clang-format's layout; clang-format -i each"
    exit 1
fi
echo "every C++ file as clang-format lays it out"
