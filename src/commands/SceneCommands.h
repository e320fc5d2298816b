#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/Command.h"
#include "animation/Easing.h"
#include "commands/WaitingCommand.h"
#include "util/OrderedMap.h"

namespace player {

// Commands of "Quillmark.Player.Commands.Scene2D", all applied by the 2D scene module. A `time` of at
// most 0.001 s makes a timed command instant; colours and saturation default to white at full saturation.

class AddObject : public Command {
public:
    std::string objectID;
    std::string descriptionID;
    std::string condition;
    PLAYER_RECORD(AddObject)
};

class RemoveObject : public Command {
public:
    std::string objectID;
    PLAYER_RECORD(RemoveObject)
};

// Abstract: the moves to a place (MoveObjectXY) or to another object (MoveObjectID).
class MoveObject : public Command {
public:
    std::string objectID;
    float time = 0.0f;
    Easing easing = Easing::Linear;
    PLAYER_RECORD(MoveObject)

protected:
    MoveObject() = default;
};

class MoveObjectXY : public MoveObject {
public:
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    PLAYER_RECORD(MoveObjectXY)
};

class MoveObjectID : public MoveObject {
public:
    std::string targetID;
    std::string anchor;
    PLAYER_RECORD(MoveObjectID)
};

class FollowObject : public Command {
public:
    std::string objectID;
    std::string targetID;
    std::string anchor;
    float time = 0.0f;
    PLAYER_RECORD(FollowObject)
};

class AnimateObject : public Command {
public:
    std::string objectID;
    std::string animation;
    float weight = 1.0f;
    int32_t track = 0;
    float time = 0.0f;
    PLAYER_RECORD(AnimateObject)
};

class SetObjectVars : public Command {
public:
    std::string objectID;
    OrderedMap<std::string, std::string> variables;
    PLAYER_RECORD(SetObjectVars)
};

class SetObjectColor : public Command {
public:
    std::string objectID;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float saturation = 1.0f;
    float time = 0.0f;
    PLAYER_RECORD(SetObjectColor)
};

class FlipObject : public Command {
public:
    std::string objectID;
    PLAYER_RECORD(FlipObject)
};

class PushObjectFront : public Command {
public:
    std::string objectID;
    PLAYER_RECORD(PushObjectFront)
};

// Shows or hides an object with an effect. Older scripts wrote FadeIn and FadeOut, which LegacyFix turns
// into Fade (with `outTransition` for FadeOut).
class ObjectTransition : public Command, public LegacyCommand {
public:
    // Stored as "Quillmark.Player.Commands.Scene2D.ObjectTransition+Type".
    enum class Type : int32_t {
        FadeIn = 0,
        FadeOut = 1,
        Fade = 2,
        Blur = 3,
        Flip = 4,
        PopBottom = 5,
        PopLeft = 6,
        PopRight = 7,
        WipeBottom = 8,
        WipeLeft = 9,
        WipeRight = 10,
    };

    std::string objectID;
    float time = 0.0f;
    Type type = Type::Fade;
    bool outTransition = false;

    // FadeOut becomes Fade with outTransition set, FadeIn becomes Fade; returns this command.
    std::shared_ptr<Command> LegacyFix() override;

    PLAYER_RECORD(ObjectTransition)
};

const EnumInfo& DescribeEnum(ObjectTransition::Type);

class SetObjectClickable : public Command {
public:
    std::string objectID;
    std::string nextID;
    PLAYER_RECORD(SetObjectClickable)
};

// Abstract: the camera moves to a place (MoveCameraXY) or to an object (MoveCameraID).
class MoveCamera : public Command {
public:
    float time = 0.0f;
    Easing easing = Easing::Linear;
    PLAYER_RECORD(MoveCamera)

protected:
    MoveCamera() = default;
};

class MoveCameraXY : public MoveCamera {
public:
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    PLAYER_RECORD(MoveCameraXY)
};

class MoveCameraID : public MoveCamera {
public:
    std::string targetID;
    std::string anchor;
    PLAYER_RECORD(MoveCameraID)
};

class MoveCameraIDS : public MoveCameraID {
public:
    float scale = 1.0f;
    PLAYER_RECORD(MoveCameraIDS)
};

class CameraFollow : public Command {
public:
    std::string targetID;
    std::string anchor;
    float time = 0.0f;
    PLAYER_RECORD(CameraFollow)
};

class ShakeCamera : public Command {
public:
    std::vector<std::string> layers;
    float amountX = 0.0f;
    float amountY = 0.0f;
    float time = 0.0f;
    PLAYER_RECORD(ShakeCamera)
};

class CameraColor : public Command {
public:
    std::vector<std::string> layers;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float saturation = 1.0f;
    float time = 0.0f;
    PLAYER_RECORD(CameraColor)
};

class Particles : public Command {
public:
    std::string path;
    std::string atlasPath;
    std::string emitter;
    std::string layer;
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    float rotation = 0.0f;
    PLAYER_RECORD(Particles)
};

class Video : public Command {
public:
    std::string path;
    std::string layer;
    PLAYER_RECORD(Video)
};

}  // namespace player
