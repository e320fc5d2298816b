/*
 * Enciphers and deciphers whole buffers by chaining Rijndael blocks in CBC mode. Setup checks
 * strength, key and IV for both directions and builds the block cipher; when it refuses, the
 * caller gets nothing. Each direction then walks the buffer block by block, XORing with the
 * previous ciphertext block, or with the IV for the first.
 */
#include "storage/resources/CacheCipher.h"

#include <cstring>

#include "util/Rijndael.h"

namespace player {

namespace {

const uint8_t* BytesOf(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

size_t BlockBytes(CacheCipher::CipherStrength strength) {
    return strength == CacheCipher::CipherStrength::Bits256 ? 32 : 16;
}

// Key and IV must both be one block long.
std::optional<Rijndael> Setup(std::string_view iv, std::string_view key, CacheCipher::CipherStrength strength) {
    size_t block = BlockBytes(strength);
    // An enum value can hold a number other than the two named. BlockBytes would treat it as 16
    // bytes, so it is refused here.
    if (strength != CacheCipher::CipherStrength::Bits128 && strength != CacheCipher::CipherStrength::Bits256)
        return std::nullopt;
    // Both directions read a full block from the IV without checking again, so they rely on this
    // test.
    if (key.size() != block || iv.size() != block) return std::nullopt;
    return Rijndael::Make(BytesOf(key), key.size(), block);
}

}  // namespace

std::optional<platform::Bytes> CacheCipher::Encrypt(const platform::Bytes& data, std::string_view iv,
                                                    std::string_view key, CipherStrength strength) {
    auto cipher = Setup(iv, key, strength);
    if (!cipher) return std::nullopt;
    const size_t block = cipher->blockBytes();
    // Rounds up to whole blocks: with 16-byte blocks, 20 bytes give 35 / 16 * 16 = 32, while 16
    // stay 16 and empty input stays empty.
    platform::Bytes out((data.size() + block - 1) / block * block, 0);
    if (!data.empty()) std::memcpy(out.data(), data.data(), data.size());
    const uint8_t* previous = BytesOf(iv);
    for (size_t at = 0; at < out.size(); at += block) {
        for (size_t i = 0; i < block; ++i) out[at + i] ^= previous[i];
        cipher->EncryptBlock(out.data() + at, out.data() + at);
        previous = out.data() + at;
    }
    return out;
}

std::optional<platform::Bytes> CacheCipher::Decrypt(const platform::Bytes& data, std::string_view iv,
                                                    std::string_view key, CipherStrength strength) {
    return Decrypt(data.data(), data.size(), iv, key, strength);
}

std::optional<platform::Bytes> CacheCipher::Decrypt(const uint8_t* data, size_t size, std::string_view iv,
                                                    std::string_view key, CipherStrength strength) {
    auto cipher = Setup(iv, key, strength);
    if (!cipher) return std::nullopt;
    const size_t block = cipher->blockBytes();
    if (size % block != 0 || (size > 0 && !data)) return std::nullopt;
    platform::Bytes out(size);
    uint8_t previous[Rijndael::kMaxBlockBytes];
    std::memcpy(previous, iv.data(), block);
    for (size_t at = 0; at < size; at += block) {
        cipher->DecryptBlock(data + at, out.data() + at);
        // The XOR follows the block decryption, the reverse of the order in Encrypt. The chain
        // continues with the ciphertext from data, not the plain bytes just written.
        for (size_t i = 0; i < block; ++i) out[at + i] ^= previous[i];
        std::memcpy(previous, data + at, block);
    }
    return out;
}

}  // namespace player
