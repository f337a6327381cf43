#!/usr/bin/env bash
# A machine set up for playing alone has no googletest: CMake still configures, and every
# program but the tests can be built.
# Usage: play_only_configure_test.sh SOURCE_FOLDER
set -uo pipefail
build="$(mktemp -d)"
trap 'rm -rf "$build"' EXIT
failed=0
if ! out="$(cmake -S "$1" -B "$build" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON 2>&1)"; then
  printf '%s\n' "$out"
  echo "FAILED: CMake did not configure without googletest"
  failed=1
elif ! ninja -C "$build" -n mirrorpuzzle hornrush frame_bench platform_bench mirrorpuzzle_script_bench >/dev/null; then
  echo "FAILED: the games and benchmarks cannot be built without googletest"
  failed=1
elif ninja -C "$build" -t targets all | grep -q '_test:'; then
  echo "FAILED: test programs are planned without googletest"
  failed=1
fi
echo "configure without googletest: $((1 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
