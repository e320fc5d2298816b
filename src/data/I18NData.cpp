/*
 * Names the stored fields of a language's text table.
 */
#include "data/I18NData.h"

namespace player {

PLAYER_DEFINE_RECORD(I18NData, "Data.I18NData", Record) {
    r.field("languageId", &I18NData::languageId).field("version", &I18NData::version).field("data", &I18NData::data);
}

}  // namespace player
