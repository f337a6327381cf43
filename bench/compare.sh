#!/usr/bin/env bash
# Runs the frame benchmark of two build folders in turn, ROUNDS times each (A B A B ...), so both
# see the same machine load, and prints each scene's median over the rounds side by side.
# Usage: bench/compare.sh BUILD_A BUILD_B [ROUNDS] [frame_bench options, e.g. --long 0 --only Labyrinth]
set -euo pipefail
a="$1"; b="$2"; shift 2
rounds=3
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then rounds="$1"; shift; fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for i in $(seq "$rounds"); do
  "$a/bench/frame_bench" "$@" > "$out/a.$i"
  "$b/bench/frame_bench" "$@" > "$out/b.$i"
done
python3 - "$out" "$rounds" "$a" "$b" <<'PY'
import statistics, sys, os
out, rounds, a, b = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
def rows(path):
    table, longs = {}, []
    for line in open(path):
        fields = line.split()
        if line.startswith("long drive"):
            longs.append(line.strip())
        elif len(fields) >= 10 and all(f.replace(".", "", 1).isdigit() for f in fields[-9:]):
            table[line[:38].strip()] = [float(f) for f in fields[-9:]]
    return table, longs
runs = {k: [rows(os.path.join(out, f"{k}.{i}")) for i in range(1, rounds + 1)] for k in "ab"}
order = list(runs["a"][0][0])
print(f"A = {a}\nB = {b}\nmedians over {rounds} rounds of each scene's median frame (ms)")
print(f"{'scene':38} {'A fresh':>9} {'B fresh':>9} {'B/A':>6} {'A after':>9} {'B after':>9} {'B/A':>6} {'A calls':>8} {'B calls':>8}")
for scene in order:
    def med(k, col):
        values = [t[scene][col] for t, _ in runs[k] if scene in t]
        return statistics.median(values) if values else 0.0
    af, bf, aa, ba = med("a", 0), med("b", 0), med("a", 3), med("b", 3)
    print(f"{scene:38} {af:9.3f} {bf:9.3f} {bf / af if af else 0:6.2f} {aa:9.3f} {ba:9.3f} {ba / aa if aa else 0:6.2f}"
          f" {med('a', 5):8.0f} {med('b', 5):8.0f}")
for k in "ab":
    for i, (_, longs) in enumerate(runs[k], 1):
        for line in longs:
            print(f"{k.upper()} round {i}: {line}")
PY
