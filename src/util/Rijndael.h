#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace player {

// The Rijndael block cipher as published (the algorithm that AES fixed to 128-bit blocks), with blocks and
// keys of 128, 192 or 256 bits in any combination. Written out here because the cache cipher needs 256-bit
// blocks, which the usual crypto libraries do not offer: they implement AES only.
class Rijndael {
public:
    static constexpr size_t kMaxBlockBytes = 32;

    // Nothing when a length is not 16, 24 or 32 bytes.
    static std::optional<Rijndael> Make(const uint8_t* key, size_t keyBytes, size_t blockBytes);

    size_t blockBytes() const { return static_cast<size_t>(nb_) * 4; }
    int rounds() const { return nr_; }

    // One block of blockBytes(); `in` and `out` may be the same.
    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

private:
    Rijndael() = default;

    int nb_ = 4;  // columns of the state (32-bit words per block)
    int nr_ = 10;
    // The expanded key: nb_ * (nr_ + 1) words of four bytes; at most 8 * 15.
    std::array<uint8_t, 4 * 8 * 15> schedule_{};
};

}  // namespace player
