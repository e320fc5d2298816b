#pragma once

// The app-address family ("010003"): the address the server gives for an app's package name.

#include "wire/records/ApiRecord.h"

namespace player {

struct AppUrlQuery : Record {
    ApiText id = "010003";
    ApiText package_name;
    PLAYER_RECORD(AppUrlQuery)
};

struct AppUrlRequest : Record {
    std::shared_ptr<AppUrlQuery> appUrlQuery = std::make_shared<AppUrlQuery>();

    void SetPackageName(const ApiText& packageName);
    PLAYER_RECORD(AppUrlRequest)
};

struct AppUrlData : Record {
    ApiText url;
    PLAYER_RECORD(AppUrlData)
};

struct AppUrlResponse : Record {
    std::shared_ptr<AppUrlData> appUrl;
    PLAYER_RECORD(AppUrlResponse)
};

}  // namespace player
