#!/bin/sh
# The slot machine's sounds, made by sox at build time: make-sounds.sh OUTPUT_DIR writes
#   click001.wav  a reel is told to stop: a short wooden tick
#   click002.wav  a reel comes to rest (and the win count's beat): a brighter tick
#   click003.wav  a spin starts: a lever's clack
#   charge001.wav the win effect builds up: a rising sweep, 3 s
#   win001.wav    the chest appears: a major fanfare
#   coins001.wav  coins pour: a run of high plucks
#   chest001.wav  the chest opens: a low thud under a chime
#   win003.wav    the stars: a shimmering chord
#   theme.ogg     the music: a bouncy loop, 4 s
set -e
out="$1"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
r="-r 44100 -c 1"
sox -n $r "$out/click001.wav" synth 0.05 pluck A5 fade 0 0.05 0.04 gain -n -8
sox -n $r "$out/click002.wav" synth 0.06 pluck E6 fade 0 0.06 0.05 gain -n -8
sox -n $r "$out/click003.wav" synth 0.12 brownnoise lowpass 900 fade 0 0.12 0.1 gain -n -6
sox -n $r "$out/charge001.wav" synth 3 sine 220-880 tremolo 8 60 fade 0.2 3 0.3 gain -n -10
i=0
for note in C5 E5 G5 C6; do
  sox -n $r "$tmp/fan$i.wav" synth 0.18 square "$note" gain -6 lowpass 3000 fade 0 0.18 0.06 gain -n -14
  i=$((i + 1))
done
sox "$tmp"/fan*.wav "$out/win001.wav"
i=0
for note in E7 C7 G6 D7 A6 F7 C7 E7; do
  sox -n $r "$tmp/coin$i.wav" synth 0.07 pluck "$note" fade 0 0.07 0.05 gain -n -12
  i=$((i + 1))
done
sox "$tmp"/coin*.wav "$out/coins001.wav"
sox -n $r "$tmp/thud.wav" synth 0.5 sine 70 fade 0 0.5 0.45
sox -n $r "$tmp/chime.wav" synth 0.5 pluck C6 fade 0 0.5 0.4
sox -m "$tmp/thud.wav" "$tmp/chime.wav" "$out/chest001.wav" gain -n -6
sox -n $r "$out/win003.wav" synth 1.5 sine C6 sine E6 sine G6 remix - tremolo 12 30 fade 0 1.5 1 gain -n -10
i=0
for note in C4 G4 E4 G4 A3 E4 C4 E4 F3 C4 A3 C4 G3 D4 B3 D4; do
  sox -n $r "$tmp/beat$(printf %02d $i).wav" synth 0.25 pluck "$note" fade 0 0.25 0.1 gain -n -10
  i=$((i + 1))
done
sox "$tmp"/beat*.wav -c 2 "$out/theme.ogg"
