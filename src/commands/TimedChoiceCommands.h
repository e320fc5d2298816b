#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/WaitingCommand.h"

namespace player {

// Commands of "Quillmark.Player.Commands.QTE": timed challenges, applied by the timed-choice module.

// Tap `count` times within `time` seconds: success continues at `nextID`, failure at `failID`.
class Count : public WaitingCommand {
public:
    int32_t count = 0;
    float time = 0.0f;
    std::string nextID;
    std::string failID;
    PLAYER_RECORD(Count)
};

// Tap in rhythm as the frames pass the mark.
class Rythm : public WaitingCommand {
public:
    // Stored as "Quillmark.Player.Commands.QTE.Rythm+Color"; white by default.
    class Color : public Record {
    public:
        float r = 1.0f;
        float g = 1.0f;
        float b = 1.0f;
        float a = 1.0f;
        PLAYER_RECORD(Color)
    };

    float speed = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::string bkgImg;
    float markX = 0.0f;
    std::string markImg;
    std::vector<std::string> frames;
    std::shared_ptr<Color> frameColor = std::make_shared<Color>();
    std::shared_ptr<Color> framePassColor = std::make_shared<Color>();
    std::shared_ptr<Color> frameFailColor = std::make_shared<Color>();
    std::string nextID;
    std::string failID;
    PLAYER_RECORD(Rythm)
};

}  // namespace player
