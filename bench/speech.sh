#!/usr/bin/env bash
# Transcription of generated speech (espeak-ng, BREVANTA_SPEECH_MINUTES long, 10 by
# default) as a take, beside pocketsphinx_continuous recognising the same sound as a
# 16 kHz WAV in one pass: with one recogniser per spare core, and with one recogniser,
# whose words and times must be the same. Also prints our real-time factor.
# Usage: bench/speech.sh BIN_FOLDER [RUNS]
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-1}
minutes=${BREVANTA_SPEECH_MINUTES:-10}
source "$(dirname "$0")/lib/side_by_side.sh"
source "$(dirname "$0")/lib/fixtures.sh"
startup() { "$bin/sources_tool" help; }
in_scratch_folder

subjects=("the recorder" "our team" "this window" "the editor" "a short take" "every user"
  "the library" "my camera" "the screen" "the new version")
verbs=(captures shows saves opens records exports trims plays lists changes)
objects=("a quick demo" "the whole display" "one small region" "the final cut"
  "a long meeting" "two chapters" "the audio track" "a clean desktop" "the transcript")
endings=("before lunch" "after the break" "in a few seconds" "without any trouble"
  "every morning" "at the end" "right now" "once again" "with great care")
RANDOM=7
for ((i = 0; i < minutes * 18; i++)); do
  echo "${subjects[RANDOM % 10]} ${verbs[RANDOM % 10]} ${objects[RANDOM % 9]} ${endings[RANDOM % 9]}."
done >speech.txt
espeak-ng -g 8 -f speech.txt -w voice.wav
seconds=$((minutes * 60))
ffmpeg -v error -y -f lavfi -i "color=c=black:s=320x240:r=15" -i voice.wav -map 0:v -map 1:a \
  -t "$seconds" -c:v libx264 -preset ultrafast -c:a aac -ar 48000 take.mp4
ffmpeg -v error -y -i take.mp4 -vn -ac 1 -ar 16000 voice16.wav

ours() { "$bin/sources_tool" transcribe take.mp4; }
alone() { "$bin/sources_tool" transcribe take.mp4 1; }
cli() { pocketsphinx_continuous -infile voice16.wav -logfn /dev/null -time yes; }
ours >side_by_side.txt
alone >alone.txt
tail -n 1 side_by_side.txt
if cmp -s side_by_side.txt alone.txt; then
  echo "one recogniser hears the same words at the same times"
else
  echo "one recogniser hears other words or times:"; diff side_by_side.txt alone.txt | head
fi
side_by_side "transcription of $minutes min vs pocketsphinx" "$runs" ours cli startup |
  tee result.txt
side_by_side "one recogniser, $minutes min vs pocketsphinx" "$runs" alone cli
awk -v s="$seconds" '/ratio/ && !done { for (i = 1; i <= NF; i++) if ($i == "ours") {
  printf "real-time factor: %.3f (%.1f s for %d s of speech)\n", $(i + 1) / s, $(i + 1), s; done = 1 } }' result.txt
