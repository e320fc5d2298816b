#!/usr/bin/python3
"""The particle easing curves as a single-precision model, for comparison bit for bit.

Every step is rounded to a 32-bit float with ctypes.c_float, in the order the curve formulas are written;
sin, cos, sqrt and powers of two are taken in double and rounded once. Input lines: "name t b c d" with the
four arguments as float bit patterns (hexadecimal); output lines: the result's bit pattern.
"""
import ctypes
import math
import struct
import sys


def f(x):
    return ctypes.c_float(x).value


def bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def from_bits(b):
    return struct.unpack("<f", struct.pack("<I", b))[0]


def add(a, b): return f(a + b)
def sub(a, b): return f(a - b)
def mul(*xs):
    r = xs[0]
    for x in xs[1:]:
        r = f(r * x)
    return r
def div(a, b):
    if b == 0:
        if a == 0 or a != a:
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return f(a / b)


def sin(x): return f(math.sin(x))
def cos(x): return f(math.cos(x))
def sqrt(x): return f(math.sqrt(x)) if x >= 0 else math.nan
def pow2(x):
    try:
        return f(2.0 ** x)
    except OverflowError:
        return math.inf


PI = f(3.1415927)
BACK = f(1.70158)
BACK_IN_OUT = f(2.5949094)
C = {k: f(v) for k, v in {"0.3": 0.3, "0.45": 0.45, "7.5625": 7.5625, "t1": 0.36363637, "t2": 0.72727275,
                          "t3": 0.90909094, "o1": 0.54545456, "o2": 0.8181818, "o3": 0.95454544}.items()}


def p(u, n): return mul(*([u] * n))


def linear(t, b, c, d): return add(div(mul(c, t), d), b)
def in_quad(t, b, c, d): return add(mul(c, p(div(t, d), 2)), b)
def out_quad(t, b, c, d):
    u = div(t, d)
    return add(mul(-c, u, sub(u, 2)), b)
def in_out_quad(t, b, c, d):
    u = div(t, div(d, 2))
    if u < 1:
        return add(mul(div(c, 2), p(u, 2)), b)
    return add(mul(div(-c, 2), sub(mul(sub(u, 1), sub(u, 3)), 1)), b)


def in_pow(n):
    return lambda t, b, c, d: add(mul(c, p(div(t, d), n)), b)


def out_pow(n):
    def curve(t, b, c, d):
        u = sub(div(t, d), 1)
        if n % 2 == 1:
            return add(mul(c, add(p(u, n), 1)), b)
        return add(mul(-c, sub(p(u, n), 1)), b)
    return curve


def in_out_pow(n):
    def curve(t, b, c, d):
        u = div(t, div(d, 2))
        if u < 1:
            return add(mul(div(c, 2), p(u, n)), b)
        if n % 2 == 1:
            return add(mul(div(c, 2), add(p(sub(u, 2), n), 2)), b)
        return add(mul(div(-c, 2), sub(p(sub(u, 2), n), 2)), b)
    return curve


def in_sine(t, b, c, d): return add(add(mul(-c, cos(div(mul(div(t, d), PI), 2))), c), b)
def out_sine(t, b, c, d): return add(mul(c, sin(div(mul(div(t, d), PI), 2))), b)
def in_out_sine(t, b, c, d): return add(mul(div(-c, 2), sub(cos(div(mul(PI, t), d)), 1)), b)


def in_expo(t, b, c, d):
    if t == 0:
        return b
    return add(mul(c, pow2(mul(10, sub(div(t, d), 1)))), b)
def out_expo(t, b, c, d):
    if t == d:
        return add(b, c)
    return add(mul(c, sub(1, pow2(div(mul(-10, t), d)))), b)
def in_out_expo(t, b, c, d):
    if t == 0:
        return b
    if t == d:
        return add(b, c)
    u = div(t, div(d, 2))
    if u < 1:
        return add(mul(div(c, 2), pow2(mul(10, sub(u, 1)))), b)
    return add(mul(div(c, 2), sub(2, pow2(mul(-10, sub(u, 1))))), b)


def in_circ(t, b, c, d): return add(mul(-c, sub(sqrt(sub(1, p(div(t, d), 2))), 1)), b)
def out_circ(t, b, c, d):
    u = sub(div(t, d), 1)
    return add(mul(c, sqrt(sub(1, p(u, 2)))), b)
