#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace player {

// The outcome of a server request: carried by the answer header "X-Status", or made by the client.
enum class ResponseStatus : int32_t {
    Ok = 1,
    ServerError = 2,      // the server failed the request; an error report follows
    UpdateRequired = 3,   // the app version is too old
    Unauthorized = 4,     // the token was refused, or none could be obtained
    Maintenance = 100,
    NetworkError = 126,   // client side: the post failed after all retries
    InvalidResponse = 127 // client side: an undefined "X-Status", or an answer that does not decode
};

// "Ok", "ServerError", ... as the failure texts "X_RESPONSE_STATUS: <name>" show them; empty for a value
// outside the table.
std::string_view ResponseStatusName(ResponseStatus status);
// A defined status from its decimal text; nothing for any other text.
std::optional<ResponseStatus> ParseResponseStatus(std::string_view text);

}  // namespace player
