#!/bin/sh
# The sample story's sounds, made by sox at build time: make-sounds.sh OUTPUT_DIR writes
#   theme.ogg   the music: a plucked arpeggio over a soft chord, 6 s, made to loop
#   rumble.wav  the effect under the camera's shake: low filtered noise, 0.6 s
set -e
out="$1"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
i=0
for note in C4 E4 G4 C5 G4 E4 A3 C4 E4 A4 E4 C4 F3 A3 C4 F4 C4 A3 G3 B3 D4 G4 D4 B3; do
  sox -n -r 44100 -c 1 "$tmp/note$(printf %02d $i).wav" synth 0.25 pluck "$note" vol 0.5 fade 0 0.25 0.05
  i=$((i + 1))
done
sox "$tmp"/note*.wav "$tmp/melody.wav"
sox -n -r 44100 -c 1 "$tmp/pad.wav" synth 6 sine C3 sine E3 sine G3 remix - vol 0.12 tremolo 0.5 40
sox -m "$tmp/melody.wav" "$tmp/pad.wav" -c 2 "$out/theme.ogg" reverb 40 gain -n -6
sox -n -r 44100 -c 1 "$out/rumble.wav" synth 0.6 brownnoise lowpass 180 fade 0 0.6 0.5 gain -n -6
