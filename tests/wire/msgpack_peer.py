"""MessagePack corpus made by python3-msgpack, the peer of the wire tests.

Prints one JSON object per line:
  {"kind": ..., "hex": <packed bytes>, ...}
kinds:
  int       "value": the integer
  float     "value": float text (repr), "single": packed as float 32, "trunc": int32 truncation or null
  str       "value": the text
  array     "count": element count (elements are nil)
  map       "count": entry count (keys are texts "k<i>", values nil)
  raw       bin and ext values (only stepped over)
  wtree     "value": a tree of nil, bool, int32, text, arrays and maps with text keys (what our writer writes)
  tree      any tree; "json": the expected JSON text when the tree holds no floats
  timestamp "json": the expected JSON text
"""

import base64
import datetime
import json
import math
import random
import struct
import sys

import msgpack


def emit(kind, packed, **fields):
    fields["kind"] = kind
    fields["hex"] = packed.hex()
    sys.stdout.write(json.dumps(fields) + "\n")


def pack(value, single=False):
    return msgpack.packb(value, use_bin_type=True, use_single_float=single)


def int_corpus():
    edges = [0, 1, 31, 32, 127, 128, 200, 255, 256, 65535, 65536, 2**31 - 1, 2**31, 2**32 - 1, 2**32,
             2**63 - 1, 2**64 - 1]
    values = set()
    for e in edges:
        for d in (-1, 0, 1):
            for sign in (1, -1):
                v = sign * (e + d)
                if -(2**63) <= v < 2**64:
                    values.add(v)
    values.add(-(2**63))
    rng = random.Random(7)
    for _ in range(300):
        bits = rng.choice([7, 8, 15, 16, 31, 32, 63])
        values.add(rng.randrange(-(2**bits), 2**bits))
    for v in sorted(values):
        emit("int", pack(v), value=v)


def float_corpus():
    values = [0.0, -0.0, 0.5, 1.5, -1.5, 2.5, 2.9, -2.9, 1e10, -1e10, 2147483647.0, 2147483647.9,
              2147483648.0, -2147483648.0, -2147483648.9, -2147483649.0, 1e300, float("inf"), float("-inf"),
              float("nan"), 3.4e38, 1e-40]
    rng = random.Random(11)
    values += [rng.uniform(-3e9, 3e9) for _ in range(50)]
    for v in values:
        for single in (False, True):
            if single:
                try:
                    (v32,) = struct.unpack(">f", struct.pack(">f", v))
                except OverflowError:
                    continue
                effective = v32
            else:
                effective = v
            trunc = None
            if math.isfinite(effective) and -(2**31) <= math.trunc(effective) <= 2**31 - 1:
                trunc = math.trunc(effective)
            emit("float", pack(v, single), value=repr(v), single=single, trunc=trunc)


def text_corpus():
    rng = random.Random(3)
    alphabet = "ab\"\\\n\t\x01\x1f\x7f \u00e9\u0416\u4e2d\U0001f600/"
    for length in [0, 1, 30, 31, 32, 33, 254, 255, 256, 257, 65534, 65535, 65536, 65537]:
        emit("str", pack("x" * length), value="x" * length)
    # Multi-byte texts whose byte lengths sit on the header boundaries.
    for chars in [10, 15, 16, 20, 127, 128, 32767, 32768]:
        s = "\u00e9" * chars
        emit("str", pack(s), value=s)
    for _ in range(100):
        s = "".join(rng.choice(alphabet) for _ in range(rng.randrange(0, 60)))
        emit("str", pack(s), value=s)


def header_corpus():
    for count in [0, 1, 15, 16, 17, 255, 256, 65535, 65536]:
        emit("array", pack([None] * count), count=count)
        emit("map", pack({"k%d" % i: None for i in range(count)}), count=count)


def raw_corpus():
    for length in [0, 1, 255, 256, 65535, 65536]:
        emit("raw", pack(b"\x07" * length))
    for length in [1, 2, 3, 4, 5, 8, 16, 17, 255, 256, 65535, 65536]:
        emit("raw", pack(msgpack.ExtType(5, b"\x01" * length)))
        emit("raw", pack(msgpack.ExtType(127, b"\x02" * length)))