def in_out_circ(t, b, c, d):
    u = div(t, div(d, 2))
    if u < 1:
        return add(mul(div(-c, 2), sub(sqrt(sub(1, p(u, 2))), 1)), b)
    return add(mul(div(c, 2), add(sqrt(sub(1, p(sub(u, 2), 2))), 1)), b)


def phase(x, s, period): return div(mul(mul(sub(x, s), 2), PI), period)


def in_elastic(t, b, c, d):
    if t == 0:
        return b
    if div(t, d) == 1:
        return add(b, c)
    period = mul(C["0.3"], d)
    s = div(period, 4)
    u = sub(div(t, d), 1)
    return add(-mul(c, pow2(mul(10, u)), sin(phase(mul(u, d), s, period))), b)
def out_elastic(t, b, c, d):
    if t == 0:
        return b
    if div(t, d) == 1:
        return add(b, c)
    period = mul(C["0.3"], d)
    s = div(period, 4)
    return add(add(mul(c, pow2(div(mul(-10, t), d)), sin(phase(t, s, period))), c), b)
def in_out_elastic(t, b, c, d):
    if t == 0:
        return b
    u = div(t, div(d, 2))
    if u == 2:
        return add(b, c)
    period = mul(C["0.45"], d)
    s = div(period, 4)
    v = sub(u, 1)
    if u < 1:
        return add(mul(-0.5, c, pow2(mul(10, v)), sin(phase(mul(v, d), s, period))), b)
    return add(add(mul(0.5, c, pow2(mul(-10, v)), sin(phase(mul(v, d), s, period))), c), b)


def in_back(t, b, c, d):
    u = div(t, d)
    return add(mul(c, p(u, 2), sub(mul(add(BACK, 1), u), BACK)), b)
def out_back(t, b, c, d):
    u = sub(div(t, d), 1)
    return add(mul(c, add(mul(p(u, 2), add(mul(add(BACK, 1), u), BACK)), 1)), b)
def in_out_back(t, b, c, d):
    s = BACK_IN_OUT
    u = div(t, div(d, 2))
    if u < 1:
        return add(mul(div(c, 2), mul(p(u, 2), sub(mul(add(s, 1), u), s))), b)
    w = sub(u, 2)
    return add(mul(div(c, 2), add(mul(p(w, 2), add(mul(add(s, 1), w), s)), 2)), b)


def out_bounce(t, b, c, d):
    u = div(t, d)
    if u < C["t1"]:
        return add(mul(c, C["7.5625"], p(u, 2)), b)
    for limit, offset, lift in (("t2", "o1", 0.75), ("t3", "o2", 0.9375), (None, "o3", 0.984375)):
        if limit is None or u < C[limit]:
            w = sub(u, C[offset])
            return add(mul(c, add(mul(C["7.5625"], p(w, 2)), lift)), b)
def in_bounce(t, b, c, d): return add(sub(c, out_bounce(sub(d, t), 0, c, d)), b)
def in_out_bounce(t, b, c, d):
    if t < div(d, 2):
        return add(mul(in_bounce(mul(2, t), 0, c, d), 0.5), b)
    return add(add(mul(out_bounce(sub(mul(2, t), d), 0, c, d), 0.5), mul(c, 0.5)), b)


CURVES = {
    "linear": linear, "easeInQuad": in_quad, "easeOutQuad": out_quad, "easeInOutQuad": in_out_quad,
    "easeInCubic": in_pow(3), "easeOutCubic": out_pow(3), "easeInOutCubic": in_out_pow(3),
    "easeInQuart": in_pow(4), "easeOutQuart": out_pow(4), "easeInOutQuart": in_out_pow(4),
    "easeInQuint": in_pow(5), "easeOutQuint": out_pow(5), "easeInOutQuint": in_out_pow(5),
    "easeInSine": in_sine, "easeOutSine": out_sine, "easeInOutSine": in_out_sine,
    "easeInExpo": in_expo, "easeOutExpo": out_expo, "easeInOutExpo": in_out_expo,
    "easeInCirc": in_circ, "easeOutCirc": out_circ, "easeInOutCirc": in_out_circ,
    "easeInElastic": in_elastic, "easeOutElastic": out_elastic, "easeInOutElastic": in_out_elastic,
    "easeInBack": in_back, "easeOutBack": out_back, "easeInOutBack": in_out_back,
    "easeOutBounce": out_bounce, "easeInBounce": in_bounce, "easeInOutBounce": in_out_bounce,
}

for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    name, args = parts[0], [from_bits(int(x, 16)) for x in parts[1:]]
    print("%08x" % bits(f(CURVES[name](*args))))
