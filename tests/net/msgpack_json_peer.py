#!/usr/bin/env python3
"""Compares a JSON text with python3-msgpack's reading of MessagePack bytes.

stdin: the bytes as hex on the first line, the JSON text after it. Prints "equal", or what differs.
"""
import json
import sys

import msgpack

head, _, text = sys.stdin.buffer.read().partition(b"\n")
packed = msgpack.unpackb(bytes.fromhex(head.decode()), raw=False, strict_map_key=False)
parsed = json.loads(text.decode("utf-8"))
print("equal" if packed == parsed else "differ: %r != %r" % (packed, parsed))
