# Side-by-side timing for the media benchmarks (sourced by bench/*.sh).
#
#   side_by_side NAME RUNS OURS BASELINE [STARTUP]
# runs the shell functions OURS and BASELINE in turn (one untimed warm-up each, then RUNS
# timed pairs, A B A B ...), and prints the median wall time of each and the median of
# the per-pair ratios ours / baseline, so a drifting machine speed cancels out. With
# STARTUP (a function that only starts and ends our tool), a second ratio leaves out our
# process's start-up, which the host pays once, not per operation.

_now_ns() { date +%s%N; }

_median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

side_by_side() {
  local name=$1 runs=$2 ours=$3 baseline=$4 startup=${5:-}
  local ours_times=() base_times=() ratios=() startup_times=() start a b s
  "$ours" >/dev/null 2>&1 || { echo "$name: ours failed"; "$ours"; return 1; }
  "$baseline" >/dev/null 2>&1 || { echo "$name: baseline failed"; "$baseline"; return 1; }
  for ((i = 0; i < runs; i++)); do
    start=$(_now_ns); "$ours" >/dev/null 2>&1; a=$(( $(_now_ns) - start ))
    start=$(_now_ns); "$baseline" >/dev/null 2>&1; b=$(( $(_now_ns) - start ))
    ours_times+=("$a"); base_times+=("$b")
    if [ -n "$startup" ]; then
      start=$(_now_ns); "$startup" >/dev/null 2>&1; s=$(( $(_now_ns) - start ))
      startup_times+=("$s")
    fi
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')")
  done
  local ours_median base_median ratio_median
  ours_median=$(printf '%s\n' "${ours_times[@]}" | _median)
  base_median=$(printf '%s\n' "${base_times[@]}" | _median)
  ratio_median=$(printf '%s\n' "${ratios[@]}" | _median)
  awk -v n="$name" -v o="$ours_median" -v b="$base_median" -v r="$ratio_median" -v runs="$runs" 'BEGIN {
    printf "%-44s ours %8.3f s   baseline %8.3f s   ratio %.3f (median of %d pairs)\n", n, o / 1e9, b / 1e9, r, runs }'
  if [ -n "$startup" ]; then
    local startup_median
    startup_median=$(printf '%s\n' "${startup_times[@]}" | _median)
    awk -v n="$name" -v o="$ours_median" -v b="$base_median" -v s="$startup_median" 'BEGIN {
      printf "%-44s ours %8.3f s   without our start-up of %.3f s: ratio %.3f\n", n, (o - s) / 1e9, s / 1e9, (o - s) / b }'
  fi
}

#   median_wall_us RUNS COMMAND...
# runs COMMAND RUNS times and prints the median of its wall times in microseconds.
median_wall_us() {
  local runs=$1 start i
  shift
  for ((i = 0; i < runs; i++)); do
    start=$(_now_ns); "$@"; echo $(( ($(_now_ns) - start) / 1000 ))
  done | _median
}
