#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace player {

// The app's per-build texts that the player never sees: service addresses, the OAuth client secret and the
// SDK identifiers. They come from the build settings (config/build-settings.json, made per checkout by
// scripts/setup and never committed) and are kept in the binary XOR-scrambled with a 128-byte key, turned
// back into text only when asked, and never cached. An empty value, or the empty slot (none), switches its
// feature off.
class ScrambledConstants {
public:
    // None for none; else every byte XOR keyTable[i mod 128], decoded as UTF-8.
    static std::optional<std::string> Unscramble(std::optional<std::span<const uint8_t>> data);

    static std::optional<std::string> ApiUrl();
    static std::optional<std::string> TokenUrl();
    static std::optional<std::string> ClientSecret();
    static std::optional<std::string> InterstitialAppId();
    static std::optional<std::string> InterstitialUnitId();
    static std::optional<std::string> SegmentedInterstitialUnitId();
    static std::optional<std::string> OfferWallKey();
    static std::optional<std::string> VideoAdGameId();
    static std::optional<std::string> AttributionDevKey();
    static std::optional<std::string> SocialAppId();
    static std::optional<std::string> GamesServiceId();

    static std::span<const uint8_t, 128> keyTable();
};

}  // namespace player
