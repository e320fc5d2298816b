#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace player {

// The app's per-build texts that the player never sees: service addresses, the OAuth client secret, the
// SDK identifiers, and the app's own identifier with the settings that hang on it (the store page's host,
// the maker's social pages, the builds whose player name is fixed). They come from the build settings (config/build-settings.json, made per checkout by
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
    // The application identifier (the app's package name).
    static std::optional<std::string> AppId();
    // The identifier of the builds whose player name is fixed; empty: none.
    static std::optional<std::string> FixedNameAppId();
    // The maker's own package segment: an app identifier holding it shows the maker's social links and
    // cross-promotion banners; empty: never.
    static std::optional<std::string> MakerPackageSegment();
    // Scheme and host of the app store's pages ("https://store.example"); empty: no store link.
    static std::optional<std::string> StoreHost();
    // The maker's social pages per audience, as JSON text: {"general"|"male"|"bl": {"facebook_url",
    // "facebook_page", "instagram_url", "instagram_account", "twitter_url", "twitter_account"}, "vk_url"}.
    static std::optional<std::string> SocialPages();
    // The packages of the maker's other apps that collect no choice metrics, as a JSON list of texts.
    static std::optional<std::string> PackagesWithoutMetrics();

    static std::span<const uint8_t, 128> keyTable();
};

}  // namespace player
