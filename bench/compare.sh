#!/usr/bin/env bash
# Runs the frame benchmark of two build folders in turn, ROUNDS times each (A B A B ...), so both
# see the same machine load, and prints each figure's median over the rounds side by side, the
# ratio B/A as the median of the rounds' ratios. A build whose benchmark has no start-up rows
# (an older one) has its games' start-up measured by the other build's benchmark, right after its
# own run in the same round; figures its benchmark lacks otherwise show as "-".
# Usage: bench/compare.sh BUILD_A BUILD_B [ROUNDS] [frame_bench options, e.g. --long 0 --only Labyrinth]
set -euo pipefail
a="$(cd "$1" && pwd)"; b="$(cd "$2" && pwd)"; shift 2
rounds=3
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then rounds="$1"; shift; fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
knows_starts() { { "$1/bench/frame_bench" --help 2>&1 || true; } | grep -q -- '--start-of'; }
args=("$@") own=() starts=()  # the options without --starts N, and --starts N alone
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[$i]}" = "--starts" ]; then starts=(--starts "${args[$((i + 1))]}"); i=$((i + 1)); else own+=("${args[$i]}"); fi
done
run() {  # build, the other build, output file
  if knows_starts "$1"; then
    "$1/bench/frame_bench" "${own[@]}" "${starts[@]}" > "$3"
  else
    "$1/bench/frame_bench" "${own[@]}" > "$3"
    if knows_starts "$2"; then "$2/bench/frame_bench" "${starts[@]}" --start-of "$1" >> "$3"; fi
  fi
}
for i in $(seq "$rounds"); do
  run "$a" "$b" "$out/a.$i"
  run "$b" "$a" "$out/b.$i"
done
python3 - "$out" "$rounds" "$a" "$b" <<'PY'
import statistics, sys, os
out, rounds, a, b = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
def number(f):
    return f.replace(".", "", 1).isdigit()
def rows(path):
    table, starts, longs = {}, {}, []
    for line in open(path):
        fields = line.split()
        if line.startswith("long drive"):
            longs.append(line.strip())
        elif len(fields) == 4 and fields[0] in ("Trunkwell", "Hornrush") and all(map(number, fields[1:])):
            starts[fields[0]] = [float(f) for f in fields[1:]]
        else:
            values = line[38:].split()
            if len(values) in (9, 11) and all(map(number, values)):
                # fresh, floor, /floor, after, /fresh, calls, vertices, calls after, vertices after[, chained fresh, after]
                table[line[:38].strip()] = [float(f) for f in values]
    return table, starts, longs
runs = {k: [rows(os.path.join(out, f"{k}.{i}")) for i in range(1, rounds + 1)] for k in "ab"}
def column(k, part, key, col):
    return [r[part][key][col] for r in runs[k] if key in r[part] and len(r[part][key]) > col]
def med(k, part, key, col):
    v = column(k, part, key, col)
    return statistics.median(v) if v else None
def ratio(part, key, col):
    pairs = [(ra[part][key][col], rb[part][key][col]) for ra, rb in zip(runs["a"], runs["b"])
             if key in ra[part] and key in rb[part] and len(ra[part][key]) > col and len(rb[part][key]) > col]
    v = [y / x for x, y in pairs if x > 0]
    return statistics.median(v) if v else None
def f(x, w=9, p=3):
    return f"{'-':>{w}}" if x is None else f"{x:{w}.{p}f}"
print(f"A = {a}\nB = {b}\nmedians over {rounds} rounds of each scene's median frame (ms); B/A = median of the rounds' ratios")
print(f"{'scene':38} {'A fresh':>9} {'B fresh':>9} {'B/A':>6} {'A after':>9} {'B after':>9} {'B/A':>6}"
      f" {'A chain':>9} {'B chain':>9} {'B/A':>6} {'A calls':>8} {'B calls':>8}")
for scene in runs["a"][0][0]:
    cells = []
    for col in (0, 3, 9):
        cells += [f(med("a", 0, scene, col)), f(med("b", 0, scene, col)), f(ratio(0, scene, col), 6, 2)]
    print(f"{scene:38} " + " ".join(cells) + f" {f(med('a', 0, scene, 5), 8, 0)} {f(med('b', 0, scene, 5), 8, 0)}")
games = [g for g in ("Trunkwell", "Hornrush") if any(g in r[1] for k in "ab" for r in runs[k])]
if games:
    print(f"\nstart-up, to the first present: {'A wall':>9} {'B wall':>9} {'B/A':>6} {'A cpu':>9} {'B cpu':>9} {'B/A':>6}"
          f" {'A MiB':>9} {'B MiB':>9} {'B-A':>6}")
    for g in games:
        cells = []
        for col in (0, 1):
            cells += [f(med("a", 1, g, col), 9, 1), f(med("b", 1, g, col), 9, 1), f(ratio(1, g, col), 6, 2)]
        pa, pb = med("a", 1, g, 2), med("b", 1, g, 2)
        cells += [f(pa, 9, 1), f(pb, 9, 1), f(None if pa is None or pb is None else pb - pa, 6, 1)]
        print(f"{g:31} " + " ".join(cells))
for k in "ab":
    for i, (_, _, longs) in enumerate(runs[k], 1):
        for line in longs:
            print(f"{k.upper()} round {i}: {line}")
PY
