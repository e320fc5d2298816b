/*
 * Answers the client's story commands from the JSON settings, the player's record and the stored
 * story state. Installation fixes the order: the world and the server first come to share one
 * state object, then the manifest is built from the story files and published, then a handler is
 * registered under each command code. Some handlers carry a copy of a settings section made at
 * that moment, others read the settings and the state through the world when called. A handler
 * refuses a request by throwing std::invalid_argument, and returns std::nullopt when it has no
 * body to send. The purchase handlers work out all new amounts before they change the player.
 */
#include "StoryWorld.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace storyserver {

namespace {

using json = nlohmann::json;

// Answers travel as MessagePack. A json null still packs to a one-byte body, which is not the same
// as returning std::nullopt.
Bytes Pack(const json& value) { return json::to_msgpack(value); }

// Enough for text between double quotes, the one place the manifest puts it; an apostrophe may
// therefore pass unchanged. Going character by character keeps the ampersand of a new entity from
// being escaped again: a<b becomes a&lt;b.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The caller cannot tell a missing number from one sent with the fallback's value. Handlers that
// need the difference call c.Integer themselves, as 050005 does.
int64_t IntOr(const CommandContext& c, std::string_view key, int64_t fallback = 0) {
    return c.Integer(key).value_or(fallback);
}

// Returns a copy, so changing the result leaves the settings alone. The fallback covers a missing
// key and a parent that is no object, but not a key that is present with null: that null is
// returned, and a later get of a number or string throws.
json Get(const json& object, const char* key, json fallback = nullptr) {
    if (object.is_object() && object.contains(key)) return object[key];
    return fallback;
}

// The most of one product a purchase takes.
constexpr int64_t kMostPerPurchase = 1000;

// An integer from the settings, as a 64-bit value; none when it is missing or no integer.
std::optional<int64_t> SettingInteger(const json& object, const char* key) {
    json value = Get(object, key);
    // The null that Get gives for a missing key fails here too, and so does a float such as 5.0.
    if (!value.is_number_integer()) return std::nullopt;
    return value.get<int64_t>();
}

// Balances are 32 bits on the wire: a change that would leave that range is refused.
int32_t Checked(int64_t value) {
    // Callers must do the sum in 64 bits before they pass it in. 2147483647 + 1 then arrives as
    // 2147483648 and throws, where 32-bit arithmetic would already have overflowed.
    if (value < INT32_MIN || value > INT32_MAX) throw std::invalid_argument("a balance out of range");
    return static_cast<int32_t>(value);
}

}  // namespace

