#!/usr/bin/python3
"""Rijndael in CBC mode with zero padding, written from the published description of the cipher (the
AES proposal: variable block length Nb and key length Nk of 4, 6 or 8 words, Nr = max(Nb, Nk) + 6 rounds,
ShiftRows offsets C1, C2, C3 = 1, 2, 3 for Nb 4 and 6 and 1, 3, 4 for Nb 8). A peer for the tests of the
player's cache cipher; slow and plain on purpose.

    rijndael.py encrypt|decrypt BLOCK_BITS KEY_HEX IV_HEX < data_hex > result_hex
"""

import sys

# Field arithmetic through logarithms to the generator 03 of GF(2^8) with the polynomial 0x11b.
EXP = [0] * 512
LOG = [0] * 256
value = 1
for power in range(255):
    EXP[power] = value
    LOG[value] = power
    doubled = value << 1
    if doubled & 0x100:
        doubled ^= 0x11B
    value ^= doubled  # value * 03
for power in range(255, 512):
    EXP[power] = EXP[power - 255]


def gmul(a, b):
    if a == 0 or b == 0:
        return 0
    return EXP[LOG[a] + LOG[b]]


def ginv(a):
    return 0 if a == 0 else EXP[255 - LOG[a]]


def affine(b):
    # bit i of the result: b_i + b_(i+4) + b_(i+5) + b_(i+6) + b_(i+7) + c_i, with c = 0x63
    out = 0
    for i in range(8):
        bit = ((b >> i) ^ (b >> ((i + 4) % 8)) ^ (b >> ((i + 5) % 8)) ^ (b >> ((i + 6) % 8)) ^
               (b >> ((i + 7) % 8)) ^ (0x63 >> i)) & 1
        out |= bit << i
    return out


SBOX = [affine(ginv(x)) for x in range(256)]
INV_SBOX = [0] * 256
for x, s in enumerate(SBOX):
    INV_SBOX[s] = x

OFFSETS = {4: (0, 1, 2, 3), 6: (0, 1, 2, 3), 8: (0, 1, 3, 4)}


def expand_key(key, nb):
    nk = len(key) // 4
    nr = max(nb, nk) + 6
    words = [list(key[4 * i:4 * i + 4]) for i in range(nk)]
    rc = 1
    for i in range(nk, nb * (nr + 1)):
        temp = list(words[i - 1])
        if i % nk == 0:
            temp = temp[1:] + temp[:1]
            temp = [SBOX[t] for t in temp]
            temp[0] ^= rc
            rc = gmul(rc, 2)
        elif nk > 6 and i % nk == 4:
            temp = [SBOX[t] for t in temp]
        words.append([words[i - nk][j] ^ temp[j] for j in range(4)])
    # round keys as 4 x nb matrices (row, column)
    return nr, [[[words[r * nb + c][row] for c in range(nb)] for row in range(4)] for r in range(nr + 1)]


def to_state(block, nb):
    return [[block[row + 4 * c] for c in range(nb)] for row in range(4)]


def from_state(state, nb):
    return bytes(state[row][c] for c in range(nb) for row in range(4))


def add(state, key):
    return [[state[r][c] ^ key[r][c] for c in range(len(state[0]))] for r in range(4)]


def shift_rows(state, nb, direction):
    offsets = OFFSETS[nb]
    return [[state[r][(c + direction * offsets[r]) % nb] for c in range(nb)] for r in range(4)]


def mix(state, nb, matrix):
    out = [[0] * nb for _ in range(4)]
    for c in range(nb):
        for r in range(4):
            acc = 0
            for k in range(4):
                acc ^= gmul(matrix[r][k], state[k][c])
            out[r][c] = acc
    return out


MIX = [[2, 3, 1, 1], [1, 2, 3, 1], [1, 1, 2, 3], [3, 1, 1, 2]]
INV_MIX = [[14, 11, 13, 9], [9, 14, 11, 13], [13, 9, 14, 11], [11, 13, 9, 14]]


def encrypt_block(block, nb, nr, keys):
    s = add(to_state(block, nb), keys[0])
    for rnd in range(1, nr + 1):
        s = [[SBOX[v] for v in row] for row in s]
        s = shift_rows(s, nb, 1)
        if rnd != nr:
            s = mix(s, nb, MIX)
        s = add(s, keys[rnd])
    return from_state(s, nb)


def decrypt_block(block, nb, nr, keys):
    s = add(to_state(block, nb), keys[nr])
    for rnd in range(nr - 1, -1, -1):
        s = shift_rows(s, nb, -1)
        s = [[INV_SBOX[v] for v in row] for row in s]
        s = add(s, keys[rnd])
        if rnd != 0:
            s = mix(s, nb, INV_MIX)
    return from_state(s, nb)


def main():
    mode, bits, key_hex, iv_hex = sys.argv[1:5]
    size = int(bits) // 8
    nb = size // 4
    key, iv = bytes.fromhex(key_hex), bytes.fromhex(iv_hex)
    assert len(iv) == size and len(key) in (16, 24, 32)
    data = bytes.fromhex(sys.stdin.read().strip())
    nr, keys = expand_key(key, nb)
    out = bytearray()
    previous = iv
    if mode == "encrypt":
        if len(data) % size:
            data += bytes(size - len(data) % size)
        for at in range(0, len(data), size):
            previous = encrypt_block(bytes(a ^ b for a, b in zip(data[at:at + size], previous)), nb, nr, keys)
            out += previous
    else:
        assert len(data) % size == 0
        for at in range(0, len(data), size):
            block = data[at:at + size]
            out += bytes(a ^ b for a, b in zip(decrypt_block(block, nb, nr, keys), previous))
            previous = block
    sys.stdout.write(out.hex())


if __name__ == "__main__":
    main()
