#!/usr/bin/env bash
# The cost of matlist's lists for people: matlist I and T on a realistic parts.txt of
# 1 000 000 parts, without options and with --csv and --html (each alone in mode I, and
# both together), in a folder where every run replaces the files of the run before.
# Prints wall times (best of REPEAT, the variants taking turns), the sizes of the
# lists and what the options add (goal: at most +30 % for both together).
#   BUILD=build REPEAT=5 PARTS=1000000 bench/matlist_options.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD:-$root/build}" && pwd)
bin=$build/bin
repeat=${REPEAT:-5}
parts=${PARTS:-1000000}
if [ ! -x "$bin/matlist" ] || [ ! -x "$bin/bench_matlist_generate" ]; then
  cmake --build "$build" --target matlist bench_matlist_generate >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

variants=("I" "I --csv list.csv" "I --html list.html" "I --csv list.csv --html list.html"
          "T" "T --csv list.csv --html list.html")
"$bin/bench_matlist_generate" "$parts" 7 >"$work/parts.txt"

# wall ARGS: the wall seconds of one run of matlist ARGS in $work.
wall() {
  local start end
  start=$(date +%s%N)
  # shellcheck disable=SC2086
  (cd "$work" && "$bin/matlist" $1 >/dev/null 2>"$work/err.txt") ||
    { echo "failed: matlist $1" >&2; cat "$work/err.txt" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'
}

declare -A best
for v in "${variants[@]}"; do wall "$v" >/dev/null; done  # every timed run replaces files
for _ in $(seq "$repeat"); do
  for v in "${variants[@]}"; do
    t=$(wall "$v")
    if [ -z "${best[$v]:-}" ] || awk -v a="$t" -v b="${best[$v]}" 'BEGIN { exit !(a < b) }'; then best[$v]=$t; fi
  done
done
(cd "$work" && "$bin/matlist" I --csv list.csv --html list.html)
lines=$(( $(grep -c $'\r$' "$work/quant.in") / 7 ))

echo "matlist with the lists for people: $parts parts, about $lines material lines (mode I);"
echo "list.csv $(stat -c %s "$work/list.csv") bytes, list.html $(stat -c %s "$work/list.html") bytes"
printf '%-38s %9s %9s\n' "command" "wall" "added"
for v in "${variants[@]}"; do
  plain=${best[${v%% *}]}
  awk -v v="matlist $v" -v t="${best[$v]}" -v p="$plain" 'BEGIN {
    if (v ~ /--/) printf "%-38s %8.3fs %+8.1f%%\n", v, t, (t / p - 1) * 100
    else printf "%-38s %8.3fs %9s\n", v, t, "" }'
done
echo "(wall seconds, best of $repeat; added is over the same mode without options; goal for"
echo " --csv and --html together: at most +30 %)"
