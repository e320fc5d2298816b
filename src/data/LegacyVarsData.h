#pragma once

// The story variables of the older save format, as the server returns them in JSON:
// {"fvar": {name: number, …}, "svar": {name: text, …}}.

#include <optional>
#include <string>
#include <string_view>

#include "data/SaveData.h"
#include "util/OrderedMap.h"
#include "util/Record.h"

namespace player {

struct LegacyVarsData : Record {
    OrderedMap<std::string, float> fvar;                       // numeric variables
    OrderedMap<std::string, std::optional<std::string>> svar;  // text variables (a value may be null)

    // The record read from its JSON text, or null when the text is not such an object.
    static std::shared_ptr<LegacyVarsData> FromJson(std::string_view text);

    PLAYER_RECORD(LegacyVarsData)
};

// Copies the legacy variables of `jsonText` into both maps: each text variable that has a value, then
// each numeric one as locale-free decimal text (1.0 gives "1", 0.5 gives "0.5"); a later name overwrites
// an earlier one. A text that cannot be read leaves the maps as they are; the result says whether it was read.
bool CopyLegacyVariables(std::string_view jsonText, Variables& variables, Variables& variablesInit);

}  // namespace player
