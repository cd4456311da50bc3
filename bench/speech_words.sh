#!/usr/bin/env bash
# How well transcription hears real read English, beside pocketsphinx_continuous on the same
# sound: the recogniser's own test recordings (pocketsphinx-testdata) with their reference
# transcripts, sentence after sentence with half a second of silence between them, repeated
# to BREVANTA_SPEECH_MINUTES (10 by default) as a take. Prints for both the word error rate
# and how many sentences' first words were recognised right, the words most easily lost
# where speech starts after a pause.
# Usage: bench/speech_words.sh BIN_FOLDER
set -euo pipefail
bin=$(cd "$1" && pwd)
minutes=${BREVANTA_SPEECH_MINUTES:-10}
score="python3 $(cd "$(dirname "$0")" && pwd)/lib/word_score.py"
source "$(dirname "$0")/lib/fixtures.sh"
data=/usr/share/pocketsphinx/test/data
[ -d "$data/librivox" ] || { echo "speech_words: needs the package pocketsphinx-testdata"; exit 1; }
in_scratch_folder

# Each recording beside its reference sentence.
sox -t raw -r 16000 -e signed -b 16 -c 1 "$data/goforward.raw" goforward.wav
sentences=("$PWD/goforward.wav|go forward ten meters")
while read -r line; do
  id=${line##*(}; id=${id%)}
  text=${line#<s> }; text=${text%% </s>*}
  sentences+=("$data/librivox/$id.wav|$text")
done <"$data/librivox/transcription"
while read -r line; do
  id=${line##*(}; id=${id%)}
  text=${line#<s> }; text=${text%% </s>*}
  sentences+=("$data/cards/$id.wav|$text")
done <"$data/cards/cards.transcription"

sox -n -r 16000 -c 1 -b 16 pause.wav trim 0 0.5
round=()
for sentence in "${sentences[@]}"; do round+=("${sentence%%|*}" pause.wav); done
sox "${round[@]}" round.wav
round_seconds=$(soxi -D round.wav)
rounds=$(awk -v m="$minutes" -v r="$round_seconds" 'BEGIN { n = int(m * 60 / r); print n < 1 ? 1 : n }')
parts=()
: >reference.txt
for ((i = 0; i < rounds; i++)); do
  parts+=(round.wav)
  for sentence in "${sentences[@]}"; do echo "${sentence#*|}" >>reference.txt; done
done
sox "${parts[@]}" speech.wav
ffmpeg -v error -y -f lavfi -i "color=c=black:s=320x240:r=15" -i speech.wav -map 0:v -map 1:a \
  -shortest -c:v libx264 -preset ultrafast -c:a aac -ar 48000 take.mp4
# Both hear the take's own sound.
ffmpeg -v error -y -i take.mp4 -vn -ac 1 -ar 16000 voice16.wav

"$bin/sources_tool" transcribe take.mp4 | sed '$d' >ours.txt
pocketsphinx_continuous -infile voice16.wav -logfn /dev/null -time yes |
  awk 'NF == 4 && $2 ~ /^[0-9.]+$/ && $1 !~ /^[<[]/ { sub(/\([0-9]+\)$/, "", $1); print $1 }' \
    >cli.txt
echo "$(wc -l <reference.txt) sentences, $(soxi -D speech.wav) s of sound"
echo "ours:                    $($score reference.txt ours.txt)"
echo "pocketsphinx_continuous: $($score reference.txt cli.txt)"
