#include "config/ScrambledConstants.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "support/TestSupport.h"

namespace {

using player::ScrambledConstants;

std::vector<uint8_t> Scramble(const std::string& text) {
    auto key = ScrambledConstants::keyTable();
    std::vector<uint8_t> out(text.size());
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<uint8_t>(text[i]) ^ key[i % 128];
    return out;
}

TEST(ScrambledConstantsTest, UnscrambleReusesTheKeyPastItsEndAndDecodesUtf8) {
    std::string longText;
    for (int i = 0; i < 300; ++i) longText += static_cast<char>('a' + i % 26);
    for (const std::string& text : {std::string(), std::string("https://api.example.com/api"), longText,
                                    std::string("Grüße, 日本語 ✓")}) {
        auto bytes = Scramble(text);
        EXPECT_EQ(ScrambledConstants::Unscramble(std::span<const uint8_t>(bytes)), text);
    }
    auto bytes = Scramble(longText);
    EXPECT_EQ(bytes[128] ^ ScrambledConstants::keyTable()[0], static_cast<uint8_t>(longText[128]));
    EXPECT_EQ(ScrambledConstants::Unscramble(std::nullopt), std::nullopt);
}

TEST(ScrambledConstantsTest, AccessorsGiveTheBuildSettingsWhichTheBinaryDoesNotHoldInClear) {
    auto settings = nlohmann::json::parse(testsupport::ReadFile(testsupport::SourceDir() / "config" / "build-settings.json"));
    struct Row {
        const char* key;
        std::optional<std::string> (*get)();
    } rows[] = {
        {"api_url", ScrambledConstants::ApiUrl},
        {"token_url", ScrambledConstants::TokenUrl},
        {"client_secret", ScrambledConstants::ClientSecret},
        {"interstitial_app_id", ScrambledConstants::InterstitialAppId},
        {"interstitial_unit_id", ScrambledConstants::InterstitialUnitId},
        {"segmented_interstitial_unit_id", ScrambledConstants::SegmentedInterstitialUnitId},
        {"offer_wall_key", ScrambledConstants::OfferWallKey},
        {"video_ad_game_id", ScrambledConstants::VideoAdGameId},
        {"attribution_dev_key", ScrambledConstants::AttributionDevKey},
        {"social_app_id", ScrambledConstants::SocialAppId},
        {"games_service_id", ScrambledConstants::GamesServiceId},
        {"app_id", ScrambledConstants::AppId},
        {"fixed_name_app_id", ScrambledConstants::FixedNameAppId},
        {"maker_package_segment", ScrambledConstants::MakerPackageSegment},
        {"store_host", ScrambledConstants::StoreHost},
        {"social_pages", ScrambledConstants::SocialPages},
        {"packages_without_metrics", ScrambledConstants::PackagesWithoutMetrics},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(settings.contains(row.key)) << row.key;
        const auto& value = settings[row.key];
        if (value.is_null()) {
            EXPECT_EQ(row.get(), std::nullopt) << row.key << ": the empty slot";
        } else if (value.is_structured()) {  // kept as its JSON text
            auto text = row.get();
            ASSERT_TRUE(text) << row.key;
            EXPECT_EQ(nlohmann::json::parse(*text), value) << row.key;
        } else {
            EXPECT_EQ(row.get(), value.get<std::string>()) << row.key;
        }
    }
    std::string secret = settings["client_secret"].get<std::string>();
    ASSERT_GE(secret.size(), 16u);
    std::string binary = testsupport::ReadFile("/proc/self/exe");
    EXPECT_EQ(binary.find(secret), std::string::npos);
    EXPECT_EQ(binary.find(settings["token_url"].get<std::string>()), std::string::npos);
}

// The story server's receipt key sits in the same file but is none of the player's settings: the generated
// source has no slot for it and no accessor gives it.
TEST(ScrambledConstantsTest, TheStoryServersStoreKeyNeverReachesThePlayer) {
    auto settings = nlohmann::json::parse(testsupport::ReadFile(testsupport::SourceDir() / "config" / "build-settings.json"));
    ASSERT_TRUE(settings.contains("store_key"));
    std::string generated = testsupport::ReadFile(testsupport::BuildDir() / "generated" / "ScrambledConstantsData.cpp");
    ASSERT_NE(generated.find("ScrambledSlot client_secret"), std::string::npos);
    EXPECT_EQ(generated.find("store_key"), std::string::npos);
}

}  // namespace
