#!/usr/bin/env bash
# The Debian packages each part of the project needs, and their install: the scripts source it,
# and a reader of the documents runs it, as in `scripts/packages.sh game tools`.

# Building the game (any build configures the world tools too, so they come with it).
game_packages=(build-essential cmake pkg-config libsdl2-dev
    libpugixml-dev zlib1g-dev libzstd-dev nlohmann-json3-dev libb64-dev)
# Editing a world in Tiled, and the picture conversions of the documents.
tiled_packages=(tiled)
image_packages=(imagemagick)

# Installs the Debian packages named in its arguments that are not there yet, through sudo when
# not run as root.
install_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Needed: ${missing[*]}; run this as root, or install them with apt-get as root" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# Run rather than sourced: install the lists named.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    if [ $# -eq 0 ]; then
        echo "usage: scripts/packages.sh game|tiled|images ..." >&2
        exit 2
    fi
    wanted=()
    for list in "$@"; do
        case "$list" in
            game) wanted+=("${game_packages[@]}") ;;
            tiled) wanted+=("${tiled_packages[@]}") ;;
            images) wanted+=("${image_packages[@]}") ;;
            *) echo "scripts/packages.sh: no list named $list (game, tiled, images)" >&2; exit 2 ;;
        esac
    done
    install_packages "${wanted[@]}"
fi
