#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace player {

// The access token of the OAuth 2 password grant. Kept in memory only, for one run; only the access token
// is used. Never written to the log.
struct OAuthToken {
    int32_t isInit = 0;
    std::optional<std::string> tokenType;
    int32_t expiresIn = 0;
    std::optional<std::string> accessToken;
    std::optional<std::string> refreshToken;

    // From the token answer's JSON object: "token_type", "expires_in", "access_token" and "refresh_token"
    // are required (a null text gives none), "is_init" is 0 when absent; the numbers are the decimal text of
    // their values. Fails with Error for anything else; the message never quotes the body.
    static OAuthToken FromJson(std::string_view body);
    // The text of the answer's "error", when it has one (the server refused the grant). Fails with Error
    // when the body is no JSON object.
    static std::optional<std::string> ErrorOf(std::string_view body);
};

}  // namespace player
