#!/usr/bin/env bash
# Runs every fuzz target of a build for a while (FUZZ_SECONDS, 20 by default), starting from
# its committed seeds in fuzz/corpus/<target>/; new inputs go to a scratch folder. A crash
# prints the fuzzer's report and the input, and fails.
# Usage: scripts/fuzz.sh BUILD_FOLDER   (configured with -DSANITIZE=ON -DFUZZ=ON)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: scripts/fuzz.sh BUILD_FOLDER}" && pwd)"
seconds="${FUZZ_SECONDS:-20}"
missing=()
for seeds in "$root"/fuzz/corpus/*/; do
  [ -x "$build/fuzz/fuzz_$(basename "$seeds")" ] || missing+=("fuzz_$(basename "$seeds")")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "scripts/fuzz.sh: $build is no fuzz build (it lacks ${missing[*]}). Make one, as scripts/test.sh does:" >&2
  echo "  CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DSANITIZE=ON -DFUZZ=ON" >&2
  echo "  cmake --build build-sanitize && scripts/fuzz.sh build-sanitize" >&2
  exit 2
fi
work="$build/fuzz-runs"
rm -rf "$work"
mkdir -p "$work"
source "$root/scripts/sanitize-options.sh"

passed=0
failed=0
for seeds in "$root"/fuzz/corpus/*/; do
  name="$(basename "$seeds")"
  mkdir -p "$work/$name/new" "$work/$name/crash"
  log="$work/$name/log"
  if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/$name/crash/" "$work/$name/new" "$seeds" >"$log" 2>&1; then
    echo "fuzz_$name: $(grep -E '^Done [0-9]+ runs' "$log" | tail -1)"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz_$name FAILED:"
    tail -n 60 "$log"
    for input in "$work/$name"/crash/*; do
      [ -f "$input" ] || continue
      echo "input $(basename "$input") ($(stat -c %s "$input") bytes); commit it to fuzz/corpus/$name/:"
      od -A x -t x1z -v "$input" | head -n 64
    done
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
