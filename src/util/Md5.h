#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace player {

// MD5 digests (OpenSSL's EVP): identifiers and cache names, never security.
std::array<uint8_t, 16> Md5(const uint8_t* data, size_t size);
inline std::array<uint8_t, 16> Md5(std::string_view bytes) {
    return Md5(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
// The digest as 32 lower-case hexadecimal digits.
std::string Md5Hex(const uint8_t* data, size_t size);
inline std::string Md5Hex(std::string_view bytes) {
    return Md5Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace player
