#pragma once

// Account passwords as the state keeps them: a slow salted hash (PBKDF2-HMAC-SHA256 from OpenSSL) in one
// text, "pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>", never the password. The cost is kept
// with each hash, so a later server may raise it and still check the older ones.

#include <string>
#include <string_view>

namespace storyserver {

// The iterations of a new hash: about a fifth of a second of one core.
constexpr int kPasswordIterations = 600000;

std::string HashPassword(std::string_view password, int iterations = kPasswordIterations);
// Whether the password is the one of the stored hash; false for a text that is no hash of this form.
bool VerifyPassword(std::string_view password, std::string_view stored);

}  // namespace storyserver
