#!/usr/bin/env bash
# The real program driven over its control socket, each figure beside a command-line
# baseline doing the same work, measured side by side:
#   start of the program to a ready control socket   vs xdpyinfo and pactl info, plain
#                                                       clients of the same X and sound server
#   the same to a recorder that is idle (permissions and sources read), same baseline
#   "schema", "status" (socket round trips)          vs the same socat round trip to an echo
#   "sources.list"                                   vs xwininfo listing the window tree
#   a recording of 2 s with one pause                vs ffmpeg recording 2 s of the same
#   "takes.list"                                     vs stat of the same files
#   "transcribe"                                     vs pocketsphinx_continuous on its sound
#   "export.file", "export.share", "export.preview"  vs ffmpeg encoding the whole take
# and, within the recordings, each of "record.start", "record.pause" (pause and resume)
# and "record.stop" against the echo round trip timed in the same pass. Requests go
# through socat, one connection each, in both columns. Needs the desktop of
# scripts/lib/desktop.sh. Usage: bench/e2e.sh BIN_FOLDER [RUNS]
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-5}
source "$(dirname "$0")/lib/side_by_side.sh"
source "$(dirname "$0")/lib/program.sh"
echo_pid=""
cleanup() {
  [ -n "$echo_pid" ] && kill "$echo_pid" 2>/dev/null
  end_program_work
}
trap cleanup EXIT

# The floor of a round trip: socat to a socat server that echoes the line.
socat UNIX-LISTEN:"$work/echo.sock",fork EXEC:cat &
echo_pid=$!
for _ in $(seq 100); do [ -S "$work/echo.sock" ] && break; sleep 0.01; done
echo_trip() { printf '%s\n' '{"id":1,"method":"status"}' | socat -t 600 - UNIX-CONNECT:"$work/echo.sock"; }

# Start-up, a fresh run each time (the settings and take folders stay from the first).
start_ours() { run_brevanta; wait_ready; stop_brevanta; }
start_cli() { xdpyinfo && pactl info; }
side_by_side "start to a ready socket vs xdpyinfo + pactl info" "$runs" start_ours start_cli
idle_ours() { run_brevanta; wait_ready; wait_idle; stop_brevanta; }
side_by_side "start to an idle recorder vs xdpyinfo + pactl info" "$runs" idle_ours start_cli

run_brevanta
wait_ready
wait_idle

schema_ours() { call '{"method":"schema"}'; }
side_by_side "schema vs echo round trip" "$runs" schema_ours echo_trip
status_ours() { call '{"method":"status"}'; }
side_by_side "status vs echo round trip" "$runs" status_ours echo_trip
sources_ours() { call '{"method":"sources.list"}'; }
sources_cli() { xwininfo -root -tree; }
side_by_side "sources.list vs xwininfo -tree" "$runs" sources_ours sources_cli

# A recording of 2 s with a pause in the middle; each method's latency is noted beside an
# echo round trip taken just before it.
: >"$work/methods.txt"
timed() {  # NAME REQUEST
  local start ours base
  start=$(_now_ns); echo_trip >/dev/null; base=$(($(_now_ns) - start))
  start=$(_now_ns); call "$2" >/dev/null; ours=$(($(_now_ns) - start))
  echo "$1 $ours $base" >>"$work/methods.txt"
}
record_ours() {
  timed record.start '{"method":"record.start","params":{"kind":"display","mic":true,"systemAudio":true}}'
  sleep 1
  timed record.pause '{"method":"record.pause"}'
  timed record.resume '{"method":"record.pause"}'
  sleep 1
  timed record.stop '{"method":"record.stop"}'
}
size=$(xdpyinfo | awk '/dimensions:/ { s = $2 } END { print s }')
record_cli() {
  ffmpeg -v error -y -f x11grab -framerate 30 -video_size "$size" -i "$DISPLAY" \
    -f pulse -sample_rate 48000 -channels 2 -i @DEFAULT_MONITOR@ \
    -f pulse -sample_rate 48000 -channels 2 -i default \
    -filter_complex "[1:a][2:a]amix=inputs=2:normalize=0[sound]" -map 0:v -map "[sound]" -t 2 \
    -c:v libx264 -preset veryfast -crf 18 -bf 0 -pix_fmt yuv420p -c:a aac -b:a 160k \
    "$work/cli-recording.mp4"
}
side_by_side "recording 2 s with a pause vs ffmpeg 2 s" "$runs" record_ours record_cli
for method in record.start record.pause record.resume record.stop; do
  awk -v m="$method" '$1 == m { print $2, $3, $2 / $3 }' "$work/methods.txt" | sort -g -k3 |
    awk -v m="$method" '{ o[NR] = $1; b[NR] = $2; r[NR] = $3 } END {
      i = int((NR + 1) / 2)
      printf "%-44s ours %8.3f s   echo     %8.3f s   ratio %.3f (middle of %d)\n",
        m " latency", o[i] / 1e9, b[i] / 1e9, r[i], NR }'
done

# The take of the last recording, with a tone in it, for the editor's methods.
take=$(request '{"method":"status"}' | sed -E 's/.*"lastSavedPath":"([^"]*)".*/\1/')
[ -f "$take" ] || { echo "no take: $take" >&2; exit 1; }
takes_ours() { call '{"method":"takes.list"}'; }
takes_cli() { stat -c '%n %s %Y' "$recordings"/*.mp4; }
side_by_side "takes.list vs stat" "$runs" takes_ours takes_cli

ffmpeg -v error -y -i "$take" -vn -ac 1 -ar 16000 "$work/sound16.wav"
transcribe_ours() { call "{\"method\":\"transcribe\",\"params\":{\"take\":\"$take\"}}"; }
transcribe_cli() { pocketsphinx_continuous -infile "$work/sound16.wav" -logfn /dev/null -time yes; }
side_by_side "transcribe vs pocketsphinx_continuous" "$runs" transcribe_ours transcribe_cli

encode_cli() { ffmpeg -v error -y -i "$take" -c:v libx264 -preset veryfast -crf 18 \
  -c:a aac -b:a 160k -movflags +faststart "$work/cli-export.mp4"; }
for method in export.file export.share export.preview; do
  eval "export_ours() { call '{\"method\":\"$method\",\"params\":{\"take\":\"$take\"}}'; }"
  side_by_side "$method vs ffmpeg encoding the take" "$runs" export_ours encode_cli
done
