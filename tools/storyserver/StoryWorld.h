#pragma once

// One story as the server offers it, and the players' progress in it: the drama record with its episodes
// and manifest, languages with their texts, constants, announcements, banners, shop and exchange offers,
// in-story products, bonuses, the minigame and scripted chat replies, all from a readable settings JSON
// ("server.json"); a manifest made from the server's story folder (StoryFiles: every file an asset with
// its MD5, served at /files/<md5>), itself served at /documents/manifest.xml; and per player the saved
// slots (by drama, episode, slot and language), nicknames, owned products and store transactions (the shop's
// purchases, StoryStore.cpp). State lives in memory, and
// in a state file (written atomically) when one is given.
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
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StoryFiles.h"
#include "StoryServer.h"

namespace storyserver {

class StoryWorld {
public:
    explicit StoryWorld(nlohmann::json settings, std::string stateFile = {});
    static std::shared_ptr<StoryWorld> FromFile(const std::string& settingsFile, std::string stateFile = {});

    // Makes and serves the manifest of the server's story folder and registers the story's commands. The
    // server must have a story folder (Options::storyDir) and be started.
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

private:
    struct Player {
        std::vector<nlohmann::json> slots;
        std::map<int32_t, std::string> nicknames;  // by drama
        std::map<std::string, int32_t> owned;       // product key to count
        int32_t chat = 0;                           // replies given
        std::map<std::string, nlohmann::json> transactions;  // store transactions credited, by id
    };
    Player& PlayerOf(const std::string& user);
    void BuildManifest(const StoryFiles& files);
    void Persist();
    void Restore();
    nlohmann::json DramaRecord(const std::string& host) const;
    nlohmann::json ServedBanners(StoryServer& server) const;
    void InstallStore(StoryServer& server);
    // Whose transaction it is, and its record; none for a transaction no player has.
    std::optional<std::pair<std::string, nlohmann::json*>> FindTransaction(const std::string& transactionId);

    nlohmann::json settings_;
    const StoryFiles* files_ = nullptr;
    std::string stateFile_;
    std::string manifestXml_, manifestHash_;
    mutable std::mutex mutex_;  // the server's lock guards the handlers; this one the tests' peeks
    std::map<std::string, Player> players_;
};

}  // namespace storyserver
