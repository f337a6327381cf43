#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" "${generator[@]}"
cmake --build "$root/build" -j "$(nproc)"
