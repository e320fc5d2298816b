#pragma once

#include <string>

#include "util/Record.h"

namespace player {

// What the build was made from, shipped as the built-in text resource "build-info".
struct BuildInfo : Record {
    std::string buildID;
    std::string date;
    std::string gitCommit;

    // Logs the build and hands it to the crash reporter; runs once before the first scene loads.
    static void Initialize();

    PLAYER_RECORD(BuildInfo)
};

}  // namespace player
