#!/usr/bin/env bash
# Installs what is missing for the tests too, builds, and runs every test; then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang, in build-sanitize/), runs each fuzz
# target briefly and the whole suite once more there. Any failure or finding fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

bash "$root/scripts/setup.sh" --test
# A build folder first configured without googletest (by scripts/play.sh) has no tests yet.
[ ! -f "$root/build/CMakeCache.txt" ] || [ -d "$root/build/tests" ] || cmake "$root/build"
bash "$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 600)

sanitize="$root/build-sanitize"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# -O1: half the compile time of -O2 under the sanitizers, and the reports stay readable.
[ -f "$sanitize/CMakeCache.txt" ] ||
  CC=clang CXX=clang++ cmake -S "$root" -B "$sanitize" "${generator[@]}" -DSANITIZE=ON -DFUZZ=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g"
cmake --build "$sanitize" -j "$jobs"

bash "$root/scripts/fuzz.sh" "$sanitize"

source "$root/scripts/sanitize-options.sh"
(cd "$sanitize" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 900)
