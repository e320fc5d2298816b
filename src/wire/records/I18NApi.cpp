#include "wire/records/I18NApi.h"

namespace player {

PLAYER_DEFINE_RECORD(I18NQuery, "Api.I18NQuery", Record) {
    r.wireMap({{"id", "id", &I18NQuery::id, WireFlag::WriteOnly},
               {"language_id", "language_id", &I18NQuery::language_id}});
}

PLAYER_DEFINE_RECORD(I18NRequest, "Api.I18NRequest", Record) {
    r.wireArray({{0, "i18nQuery", &I18NRequest::i18nQuery}});
}

PLAYER_DEFINE_RECORD(I18NEntry, "Api.I18NEntry", Record) {
    r.wireArray({{0, "textKey", &I18NEntry::textKey}, {1, "text", &I18NEntry::text}});
}

PLAYER_DEFINE_RECORD(I18NTextSet, "Api.I18NTextSet", Record) {
    r.wireMap({{"language_id", "language_id", &I18NTextSet::language_id},
               {"version", "version", &I18NTextSet::version},
               {"i18n", "i18n", &I18NTextSet::i18n}});
}

PLAYER_DEFINE_RECORD(I18NResponse, "Api.I18NResponse", Record) {
    r.wireMap({{"070002", "textSet", &I18NResponse::textSet}});
}

void I18NRequest::SetLanguageId(int32_t languageId) {
    RequiredCommand(i18nQuery, "I18NRequest", "i18nQuery").language_id = DecimalText(languageId);
}

}  // namespace player