def random_text(rng):
    return "".join(rng.choice("ab\u00e9\u4e2d\"\\\n\x02 z") for _ in range(rng.randrange(0, 12)))


def writer_tree(rng, depth):
    roll = rng.random()
    if depth > 2 or roll < 0.45:
        return rng.choice([
            None, True, False,
            rng.randrange(-(2**31), 2**31),
            rng.randrange(-200, 70000),
            rng.randrange(-40, 130),
            random_text(rng),
        ])
    if roll < 0.75:
        return [writer_tree(rng, depth + 1) for _ in range(rng.choice([0, 1, 3, 15, 16, 20]))]
    return {random_text(rng) + str(i): writer_tree(rng, depth + 1) for i in range(rng.choice([0, 1, 4, 15, 16]))}


def any_tree(rng, depth, floats):
    roll = rng.random()
    if depth > 3 or roll < 0.5:
        choices = [
            None, True, False,
            rng.randrange(-(2**63), 2**64),
            rng.randrange(-(2**31), 2**31),
            rng.randrange(-100, 300),
            random_text(rng),
            bytes(rng.randrange(256) for _ in range(rng.randrange(0, 20))),
            msgpack.ExtType(rng.randrange(0, 128), bytes(rng.randrange(256) for _ in range(rng.choice([1, 2, 3, 4, 8, 16, 20])))),
        ]
        if floats:
            choices.append(rng.uniform(-1e6, 1e6))
        return rng.choice(choices)
    if roll < 0.75:
        return [any_tree(rng, depth + 1, floats) for _ in range(rng.choice([0, 1, 2, 3, 5, 16, 17]))]
    keys = [random_text(rng), rng.randrange(-5, 300), None, True]
    out = {}
    for _ in range(rng.choice([0, 1, 2, 3, 5, 16, 17])):
        out[rng.choice(keys) if rng.random() < 0.3 else random_text(rng) + "."] = any_tree(rng, depth + 1, floats)
    return out


def as_json(value):
    """What the wire's JSON text shows for a value."""
    if isinstance(value, bytes):
        return base64.b64encode(value).decode()
    if isinstance(value, msgpack.ExtType):
        return [value.code, base64.b64encode(value.data).decode()]
    if isinstance(value, list):
        return [as_json(v) for v in value]
    if isinstance(value, dict):
        return {k: as_json(v) for k, v in value.items()}
    return value


def json_text(value):
    return json.dumps(as_json(value), separators=(",", ":"), ensure_ascii=False)


def tree_corpus():
    rng = random.Random(5)
    for _ in range(200):
        tree = writer_tree(rng, 0)
        emit("wtree", pack(tree), value=tree)
    for i in range(300):
        floats = i % 3 == 0
        tree = any_tree(rng, 0, floats)
        fields = {} if floats else {"json": json_text(tree)}
        emit("tree", pack(tree), **fields)


def timestamp_corpus():
    epoch = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
    cases = [(0, 0), (1, 0), (2**32 - 1, 0), (2**32, 0), (1700000000, 123456789), (2**34 - 1, 999999999),
             (2**34, 5), (-1, 0), (-1, 999999999), (-62135596800, 0), (253402300799, 999999999),
             (951782400, 100), (4107542400, 0)]
    for seconds, nanos in cases:
        ts = msgpack.Timestamp(seconds, nanos)
        when = epoch + datetime.timedelta(seconds=seconds)
        text = "%04d-%02d-%02dT%02d:%02d:%02d.%07dZ" % (
            when.year, when.month, when.day, when.hour, when.minute, when.second, nanos // 100)
        emit("timestamp", pack(ts), json=json.dumps(text))


def main():
    int_corpus()
    float_corpus()
    text_corpus()
    header_corpus()
    raw_corpus()
    tree_corpus()
    timestamp_corpus()


if __name__ == "__main__":
    main()
