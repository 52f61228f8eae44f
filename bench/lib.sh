# Shared by the benchmark scripts (sourced, never run): where the programs are, the
# interleaved timing of a program beside its floor or peer, and the table of ratios.
#
# Every figure is the median of ROUNDS rounds; in each round the program and its floor
# run one after the other, in turn first, so that a busy moment of the machine weighs
# on both alike. The ratio is the median of the rounds' own ratios.
#
#   QUICK=1      small inputs and few rounds: a run of a minute or so that shows every
#                row of the table works (its figures say little)
#   ROUNDS=N     rounds per figure (default 5, quick 3)
#   BENCH_TABLE  a file that collects the rows of the table (bench/run prints it)
#   BUILD        the build folder (default build)

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench_build=$(cd "${BUILD:-$bench_root/build}" && pwd)
bench_bin=$bench_build/bin
bench_quick=${QUICK:-0}
if [ "$bench_quick" = 1 ]; then bench_rounds=${ROUNDS:-3}; else bench_rounds=${ROUNDS:-5}; fi

# bench_value FULL QUICK: the first in a full run, the second in a quick one.
bench_value() {
  if [ "$bench_quick" = 1 ]; then echo "$2"; else echo "$1"; fi
}

# bench_need PROGRAM...: builds the named programs where their binaries are missing. The
# installer's target is install_program: a target named install would be CMake's own,
# which copies the programs onto this machine.
bench_need() {
  local t
  local -a targets=()
  for t in "$@"; do
    if [ "$t" = install ]; then targets+=(install_program); else targets+=("$t"); fi
  done
  for t in "$@"; do
    [ -x "$bench_bin/$t" ] || { cmake --build "$bench_build" --target "${targets[@]}" >/dev/null; return; }
  done
}

# bench_time COMMAND: runs the command line (a shell text, in the current folder) with its
# output thrown away; prints its wall seconds. A failed run stops the benchmark with the
# command's error output, since a figure of a failed run means nothing.
bench_time() {
  local start end
  start=$(date +%s%N)
  if ! bash -c "$1" >/dev/null 2>"$bench_scratch/err.txt"; then
    echo "failed: $1" >&2
    cat "$bench_scratch/err.txt" >&2
    exit 1
  fi
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}

# bench_median: the median of the numbers on standard input, one a line.
bench_median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_pair PREPARE PROGRAM FLOOR: ROUNDS rounds of the program and the floor (shell
# texts), each run after PREPARE (untimed: what puts both in the same place, such as
# removing the last run's copy and forcing the disk). Prints "program floor ratio": the
# median wall seconds of each and the median of the rounds' ratios.
bench_pair() {
  local prepare=$1 program=$2 floor=$3 round a b
  local -a as=() bs=() ratios=()
  for round in $(seq "$bench_rounds"); do
    if [ $((round % 2)) = 1 ]; then
      bash -c "$prepare"; a=$(bench_time "$program")
      bash -c "$prepare"; b=$(bench_time "$floor")
    else
      bash -c "$prepare"; b=$(bench_time "$floor")
      bash -c "$prepare"; a=$(bench_time "$program")
    fi
    as+=("$a"); bs+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", (b > 0 ? a / b : 0) }')")
  done
  echo "$(printf '%s\n' "${as[@]}" | bench_median) $(printf '%s\n' "${bs[@]}" | bench_median)" \
       "$(printf '%s\n' "${ratios[@]}" | bench_median)"
}

# bench_row BENCH WHAT RATIO GOAL [PROGRAM FLOOR]: one row of the table, printed and kept
# in BENCH_TABLE: the ratio measured against its goal (a ratio at most GOAL; "-" for a
# figure shown without one), with the medians in seconds it came from and the rounds.
bench_row() {
  local bench=$1 what=$2 ratio=$3 goal=$4 program=${5:-} floor=${6:-} line
  line=$(awk -v b="$bench" -v w="$what" -v r="$ratio" -v g="$goal" -v p="$program" -v f="$floor" \
    -v n="$bench_rounds" 'BEGIN {
    met = g == "-" ? "" : (r + 0 <= g + 0 ? "yes" : "NO")
    times = p == "" ? "" : sprintf("%9.3fs %9.3fs %6d", p, f, n)
    printf "%-8s %-60s %7.2f %6s %4s %s\n", b, w, r, (g == "-" ? "-" : "<=" g), met, times }')
  echo "$line"
  [ -z "${BENCH_TABLE:-}" ] || echo "$line" >>"$BENCH_TABLE"
}

# The header of the table's rows.
bench_header() {
  printf '%-8s %-60s %7s %6s %4s %10s %10s %6s\n' bench measure ratio goal met program "floor/peer" rounds
}

# A scratch folder for the script, removed on every way out.
bench_scratch=$(mktemp -d "${TMPDIR:-/tmp}/talvex-bench-XXXXXX")
trap 'rm -rf "$bench_scratch"' EXIT
