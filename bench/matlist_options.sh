#!/usr/bin/env bash
# The cost of matlist's lists for people: matlist I and T on a parts.txt of PARTS parts,
# without options and with --csv, --html and --totals (each alone in mode I, and
# together, also with --title), in a folder where every run replaces the files of the
# run before, on the cores PIN (taskset; empty: any core).
# Every round runs each variant once, in turn, so that a busy machine weighs on all of
# them alike. Prints per variant the median wall time and processor time (user + system)
# and the median of the rounds' ratios to the same mode without options (goal for
# --csv and --html together: at most 1.30). A TMPDIR on a memory file system leaves the
# disk out.
#   BUILD=build REPEAT=9 PARTS=3000000 PIN=0,1 TMPDIR=/dev/shm bench/matlist_options.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD:-$root/build}" && pwd)
bin=$build/bin
repeat=${REPEAT:-9}
parts=${PARTS:-3000000}
cpus=${PIN-0,1}
if [ ! -x "$bin/matlist" ] || [ ! -x "$bin/bench_matlist_generate" ]; then
  cmake --build "$build" --target matlist bench_matlist_generate >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=()
if [ -n "$cpus" ]; then pin=(taskset -c "$cpus"); fi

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
  (cd "$work" && /usr/bin/time -o "$work/time.txt" -f "%U %S" "${pin[@]}" "$bin/matlist" $1 >/dev/null 2>"$work/err.txt") ||
    { echo "failed: matlist $1" >&2; cat "$work/err.txt" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" -v c="$(tail -n 1 "$work/time.txt")" \
    'BEGIN { split(c, u, " "); printf "%.4f %.2f\n", (b - a) / 1e9, u[1] + u[2] }'
}

# median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A walls cpus_used ratios
for v in "${variants[@]}"; do timed "$v" >/dev/null; done  # every timed run replaces files
for _ in $(seq "$repeat"); do
  declare -A round=()
  for v in "${variants[@]}"; do
    read -r t c < <(timed "$v")
    round[$v]=$t
    walls[$v]+="$t "
    cpus_used[$v]+="$c "
  done
  for v in "${variants[@]}"; do
    m=${v%% *}
    ratios[$v]+="$(awk -v a="${round[$v]}" -v b="${round[$m]}" 'BEGIN { printf "%.4f", a / b }') "
  done
done
(cd "$work" && "$bin/matlist" I --csv list.csv --html list.html)
lines=$(( $(grep -c $'\r$' "$work/quant.in") / 7 ))

echo "matlist with the lists for people: $parts parts, about $lines material lines (mode I), cores ${cpus:-any};"
echo "list.csv $(stat -c %s "$work/list.csv") bytes, list.html $(stat -c %s "$work/list.html") bytes"
printf '%-76s %9s %7s %7s\n' "command" "wall" "cpu" "ratio"
for v in "${variants[@]}"; do
  t=$(tr ' ' '\n' <<<"${walls[$v]}" | grep . | median)
  c=$(tr ' ' '\n' <<<"${cpus_used[$v]}" | grep . | median)
  r=$(tr ' ' '\n' <<<"${ratios[$v]}" | grep . | median)
  if [[ $v == *--* ]]; then
    printf '%-76s %8.3fs %6.2fs %7.3f\n' "matlist $v" "$t" "$c" "$r"
  else
    printf '%-76s %8.3fs %6.2fs %7s\n' "matlist $v" "$t" "$c" ""
  fi
done
echo "(medians of $repeat interleaved rounds: wall and processor seconds, and the ratio of each"
echo " round's wall time to the same mode without options; goal for --csv and --html together:"
echo " at most 1.30)"
