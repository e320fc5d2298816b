#!/usr/bin/env python3
"""The library transitions, evaluated from the formulas the player's shaders state (transitions/
TransitionShaders.h), in double precision: an independent picture of what the overlay should show.

usage: transition_peer.py KIND PROGRESS RATIO FROM.pam TO.pam OUT.pam [NAME=VALUE ...]
KIND is pagecurl, waterdrop or zoom. Pictures are PAM (RGB_ALPHA, top row first). OUT has alpha 0 on
pixels that lie on a hard edge of the geometry (where float rounding may pick either side), 255 elsewhere.
"""
import math
import sys


def read_pam(path):
    with open(path, 'rb') as f:
        data = f.read()
    end = data.index(b'ENDHDR\n') + len(b'ENDHDR\n')
    header = dict()
    for line in data[:end].decode().split('\n')[1:]:
        parts = line.split()
        if len(parts) == 2:
            header[parts[0]] = parts[1]
    w, h, depth = int(header['WIDTH']), int(header['HEIGHT']), int(header['DEPTH'])
    body = data[end:]
    # rows bottom first, so that row index = v * height
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            i = (y * w + x) * depth
            row.append(tuple(body[i:i + 3]))
        rows.append(row)
    rows.reverse()
    return w, h, rows


def write_pam(path, w, h, pixels):
    with open(path, 'wb') as f:
        f.write(('P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (w, h)).encode())
        out = bytearray()
        for y in reversed(range(h)):
            for x in range(w):
                out.extend(pixels[y][x])
        f.write(bytes(out))


class Picture:
    def __init__(self, path):
        self.w, self.h, self.rows = read_pam(path)

    def sample(self, u, v):
        """Bilinear, texel centres at (i + 0.5) / size, clamped at the edges; channels 0..1."""
        tx, ty = u * self.w - 0.5, v * self.h - 0.5
        x0, y0 = math.floor(tx), math.floor(ty)
        fx, fy = tx - x0, ty - y0
        def texel(x, y):
            return self.rows[min(max(y, 0), self.h - 1)][min(max(x, 0), self.w - 1)]
        a, b, c, d = texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1)
        return [((a[i] * (1 - fx) + b[i] * fx) * (1 - fy) + (c[i] * (1 - fx) + d[i] * fx) * fy) / 255.0 for i in range(3)]


def mix(a, b, t):
    return [a[i] + (b[i] - a[i]) * t for i in range(3)]


EPS = 1e-4


def page_curl(old, new, k, r, u, v):
    radius = 0.1
    length = math.hypot(1.0, -0.4)
    n = (1.0 / length, -0.4 / length)
    dots = [cx * n[0] + cy * n[1] for cx, cy in ((0, 0), (r, 0), (0, 1), (r, 1))]
    m0, m1 = min(dots), max(dots)
    axis = m1 + k * (m0 - radius * (math.pi / 2 + 0.1) - m1)
    px, py = u * r, v
    x = px * n[0] + py * n[1] - axis
    edge = abs(x) < EPS or abs(x - radius) < EPS

    def on_page(d):
        nonlocal edge
        qx, qy = px + (d - x) * n[0], py + (d - x) * n[1]
        if min(abs(qx), abs(qx - r), abs(qy), abs(qy - 1)) < EPS:
            edge = True
        if qx < 0 or qx > r or qy < 0 or qy > 1:
            return None
        return qx / r, qy

    def back(p, shade):
        a = old.sample(*p)
        return [(0.4 * c + 0.6) * shade for c in a]

    if x < 0:
        p = on_page(math.pi * radius - x)
        if p:
            return back(p, 1.0), edge
        return old.sample(u, v), edge
    if x <= radius:
        theta = math.asin(min(x / radius, 1.0))
        upper = math.pi - theta
        p = on_page(radius * upper)
        if p:
            return back(p, 0.6 - 0.4 * math.cos(upper)), edge
        p = on_page(radius * theta)
        if p:
            return [c * (1 - 0.3 * (1 - math.cos(theta))) for c in old.sample(*p)], edge
    return new.sample(u, v), edge


def water_drop(old, new, k, r, u, v, amplitude=30.0, speed=30.0):
    dx, dy = u * r - r / 2, v - 0.5
    dist = math.hypot(dx, dy)
    su, sv = u, v
    if 1e-6 <= dist <= k:
        s = 0.02 * math.sin(dist * amplitude - k * speed) / dist
        su, sv = u + dx * s / r, v + dy * s
    return mix(old.sample(su, sv), new.sample(u, v), k), False


def zoom(old, new, k, r, u, v, zoom_quickness=0.8):
    scale = 1 - min(max(zoom_quickness, 0.0), 1.0) * k
    return mix(old.sample(0.5 + (u - 0.5) * scale, 0.5 + (v - 0.5) * scale), new.sample(u, v), k), False


def main():
    kind, k, r = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    old, new = Picture(sys.argv[4]), Picture(sys.argv[5])
    extra = {a.split('=')[0]: float(a.split('=')[1]) for a in sys.argv[7:]}
    shade = {'pagecurl': page_curl, 'waterdrop': water_drop, 'zoom': zoom}[kind]
    w, h = old.w, old.h
    pixels = []
    for y in range(h):
        row = []
        for x in range(w):
            c, edge = shade(old, new, k, r, (x + 0.5) / w, (y + 0.5) / h, **extra)
            row.append(bytes([min(255, max(0, int(math.floor(ch * 255 + 0.5)))) for ch in c] + [0 if edge else 255]))
        pixels.append(row)
    write_pam(sys.argv[6], w, h, pixels)


if __name__ == '__main__':
    main()
