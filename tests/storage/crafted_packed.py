#!/usr/bin/python3
"""Writes small packed data files whose payloads inflate to far more than they hold, with the checksum and
declared length right, so that a reader gets past the container: what a hostile download may be.

usage: crafted_packed.py OUT_DIR
  pool.dat   a string pool of one-byte texts filling the 128 MiB payload limit
  types.dat  a type table of ten million entries
  nulls.dat  a list of ten million nulls
"""

import struct
import sys
import zlib

LIMIT = 128 << 20


def container(payload):
    header = b"TBSD" + bytes([2, 1]) + struct.pack("<iI", len(payload), zlib.crc32(payload))
    return header + zlib.compress(payload, 9)


def main(out):
    count = (LIMIT - 9) // 2
    pool = struct.pack("<ii", 0, count) + b"\x01a" * count + b"\xff"
    types = struct.pack("<i", 10_000_000) + b"\x00\x00" * 10_000_000 + struct.pack("<i", 0) + b"\xff"
    nulls = struct.pack("<ii", 0, 0) + b"\xfc" + struct.pack("<i", 10_000_000) + b"\xff" * 10_000_000
    for name, payload in (("pool.dat", pool), ("types.dat", types), ("nulls.dat", nulls)):
        assert len(payload) <= LIMIT
        with open(f"{out}/{name}", "wb") as f:
            f.write(container(payload))


if __name__ == "__main__":
    main(sys.argv[1])
