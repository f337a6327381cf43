#!/usr/bin/env bash
# Installs the Debian packages that building and playing need; with --test also those that the
# tests need. Does nothing when all are there.
# Usage: scripts/setup.sh [--test]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libpng-dev zlib1g-dev libfreetype-dev fonts-dejavu-core
  liblua5.1-0-dev libopenal1
)
test_packages=(
  libgtest-dev googletest
  xvfb xdotool x11-utils libx11-dev  # libx11-dev: the whole-program tests include Xlib's headers
  clang libclang-rt-14-dev llvm-14   # llvm-14: the symbolizer that names the lines in sanitizer reports
)
case "${1:-}" in
  --test) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: scripts/setup.sh [--test]" >&2; exit 2 ;;
esac

# One query for all: a package that dpkg does not know is left out of its answer.
declare -A status
while read -r name state; do
  status[$name]="$state"
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ "${status[$p]:-}" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
