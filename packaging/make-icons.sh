#!/usr/bin/env bash
# Makes the desktop icons in the usual hicolor sizes from the player figure, data/guy.bmp, with
# ImageMagick: its key colour turned clear, whole steps up by repeating pixels, steps down by
# averaging. The PNGs are kept in the tree, so a build needs no ImageMagick.
# Usage: make-icons.sh [OUTPUT-FOLDER], by default packaging/icons.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/packaging/icons}"
for size in 16 24 32 48 64 128 256; do
    filter=point
    [ "$size" -ge 32 ] || filter=box
    mkdir -p "$out/${size}x${size}/apps"
    # No dates or other chunks: the same figure gives the same bytes.
    convert "$root/data/guy.bmp" -alpha set -transparent '#FF00FF' -filter "$filter" \
        -resize "${size}x${size}" -strip \
        -define png:exclude-chunks=date,time "PNG32:$out/${size}x${size}/apps/tilewalker.png"
done
