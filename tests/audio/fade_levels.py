"""The audio module's fades, recomputed in single precision: each frame the level steps by d / fadeTime and
the source's volume is level cubed (held within 0..1). Prints the volume after every step of a fade-in from
0 (ending with the step that finds the level at 1) and of a fade-out from 1 (ending with the last step taken
while the level was above 0), and the level in decibels that a main volume of 0 sets.

Usage: fade_levels.py DT FADE_SECONDS
"""
import ctypes
import json
import math
import sys


def f32(x):
    return ctypes.c_float(x).value


d = f32(float(sys.argv[1]))
fade = f32(float(sys.argv[2]))
step = f32(d / fade)


def volume(level):
    return min(1.0, max(0.0, f32(f32(level * level) * level)))


fade_in, level = [], 0.0
while level < 1.0:
    level = f32(level + step)
    fade_in.append(volume(level))
fade_in.append(1.0)

fade_out, level = [], 1.0
while level > 0.0:
    level = f32(level - step)
    fade_out.append(volume(level))

# What a main volume of 0 becomes: 20·log10 of the smallest positive single-precision value.
silent_db = f32(20.0 * math.log10(f32(1.4e-45)))

print(json.dumps({"in": fade_in, "out": fade_out, "silent_db": silent_db}))
