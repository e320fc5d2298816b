/*
 * Gives the story tree its stored form: a drama holds episodes, an episode holds chapters, and the
 * field names here are the ones used in stored data.
 */
#include "data/Drama.h"

#include "platform/services/Guid.h"

namespace player {

// A macro rather than a constant, because the nested names are made by joining string literals, as
// in DRAMA_NAME "+Chapter".
#define DRAMA_NAME "Quillmark.Player.Drama.DramaData"

// Runs as the default value of each id field, so a newly built drama, episode or chapter starts
// with its own id.
std::string Drama::NewId() { return platform::Guid::NewGuid().ToString(); }

const EnumInfo& DescribeEnum(Drama::Orientation) {
    static const EnumInfo info{"Orientation", DRAMA_NAME "+Orientation", {{"Portrait", 0}, {"Landscape", 1}}};
    return info;
}

PLAYER_DEFINE_RECORD(Drama::Chapter, DRAMA_NAME "+Chapter", Record) {
    r.field("id", &Drama::Chapter::id)
        .field("path", &Drama::Chapter::path)
        .field("modules", &Drama::Chapter::modules)
        .field("assets", &Drama::Chapter::assets);
}

PLAYER_DEFINE_RECORD(Drama::Episode, DRAMA_NAME "+Episode", Record) {
    r.field("id", &Drama::Episode::id)
        .field("name", &Drama::Episode::name)
        .field("thumbnail", &Drama::Episode::thumbnail)
        .field("chapters", &Drama::Episode::chapters);
}

PLAYER_DEFINE_RECORD(Drama, DRAMA_NAME, Record) {
    r.field("id", &Drama::id)
        .field("package", &Drama::package)
        .field("lang", &Drama::lang)
        .field("defaultPlayerName", &Drama::defaultPlayerName)
        .field("orientation", &Drama::orientation)
        .field("episodes", &Drama::episodes);
}

}  // namespace player
