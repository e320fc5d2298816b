/*
 * Turns the scrambled build settings back into text on request. Each getter hands its slot to
 * Read, which separates a missing slot from a present one, and Unscramble does the decoding with
 * the shared key table. Nothing is kept between calls.
 */
#include "config/ScrambledConstants.h"

#include <vector>

#include "config/ScrambledSlots.h"
#include "util/Utf8.h"

namespace player {

namespace {

// Checks the present flag before it looks at data or size, so a missing slot gives none, while a
// present slot of size 0 gives an empty text.
std::optional<std::string> Read(const scrambled::ScrambledSlot& slot) {
    if (!slot.present) return ScrambledConstants::Unscramble(std::nullopt);
    return ScrambledConstants::Unscramble(std::span<const uint8_t>(slot.data, slot.size));
}

}  // namespace

std::optional<std::string> ScrambledConstants::Unscramble(std::optional<std::span<const uint8_t>> data) {
    if (!data) return std::nullopt;
    std::string plain(data->size(), '\0');
    // The key repeats every 128 bytes: byte 130 is combined with key byte 2. XOR undoes itself, so
    // the scrambling side has to use the same key at the same positions.
    for (size_t i = 0; i < data->size(); ++i)
        plain[i] = static_cast<char>((*data)[i] ^ scrambled::keyTable[i % 128]);
    return utf8::Sanitize(plain);
}

// Each call decodes again and returns its own string, so callers that need a value often should
// hold on to it. They have to expect both none and an empty text.
std::optional<std::string> ScrambledConstants::ApiUrl() { return Read(scrambled::api_url); }
std::optional<std::string> ScrambledConstants::TokenUrl() { return Read(scrambled::token_url); }
std::optional<std::string> ScrambledConstants::ClientSecret() { return Read(scrambled::client_secret); }
std::optional<std::string> ScrambledConstants::InterstitialAppId() { return Read(scrambled::interstitial_app_id); }
std::optional<std::string> ScrambledConstants::InterstitialUnitId() { return Read(scrambled::interstitial_unit_id); }
std::optional<std::string> ScrambledConstants::SegmentedInterstitialUnitId() {
    return Read(scrambled::segmented_interstitial_unit_id);
}
std::optional<std::string> ScrambledConstants::OfferWallKey() { return Read(scrambled::offer_wall_key); }
std::optional<std::string> ScrambledConstants::VideoAdGameId() { return Read(scrambled::video_ad_game_id); }
std::optional<std::string> ScrambledConstants::AttributionDevKey() { return Read(scrambled::attribution_dev_key); }
std::optional<std::string> ScrambledConstants::SocialAppId() { return Read(scrambled::social_app_id); }
std::optional<std::string> ScrambledConstants::GamesServiceId() { return Read(scrambled::games_service_id); }
std::optional<std::string> ScrambledConstants::AppId() { return Read(scrambled::app_id); }
std::optional<std::string> ScrambledConstants::FixedNameAppId() { return Read(scrambled::fixed_name_app_id); }
std::optional<std::string> ScrambledConstants::MakerPackageSegment() { return Read(scrambled::maker_package_segment); }
std::optional<std::string> ScrambledConstants::StoreHost() { return Read(scrambled::store_host); }
std::optional<std::string> ScrambledConstants::SocialPages() { return Read(scrambled::social_pages); }
std::optional<std::string> ScrambledConstants::PackagesWithoutMetrics() {
    return Read(scrambled::packages_without_metrics);
}

// A view of the table, not a copy. The fixed extent ties it to an array of exactly 128 bytes; the
// modulus in Unscramble has to follow that size by hand.
std::span<const uint8_t, 128> ScrambledConstants::keyTable() { return std::span<const uint8_t, 128>(scrambled::keyTable); }

}  // namespace player
