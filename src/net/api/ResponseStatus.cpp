#include "net/api/ResponseStatus.h"

#include "util/Numbers.h"

namespace player {

std::string_view ResponseStatusName(ResponseStatus status) {
    switch (status) {
        case ResponseStatus::Ok: return "Ok";
        case ResponseStatus::ServerError: return "ServerError";
        case ResponseStatus::UpdateRequired: return "UpdateRequired";
        case ResponseStatus::Unauthorized: return "Unauthorized";
        case ResponseStatus::Maintenance: return "Maintenance";
        case ResponseStatus::NetworkError: return "NetworkError";
        case ResponseStatus::InvalidResponse: return "InvalidResponse";
    }
    return {};
}

std::optional<ResponseStatus> ParseResponseStatus(std::string_view text) {
    auto value = ParseInt32(text);
    if (!value) return std::nullopt;
    auto status = static_cast<ResponseStatus>(*value);
    if (ResponseStatusName(status).empty()) return std::nullopt;
    return status;
}

}  // namespace player
