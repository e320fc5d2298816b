/*
 * Makes and checks the stored text of a password. Hashing draws a new salt, derives the key and
 * joins scheme, cost, salt and hash with "$"; checking splits the text, refuses what is malformed,
 * derives again with the stored salt and cost, and compares.
 */
#include "Passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

#include "StoryFiles.h"

namespace storyserver {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16, kHashBytes = 32;
// A stored hash never asks for more work than this, so a state edited by hand cannot stall a sign-in.
constexpr int kMostIterations = 10000000;

// The same password, salt and iterations give the same bytes, which is what checking relies on.
std::string Derive(std::string_view password, std::string_view salt, int iterations) {
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                          EVP_sha256(), static_cast<int>(out.size()), reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 is not available");
    return out;
}

std::string FromBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return {};
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts padding as zero bytes. A 16-byte salt is 24 characters ending in
    // "==": 18 bytes decoded, less 2.
    size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

// Empty parts are kept, so "a$$b" gives three. The parts point into the text and must not outlive
// it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
        size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string_view::npos ? next : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

}  // namespace

// Throws when no random salt can be had, rather than hash with a weak one.
std::string HashPassword(std::string_view password, int iterations) {
    std::string salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes for a password's salt");
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + Base64Text(salt) + "$" +
           Base64Text(Derive(password, salt, iterations));
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
    auto parts = Split(stored, '$');
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    int iterations = 0;
    auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The number must fill its whole field: "600000x" stops at the x and is refused, as is one too
    // large for an int.
    if (ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 || iterations > kMostIterations)
        return false;
    std::string salt = FromBase64(parts[2]), expected = FromBase64(parts[3]);
    // The comparison below reads kHashBytes from both sides, so a shorter hash must not get there.
    if (salt.empty() || expected.size() != kHashBytes) return false;
    std::string given = Derive(password, salt, iterations);
    // Takes the same time wherever the first difference lies.
    return CRYPTO_memcmp(given.data(), expected.data(), kHashBytes) == 0;
}

}  // namespace storyserver
