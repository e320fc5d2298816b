#pragma once

// The interface-text family ("070002"): the key/text pairs of one language.

#include "wire/records/ApiRecord.h"

namespace player {

struct I18NQuery : Record {
    ApiText id = "070002";
    ApiText language_id;
    PLAYER_RECORD(I18NQuery)
};

struct I18NRequest : Record {
    std::shared_ptr<I18NQuery> i18nQuery = std::make_shared<I18NQuery>();

    void SetLanguageId(int32_t languageId);
    PLAYER_RECORD(I18NRequest)
};

struct I18NEntry : Record {
    ApiText textKey;
    ApiText text;  // "\n" as the two characters backslash and n
    PLAYER_RECORD(I18NEntry)
};

struct I18NTextSet : Record {
    int32_t language_id = 0;
    ApiText version;
    ApiList<I18NEntry> i18n;
    PLAYER_RECORD(I18NTextSet)
};

struct I18NResponse : Record {
    std::shared_ptr<I18NTextSet> textSet;
    PLAYER_RECORD(I18NResponse)
};

}  // namespace player
