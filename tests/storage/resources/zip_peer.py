"""Builds the zip archive that the zip provider's tests read, with Python's zipfile as the writer.

Usage: zip_peer.py OUT.zip
Prints one JSON object: entry name -> hex of its content, for the entries that read back whole.
"""
import json
import struct
import sys
import warnings
import zipfile

warnings.filterwarnings("ignore")  # duplicate names are on purpose


def big_content():
    return bytes(((i * 7) + (i // 1000)) & 0xFF for i in range(1 << 20))


def corrupt(path, name):
    """Flips a byte in the middle of the stored data of the first entry called `name`."""
    with zipfile.ZipFile(path) as z:
        info = next(i for i in z.infolist() if i.filename == name)
    with open(path, "r+b") as f:
        f.seek(info.header_offset + 26)
        name_len, extra_len = struct.unpack("<HH", f.read(4))
        at = info.header_offset + 30 + name_len + extra_len + info.compress_size // 2
        f.seek(at)
        b = f.read(1)
        f.seek(at)
        f.write(bytes([b[0] ^ 0x5A]))


def claim_size(path, name, size):
    """Makes the central directory claim an uncompressed size that the entry's data cannot hold."""
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        at = data.find(b"PK\x01\x02")
        while at >= 0:
            name_len = struct.unpack_from("<H", data, at + 28)[0]
            if data[at + 46:at + 46 + name_len] == name.encode():
                struct.pack_into("<I", data, at + 24, size)
            at = data.find(b"PK\x01\x02", at + 4)
        f.seek(0)
        f.write(data)


def main():
    out = sys.argv[1]
    readable = {}
    with zipfile.ZipFile(out, "w") as z:
        def add(name, data, method=zipfile.ZIP_DEFLATED, keep=True):
            z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
            if keep:
                readable.setdefault(name, data.hex())

        z.writestr(zipfile.ZipInfo("music/"), b"")
        add("music/theme.ogg", b"OggS" + bytes(range(256)) * 40)
        add("music/b/c.ogg", b"c-data", zipfile.ZIP_STORED)
        add("Readme.TXT", b"hello zip")
        add("\u97f3\u697d/\u30c6\u30fc\u30de.txt", "\u66f2".encode())
        add("\u00dcn\u00efc\u00f6d\u00e9/\u00c4.txt", b"umlaut")
        add("dup.txt", b"first")
        add("DUP.txt", b"second", keep=False)
        add("dup.txt", b"third", keep=False)
        add("../x", b"escape", keep=False)
        add("/abs.txt", b"abs", keep=False)
        add("sub\\..\\..\\y", b"backslash escape", keep=False)
        add("corrupt.bin", bytes(range(200)) * 50, keep=False)
        add("stored_corrupt.bin", b"stored data " * 20, zipfile.ZIP_STORED, keep=False)
        add("bz.txt", b"bzip2 text " * 100, zipfile.ZIP_BZIP2)
        add("empty.txt", b"")
        add("big.bin", big_content(), keep=False)
        add("liar.bin", b"x" * 1000, keep=False)
    corrupt(out, "corrupt.bin")
    corrupt(out, "stored_corrupt.bin")
    claim_size(out, "liar.bin", 0x7FFFFFF0)
    json.dump(readable, sys.stdout)


main()
