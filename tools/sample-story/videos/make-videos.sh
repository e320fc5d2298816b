#!/bin/sh
# The sample story's video, made by ffmpeg at build time: make-videos.sh OUTPUT_DIR writes
#   orb.mp4  a glowing orb, 4 s at 30 frames a second, 240 x 240 with its round mask on the right
#            (the video node's AlphaOnRight layout); a soft two-note chime on each second (H.264 and
#            AAC, index first). The gradient has a fixed seed, so every build makes the same pictures.
set -e
out="$1"
mkdir -p "$out"
picture="gradients=size=240x240:rate=30:duration=4:c0=0xffe090:c1=0xff7a30:c2=0x7040c0:nb_colors=3:speed=0.012:type=radial:seed=7"
mask="color=black:size=240x240:rate=30:duration=4,geq=lum='if(lt(hypot(X-119.5\,Y-119.5)\,112)\,255\,0)':cb=128:cr=128"
chime="aevalsrc=0.25*sin(2*PI*660*t)*exp(-4*mod(t\,1))|0.25*sin(2*PI*990*t)*exp(-4*mod(t\,1)):s=48000:d=4"
ffmpeg -nostdin -v error -y -f lavfi -i "$picture,format=yuv420p[p];$mask,format=yuv420p[m];[p][m]hstack" \
  -f lavfi -i "$chime" -c:v libx264 -preset veryfast -crf 24 -pix_fmt yuv420p -c:a aac -b:a 64k -shortest \
  -movflags +faststart "$out/orb.mp4"
