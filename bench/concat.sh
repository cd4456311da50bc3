#!/usr/bin/env bash
# Joining three 30 s 1080p30 recording parts, beside cp of the same bytes.
# Usage: bench/concat.sh BIN_FOLDER [RUNS]
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-5}
source "$(dirname "$0")/lib/side_by_side.sh"
startup() { "$bin/media_tool" help; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for i in 0 1 2; do
  ffmpeg -v error -y -f lavfi -i "testsrc2=s=1920x1080:r=30:d=30" \
    -f lavfi -i "sine=frequency=$((440 + 220 * i)):sample_rate=48000:duration=30" -map 0:v -map 1:a \
    -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p -c:a aac -ac 2 -ar 48000 "part-$i.mp4"
done

ours() { "$bin/media_tool" concat take.mp4 part-0.mp4 part-1.mp4 part-2.mp4; }
copy() { cp part-0.mp4 part-1.mp4 part-2.mp4 copies/; }
mkdir -p copies
side_by_side "concat of 3 × 30 s parts vs cp" "$runs" ours copy startup
