#!/usr/bin/env bash
# Joining three 30 s 1080p30 recording parts, beside cp of the same bytes.
# Usage: bench/concat.sh BIN_FOLDER [RUNS]
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-5}
source "$(dirname "$0")/lib/side_by_side.sh"
source "$(dirname "$0")/lib/fixtures.sh"
startup() { "$bin/media_tool" help; }
in_scratch_folder

for i in 0 1 2; do
  make_take "part-$i.mp4" 1920x1080 30 30 $((440 + 220 * i)) -preset veryfast -crf 23
done

ours() { "$bin/media_tool" concat take.mp4 part-0.mp4 part-1.mp4 part-2.mp4; }
copy() { cp part-0.mp4 part-1.mp4 part-2.mp4 copies/; }
mkdir -p copies
side_by_side "concat of 3 × 30 s parts vs cp" "$runs" ours copy startup
