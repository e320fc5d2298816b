#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// A digest fed in parts, for a file read a block at a time.
class Md5Hasher {
public:
    Md5Hasher();
    ~Md5Hasher();
    Md5Hasher(const Md5Hasher&) = delete;
    Md5Hasher& operator=(const Md5Hasher&) = delete;
    void Update(const uint8_t* data, size_t size);
    // The digest of everything fed, as Md5Hex gives it; the hasher starts afresh.
    std::string FinishHex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace player
