#!/usr/bin/env bash
# Installs what building and playing need when it is missing, then configures and builds into
# build/. Usage: scripts/build.sh [target ...]   (no target: everything, the tests included
# when googletest is installed: scripts/setup.sh --test)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" "${generator[@]}"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$root/build" -j "$(nproc)" "${targets[@]}"
