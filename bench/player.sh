#!/usr/bin/env bash
# Preview playback of a 1080p30 take: "position" events per second while playing, the
# time from a seek to the view showing the new frame, and the CPU that playing with a
# view on screen costs, each beside the ffmpeg command line doing the nearest work
# (decoding the one frame sought; decoding at the normal rate).
# Usage: bench/player.sh BIN_FOLDER [SECONDS]
set -euo pipefail
bin=$(cd "$1" && pwd)
seconds=${2:-10}
source "$(dirname "$0")/lib/side_by_side.sh"
source "$(dirname "$0")/lib/fixtures.sh"
in_scratch_folder

# Moving content with a keyframe every 2 s, as a recording; a red square in the middle
# from 7 s to 8 s marks the frame a seek must show.
make_take take.mp4 1920x1080 30 30 440 -preset veryfast -crf 23 -g 60 \
  -vf "drawbox=x=760:y=340:w=400:h=400:color=red@1:t=fill:enable='between(t,7,8)'"

# Events: the nominal rate is 10 per second.
read -r _ events _ played < <("$bin/player_tool" events take.mp4 "$seconds")
awk -v n="$events" -v s="$played" 'BEGIN {
  printf "%-40s ours %8.2f /s   nominal %8.2f /s   ratio %.3f\n", "position events while playing", n / s, 10, n / s / 10 }'

# Seek: from 2 s to 7.5 s while paused, until the view shows it (median of 7), beside the
# command line decoding the frame at 7.5 s (median of 7 runs, start-up included).
ours=$("$bin/player_tool" seek take.mp4 2000 7500 | awk '{ print $2 }' | _median)
base=$(median_wall_us 7 ffmpeg -v error -ss 7.5 -i take.mp4 -frames:v 1 -f null -)
awk -v o="$ours" -v b="$base" 'BEGIN {
  printf "%-40s ours %8.1f ms   baseline %8.1f ms   ratio %.3f\n", "seek 1080p shown (target 100 ms)", o, b / 1000, o / (b / 1000) }'

# CPU: playing with a 960x540 view on screen, beside decoding the same seconds at the
# normal rate (-re) into nothing.
read -r _ cpu _ wall < <("$bin/player_tool" play take.mp4 "$seconds")
TIMEFORMAT='%U %S'
base_cpu=$( { time ffmpeg -v error -re -t "$seconds" -i take.mp4 -f null - ; } 2>&1 | awk '{ print $1 + $2 }')
awk -v c="$cpu" -v w="$wall" -v b="$base_cpu" -v s="$seconds" 'BEGIN {
  printf "%-40s ours %8.3f cores   baseline %8.3f cores   ratio %.3f\n", "CPU of 1080p30 playback (target < 1)", c / w, b / s, c / b }'
