#!/usr/bin/env bash
# The real program's memory over a cycle of work, driven over its control socket:
#   idle     after start-up, the recorder idle
#   busy     a recording of the display with both sounds, while ROUNDS rounds of two cut
#            files, a share folder and a preview of an earlier take are exported beside
#            it, four at a time
#   after    the recording stopped and the exports done, SETTLE seconds later
#   again    after PREVIEWS more previews, one after another, SETTLE seconds later
# Each figure is the resident memory (VmRSS) of the program, busy its peak (VmHWM), with the
# anonymous part beside it (RssAnon: what the program allocated, without the pages of its
# libraries' code, which the system may drop at any time). The ratios are after / idle and
# again / idle: what the work left held. Needs the desktop of scripts/lib/desktop.sh.
# Usage: bench/memory.sh BIN_FOLDER [ROUNDS] [PREVIEWS] [SETTLE]
set -euo pipefail
bin=$(cd "$1" && pwd)
rounds=${2:-8}
previews=${3:-20}
settle=${4:-5}
source "$(dirname "$0")/lib/program.sh"
trap end_program_work EXIT

# Kilobytes of the program's status line NAME (VmRSS, VmHWM).
status_kb() { awk -v name="$1:" '$1 == name { print $2 }' "/proc/$brevanta_pid/status"; }
export_take() { call "{\"method\":\"$1\",\"params\":{\"take\":\"$take\"}}" >/dev/null; }

run_brevanta
wait_ready
wait_idle
sleep "$settle"
idle=$(status_kb VmRSS)
idle_anon=$(status_kb RssAnon)

# An earlier take of 15 s to export.
call '{"method":"record.start","params":{"kind":"display","mic":true,"systemAudio":true}}' >/dev/null
sleep 15
call '{"method":"record.stop"}' >/dev/null
take=$(request '{"method":"status"}' | sed -E 's/.*"lastSavedPath":"([^"]*)".*/\1/')
[ -f "$take" ] || { echo "no take: $take" >&2; exit 1; }

call '{"method":"record.start","params":{"kind":"display","mic":true,"systemAudio":true}}' >/dev/null
for ((round = 0; round < rounds; round++)); do
  jobs=()
  # One preview at a time: a preview clears the earlier previews' files.
  for method in export.file export.share export.file export.preview; do
    export_take "$method" &
    jobs+=($!)
  done
  wait "${jobs[@]}"
done
call '{"method":"record.stop"}' >/dev/null
wait_idle
busy=$(status_kb VmHWM)
sleep "$settle"
after=$(status_kb VmRSS)
after_anon=$(status_kb RssAnon)

for ((preview = 0; preview < previews; preview++)); do export_take export.preview; done
sleep "$settle"
again=$(status_kb VmRSS)
again_anon=$(status_kb RssAnon)

awk -v i="$idle" -v b="$busy" -v a="$after" -v g="$again" -v r="$rounds" -v p="$previews" \
  -v ia="$idle_anon" -v aa="$after_anon" -v ga="$again_anon" 'BEGIN {
  printf "%-36s idle  %7.1f MB (anonymous %6.1f MB)   busy (peak) %7.1f MB\n", "memory, " r " rounds of exports", i / 1024, ia / 1024, b / 1024
  printf "%-36s after %7.1f MB (anonymous %6.1f MB)   ratio after / idle %.2f\n", "  the work ended", a / 1024, aa / 1024, a / i
  printf "%-36s again %7.1f MB (anonymous %6.1f MB)   ratio again / idle %.2f\n", "  " p " more previews", g / 1024, ga / 1024, g / i }'
