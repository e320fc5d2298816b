/*
 * Defines the stored form of the scene's descriptions and compares records through that form, so a
 * field not listed here does not count in IsEqual.
 */
#include "scene/NodeDescription.h"

#include "platform/services/Guid.h"
#include "util/Error.h"
#include "util/RecordJson.h"

namespace player {

NodeDescription::NodeDescription() : id(NewId()) {}

std::string NodeDescription::NewId() { return platform::Guid::NewGuid().ToString(); }

PLAYER_DEFINE_RECORD(NodeDescription, PLAYER_SCENE_RECORD("NodeDescription"), Record) {
    r.field("id", &NodeDescription::id);
}

PLAYER_DEFINE_RECORD(MissingDescription, PLAYER_SCENE_RECORD("MissingDescription"), NodeDescription) {}

PLAYER_DEFINE_RECORD(LayerDescription, PLAYER_SCENE_RECORD("LayerDescription"), Record) {
    r.field("name", &LayerDescription::name).field("influence", &LayerDescription::influence);
}

bool IsEqual(const Record* a, const Record* b) {
    if (!a || !b) throw Error("IsEqual: a description to compare is null");
    // Needed besides the text: a NodeDescription and a MissingDescription with the same id have
    // the same fields and differ only in type.
    if (typeid(*a) != typeid(*b)) return false;
    return RecordToJsonText(a) == RecordToJsonText(b);
}

}  // namespace player
