#include "util/Md5.h"

#include <openssl/evp.h>

#include <memory>

#include "util/Error.h"

namespace player {

std::array<uint8_t, 16> Md5(const uint8_t* data, size_t size) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::array<uint8_t, 16> digest{};
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data, size) != 1 || EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 ||
        length != digest.size())
        throw Error("MD5 is not available");
    return digest;
}

std::string Md5Hex(const uint8_t* data, size_t size) {
    static const char* hex = "0123456789abcdef";
    auto digest = Md5(data, size);
    std::string out;
    out.reserve(32);
    for (uint8_t b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

}  // namespace player
