#pragma once

// The scrambled build settings, generated from config/build-settings.json by
// cmake/ScrambleConstants.cmake. Only ScrambledConstants reads them.

#include <cstddef>
#include <cstdint>

namespace player::scrambled {

struct ScrambledSlot {
    const uint8_t* data;
    size_t size;
    bool present;  // false: the empty slot, no bytes at all
};

extern const uint8_t keyTable[128];
extern const ScrambledSlot api_url, token_url, client_secret, interstitial_app_id, interstitial_unit_id,
    segmented_interstitial_unit_id, offer_wall_key, video_ad_game_id, attribution_dev_key, social_app_id,
    games_service_id, app_id, fixed_name_app_id, maker_package_segment, store_host, social_pages,
    packages_without_metrics;

}  // namespace player::scrambled
