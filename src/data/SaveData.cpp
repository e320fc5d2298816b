/*
 * Gives the save its stored form and compares two saves by place and nickname; the two variable
 * maps take no part in the comparison.
 */
#include "data/SaveData.h"

namespace player {

PLAYER_DEFINE_RECORD(SaveData, "Quillmark.Player.VovuvAre.SaveData", Record) {
    r.field("nickName", &SaveData::nickName)
        .field("episodeId", &SaveData::episodeId)
        .field("chapterId", &SaveData::chapterId)
        .field("commandId", &SaveData::commandId)
        .field("variables", &SaveData::variables)
        .field("variablesInit", &SaveData::variablesInit);
}

namespace {
// Ordinal comparison without regard to case; the ids compared are ASCII.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    // Lengths are compared first, so the loop can index both strings by one counter.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}
}  // namespace

bool SaveData::Compare(const SaveData* other) const {
    auto sameCommand = [&] {
        // No command equals only no command: none against an empty text counts as different.
        if (!commandId || !other->commandId) return !commandId && !other->commandId;
        return EqualIgnoringCase(*commandId, *other->commandId);
    };
    // The null test must stay first, since sameCommand reads through other without checking it.
    return other && sameCommand() && EqualIgnoringCase(chapterId, other->chapterId) &&
           EqualIgnoringCase(episodeId, other->episodeId) && EqualIgnoringCase(nickName, other->nickName);
}

}  // namespace player
