#!/usr/bin/env bash
# Audio peaks of a 60 min take, beside the command line decoding its audio to 8 kHz mono
# 16-bit into /dev/null. Usage: bench/peaks.sh BIN_FOLDER [RUNS]
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-3}
source "$(dirname "$0")/lib/side_by_side.sh"
source "$(dirname "$0")/lib/fixtures.sh"
startup() { "$bin/media_tool" help; }
in_scratch_folder

# A small picture keeps the fixture cheap; both sides skip the video.
make_take take.mp4 320x240 5 3600 440 -preset ultrafast

ours() { "$bin/media_tool" peaks take.mp4 18000; }
cli() { ffmpeg -v error -y -i take.mp4 -vn -ac 1 -ar 8000 -f s16le /dev/null; }
side_by_side "peaks of 60 min (18000 buckets) vs decode" "$runs" ours cli startup
