// Enciphered cached copies come back from disk, where anything may have happened to them: deciphering any
// bytes with any key and IV must never crash, and a result is whole blocks that encipher back to the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/resources/CacheCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    using player::CacheCipher;
    auto strength = static_cast<CacheCipher::CipherStrength>(data[0] % 3);  // 2 is no strength at all
    size_t keyLength = data[1] % 40, ivLength = data[2] % 40;
    data += 3;
    size -= 3;
    if (keyLength + ivLength > size) return 0;
    std::string key(reinterpret_cast<const char*>(data), keyLength);
    std::string iv(reinterpret_cast<const char*>(data) + keyLength, ivLength);
    platform::Bytes input(data + keyLength + ivLength, data + size);

    auto plain = CacheCipher::Decrypt(input, iv, key, strength);
    const size_t block = strength == CacheCipher::CipherStrength::Bits256 ? 32 : 16;
    const bool valid = strength != static_cast<CacheCipher::CipherStrength>(2) && key.size() == block &&
                       iv.size() == block && input.size() % block == 0;
    if (plain.has_value() != valid) __builtin_trap();
    if (!plain) return 0;
    if (plain->size() != input.size()) __builtin_trap();
    auto back = CacheCipher::Encrypt(*plain, iv, key, strength);
    if (!back || *back != input) __builtin_trap();
    return 0;
}
