#pragma once

#include <string>

#include "animation/Command.h"
#include "animation/Easing.h"

namespace player {

// Commands of "Quillmark.Player.Commands.SceneTransition", applied by the scene transition module: a
// change of scene drawn over `time` seconds with an easing curve.
class TransitionCommand : public Command {
public:
    float time = 0.0f;
    Easing easing = Easing::Linear;
    PLAYER_RECORD(TransitionCommand)
};

class Fade : public TransitionCommand {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    PLAYER_RECORD(Fade)
};

class Blend : public TransitionCommand {
public:
    PLAYER_RECORD(Blend)
};

class Mask : public TransitionCommand {
public:
    std::string maskTexture;
    float soft = 0.0f;
    PLAYER_RECORD(Mask)
};

class PageCurl : public TransitionCommand {
public:
    PLAYER_RECORD(PageCurl)
};

class WaterDrop : public TransitionCommand {
public:
    PLAYER_RECORD(WaterDrop)
};

class Zoom : public TransitionCommand {
public:
    PLAYER_RECORD(Zoom)
};

class Shader : public TransitionCommand {
public:
    std::string name;
    PLAYER_RECORD(Shader)
};

}  // namespace player
