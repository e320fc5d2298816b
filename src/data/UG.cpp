/*
 * Stores the two device identifiers under one-letter field names.
 */
#include "data/UG.h"

namespace player {

PLAYER_DEFINE_RECORD(UG, "Data.UG", Record) { r.field("u", &UG::u).field("g", &UG::g); }

}  // namespace player
