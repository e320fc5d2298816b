/*
 * Encrypts and decrypts single blocks with a key schedule that is expanded once. Make checks the
 * lengths, sets the block width nb_ and the round count nr_, and fills schedule_; EncryptBlock and
 * DecryptBlock then read these without changing them. Both work on a local copy of the block,
 * which the helpers transform in place. The substitution tables are computed on first use and
 * shared by the key expansion and both directions.
 */
#include "util/Rijndael.h"

#include <algorithm>
#include <cstring>

namespace player {

namespace {

// Multiplication by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
uint8_t XTime(uint8_t a) { return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

// Adds up the doublings of a that match the set bits of b; addition in this field is XOR.
// Multiply(0x80, 2) skips bit 0, doubles 0x80 to 0x1B and returns that.
uint8_t Multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

struct Boxes {
    std::array<uint8_t, 256> sbox{};
    std::array<uint8_t, 256> inverse{};

    // The S-box is the multiplicative inverse (0 for 0) followed by the affine map
    // b ^ rotl(b,1) ^ rotl(b,2) ^ rotl(b,3) ^ rotl(b,4) ^ 0x63.
    Boxes() {
        for (int x = 0; x < 256; ++x) {
            uint8_t inv = 0;
            for (int y = 1; y < 256 && x != 0; ++y)
                if (Multiply(static_cast<uint8_t>(x), static_cast<uint8_t>(y)) == 1) {
                    inv = static_cast<uint8_t>(y);
                    break;
                }
            // For x = 1 the inverse is 1, the rotations make it 1 ^ 2 ^ 4 ^ 8 ^ 16 = 0x1F, and the
            // entry is 0x1F ^ 0x63 = 0x7C. For x = 0 the entry is 0x63.
            uint8_t s = inv;
            for (int k = 1; k <= 4; ++k) s ^= static_cast<uint8_t>((inv << k) | (inv >> (8 - k)));
            s ^= 0x63;
            sbox[x] = s;
            inverse[s] = static_cast<uint8_t>(x);
        }
    }
};

const Boxes& TheBoxes() {
    // Built on the first call and kept, because the search for inverses tries up to 255 products
    // per entry.
    static const Boxes boxes;
    return boxes;
}

// How far row r moves left in ShiftRows, by block width: 1, 2, 3 for four and six columns; 1, 3, 4 for eight.
int Shift(int nb, int row) {
    static const int small[4] = {0, 1, 2, 3};
    static const int wide[4] = {0, 1, 3, 4};
    return nb == 8 ? wide[row] : small[row];
}

// The state is kept as the block's bytes: row r of column c is byte r + 4c.
void AddRoundKey(uint8_t* state, const uint8_t* roundKey, int nb) {
    for (int i = 0; i < 4 * nb; ++i) state[i] ^= roundKey[i];
}

void SubBytes(uint8_t* state, int nb, const std::array<uint8_t, 256>& box) {
    for (int i = 0; i < 4 * nb; ++i) state[i] = box[state[i]];
}

void ShiftRows(uint8_t* state, int nb, bool inverse) {
    // The moved row is gathered here first: writing straight into the state would overwrite bytes
    // that later columns still have to read.
    uint8_t row[8];
    for (int r = 1; r < 4; ++r) {
        int shift = Shift(nb, r);
        for (int c = 0; c < nb; ++c) {
            // Adding nb keeps the left side of % from going negative: with c = 0, shift = 3 and nb
            // = 4 the inverse reads column 1.
            int from = inverse ? (c - shift + nb) % nb : (c + shift) % nb;
            row[c] = state[r + 4 * from];
        }
        for (int c = 0; c < nb; ++c) state[r + 4 * c] = row[c];
    }
}

void MixColumns(uint8_t* state, int nb, bool inverse) {
    // Each column times the fixed polynomial {03}x^3 + {01}x^2 + {01}x + {02}, or its inverse
    // {0b}x^3 + {0d}x^2 + {09}x + {0e}.
    const uint8_t m[4] = {static_cast<uint8_t>(inverse ? 0x0E : 0x02), static_cast<uint8_t>(inverse ? 0x0B : 0x03),
                          static_cast<uint8_t>(inverse ? 0x0D : 0x01), static_cast<uint8_t>(inverse ? 0x09 : 0x01)};
    for (int c = 0; c < nb; ++c) {
        uint8_t* col = state + 4 * c;
        // Every new byte mixes all four old ones, so they are saved before the first is
        // overwritten.
        uint8_t a[4] = {col[0], col[1], col[2], col[3]};
        for (int r = 0; r < 4; ++r)
            col[r] = static_cast<uint8_t>(Multiply(a[r], m[0]) ^ Multiply(a[(r + 1) % 4], m[1]) ^
                                          Multiply(a[(r + 2) % 4], m[2]) ^ Multiply(a[(r + 3) % 4], m[3]));
    }
}

bool ValidLength(size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

}  // namespace

std::optional<Rijndael> Rijndael::Make(const uint8_t* key, size_t keyBytes, size_t blockBytes) {
    if (!key || !ValidLength(keyBytes) || !ValidLength(blockBytes)) return std::nullopt;
    const auto& boxes = TheBoxes();
    Rijndael cipher;
    const int nk = static_cast<int>(keyBytes / 4);
    cipher.nb_ = static_cast<int>(blockBytes / 4);
    // The wider of key and block sets the rounds: a 16-byte key with 32-byte blocks gives max(4,
    // 8) + 6 = 14, hence 8 * 15 = 120 words, exactly what schedule_ can hold.
    cipher.nr_ = std::max(nk, cipher.nb_) + 6;
    const int words = cipher.nb_ * (cipher.nr_ + 1);
    uint8_t* w = cipher.schedule_.data();
    std::memcpy(w, key, keyBytes);
    uint8_t rcon = 1;
    for (int i = nk; i < words; ++i) {
        uint8_t temp[4];
        std::memcpy(temp, w + 4 * (i - 1), 4);
        if (i % nk == 0) {
            // RotWord, SubWord, then the round constant x^(i/nk - 1) in the first byte.
            uint8_t first = temp[0];
            temp[0] = static_cast<uint8_t>(boxes.sbox[temp[1]] ^ rcon);
            temp[1] = boxes.sbox[temp[2]];
            temp[2] = boxes.sbox[temp[3]];
            temp[3] = boxes.sbox[first];
            // A short key with wide blocks uses more than eight constants, so the doubling has to
            // reduce in the field: 0x80 is followed by 0x1B.
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            // Keys of eight words get an extra substitution in the middle of each group, at i =
            // 12, 20 and so on, with no rotation or constant.
            for (auto& b : temp) b = boxes.sbox[b];
        }
        for (int k = 0; k < 4; ++k) w[4 * i + k] = static_cast<uint8_t>(w[4 * (i - nk) + k] ^ temp[k]);
    }
    return cipher;
}

void Rijndael::EncryptBlock(const uint8_t* in, uint8_t* out) const {
    const auto& boxes = TheBoxes();
    uint8_t state[kMaxBlockBytes];
    const int n = 4 * nb_;
    std::memcpy(state, in, n);
    AddRoundKey(state, schedule_.data(), nb_);
    for (int round = 1; round < nr_; ++round) {
        SubBytes(state, nb_, boxes.sbox);
        ShiftRows(state, nb_, false);
        MixColumns(state, nb_, false);
        AddRoundKey(state, schedule_.data() + round * n, nb_);
    }
    // The last round has no MixColumns, so it stands outside the loop.
    SubBytes(state, nb_, boxes.sbox);
    ShiftRows(state, nb_, false);
    AddRoundKey(state, schedule_.data() + nr_ * n, nb_);
    std::memcpy(out, state, n);
}

void Rijndael::DecryptBlock(const uint8_t* in, uint8_t* out) const {
    const auto& boxes = TheBoxes();
    uint8_t state[kMaxBlockBytes];
    const int n = 4 * nb_;
    std::memcpy(state, in, n);
    AddRoundKey(state, schedule_.data() + nr_ * n, nb_);
    for (int round = nr_ - 1; round >= 1; --round) {
        ShiftRows(state, nb_, true);
        SubBytes(state, nb_, boxes.inverse);
        // The round keys are those of encryption, unchanged, so the key must come off before the
        // columns are unmixed; swapping these two steps would need transformed keys.
        AddRoundKey(state, schedule_.data() + round * n, nb_);
        MixColumns(state, nb_, true);
    }
    ShiftRows(state, nb_, true);
    SubBytes(state, nb_, boxes.inverse);
    AddRoundKey(state, schedule_.data(), nb_);
    std::memcpy(out, state, n);
}

}  // namespace player
