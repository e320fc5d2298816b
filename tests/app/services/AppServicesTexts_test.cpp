// Every text key the front end asks for has an English text built into the app and one in the sample
// story's server texts, so no view shows a raw key. The keys are found in the sources themselves: every
// quoted literal of the translation keys' shape in the views, the stores and controllers and the app.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "app/services/AppServices.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Literals of a key's shape that name table entries the code reads as data, never shows as a key.
const std::map<std::string, std::string> kNotShown = {
    {"APP_LIST_BL_URL", "the drama list's address"},
    {"APP_LIST_FEMALE_URL", "the drama list's address"},
    {"APP_LIST_MALE_URL", "the drama list's address"},
    {"DEFAULT_FEMALE_NAME", "the player's default name"},
    {"DEFAULT_MALE_NAME", "the player's default name"},
    {"CDN_ERROR", "a failure reason: without a text the default network error is shown"},
};

// A quoted literal of a key's shape: capitals and digits in two or more parts joined by "_", from a capital.
bool IsKey(std::string_view text) {
    if (text.empty() || text.front() < 'A' || text.front() > 'Z' || text.back() == '_') return false;
    bool joined = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '_') {
            if (text[i - 1] == '_') return false;
            joined = true;
        } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return joined;
}

// Every key literal of the front tier's sources, with a file that holds it.
std::map<std::string, std::string> KeysInTheSources() {
    std::map<std::string, std::string> keys;
    for (const char* folder : {"src/ui", "src/progress", "src/app"})
        for (const auto& entry : fs::recursive_directory_iterator(testsupport::SourceDir() / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string text = testsupport::ReadFile(entry.path());
            // Whatever stands between two quotes in a key's shape is a key literal: code never looks so.
            for (size_t open = text.find('"'), close; open != std::string::npos; open = close) {
                close = text.find('"', open + 1);
                if (close == std::string::npos) break;
                std::string_view between(text.data() + open + 1, close - open - 1);
                if (IsKey(between))
                    keys.emplace(std::string(between), fs::relative(entry.path(), testsupport::SourceDir()).string());
            }
        }
    return keys;
}

bool HasPlaceholder(const std::string& text) { return text.find("{0}") != std::string::npos; }

TEST(AppServicesTexts, EveryKeyTheCodeAsksForHasABuiltInAndASampleText) {
    const auto keys = KeysInTheSources();
    // The scan sees what it must: the end dialog's, the advert's and the shop's keys among many.
    ASSERT_GT(keys.size(), 80u);
    for (const char* known : {"RESTART_EPISODE", "NO_AD_ERROR", "EXCHANGE_COMPLETE", "SHOP_NO_OFFERS", "BUTTON_OK"})
        ASSERT_EQ(keys.count(known), 1u) << known;

    const auto builtIn = player::AppServices::BuiltInTexts();
    const auto server =
        nlohmann::json::parse(testsupport::ReadFile(testsupport::SourceDir() / "tools/sample-story/server.json"));
    ASSERT_FALSE(server.at("languages").empty());
    for (const auto& [key, file] : keys) {
        if (kNotShown.count(key)) continue;
        SCOPED_TRACE(key + " (" + file + ")");
        auto own = builtIn.find(key);
        EXPECT_TRUE(own != builtIn.end() && !own->second.empty()) << "no built-in text";
        for (const auto& language : server.at("languages")) {
            const auto& texts = language.at("texts");
            if (!texts.contains(key)) {
                ADD_FAILURE() << "no text in the sample's " << language.at("title");
                continue;
            }
            const std::string text = texts.at(key).get<std::string>();
            EXPECT_FALSE(text.empty());
            // A format text keeps its place for the number or address in both tables.
            if (own != builtIn.end()) {
                EXPECT_EQ(HasPlaceholder(text), HasPlaceholder(own->second)) << text << " / " << own->second;
            }
        }
    }
    for (const auto& [key, why] : kNotShown) EXPECT_EQ(keys.count(key), 1u) << key << " is no longer in the code";
}

}  // namespace
