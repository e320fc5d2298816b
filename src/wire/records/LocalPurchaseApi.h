#pragma once

// The local-purchase family ("080002", "080001"): buying an item sold inside a story, and the list of such
// items with how many of each the player owns.

#include "wire/records/UserStatusApi.h"

namespace player {

struct LocalPurchaseOrder : Record {
    ApiText id = "080002";
    ApiText productKey;
    ApiText dramaId;
    ApiText episodeId;
    ApiText chapterId;
    ApiText productNum;
    PLAYER_RECORD(LocalPurchaseOrder)
};

struct LocalProductListQuery : Record {
    ApiText id = "080001";
    ApiText dramaId;
    ApiText episodeId;
    PLAYER_RECORD(LocalProductListQuery)
};

struct LocalPurchaseRequest : Record {
    std::shared_ptr<LocalPurchaseOrder> localPurchaseOrder = std::make_shared<LocalPurchaseOrder>();
    std::shared_ptr<LocalProductListQuery> localProductListQuery = std::make_shared<LocalProductListQuery>();
    std::shared_ptr<UserStatusQuery> userStatusQuery = std::make_shared<UserStatusQuery>();

    void SetProductKey(const std::string& productKey);
    void SetProductNum(int32_t count);
    // Drama and episode go into the order and the list query; the chapter into the order alone.
    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    PLAYER_RECORD(LocalPurchaseRequest)
};

// An item sold inside a story; its key is the story variable that marks it as owned.
struct LocalProduct : Record {
    int32_t id = 0;
    ApiText productKey;
    int32_t auxValue = 0;
    int32_t dramaId = 0;
    int32_t episodeId = 0;
    int32_t chapterId = 0;
    int32_t rubyPrice = 0;
    int32_t ticketPrice = 0;
    int32_t ownedCount = 0;
    PLAYER_RECORD(LocalProduct)
};

struct LocalPurchaseResponse : Record {
    std::shared_ptr<UserStatus> userStatus;
    ApiList<LocalProduct> localProducts;
    PLAYER_RECORD(LocalPurchaseResponse)
};

}  // namespace player
