#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace player {

// Short notes on what the app was doing, attached to every crash report: the current screen, the last
// advert event, the games-services state, the user id and the suspend state. Never fails: a reporter that
// is not there, or refuses, is ignored.
class CrashMetadata {
public:
    static constexpr size_t kMaxLength = 1024;  // Unicode code points

    // A missing value is stored as empty text; a longer value is cut to its first kMaxLength code points.
    static void SetMetadata(std::string_view key, std::optional<std::string_view> value) noexcept;

    static void SetUiState(std::optional<std::string_view> value) noexcept { SetMetadata("ui", value); }
    static void SetAdState(std::optional<std::string_view> value) noexcept { SetMetadata("ad", value); }
    static void SetGamesServicesState(std::optional<std::string_view> value) noexcept { SetMetadata("gpg", value); }
    static void SetUserId(std::optional<std::string_view> value) noexcept { SetMetadata("userID", value); }
    static void SetSuspendState(std::optional<std::string_view> value) noexcept { SetMetadata("suspend", value); }
};

}  // namespace player
