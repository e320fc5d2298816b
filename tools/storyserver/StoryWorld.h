#pragma once

// One story as the server offers it, and the players' progress in it: the drama record with its episodes
// and manifest, languages with their texts, constants, announcements, banners, shop and exchange offers,
// in-story products, bonuses, the minigame and scripted chat replies, all from a readable settings JSON
// ("server.json"); a manifest made from the server's story folder (StoryFiles: every file an asset with
// its MD5, served at /files/<md5>), itself served at /documents/manifest.xml; and per player the saved
// slots (by drama, episode, slot and language), nicknames, owned products and store transactions (the shop's
// purchases, StoryStore.cpp). The players' state is the server's StoryState (in SQLite), or the world's own
// state file when one is given: the server's accounts then live there too. A player keeps the newest
// kSlotsPerPlayer slots, each save's data within kSlotDataBytes.
//
// server.json:
//   {"drama_id": 7, "package": "com.example.story", "sex": 1, "data": "drama.dat",
//    "episodes": [{"server_id": 101, "title": "Spring",
//                  "chapters": [{"path": "chapters/c1.json", "canvas": "scenes/c1.json",
//                                "metrics": [["c12", "took the train"]]}]}],
//    "languages": [{"id": 1, "title": "English", "version": "3", "iso": "en", "texts": {"KEY": "text"}}],
//    "constants": {"constants_version": "4", "max_name_size": "12"},
//    "announcements": [{...Announcement keys...}],
//    "banners": [{...DramaBanner keys; an "image" that names a file of the story folder is served from
//                 /documents/...}],
//    "exchanges": [{...ExchangeOffer keys...}], "products": [{"product_key": "rose", "ruby_price": 3, ...}],
//    "shop_products": [{...currency products, StoryStore.cpp...}],
//    "bonuses": {"login": {"ticket": 1, "ruby": 0}, "chapter": {"ticket": 0, "ruby": 1}, "video": 5},
//    "minigame": {"game": "slot", "badge": true, "is_available": true, "available_at": 0,
//                 "spin": {"point": 30, "prize": 5, "ad": 1, "adnetwork": "rewarded-video"}},
//    "chat": [{"message": "Hello, [MC].", "emotion": "smile", "yesNo": false, "finished": true}]}

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StoryFiles.h"
#include "StoryServer.h"

namespace storyserver {

class StoryWorld {
public:
    static constexpr size_t kSlotsPerPlayer = 64;
    static constexpr size_t kSlotDataBytes = size_t{256} << 10;

    // With a state file, it is opened (and a JSON one imported) here: one that cannot be throws.
    explicit StoryWorld(nlohmann::json settings, std::string stateFile = {});
    static std::shared_ptr<StoryWorld> FromFile(const std::string& settingsFile, std::string stateFile = {});

    // Makes and serves the manifest of the server's story folder and registers the story's commands. The
    // server must have a story folder (Options::storyDir) and be started; with a state file of the world's
    // own the server keeps its accounts there (StoryServer::UseState).
    void Install(StoryServer& server);

    static std::string Md5Hex(const Bytes& bytes);
    const std::string& manifestXml() const { return manifestXml_; }
    const std::string& manifestHash() const { return manifestHash_; }
    const nlohmann::json& settings() const { return settings_; }

    // The slot stored for a player, as the save sent it; none when there is none.
    std::optional<nlohmann::json> Slot(const std::string& user, int32_t episodeId, int32_t saveSlot, int32_t language) const;
    void PutSlot(const std::string& user, nlohmann::json slot);  // keys as SavedProgress
    // A store transaction the player's receipt credited: "product", "currency_code", "price",
    // "acknowledged"; none when there is none.
    std::optional<nlohmann::json> Transaction(const std::string& user, const std::string& transactionId) const;
    // Every player's progress, in the form the JSON state file had.
    nlohmann::json Players() const;

private:
    StoryState& State() const;
    void BuildManifest(const StoryFiles& files);
    nlohmann::json DramaRecord(const std::string& host) const;
    nlohmann::json ServedBanners(StoryServer& server) const;
    void InstallStore(StoryServer& server);

    nlohmann::json settings_;
    const StoryFiles* files_ = nullptr;
    std::string manifestXml_, manifestHash_;
    std::shared_ptr<StoryState> state_;
};

}  // namespace storyserver
