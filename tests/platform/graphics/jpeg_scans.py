"""A progressive JPEG of many scans, as a hostile file is made: cjpeg writes a valid grey picture of one DC
scan and a first scan of each AC band (at most 64 scans), then its last scan, with the Huffman table written
before it, is repeated until the file has the asked number. libjpeg only warns about such a progression and
decodes every scan again.

    jpeg_scans.py <width> <height> <scans> <out.jpg>
"""
import os
import subprocess
import sys
import tempfile

width, height, count, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]


def segment_end(data, pos):
    return pos + 2 + int.from_bytes(data[pos + 2:pos + 4], "big")


def entropy_end(data, pos):
    # Entropy-coded data ends at the first marker that is not a stuffed 0xFF or a restart marker.
    while not (data[pos] == 0xFF and data[pos + 1] != 0x00 and not 0xD0 <= data[pos + 1] <= 0xD7):
        pos += 1
    return pos


def split_scans(data):
    """The bytes before the first scan's tables, each scan with the tables written just before it, the end."""
    pos, units, start = 2, [], None
    while True:
        marker = data[pos + 1]
        if marker == 0xD9:
            break
        if marker in (0xC4, 0xDB, 0xDD) and start is None and units:
            start = pos  # tables between scans belong to the scan that follows
        if marker == 0xDA:
            first = units[-1][1] if units else None
            begin = start if start is not None else (first if first is not None else pos)
            end = entropy_end(data, segment_end(data, pos))
            units.append((begin, end))
            start = None
            pos = end
            continue
        pos = segment_end(data, pos)
    head = data[:units[0][0]] if units else data[:pos]
    return head, [data[b:e] for b, e in units], data[pos:]


with tempfile.TemporaryDirectory() as folder:
    picture = os.path.join(folder, "in.pgm")
    with open(picture, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (width, height))
        f.write(bytes((x * 7 + y * 3) % 256 for y in range(min(height, 64)) for x in range(width)) *
                (height // min(height, 64)) + bytes(width * (height % min(height, 64))))
    script = os.path.join(folder, "scans.txt")
    base = min(count, 64)
    with open(script, "w") as f:
        f.write("0: 0 0 0 0;\n" + "".join(f"0: {k} {k} 0 0;\n" for k in range(1, base)))
    made = os.path.join(folder, "base.jpg")
    subprocess.run(["cjpeg", "-grayscale", "-scans", script, "-outfile", made, picture], check=True)
    with open(made, "rb") as f:
        data = f.read()

head, scans, tail = split_scans(data)
assert len(scans) == base, (len(scans), base)
scans += [scans[-1]] * (count - len(scans))
with open(out, "wb") as f:
    f.write(head + b"".join(scans) + tail)
