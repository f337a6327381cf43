#!/usr/bin/env bash
# Runs the frame benchmark of two build folders in turn, ROUNDS times each (A B A B ...), so both
# see the same machine load, and prints each figure's median over the rounds side by side, the
# ratio B/A as the median of the rounds' ratios. A build whose benchmark has no start-up rows
# (an older one) has its games' start-up measured by the other build's benchmark, right after its
# own run in the same round. One without chained frames (as old) measures its frames right after
# the warm-up: the other build then runs with --chained 0, so both measure the same frames, or,
# if its benchmark cannot, the output says that the two measure different frames. Figures a
# benchmark lacks show as "-".
# Usage: bench/compare.sh BUILD_A BUILD_B [ROUNDS] [frame_bench options, e.g. --long 0 --only Labyrinth]
set -euo pipefail
a="$(cd "$1" && pwd)"; b="$(cd "$2" && pwd)"; shift 2
rounds=3
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then rounds="$1"; shift; fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
usage() { { "$1/bench/frame_bench" --help 2>&1 || true; }; }
knows_starts() { usage "$1" | grep -q -- '--start-of'; }
plays_chained() { knows_starts "$1"; }  # the chained frames came with the start-up rows
knows_chained() { usage "$1" | grep -q -- '--chained'; }
args=("$@") own=() starts=()  # the options without --starts N, and --starts N alone
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[$i]}" = "--starts" ]; then starts=(--starts "${args[$((i + 1))]}"); i=$((i + 1)); else own+=("${args[$i]}"); fi
done
note="" extra_a=() extra_b=()
if ! plays_chained "$a" && plays_chained "$b"; then
  if knows_chained "$b"; then extra_b=(--chained 0); note="A's benchmark plays no chained frames: B ran with --chained 0, so both measure the same frames"
  else note="A's benchmark plays no chained frames and B's plays them before its measured ones: A and B measure different frames of each scene"; fi
elif plays_chained "$a" && ! plays_chained "$b"; then
  if knows_chained "$a"; then extra_a=(--chained 0); note="B's benchmark plays no chained frames: A ran with --chained 0, so both measure the same frames"
  else note="B's benchmark plays no chained frames and A's plays them before its measured ones: A and B measure different frames of each scene"; fi
fi
run() {  # build, the other build, output file, options of this build
  if knows_starts "$1"; then
    "$1/bench/frame_bench" "${own[@]}" "${@:4}" "${starts[@]}" > "$3"
  else
    "$1/bench/frame_bench" "${own[@]}" "${@:4}" > "$3"
    if knows_starts "$2"; then "$2/bench/frame_bench" "${starts[@]}" --start-of "$1" >> "$3"; fi
  fi
}
for i in $(seq "$rounds"); do
  run "$a" "$b" "$out/a.$i" "${extra_a[@]}"
  run "$b" "$a" "$out/b.$i" "${extra_b[@]}"
done
python3 - "$out" "$rounds" "$a" "$b" "$note" <<'PY'
import statistics, sys, os
out, rounds, a, b, note = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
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
            if len(values) in (9, 11, 15) and all(map(number, values)):
                # fresh, floor, /floor, after, /fresh, calls, vertices, calls after, vertices after[, chained
                # fresh, after[, cpu fresh, after, chained cpu fresh, after]]; no chained frames: 0
                table[line[:38].strip()] = [float(f) if float(f) > 0 or i < 9 else None for i, f in enumerate(values)]
    return table, starts, longs
runs = {k: [rows(os.path.join(out, f"{k}.{i}")) for i in range(1, rounds + 1)] for k in "ab"}
def value(r, part, key, col):
    return r[part][key][col] if key in r[part] and len(r[part][key]) > col else None
def column(k, part, key, col):
    return [v for v in (value(r, part, key, col) for r in runs[k]) if v is not None]
def med(k, part, key, col):
    v = column(k, part, key, col)
    return statistics.median(v) if v else None
def ratio(part, key, col):
    pairs = [(value(ra, part, key, col), value(rb, part, key, col)) for ra, rb in zip(runs["a"], runs["b"])]
    v = [y / x for x, y in pairs if x and y is not None]
    return statistics.median(v) if v else None
def f(x, w=9, p=3):
    return f"{'-':>{w}}" if x is None else f"{x:{w}.{p}f}"
print(f"A = {a}\nB = {b}\nmedians over {rounds} rounds of each scene's median frame (ms); B/A = median of the rounds' ratios")
if note:
    print(f"note: {note}")
for title, cols in (("wall", (0, 3, 9)), ("cpu, all threads", (11, 12, 13))):
    print(f"\n{title:38} {'A fresh':>9} {'B fresh':>9} {'B/A':>6} {'A after':>9} {'B after':>9} {'B/A':>6}"
          f" {'A chain':>9} {'B chain':>9} {'B/A':>6} {'A calls':>8} {'B calls':>8}")
    for scene in runs["a"][0][0]:
        cells = []
        for col in cols:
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
