#!/usr/bin/env bash
# The stop of a 10-minute recording of one part: settling the part (fragmented, as the
# recorder writes it) into the take, beside cp of the same bytes; then the opening of the
# take that every reader pays (thumbnails, peaks, cuts, exports, preview): made regular
# where it lies, beside the part left fragmented and beside a stream copy of it.
# Usage: bench/stop.sh BIN_FOLDER [RUNS]
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-5}
source "$(dirname "$0")/lib/side_by_side.sh"
source "$(dirname "$0")/lib/fixtures.sh"
startup() { "$bin/media_tool" help; }
in_scratch_folder

# 1080p30 moving pictures and a tone for 600 s, laid out as a recording part: no B-frames,
# fragments of a second.
make_take part.mp4 1920x1080 30 600 440 -preset veryfast -crf 23 -bf 0 \
  -movflags +empty_moov+default_base_moof -frag_duration 1000000

# Settling moves the part onto the take and makes it regular by appending an index and
# rewriting the 16 bytes after the file type box. Each run undoes both for the next; the
# undoing counts against us.
part_size=$(stat -c %s part.mp4)
part_sum=$(md5sum <part.mp4)
head -c 64 part.mp4 >part-head.bin
ours() {
  "$bin/media_tool" settle take.mp4 part.mp4
  dd if=part-head.bin of=take.mp4 conv=notrunc status=none
  truncate -s "$part_size" take.mp4
  mv take.mp4 part.mp4
}
copy() { cp part.mp4 copy.mp4; }
side_by_side "stop of a 10 min one-part take vs cp" "$runs" ours copy startup
[ "$(md5sum <part.mp4)" = "$part_sum" ] || { echo "stop: the part was not restored between runs"; exit 1; }

cp part.mp4 regular-part.mp4
"$bin/media_tool" settle regular.mp4 regular-part.mp4 >/dev/null
head -c 64 regular.mp4 | grep -aq mdat || { echo "stop: the take was left fragmented"; exit 1; }
ffmpeg -v error -y -i part.mp4 -map 0 -c copy remuxed.mp4
# Twenty opens a run, so that the tool's start-up weighs little.
open_regular() { "$bin/media_tool" probe regular.mp4 20; }
open_fragmented() { "$bin/media_tool" probe part.mp4 20; }
open_remuxed() { "$bin/media_tool" probe remuxed.mp4 20; }
side_by_side "20 opens of the take: regular vs fragmented" "$runs" open_regular open_fragmented startup
side_by_side "20 opens of the take: regular vs stream copy" "$runs" open_regular open_remuxed startup
