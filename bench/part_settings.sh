#!/usr/bin/env bash
# The cost of bounding what a killed recording loses, in file size and CPU: the same 20 s of
# the screen (a player with moving pictures over the still desktop, as record.sh shows it),
# encoded as the recorder writes its parts (host/recorder/recording_video_settings.cpp: two pictures
# of look-ahead, fragments of half a second) and as it wrote them before (x264's look-ahead of
# ten pictures, fragments of a second), both through the ffmpeg command line with the same
# x264 build. Prints the medians of each and their ratios.
# Usage: bench/part_settings.sh BIN_FOLDER [RUNS]   (needs the desktop of scripts/lib/desktop.sh)
set -euo pipefail
runs=${2:-5}
source "$(dirname "$0")/lib/side_by_side.sh"
source "$(dirname "$0")/lib/fixtures.sh"
in_scratch_folder
player=""
trap '[ -n "$player" ] && kill "$player" 2>/dev/null; rm -rf "$work"' EXIT

ffplay -loglevel quiet -noborder -left 640 -top 360 -f lavfi "testsrc2=s=640x360:r=30" &
player=$!
sleep 2
ffmpeg -v error -y -f x11grab -framerate 30 -video_size 1920x1080 -i "$DISPLAY+0,0" -t 20 \
  -c:v libx264 -preset ultrafast -qp 0 screen.mkv

# Encodes the screen with x264 parameters $1 and fragments of $2 microseconds; prints the
# file's size in bytes and the CPU seconds spent.
encode() {
  /usr/bin/time -f "%U %S" -o cpu.txt ffmpeg -v error -y -i screen.mkv -c:v libx264 \
    -preset veryfast -crf 18 -bf 0 -g 60 -threads 4 -x264-params "$1" \
    -movflags +empty_moov+default_base_moof -frag_duration "$2" -flush_packets 1 part.mp4
  echo "$(stat -c %s part.mp4) $(awk '{ print $1 + $2 }' cpu.txt)"
}
: >ours.txt
: >before.txt
for ((i = 0; i < runs; i++)); do
  encode rc-lookahead=2:sync-lookahead=0 500000 >>ours.txt
  encode rc-lookahead=10 1000000 >>before.txt
done
column() { awk -v c="$2" '{ print $c }' "$1" | _median; }
awk -v os="$(column ours.txt 1)" -v bs="$(column before.txt 1)" \
  -v oc="$(column ours.txt 2)" -v bc="$(column before.txt 2)" -v runs="$runs" 'BEGIN {
  printf "parts of 20 s of the screen, %d runs: the recorder'"'"'s settings vs those before\n", runs
  printf "  size bytes   ours %10d   before %10d   ratio %.3f\n", os, bs, os / bs
  printf "  CPU s        ours %10.2f   before %10.2f   ratio %.3f\n", oc, bc, oc / bc
}'
