#include "scene/Scene2DData.h"

#include "content/ChapterLoader.h"

namespace player {

PLAYER_DEFINE_RECORD(Scene2DData, ChapterLoader::kScene2DDataName, Record) {
    r.field("width", &Scene2DData::width)
        .field("height", &Scene2DData::height)
        .field("layers", &Scene2DData::layers)
        .field("descriptions", &Scene2DData::descriptions);
}

}  // namespace player
