#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/services/Files.h"

namespace player {

// The symmetric cipher of cached copies kept enciphered: Rijndael in CBC mode with zero padding, key and
// block both 128 or both 256 bits. With 256 bits the block is 256 bits too, so this is Rijndael, not AES.
// Key and IV are the UTF-8 bytes of their texts and must be exactly one block long (16 or 32 bytes).
class CacheCipher {
public:
    enum class CipherStrength : int32_t { Bits128 = 0, Bits256 = 1 };

    // The IV of the provider's cached copies: 32 ASCII characters. Not a secret; the key is the entry's.
    static constexpr std::string_view kCacheIv = "K7Q2M9XD-R4TN8VPL-3HWC6JZB-F5YSG";

    // The ciphertext, `data` rounded up to whole blocks with zero bytes; nothing for a key or IV of the
    // wrong length.
    static std::optional<platform::Bytes> Encrypt(const platform::Bytes& data, std::string_view iv,
                                                  std::string_view key, CipherStrength strength);
    // The plain bytes, zero padding and all (it cannot be told from content); nothing for a key or IV of
    // the wrong length or input that is not whole blocks.
    static std::optional<platform::Bytes> Decrypt(const platform::Bytes& data, std::string_view iv,
                                                  std::string_view key, CipherStrength strength);
    static std::optional<platform::Bytes> Decrypt(const uint8_t* data, size_t size, std::string_view iv,
                                                  std::string_view key, CipherStrength strength);
};

}  // namespace player
