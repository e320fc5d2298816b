#pragma once

// What the progress store hands its callers: the player's balances, the login's extras, the server
// constants, minigame and chat results, in-story products, downloadable files, banners, exchange offers and
// the social links.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/OrderedMap.h"
#include "util/ProtectedValue.h"
#include "wire/records/AIChatApi.h"
#include "wire/records/AppApi.h"

namespace player {

// The player's balances as the app shows them.
struct PlayerStatus {
    std::string userId;
    std::optional<std::string> languageTitle;  // none when the status's language is not in the list
    int32_t points = 0;
    int32_t tickets = 0;
    int32_t rubies = 0;
    int32_t freeTicketTimestamp = 0;
    int32_t videoBonusTimestamp = 0;
};

// What the login bundle brings besides the story.
struct LoginData {
    int32_t loginBonusTickets = 0;
    int32_t loginBonusRubies = 0;
    int32_t videoBonusPoints = 0;
    std::optional<std::string> minigameName;
    int32_t minigameBadge = 0;
    bool minigameAvailable = false;
    int32_t minigameAvailableAt = 0;
    bool isNewUser = false;
    std::optional<std::vector<std::shared_ptr<Announcement>>> announcements;  // none when empty
};

// The server's tunables; a value that is missing or does not parse keeps its default.
struct ServerConstants {
    float appOpenTimeout = 1.0f;  // seconds the menu waits after sending the player to another app's page
    int32_t maxNameSize = 10;
    int32_t downloadLimit = 0;
    int32_t requiredFreeBuffer = 1;
    int32_t requiredFreeSpace = 1;

    // Numbers are read locale-free, whole texts only.
    static ServerConstants FromMap(const OrderedMap<std::string, std::string>* constants);
};

struct MinigameStart {
    int32_t points = 0;                 // never below 0
    std::optional<std::string> symbol;  // the prize's symbol; none for an unknown prize
    int32_t adBonus = 0;
    std::string adNetwork;
    bool available = false;
    int32_t availableAt = 0;
};

using ChatMessageType = AIChatType;

struct ChatReply {
    std::string message;
    std::string emotion;
    bool yesNo = false;
    bool finished = false;
};

// An in-story product as callers see it. The key and the numbers are held masked, so a memory scanner finds
// no price to change; keys are compared by value.
struct LocalProductView {
    ProtectedValue<std::string> key;
    ProtectedValue<int32_t> rubyPrice;
    ProtectedValue<int32_t> ticketPrice;
    ProtectedValue<int32_t> timesBought;  // 0 or less: not bought yet

    static bool SameKey(const ProtectedValue<std::string>& a, const ProtectedValue<std::string>& b) {
        return a.GetOptional() == b.GetOptional();
    }
};

// The same with where the server offers it.
struct LocalProductEntry : LocalProductView {
    int32_t dramaId = 0;
    int32_t episodeId = 0;
    int32_t chapterId = 0;
};

using LocalProductList = std::optional<std::vector<LocalProductEntry>>;
using LocalProductViews = std::optional<std::vector<LocalProductView>>;

// One downloadable file of the drama.
struct ResourceEntry {
    std::string name;  // its path in the drama
    std::string hash;
    std::string url;
    std::string key;
    int32_t size = 0;  // kilobytes
};

enum class BannerPosition : int32_t { Launch = 0, Start = 1, Menu = 2, Back = 3, Slot = 4, Unknown = 5 };

struct AdBanner {
    std::string url;
    std::string image;
    std::string package;
    int32_t weight = 0;
    std::optional<std::vector<BannerPosition>> positions;  // unknown placements dropped
};

// What an exchange gives or costs: 0 rubies, 1 tickets, 2 points, -1 anything else.
enum class CurrencyKind : int32_t { None = -1, Rubies = 0, Tickets = 1, Points = 2 };

struct ExchangeItem {
    std::string id;  // the offer's position in the login's list, as decimal text
    CurrencyKind kind = CurrencyKind::None;
    int32_t amount = 0;
    CurrencyKind costKind = CurrencyKind::None;
    int32_t cost = 0;
    std::string title;
    std::string desc;
};

// A currency product of the shop, bought in the platform's store: what the store calls it, the currency and
// the quantity it grants (its amount and bonus), its texts, the server's price text (the store's own
// price is the one to show) and whether it is its tab's hot deal.
struct CurrencyProduct {
    std::string storeProductId;
    CurrencyKind kind = CurrencyKind::None;
    int32_t amount = 0;
    int32_t bonus = 0;
    std::string title;
    std::string desc;
    std::string price;
    bool hotDeal = false;
};

struct SocialUrls {
    std::optional<std::string> appListUrl;
    std::optional<std::string> mainPageUrl;
    std::optional<std::string> facebookUrl;
    std::optional<std::string> facebookAppUrl;
    std::optional<std::string> instagramUrl;
    std::optional<std::string> instagramAppUrl;
    std::optional<std::string> twitterUrl;
    std::optional<std::string> twitterAppUrl;
    std::optional<std::string> vkUrl;
    std::optional<std::string> storeUrl;
};

// A URL with query parameters appended as "&key=value", the value escaped; a missing key or value adds
// nothing.
class UrlQueryBuilder {
public:
    explicit UrlQueryBuilder(std::string base) : text_(std::move(base)) {}
    UrlQueryBuilder& Add(const std::optional<std::string>& key, const std::optional<std::string>& value);
    const std::string& Text() const { return text_; }
    // Every byte but the unreserved ones (letters, digits, "-", "_", ".", "~") as %XX.
    static std::string Escape(std::string_view value);

private:
    std::string text_;
};

}  // namespace player
