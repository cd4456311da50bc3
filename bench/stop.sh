#!/usr/bin/env bash
# The stop of a 10-minute recording of one part: settling the part (fragmented, as the
# recorder writes it) into the take, beside cp of the same bytes.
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

# Settling moves the part onto the take, so each run moves it back for the next; the move
# back counts against us.
ours() { "$bin/media_tool" settle take.mp4 part.mp4 && mv take.mp4 part.mp4; }
copy() { cp part.mp4 copy.mp4; }
side_by_side "stop of a 10 min one-part take vs cp" "$runs" ours copy startup
