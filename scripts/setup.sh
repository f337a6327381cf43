#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need; does nothing when all are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libpng-dev zlib1g-dev libfreetype-dev fonts-dejavu-core
  liblua5.1-0-dev libopenal-dev libopenal1
  libgtest-dev googletest
  xvfb xdotool x11-utils
  clang libclang-rt-14-dev llvm-14  # llvm-14: the symbolizer that names the lines in sanitizer reports
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
