#!/usr/bin/env bash
# The games' data is copied beside the programs once; a build with nothing to do copies nothing.
# Usage: data_copy_test.sh SOURCE_FOLDER
set -uo pipefail
source_folder="$1"
build="$(mktemp -d)"
trap 'rm -rf "$build"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }
cmake -S "$source_folder" -B "$build" -G Ninja -DBUILD_TESTING=OFF >/dev/null || fail "CMake did not configure"
targets=(mirrorpuzzle_data hornrush_data mirrorpuzzle_times)
ninja -C "$build" "${targets[@]}" >/dev/null || fail "the data was not copied"
for file in gfx/elephant.png maps/Labyrinth.lua fonts/verdana.ttf fonts/verdanab.ttf; do
  [ -f "$build/mirrorpuzzle/$file" ] || fail "no mirrorpuzzle/$file"
done
cmp -s "$source_folder/hornrush/data/horn.wav" "$build/hornrush/horn.wav" || fail "horn.wav differs"
[ -d "$build/mirrorpuzzle/maps/times" ] || fail "no maps/times folder"
again="$(ninja -C "$build" "${targets[@]}")"
grep -q "no work to do" <<<"$again" || fail "the second build did work: $again"
echo "data copy: $((1 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
