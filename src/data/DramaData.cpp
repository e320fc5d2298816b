/*
 * Names the stored fields of the story cache; renaming one breaks the link to existing files.
 */
#include "data/DramaData.h"

namespace player {

PLAYER_DEFINE_RECORD(DramaData, "Data.DramaData", Record) {
    r.field("hash", &DramaData::hash)
        .field("drama", &DramaData::drama)
        .field("assets", &DramaData::assets)
        .field("choiceMetrics", &DramaData::choiceMetrics);
}

}  // namespace player
