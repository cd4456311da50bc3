#!/usr/bin/env bash
# The start and the stop of a recording as a person waits for them: the real program driven
# over its control socket, beside ffmpeg's x11grab and pulse inputs started at the same
# moment, both with system sound and the desktop's microphone, which delivers two seconds
# of sound at a time (the slow source). For each run, in milliseconds from the request:
#   answer        record.start answered; ffmpeg has no answer (its column shows the first frame)
#   first frame   the time between the start and stop requests less the take's length
#   stop          record.stop answered; ffmpeg ended after its interrupt (its "q")
# Prints the median and the worst of each, and the medians' ratio ours / ffmpeg.
# Usage: bench/record_start_stop.sh BIN_FOLDER [RUNS] [SECONDS]   (needs the desktop of
# scripts/lib/desktop.sh)
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-5}
seconds=${3:-5}
source "$(dirname "$0")/lib/side_by_side.sh"
source "$(dirname "$0")/lib/program.sh"
ffmpeg_pid=""
cleanup() {
  [ -n "$ffmpeg_pid" ] && kill "$ffmpeg_pid" 2>/dev/null
  end_program_work
}
trap cleanup EXIT

now_ms() { echo $(( $(_now_ns) / 1000000 )); }
length_ms() {
  ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" | awk '{ printf "%d", $1 * 1000 }'
}

run_brevanta
wait_ready
wait_idle
: >"$work/ours.txt"
: >"$work/ffmpeg.txt"
size=$(xdpyinfo | awk '/dimensions:/ { s = $2 } END { print s }')
for ((run = 0; run < runs; run++)); do
  start=$(now_ms)
  call '{"method":"record.start","params":{"kind":"display","mic":true,"systemAudio":true}}' >/dev/null
  answered=$(now_ms)
  sleep "$seconds"
  stop=$(now_ms)
  take=$(call '{"method":"record.stop"}' | sed -E 's/.*"savedPath":"([^"]*)".*/\1/')
  stopped=$(now_ms)
  echo "$((answered - start)) $((stop - start - $(length_ms "$take"))) $((stopped - stop))" >>"$work/ours.txt"

  start=$(now_ms)
  ffmpeg -v error -y -f x11grab -framerate 30 -video_size "$size" -i "$DISPLAY" \
    -f pulse -sample_rate 48000 -channels 2 -i @DEFAULT_MONITOR@ \
    -f pulse -sample_rate 48000 -channels 2 -i default \
    -filter_complex "[1:a][2:a]amix=inputs=2:normalize=0[sound]" -map 0:v -map "[sound]" \
    -c:v libx264 -preset veryfast -crf 18 -bf 0 -pix_fmt yuv420p -c:a aac -b:a 160k \
    "$work/ffmpeg.mp4" </dev/null &
  ffmpeg_pid=$!
  sleep "$seconds"
  stop=$(now_ms)
  kill -INT "$ffmpeg_pid"
  wait "$ffmpeg_pid" || true
  ffmpeg_pid=""
  stopped=$(now_ms)
  first=$((stop - start - $(length_ms "$work/ffmpeg.mp4")))
  echo "$first $first $((stopped - stop))" >>"$work/ffmpeg.txt"
done

column_stats() {  # FILE COLUMN -> "median worst"
  local median worst
  median=$(awk -v c="$2" '{ print $c }' "$1" | _median)
  worst=$(awk -v c="$2" '{ print $c }' "$1" | sort -g | tail -1)
  echo "$median $worst"
}
printf 'recordings of %s s with system sound and the slow microphone, %d runs (ms)\n' "$seconds" "$runs"
column=1
for name in "answer" "first frame" "stop"; do
  read -r ours ours_worst <<<"$(column_stats "$work/ours.txt" "$column")"
  read -r base base_worst <<<"$(column_stats "$work/ffmpeg.txt" "$column")"
  awk -v n="$name" -v o="$ours" -v ow="$ours_worst" -v b="$base" -v bw="$base_worst" 'BEGIN {
    printf "  %-12s ours median %6d worst %6d   ffmpeg median %6d worst %6d   ratio %.2f\n",
      n, o, ow, b, bw, (b > 0 ? o / b : 0) }'
  column=$((column + 1))
done
