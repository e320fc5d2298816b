/*
 * Reads story variables in the older JSON form and copies them into the current maps, numbers
 * turned into text on the way.
 */
#include "data/LegacyVarsData.h"

#include "util/Numbers.h"
#include "util/RecordJson.h"

namespace player {

PLAYER_DEFINE_RECORD(LegacyVarsData, "Data.LegacyVarsData", Record) {
    r.field("fvar", &LegacyVarsData::fvar).field("svar", &LegacyVarsData::svar);
}

std::shared_ptr<LegacyVarsData> LegacyVarsData::FromJson(std::string_view text) {
    // Only the program's own Error becomes null; other exceptions pass through to the caller.
    try {
        return FromJsonText<LegacyVarsData>(text);
    } catch (const Error&) {
        return nullptr;
    }
}

bool CopyLegacyVariables(std::string_view jsonText, Variables& variables, Variables& variablesInit) {
    auto legacy = LegacyVarsData::FromJson(jsonText);
    if (!legacy) return false;
    auto put = [&](const std::string& name, const std::string& value) {
        variables.insert_or_assign(name, value);
        variablesInit.insert_or_assign(name, value);
    };
    for (auto& [name, value] : legacy->svar)
        if (value) put(name, *value);
    // Numbers go in last, so with svar x = "a" and fvar x = 1 both maps end with x = "1".
    for (auto& [name, number] : legacy->fvar) put(name, FormatFloat(number));
    return true;
}

}  // namespace player