// Gives 32 lowercase hex digits, the high half of each byte first, so byte 0x0a reads "0a". It
// serves as the fingerprint of the manifest and as the name of banner documents.
std::string StoryWorld::Md5Hex(const Bytes& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// With an empty file name state_ stays null until Install takes over the server's state. Until
// then State() throws, while Slot and Players give an empty result.
StoryWorld::StoryWorld(json settings, std::string stateFile) : settings_(std::move(settings)) {
    if (!stateFile.empty()) state_ = std::make_shared<StoryState>(stateFile);
}

// The method is const but hands out a changeable state: constness covers the pointer held here,
// not the object behind it.
StoryState& StoryWorld::State() const {
    if (!state_) throw std::logic_error("the story has no state before it is installed");
    return *state_;
}

std::shared_ptr<StoryWorld> StoryWorld::FromFile(const std::string& settingsFile, std::string stateFile) {
    std::ifstream in(settingsFile);
    if (!in) throw std::runtime_error("cannot read " + settingsFile);
    // Exceptions are switched off, so malformed text yields a discarded value. That is no object
    // either, and both cases end in the error below.
    json settings = json::parse(in, nullptr, false);
    if (!settings.is_object()) throw std::runtime_error(settingsFile + " is not a JSON object");
    return std::make_shared<StoryWorld>(std::move(settings), std::move(stateFile));
}

// Keeps the XML text and the hash of exactly that text together. Install publishes the same text,
// so whoever changes manifestXml_ has to renew manifestHash_ as well.
void StoryWorld::BuildManifest(const StoryFiles& files) {
    std::ostringstream xml;
    xml << "<manifest data=\"" << XmlEscape(Get(settings_, "data", "drama.dat").get<std::string>()) << "\"><episodes>";
    // The assets hang on the first episode, so settings without episodes give a manifest that
    // lists no files.
    bool first = true;
    for (const auto& episode : Get(settings_, "episodes", json::array())) {
        xml << "<episode><assets>";
        if (first)  // every story file once, with the first episode
            for (const auto& file : files.files())
                xml << "<asset path=\"" << XmlEscape(file.name) << "\" hash=\"" << file.hash << "\"/>";
        first = false;
        xml << "</assets><chapters>";
        for (const auto& chapter : Get(episode, "chapters", json::array())) {
            // The chapter's path and canvas name its sources, so every packed file stays an asset.
            xml << "<chapter path=\"" << XmlEscape(Get(chapter, "path", "").get<std::string>()) << "\" canvas=\""
                << XmlEscape(Get(chapter, "canvas", "").get<std::string>()) << "\"><assets/>";
            json metrics = Get(chapter, "metrics", json::array());
            if (!metrics.empty()) {
                xml << "<metrics>";
                // Each metric is a pair of strings such as ["speed", "12"]. A pair that is too
                // short makes at() throw, and a bare number in place of "12" makes the string
                // conversion throw, which stops Install.
                for (const auto& m : metrics)
                    xml << "<m k=\"" << XmlEscape(m.at(0).get<std::string>()) << "\" v=\""
                        << XmlEscape(m.at(1).get<std::string>()) << "\"/>";
                xml << "</metrics>";
            }
            xml << "</chapter>";
        }
        xml << "</chapters></episode>";
    }
    xml << "</episodes></manifest>";
    manifestXml_ = xml.str();
    manifestHash_ = Md5Hex(Bytes(manifestXml_.begin(), manifestXml_.end()));
}

std::optional<json> StoryWorld::Slot(const std::string& user, int32_t episodeId, int32_t saveSlot,
                                     int32_t language) const {
    if (!state_) return std::nullopt;
    for (const auto& slot : state_->Slots(user))
        if (slot["episode_id"] == episodeId && slot["save_slot"] == saveSlot && slot["language_id"] == language)
            return slot;
    return std::nullopt;
}

void StoryWorld::PutSlot(const std::string& user, json slot) { State().PutSlot(user, slot, kSlotsPerPlayer); }

json StoryWorld::Players() const { return state_ ? state_->Players() : json::object(); }

// BuildManifest must have run before, because the record carries the manifest's hash beside its
// address.
json StoryWorld::DramaRecord(const std::string& manifestUrl) const {
    int32_t dramaId = Get(settings_, "drama_id", 1).get<int32_t>();
    json episodes = json::array();
    int32_t story = 0;
    for (const auto& e : Get(settings_, "episodes", json::array())) {
        // Stories are numbered from 1 in settings order, and that number is also the episode id
        // unless the episode has a "server_id". The second episode gets story 2 and episode 2;
        // with "server_id" 40 it gets story 2 and episode 40.
        ++story;
        episodes.push_back({{"episode_id", Get(e, "server_id", story)},
                            {"title", Get(e, "title", "")},
                            {"story_id", story},
                            {"chapter_num", Get(e, "chapters", json::array()).size()},
                            {"drama_id", dramaId}});
    }
    json manifest = {{"drama_id", dramaId}, {"url", manifestUrl}, {"hash", manifestHash_},
                     {"key", ""},           {"version", "1"},     {"serial", 1}};
    return {{"drama_id", dramaId},
            {"version", "1"},
            {"serial", 1},
            {"title", Get(settings_, "title", "")},
            {"package_name", Get(settings_, "package", "")},
            {"sex", Get(settings_, "sex", 1)},
            {"episode_list", episodes},
            {"manifest_list", json::array({manifest})}};
}

void StoryWorld::Install(StoryServer& server) {
    if (!server.files()) throw std::runtime_error("the story server has no story folder");
    // Either the world's own state is given to the server or the server's is taken over, so both
    // work on one StoryState. This comes before any handler that calls State() is registered.
    if (state_)
        server.UseState(state_);
    else
        state_ = server.sharedState();
    // Has to be set before ServedBanners runs below, which leaves all pictures unresolved without
    // it. The 020002 handler looks up files through it later.
    files_ = server.files();
    BuildManifest(*files_);
    server.PutDocument("manifest.xml", Bytes(manifestXml_.begin(), manifestXml_.end()));
    // The handlers capture this plain pointer, which does not keep the world alive. Whoever
    // installs the world must hold it for as long as the server may run commands.
    auto self = this;
    auto answer = [](json value) -> std::optional<Bytes> { return Pack(value); };
    // These two sections are copied into the handlers that use them, so a later change to
    // settings_ would not reach those handlers.
    auto bonuses = Get(settings_, "bonuses", json::object());
    auto languages = Get(settings_, "languages", json::array());

    // ---- The login bundle
    server.RegisterCommand("010001", [bonuses](CommandContext& c) -> std::optional<Bytes> {
        json bonus = Get(bonuses, "login");
        if (bonus.is_object()) {  // granted at every login: this server keeps no calendar
            c.user.ticket += Get(bonus, "ticket", 0).get<int32_t>();
            c.user.ruby += Get(bonus, "ruby", 0).get<int32_t>();
        }
        // Without a login bonus nothing is granted, and the answer still has its "bonus" key,
        // holding null.
        return Pack({{"bonus", Get(bonuses, "login")}, {"isNewUser", c.user.isNew}});
    });
    server.RegisterCommand("020001", [self](CommandContext& c) -> std::optional<Bytes> {
        return Pack(self->DramaRecord(c.server.DocumentUrl("manifest.xml")));
    });
    // Pictures are read once, here. A picture file changed afterwards is not noticed until the
    // world is installed again.
    json banners = ServedBanners(server);
    server.RegisterCommand("010004", [banners, answer](CommandContext&) { return answer({{"dramas", banners}}); });
    server.RegisterCommand("010006", [self, answer](CommandContext&) -> std::optional<Bytes> {
        json constants = Get(self->settings_, "constants");
        if (constants.is_null()) return std::nullopt;
        return answer(constants);
    });
    server.RegisterCommand("013003", [self](CommandContext&) -> std::optional<Bytes> {
        json game = Get(self->settings_, "minigame");
        if (game.is_null()) return std::nullopt;
        return Pack({{"game", Get(game, "game", "")},
                     {"badge", Get(game, "badge", false)},
                     {"is_available", Get(game, "is_available", false)},
                     {"available_at", Get(game, "available_at", 0)}});
    });
    // Each language in the settings has to have an "id" and a "title", since they are read without
    // a fallback; "version" and "iso" may be left out.
    json languageList = json::array();
    for (const auto& l : languages)
        languageList.push_back({{"id", l["id"]}, {"title", l["title"]}, {"version", Get(l, "version", "1")},
                                {"iso", Get(l, "iso", "")}});
    server.RegisterCommand("070001", [languageList, answer](CommandContext&) { return answer(languageList); });
    // Sends the settings' offers unchanged. The 060004 handler charges from the same list, so what
    // the client is shown and what it pays agree.
    server.RegisterCommand("060002", [self, answer](CommandContext&) {
        return answer(Get(self->settings_, "exchanges", json::array()));
    });
    // The "video" bonus is a plain number that 050018 credits as points: with "video": 30 this
    // answers {"bonus": 30}, and 050018 adds 30 to the balance.
    server.RegisterCommand("010007", [bonuses](CommandContext&) -> std::optional<Bytes> {
        if (!bonuses.contains("video")) return std::nullopt;
        return Pack({{"bonus", bonuses["video"]}});
    });
    server.RegisterCommand("010008", [self](CommandContext&) -> std::optional<Bytes> {
        json list = Get(self->settings_, "announcements", json::array());
        if (list.empty()) return std::nullopt;
        return Pack(list);
    });

    // ---- Languages and texts
    server.RegisterCommand("050007", [languages](CommandContext& c) -> std::optional<Bytes> {
        // An id that is not in the settings leaves the player's language as it was. The choice
        // matters beyond texts: 050004 and 050006 use it as part of a save's identity.
        int64_t id = IntOr(c, "language_id");
        for (const auto& l : languages)
            if (l["id"] == id) c.user.lang = static_cast<int32_t>(id);
        return std::nullopt;
    });
    server.RegisterCommand("070002", [languages](CommandContext& c) -> std::optional<Bytes> {
        int64_t id = IntOr(c, "language_id");
        for (const auto& l : languages) {
            if (l["id"] != id) continue;
            json pairs = json::array();
            // Needs a name of its own: items() only refers to the object, and a temporary would be
            // gone before the loop reads it.
            json texts = Get(l, "texts", json::object());
            // Texts go out as a list of two-element arrays, so {"hello": "Hi"} becomes [["hello",
            // "Hi"]].
            for (const auto& [key, text] : texts.items()) pairs.push_back({key, text});
            return Pack({{"language_id", id}, {"version", Get(l, "version", "1")}, {"i18n", pairs}});
        }
        return std::nullopt;
    });
    server.RegisterCommand("020002", [self](CommandContext& c) -> std::optional<Bytes> {
        std::vector<std::string> wanted;
        for (uint32_t i = 0; i < c.command.via.map.size; ++i) {
            const auto& kv = c.command.via.map.ptr[i];
            if (kv.key.type == msgpack::type::STR && kv.key.as<std::string>() == "hash_list" &&
                kv.val.type == msgpack::type::ARRAY)
                for (uint32_t k = 0; k < kv.val.via.array.size; ++k)
                    if (kv.val.via.array.ptr[k].type == msgpack::type::STR)
                        wanted.push_back(kv.val.via.array.ptr[k].as<std::string>());
        }
        json list = json::array();
        // The answer follows the order asked for. An unknown hash is left out, so the list can be
        // shorter than the request; each row repeats its hash to let the client match them up.
        for (const auto& hash : wanted)
            if (const StoryFile* file = self->files_->FindByHash(hash))
                list.push_back({FileUrl(c.server, *file), file->name, hash, file->key.value_or(""), file->sizeKb()});
        return Pack(list);
    });

    // ---- Progress
    server.RegisterCommand("050004", [self](CommandContext& c) -> std::optional<Bytes> {
        // The language comes from the player's record and not from the command. Numbers the client
        // leaves out are stored as 0.
        json slot = {{"drama_id", IntOr(c, "drama_id")},     {"episode_id", IntOr(c, "episode_id")},
                     {"story_id", IntOr(c, "story_id")},     {"language_id", c.user.lang},
                     {"chapter_id", IntOr(c, "chapter_id")}, {"command_id", IntOr(c, "command_id")},
                     {"save_slot", IntOr(c, "save_slot")},   {"point", IntOr(c, "point")},
                     {"last_played_at", "2026-01-01 00:00:00"}, {"serial", 1},
                     {"version", "1"},                        {"data", c.StoredText("data")}};
        // The limit counts bytes, not characters, so text outside ASCII reaches it sooner. It is
        // checked before PutSlot, and a refused save leaves the stored ones as they were.
        if (slot["data"].get_ref<const std::string&>().size() > kSlotDataBytes)
            throw std::invalid_argument("a save's data past " + std::to_string(kSlotDataBytes) + " bytes");
        self->PutSlot(c.userName, std::move(slot));
        return std::nullopt;
    });
    server.RegisterCommand("050015", [self](CommandContext& c) -> std::optional<Bytes> {
        std::string nick = c.StoredText("nickname");
        // An empty nickname is ignored, so it cannot wipe one that is already stored.
        if (!nick.empty()) self->State().SetNickname(c.userName, static_cast<int32_t>(IntOr(c, "drama_id")), nick);
        return std::nullopt;
    });
    server.RegisterCommand("050005", [self](CommandContext& c) -> std::optional<Bytes> {
        // Kept optional on purpose: without an episode all saves of the drama are listed, while a
        // fallback of 0 would ask for episode 0 alone.
        auto episode = c.Integer("episode_id");
        json list = json::array();
        for (const auto& slot : self->State().Slots(c.userName))
            if (slot["drama_id"] == IntOr(c, "drama_id") && (!episode || slot["episode_id"] == *episode))
                list.push_back(slot);
        return Pack(list);
    });
    server.RegisterCommand("050014", [self](CommandContext& c) -> std::optional<Bytes> {
        json list = json::array();
        for (const auto& [drama, nick] : self->State().Nicknames(c.userName))
            list.push_back({{"drama_id", drama}, {"nickname", nick}, {"version", "1"}});
        return Pack(list);
    });
    server.RegisterCommand("050006", [self](CommandContext& c) -> std::optional<Bytes> {
        // Names the save by the player's current language. After a language change the same three
        // numbers stand for a different save.
        self->State().DeleteSlot(c.userName, {{"drama_id", IntOr(c, "drama_id")},
                                              {"episode_id", IntOr(c, "episode_id")},
                                              {"save_slot", IntOr(c, "save_slot")},
                                              {"language_id", c.user.lang}});
        return std::nullopt;
    });
    // These commands are accepted, change nothing and get no body.
    for (const char* code : {"050008", "050009", "050019", "011006"})
        server.RegisterCommand(code, [](CommandContext&) -> std::optional<Bytes> { return std::nullopt; });
    server.RegisterCommand("050017", [bonuses](CommandContext& c) -> std::optional<Bytes> {
        json bonus = Get(bonuses, "chapter");
        if (bonus.is_object()) {
            c.user.ticket += Get(bonus, "ticket", 0).get<int32_t>();
            c.user.ruby += Get(bonus, "ruby", 0).get<int32_t>();
        }
        return Pack({{"bonus", bonus}});
    });

    // ---- Rewards and the economy
    server.RegisterCommand("050011", [](CommandContext& c) {
        c.user.ticket += 1;
        return std::optional<Bytes>(Pack(true));
    });
    server.RegisterCommand("050018", [bonuses](CommandContext& c) {
        c.user.point += Get(bonuses, "video", 0).get<int32_t>();
        return std::optional<Bytes>(Pack(true));
    });
    server.RegisterCommand("013001", [self](CommandContext& c) -> std::optional<Bytes> {
        json game = Get(self->settings_, "minigame", json::object());
        json spin = Get(game, "spin", json::object());
        // A negative "point" in the settings takes nothing from the player.
        c.user.point += std::max(0, Get(spin, "point", 0).get<int32_t>());
        return Pack({{"point", Get(spin, "point", 0)},
                     {"prize", Get(spin, "prize", 0)},
                     {"ad", Get(spin, "ad", 0)},
                     {"adnetwork", Get(spin, "adnetwork", "")},
                     {"is_available", Get(game, "is_available", false)},
                     {"available_at", Get(game, "available_at", 0)}});
    });
    server.RegisterCommand("013002", [self](CommandContext& c) {
        json spin = Get(Get(self->settings_, "minigame", json::object()), "spin", json::object());
        // Here "ad" is a multiplier, and the result comes on top of what 013001 gave. With "point"
        // 20 and "ad" 2 the spin pays 20 and this command 40 more; a missing value makes it 0.
        int32_t point = Get(spin, "point", 0).get<int32_t>() * Get(spin, "ad", 0).get<int32_t>();
        c.user.point += point;
        return std::optional<Bytes>(Pack({{"point", point}}));
    });
    server.RegisterCommand("090001", [self](CommandContext& c) -> std::optional<Bytes> {
        json replies = Get(self->settings_, "chat", json::array());
        if (replies.empty()) return std::nullopt;
        int32_t n = self->State().TakeChatTurn(c.userName);
        // Replies are dealt in rotation: with three of them, turn 4 takes index 1. The empty list
        // has to be sent away above, or this would divide by zero. The reply is a copy, so the
        // conversation id set next does not end up in the settings.
        json reply = replies[static_cast<size_t>(n) % replies.size()];
        reply["conversation_id"] = c.Text("conversation_id").value_or("");
        return Pack(reply);
    });
    server.RegisterCommand("060004", [self](CommandContext& c) -> std::optional<Bytes> {
        // The client names an offer; what it pays and gets are the offer's. A price or currency it states
        // that differs from the offer's is a stale offer, refused rather than charged otherwise.
        const json exchanges = Get(self->settings_, "exchanges", json::array());
        // The iterator points into the local copy made above, which therefore has to stay in scope
        // until the handler ends.
        auto offer = std::find_if(exchanges.begin(), exchanges.end(),
                                  [&](const json& o) { return o.is_object() && o["asset_id"] == IntOr(c, "asset_id"); });
        if (offer == exchanges.end()) throw std::invalid_argument("no such exchange offer");
        auto payGroup = SettingInteger(*offer, "ex_asset_group_id"), price = SettingInteger(*offer, "ex_asset_num");
        auto gainGroup = SettingInteger(*offer, "asset_group_id"), gain = SettingInteger(*offer, "asset_num");
        // Zero is allowed on both sides. A negative price would add to the balance that pays, and
        // a negative gain would take from the other one.
        if (!payGroup || !price || !gainGroup || !gain || *price < 0 || *gain < 0)
            throw std::invalid_argument("the exchange offer has no price");
        // Text tells whether the field was sent at all; a client that leaves it out accepts the
        // offer's terms. An empty Integer compares unequal to any number, so a field that is
        // present but no integer is refused. The amount below is treated the same way.
        if (c.Text("exchange_asset_group_id") && c.Integer("exchange_asset_group_id") != *payGroup)
            throw std::invalid_argument("the exchange is paid in another currency");
        if (c.Text("exchange_asset_num") && c.Integer("exchange_asset_num") != *price)
            throw std::invalid_argument("the exchange costs another price");
        // All arithmetic is done on this copy. If the gain overflows after the price was taken
        // off, Checked throws and c.user still has its old balances.
        User after = c.user;
        auto balance = [&](int64_t group) -> int32_t* {
            return group == 2 ? &after.ruby : group == 3 ? &after.ticket : group == 4 ? &after.point : nullptr;
        };
        int32_t* cost = balance(*payGroup);
        // Both currencies are checked before anything is charged, so the pointers used below are
        // not null.
        if (!cost || !balance(*gainGroup)) throw std::invalid_argument("the exchange offer names no balance");
        if (*cost < *price) throw std::invalid_argument("the exchange cannot be paid");
        *cost = Checked(*cost - *price);
        // Looked up only after the price is off, which matters when both sides name the same
        // currency: 100 rubies, price 30, gain 50 go to 70 and then to 120.
        int32_t* got = balance(*gainGroup);
        *got = Checked(int64_t{*got} + *gain);
        c.user.ruby = after.ruby;
        c.user.ticket = after.ticket;
        c.user.point = after.point;
        return std::nullopt;
    });
    auto productList = [self](CommandContext& c) -> json {
        json list = json::array();
        // The id is just the position in the settings, counted from 1, and shifts when products
        // are reordered. Purchases go by "product_key" instead.
        int32_t id = 0;
        for (const auto& p : Get(self->settings_, "products", json::array())) {
            std::string key = p["product_key"];
            list.push_back({++id, key, 0, Get(p, "drama_id", 0), Get(p, "episode_id", 0), Get(p, "chapter_id", 0),
                            Get(p, "ruby_price", 0), Get(p, "ticket_price", 0), self->State().Owned(c.userName, key)});
        }
        return list;
    };
    server.RegisterCommand("080001", [productList](CommandContext& c) -> std::optional<Bytes> {
        return Pack(productList(c));
    });
    server.RegisterCommand("080002", [self](CommandContext& c) -> std::optional<Bytes> {
        std::string key = c.Text("product_key").value_or("");
        // A count is a whole number of items, one by default; the prices are the server's.
        int64_t count = 1;
        // A count that is present but no integer is refused and not read as the default of 1.
        if (c.Text("product_num")) {
            auto given = c.Integer("product_num");
            if (!given || *given < 1 || *given > kMostPerPurchase)
                throw std::invalid_argument("a purchase count must be 1 to " + std::to_string(kMostPerPurchase));
            count = *given;
        }
        for (const auto& p : Get(self->settings_, "products", json::array())) {
            // The first product with the key decides. From here on each path returns or throws, so
            // a later duplicate is not reached.
            if (p["product_key"] != key) continue;
            // A missing price counts as 0, so a product can cost one currency, both or nothing.
            int64_t rubyPrice = SettingInteger(p, "ruby_price").value_or(0);
            int64_t ticketPrice = SettingInteger(p, "ticket_price").value_or(0);
            // No balance can hold more than INT32_MAX, so a higher price could not be paid anyway.
            // The cap also keeps the products below far inside 64 bits.
            if (rubyPrice < 0 || ticketPrice < 0 || rubyPrice > INT32_MAX || ticketPrice > INT32_MAX)
                throw std::invalid_argument("the product has no price");
            int64_t ruby = rubyPrice * count, ticket = ticketPrice * count;  // within 2^31 * 1000
            // Both prices are due, not one or the other: at 5 rubies and 2 tickets apiece, three
            // items need 15 rubies and 6 tickets.
            if (c.user.ruby < ruby || c.user.ticket < ticket) throw std::invalid_argument("not enough currency");
            // Worked out before the charge, so an owned count that would overflow throws while
            // both balances are untouched. The two subtractions after it cannot leave the range,
            // because the line above showed that the balances cover them.
            int32_t ownedAfter = Checked(int64_t{self->State().Owned(c.userName, key)} + count);
            c.user.ruby = Checked(c.user.ruby - ruby);
            c.user.ticket = Checked(c.user.ticket - ticket);
            self->State().SetOwned(c.userName, key, ownedAfter);
            return std::nullopt;
        }
        throw std::invalid_argument("no such product");
    });

    // ---- The shop's currency products and store purchases
    InstallStore(server);
}

// Works on a copy of the settings' banners. Install must have set files_, and the documents put on
// the server here are what the new addresses point to.
json StoryWorld::ServedBanners(StoryServer& server) const {
    // A banner's picture may be a file in the story folder (a story file, or one of its hidden ".banners"):
    // served under /documents/, so the player's advert cache fetches it as any other address and the
    // story's own downloads do not count it. Any other "image" is passed on as it stands.
    json banners = Get(settings_, "banners", json::array());
    for (auto& banner : banners) {
        json image = Get(banner, "image");
        if (!image.is_string()) continue;
        std::string name = image.get<std::string>();
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the name begins with the prefix.
        if (name.rfind("http://", 0) == 0 || name.rfind("https://", 0) == 0) continue;
        std::filesystem::path relative(name);
        // An absolute path is turned away because joining it to the folder would drop the folder
        // and keep the absolute path.
        bool inside = !name.empty() && relative.is_relative();
        // Compares whole path parts: "art/../../x.png" is turned away for its ".." part, while
        // "a..b.png" is an ordinary name and passes.
        for (const auto& part : relative) inside = inside && part != "..";
        if (!files_ || !inside) continue;
        std::ifstream in(std::filesystem::path(files_->folder()) / relative, std::ios::binary);
        // A picture that cannot be opened does not stop the installation; the banner keeps its
        // text as it stands.
        if (!in) continue;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The name comes from the content: "banner-", 32 hex digits and the extension, such as
        // ".png". Banners with the same picture and extension share one document, and a changed
        // picture gets a new address, so a cache that goes by address fetches it again.
        std::string document = "banner-" + Md5Hex(Bytes(bytes.begin(), bytes.end())) + relative.extension().string();
        server.PutDocument(document, Bytes(bytes.begin(), bytes.end()));
        banner["image"] = server.DocumentUrl(document);
    }
    return banners;
}

}  // namespace storyserver
