/*
 * Registers Scene2DData as a record under kStoredName and binds its four fields to their stored
 * names.
 */
#include "scene/Scene2DData.h"

namespace player {

PLAYER_DEFINE_RECORD(Scene2DData, Scene2DData::kStoredName, Record) {
    r.field("width", &Scene2DData::width)
        .field("height", &Scene2DData::height)
        .field("layers", &Scene2DData::layers)
        .field("descriptions", &Scene2DData::descriptions);
}

}  // namespace player
