#!/usr/bin/env bash
# The cost of matlist's lists for people: matlist I and T on a realistic parts.txt of
# 1 000 000 parts, without options and with --csv, --html and --totals (each alone in
# mode I, and together, also with --title), in a folder where every run replaces the files of the run before.
# Prints wall times (best of REPEAT, the variants taking turns) with the processor time
# of that run, the sizes of the lists and what the options add (goal: at most +30 % of
# wall time for both together). A TMPDIR on a memory file system leaves the disk out.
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

variants=("I" "I --csv list.csv" "I --html list.html" "I --totals totals.csv" "I --csv list.csv --html list.html"
          "I --csv list.csv --html list.html --totals totals.csv --title Job7"
          "T" "T --csv list.csv --html list.html")
"$bin/bench_matlist_generate" "$parts" 7 >"$work/parts.txt"

# timed ARGS: "wall cpu" seconds of one run of matlist ARGS in $work (cpu: user + system).
# The disk is given everything that earlier runs left to write first (the lists for
# people are not waited for), so that no run pays for the one before it.
timed() {
  local start end
  sync
  start=$(date +%s%N)
  # shellcheck disable=SC2086
  (cd "$work" && /usr/bin/time -o "$work/time.txt" -f "%U %S" "$bin/matlist" $1 >/dev/null 2>"$work/err.txt") ||
    { echo "failed: matlist $1" >&2; cat "$work/err.txt" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" -v c="$(tail -n 1 "$work/time.txt")" \
    'BEGIN { split(c, u, " "); printf "%.4f %.2f\n", (b - a) / 1e9, u[1] + u[2] }'
}

declare -A best cpu
for v in "${variants[@]}"; do timed "$v" >/dev/null; done  # every timed run replaces files
for _ in $(seq "$repeat"); do
  for v in "${variants[@]}"; do
    read -r t c < <(timed "$v")
    if [ -z "${best[$v]:-}" ] || awk -v a="$t" -v b="${best[$v]}" 'BEGIN { exit !(a < b) }'; then
      best[$v]=$t
      cpu[$v]=$c
    fi
  done
done
(cd "$work" && "$bin/matlist" I --csv list.csv --html list.html)
lines=$(( $(grep -c $'\r$' "$work/quant.in") / 7 ))

echo "matlist with the lists for people: $parts parts, about $lines material lines (mode I);"
echo "list.csv $(stat -c %s "$work/list.csv") bytes, list.html $(stat -c %s "$work/list.html") bytes"
printf '%-76s %9s %9s %7s %9s\n' "command" "wall" "added" "cpu" "added"
for v in "${variants[@]}"; do
  m=${v%% *}
  awk -v v="matlist $v" -v t="${best[$v]}" -v p="${best[$m]}" -v c="${cpu[$v]}" -v pc="${cpu[$m]}" 'BEGIN {
    if (v ~ /--/) printf "%-76s %8.3fs %+8.1f%% %6.2fs %+8.1f%%\n", v, t, (t / p - 1) * 100, c, (c / pc - 1) * 100
    else printf "%-76s %8.3fs %9s %6.2fs\n", v, t, "", c }'
done
echo "(wall seconds, best of $repeat, and the processor seconds of that run; added is over the"
echo " same mode without options; goal for --csv and --html together: at most +30 % wall time)"
