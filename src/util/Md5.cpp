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

namespace {

std::string Hex(const std::array<uint8_t, 16>& digest) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (uint8_t b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

}  // namespace

std::string Md5Hex(const uint8_t* data, size_t size) { return Hex(Md5(data, size)); }

struct Md5Hasher::Context {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), EVP_MD_CTX_free};
    void Start() {
        if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) throw Error("MD5 is not available");
    }
};

Md5Hasher::Md5Hasher() : context_(std::make_unique<Context>()) { context_->Start(); }
Md5Hasher::~Md5Hasher() = default;

void Md5Hasher::Update(const uint8_t* data, size_t size) {
    if (size > 0 && EVP_DigestUpdate(context_->ctx.get(), data, size) != 1) throw Error("MD5 is not available");
}

std::string Md5Hasher::FinishHex() {
    std::array<uint8_t, 16> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->ctx.get(), digest.data(), &length) != 1 || length != digest.size())
        throw Error("MD5 is not available");
    context_->Start();
    return Hex(digest);
}

}  // namespace player
