// scripts/make-build-settings: a fresh file has every setting, with secrets of its own; an older file gets
// the settings it lacks and keeps every value it had; a complete file is left as it is.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <filesystem>

#include "platform/services/StoreSdk.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Script() { return (testsupport::SourceDir() / "scripts" / "make-build-settings").string(); }

bool IsHex(const json& value, size_t digits) {
    if (!value.is_string() || value.get<std::string>().size() != digits) return false;
    return value.get<std::string>().find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(MakeBuildSettings, AFreshFileHasEverySettingWithSecretsOfItsOwn) {
    testsupport::TempDir dir;
    auto a = dir.path() / "a.json", b = dir.path() / "b.json";
    ASSERT_EQ(testsupport::Run({Script(), a.string()}).exitCode, 0);
    ASSERT_EQ(testsupport::Run({Script(), b.string()}).exitCode, 0);
    auto first = json::parse(testsupport::ReadFile(a)), second = json::parse(testsupport::ReadFile(b));
    for (const char* name : {"api_url", "token_url", "client_secret", "interstitial_app_id", "interstitial_unit_id",
                             "segmented_interstitial_unit_id", "offer_wall_key", "video_ad_game_id",
                             "attribution_dev_key", "social_app_id", "games_service_id", "app_id", "fixed_name_app_id",
                             "maker_package_segment", "store_host", "social_pages", "packages_without_metrics",
                             "store_key", "key"})
        EXPECT_TRUE(first.contains(name)) << name;
    EXPECT_TRUE(IsHex(first["key"], 256));
    EXPECT_TRUE(IsHex(first["store_key"], 64));
    EXPECT_TRUE(IsHex(first["client_secret"], 40));
    for (const char* secret : {"key", "store_key", "client_secret"}) EXPECT_NE(first[secret], second[secret]) << secret;
    // The app's identifier holds the maker's segment, so the maker's links are on in a fresh checkout.
    EXPECT_NE(first["app_id"].get<std::string>().find(first["maker_package_segment"].get<std::string>()), std::string::npos);
    for (const char* variant : {"general", "male", "bl"})
        EXPECT_TRUE(first["social_pages"][variant].contains("facebook_url")) << variant;
    struct stat info {};
    ASSERT_EQ(stat(a.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);  // it holds secrets
}

TEST(MakeBuildSettings, AnOlderFileGetsWhatItLacksAndKeepsItsValues) {
    testsupport::TempDir dir;
    auto path = dir.path() / "build-settings.json";
    json older = {{"api_url", "https://api.example/api"}, {"token_url", "https://api.example/oauth/token"},
                  {"client_secret", "kept-secret"}, {"interstitial_app_id", ""}, {"interstitial_unit_id", ""},
                  {"segmented_interstitial_unit_id", nullptr}, {"offer_wall_key", ""}, {"video_ad_game_id", "77"},
                  {"attribution_dev_key", ""}, {"social_app_id", ""}, {"games_service_id", ""},
                  {"store_host", "https://store.example"}, {"key", std::string(256, 'a')}};
    testsupport::WriteFile(path, older.dump(2));
    auto run = testsupport::Run({Script(), path.string()});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("added app_id"), std::string::npos) << run.out;
    auto upgraded = json::parse(testsupport::ReadFile(path));
    for (const auto& [name, value] : older.items()) EXPECT_EQ(upgraded[name], value) << name;
    for (const char* name : {"app_id", "fixed_name_app_id", "maker_package_segment", "social_pages",
                             "packages_without_metrics", "store_key"})
        EXPECT_TRUE(upgraded.contains(name)) << name;
    EXPECT_TRUE(IsHex(upgraded["store_key"], 64));

    // Complete now: a further run changes nothing.
    std::string complete = testsupport::ReadFile(path);
    run = testsupport::Run({Script(), path.string()});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(testsupport::ReadFile(path), complete);
    // No temporary left: the settings and the stand-in store beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// `--fake-store config/store.json` as the README runs it: the sample's products, signed with the settings'
// own "store_key" (so the story server credits its receipts), made again when the key changes.
TEST(MakeBuildSettings, BesideTheSettingsAStandInStoreSignsWithTheServersKey) {
    testsupport::TempDir dir;
    auto settingsPath = dir.path() / "build-settings.json";
    auto storePath = dir.path() / "store.json";
    ASSERT_EQ(testsupport::Run({Script(), settingsPath.string()}).exitCode, 0);
    auto settings = json::parse(testsupport::ReadFile(settingsPath));
    auto store = json::parse(testsupport::ReadFile(storePath));
    auto sample = json::parse(testsupport::ReadFile(testsupport::SourceDir() / "tools/sample-story/store.json"));
    EXPECT_EQ(store["key"], settings["store_key"]);
    EXPECT_EQ(store["products"], sample["products"]);
    struct stat info {};
    ASSERT_EQ(stat(storePath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);  // its key is the server's secret
    std::string error;
    auto standIn = platform::FakeStoreSdk::FromFile(storePath.string(), error);
    ASSERT_TRUE(standIn) << error;

    // Another key in the settings: the store follows it on the next run.
    settings["store_key"] = std::string(64, 'e');
    testsupport::WriteFile(settingsPath, settings.dump(2));
    auto run = testsupport::Run({Script(), settingsPath.string()});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("wrote " + storePath.string()), std::string::npos) << run.out;
    EXPECT_EQ(json::parse(testsupport::ReadFile(storePath))["key"], std::string(64, 'e'));
    // And the checkout's own, which scripts/setup made, is where the README names it.
    auto checkout = testsupport::SourceDir() / "config";
    EXPECT_EQ(json::parse(testsupport::ReadFile(checkout / "store.json"))["key"],
              json::parse(testsupport::ReadFile(checkout / "build-settings.json"))["store_key"]);
}

}  // namespace
