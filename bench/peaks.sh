#!/usr/bin/env bash
# Audio peaks of a 60 min take, beside the command line decoding its audio to 8 kHz mono
# 16-bit into /dev/null. Usage: bench/peaks.sh BIN_FOLDER [RUNS]
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-3}
source "$(dirname "$0")/lib/side_by_side.sh"
startup() { "$bin/media_tool" help; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A small picture keeps the fixture cheap; both sides skip the video.
ffmpeg -v error -y -f lavfi -i "testsrc2=s=320x240:r=5:d=3600" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3600" -map 0:v -map 1:a \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ac 2 -ar 48000 take.mp4

ours() { "$bin/media_tool" peaks take.mp4 18000; }
cli() { ffmpeg -v error -y -i take.mp4 -vn -ac 1 -ar 8000 -f s16le /dev/null; }
side_by_side "peaks of 60 min (18000 buckets) vs decode" "$runs" ours cli startup
