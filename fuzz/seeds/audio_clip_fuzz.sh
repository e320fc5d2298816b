#!/bin/sh
# Makes the seeds of audio_clip_fuzz in $1: short sounds of every format, each behind the control byte
# that names its format (0 WAV, 1 MP3, 2 AIFF, 3 Ogg Vorbis; +4 streaming).
set -e
out="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
sox -n -r 8000 -c 1 -b 16 "$tmp/a.wav" synth 0.05 sine 440
sox -n -r 11025 -c 2 -b 24 "$tmp/b.wav" synth 0.03 sine 440
sox -n -r 8000 -c 1 -e floating-point -b 32 "$tmp/c.wav" synth 0.03 sine 440
sox -n -r 8000 -c 1 "$tmp/d.aiff" synth 0.05 sine 440
sox -n -r 8000 -c 1 "$tmp/e.ogg" synth 0.05 sine 440
ffmpeg -v error -y -f lavfi -i "sine=f=440:d=0.05:sample_rate=8000" -c:a libmp3lame -b:a 32k "$tmp/f.mp3"
ffmpeg -v error -y -f lavfi -i "sine=f=440:d=0.05:sample_rate=8000" -c:a libmp3lame -b:a 32k \
  -id3v2_version 0 -write_xing 0 "$tmp/g.mp3"
seed() { { printf "\\$(printf %03o "$1")"; cat "$2"; } > "$out/$(basename "$2")-$1"; }
for f in a b c; do seed 0 "$tmp/$f.wav"; seed 12 "$tmp/$f.wav"; done
seed 2 "$tmp/d.aiff"; seed 14 "$tmp/d.aiff"
seed 3 "$tmp/e.ogg"; seed 15 "$tmp/e.ogg"
for f in f g; do seed 1 "$tmp/$f.mp3"; seed 13 "$tmp/$f.mp3"; done
