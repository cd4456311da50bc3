#!/usr/bin/env bash
# Preview seeks in a take the recorder made: the time from a seek to the view showing the
# frame, beside the ffmpeg command line decoding the frame sought in the same take. A
# seek decodes from the keyframe before its target, so it costs what the recorder's
# keyframe interval leaves.
# Usage: bench/player_recorded.sh BIN_FOLDER   (needs the desktop of scripts/lib/desktop.sh)
set -euo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib/side_by_side.sh"
source "$(dirname "$0")/lib/fixtures.sh"
in_scratch_folder
player=""
trap '[ -n "$player" ] && kill "$player" 2>/dev/null; rm -rf "$work"' EXIT

# 18 s of the 1920x1080 display; a player starts 3 s in and shows moving pictures over its
# middle that turn red from their fourth second on.
"$bin/record_tool" take.mp4 18 30 1920 >/dev/null &
recorder=$!
sleep 3
ffplay -loglevel quiet -noborder -left 640 -top 360 -f lavfi \
  "testsrc2=s=640x360:r=30,drawbox=color=red@1:t=fill:enable='gte(t,4)'" &
player=$!
wait "$recorder"
kill "$player" 2>/dev/null || true
player=""

# From 1 s (before the player) to 15.9 s (the red pictures, late in a group of pictures).
keyframes=$(ffprobe -v error -select_streams v -skip_frame nokey -show_entries frame=pts_time \
  -of csv=p=0 take.mp4 | tr '\n' ' ')
echo "keyframes of the recorded take (s): $keyframes"
ours=$("$bin/player_tool" seek take.mp4 1000 15900 | awk '{ print $2 }' | _median)
base=$(median_wall_us 7 ffmpeg -v error -ss 15.9 -i take.mp4 -frames:v 1 -f null -)
awk -v o="$ours" -v b="$base" 'BEGIN {
  printf "%-40s ours %8.1f ms   baseline %8.1f ms   ratio %.3f\n", "seek in a recorded 1080p take",
    o, b / 1000, o / (b / 1000) }'
