#!/bin/sh
# Makes the seeds of video_decoder_fuzz in $1: tiny MP4 and QuickTime clips, with and without sound, with
# the index first and last.
set -e
out="$1"
mkdir -p "$out"
clip() {
  ffmpeg -v error -y -f lavfi -i "testsrc=size=32x24:rate=10:duration=0.4" -f lavfi -i "sine=f=440:d=0.4:sample_rate=8000" \
    -pix_fmt yuv420p -c:v libx264 -preset ultrafast -c:a aac -b:a 16k -shortest "$@"
}
clip "$out/a.mp4"
clip -movflags +faststart "$out/b.mp4"
clip -an "$out/c.mp4"
clip "$out/d.mov"
ffmpeg -v error -y -f lavfi -i "testsrc=size=18x14:rate=5:duration=0.4" -pix_fmt yuv420p -c:v mpeg4 "$out/e.mp4"
