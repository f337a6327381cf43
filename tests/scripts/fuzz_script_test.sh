#!/usr/bin/env bash
# scripts/fuzz.sh on a build without fuzz targets says once how to make a fuzz build, and
# starts nothing.
# Usage: fuzz_script_test.sh SOURCE_FOLDER
set -uo pipefail
build="$(mktemp -d)"
trap 'rm -rf "$build"' EXIT
out="$(bash "$1/scripts/fuzz.sh" "$build" 2>&1)"
status=$?
failed=0
[ "$status" -eq 2 ] || { echo "FAILED: exit status $status, not 2"; failed=1; }
[ "$(grep -c 'is no fuzz build' <<<"$out")" -eq 1 ] || { echo "FAILED: no single 'is no fuzz build' line"; failed=1; }
grep -q -- '-DFUZZ=ON' <<<"$out" || { echo "FAILED: no word of how to make a fuzz build"; failed=1; }
! grep -q 'No such file' <<<"$out" || { echo "FAILED: it tried to run missing targets"; failed=1; }
[ ! -e "$build/fuzz-runs" ] || { echo "FAILED: it made a scratch folder"; failed=1; }
[ "$failed" -eq 0 ] || printf '%s\n' "$out"
echo "fuzz.sh without targets: $((1 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
