/*
 * Describes how the 2D scene commands are stored, pairing each field name with the member that
 * holds it. A description names its base class and lists just the fields its own class adds, so a
 * move to a place is made up of the MoveObject part and the MoveObjectXY part. The commands are
 * plain data; the one with behaviour is ObjectTransition, whose LegacyFix brings older effect
 * values up to date. The quoted names belong to the stored format: changing one cuts the link to
 * existing scripts, while a member can be renamed freely.
 */
#include "commands/SceneCommands.h"

namespace player {

// A macro and not a constant, because only adjacent string literals are joined by the compiler:
// SCENE2D "AddObject" becomes "Quillmark.Player.Commands.Scene2D.AddObject". The closing dot is
// part of the prefix, and the name is undefined again after the last use.
#define SCENE2D "Quillmark.Player.Commands.Scene2D."

PLAYER_DEFINE_RECORD(AddObject, SCENE2D "AddObject", Command) {
    r.field("objectID", &AddObject::objectID)
        .field("descriptionID", &AddObject::descriptionID)
        .field("condition", &AddObject::condition);
}
PLAYER_DEFINE_RECORD(RemoveObject, SCENE2D "RemoveObject", Command) { r.field("objectID", &RemoveObject::objectID); }
// Abstract: no stored name, so no file can create one.
PLAYER_DEFINE_RECORD(MoveObject, "", Command) {
    r.field("objectID", &MoveObject::objectID).field("time", &MoveObject::time).field("easing", &MoveObject::easing);
}
// Only the target place and scale are listed; objectID, time and easing come from the MoveObject
// description named as the base. Listing them here too would describe them twice.
PLAYER_DEFINE_RECORD(MoveObjectXY, SCENE2D "MoveObjectXY", MoveObject) {
    r.field("x", &MoveObjectXY::x).field("y", &MoveObjectXY::y).field("scale", &MoveObjectXY::scale);
}
PLAYER_DEFINE_RECORD(MoveObjectID, SCENE2D "MoveObjectID", MoveObject) {
    r.field("targetID", &MoveObjectID::targetID).field("anchor", &MoveObjectID::anchor);
}
// Built on Command and not on MoveObject, so it has a time but no easing, and a cast to MoveObject
// does not match it.
PLAYER_DEFINE_RECORD(FollowObject, SCENE2D "FollowObject", Command) {
    r.field("objectID", &FollowObject::objectID)
        .field("targetID", &FollowObject::targetID)
        .field("anchor", &FollowObject::anchor)
        .field("time", &FollowObject::time);
}
PLAYER_DEFINE_RECORD(AnimateObject, SCENE2D "AnimateObject", Command) {
    r.field("objectID", &AnimateObject::objectID)
        .field("animation", &AnimateObject::animation)
        .field("weight", &AnimateObject::weight)
        .field("track", &AnimateObject::track)
        .field("time", &AnimateObject::time);
}
// The variables are kept as text pairs in an OrderedMap, so numeric values also stay text in the
// command.
PLAYER_DEFINE_RECORD(SetObjectVars, SCENE2D "SetObjectVars", Command) {
    r.field("objectID", &SetObjectVars::objectID).field("variables", &SetObjectVars::variables);
}
PLAYER_DEFINE_RECORD(SetObjectColor, SCENE2D "SetObjectColor", Command) {
    r.field("objectID", &SetObjectColor::objectID)
        .field("r", &SetObjectColor::r)
        .field("g", &SetObjectColor::g)
        .field("b", &SetObjectColor::b)
        .field("saturation", &SetObjectColor::saturation)
        .field("time", &SetObjectColor::time);
}
PLAYER_DEFINE_RECORD(FlipObject, SCENE2D "FlipObject", Command) { r.field("objectID", &FlipObject::objectID); }
PLAYER_DEFINE_RECORD(PushObjectFront, SCENE2D "PushObjectFront", Command) {
    r.field("objectID", &PushObjectFront::objectID);
}

// The unnamed parameter only picks the overload; its value is not used. The table is built once,
// on the first call, and the returned reference stays valid afterwards. Its numbers have to match
// the enum in the header, and FadeIn and FadeOut stay listed because older scripts still hold
// them.
const EnumInfo& DescribeEnum(ObjectTransition::Type) {
    static const EnumInfo info{"Type",
                               SCENE2D "ObjectTransition+Type",
                               {{"FadeIn", 0},
                                {"FadeOut", 1},
                                {"Fade", 2},
                                {"Blur", 3},
                                {"Flip", 4},
                                {"PopBottom", 5},
                                {"PopLeft", 6},
                                {"PopRight", 7},
                                {"WipeBottom", 8},
                                {"WipeLeft", 9},
                                {"WipeRight", 10}}};
    return info;
}

// Changes this command in place, so the list that holds it sees the new values as well. A stored
// FadeOut (1) ends as Fade (2) with outTransition true; a FadeIn (0) ends as Fade with
// outTransition as it was stored; other effects pass through unchanged. A second call finds Fade
// and alters nothing, so repeated calls do no harm.
std::shared_ptr<Command> ObjectTransition::LegacyFix() {
    if (type == Type::FadeOut) {
        type = Type::Fade;
        outTransition = true;
    } else if (type == Type::FadeIn) {
        type = Type::Fade;
    }
    // Needs an owning std::shared_ptr: the result shares ownership with it instead of starting a
    // second, separate count.
    return shared_from_this();
}

PLAYER_DEFINE_RECORD(ObjectTransition, SCENE2D "ObjectTransition", Command) {
    r.field("objectID", &ObjectTransition::objectID)
        .field("time", &ObjectTransition::time)
        .field("type", &ObjectTransition::type)
        .field("outTransition", &ObjectTransition::outTransition);
}
PLAYER_DEFINE_RECORD(SetObjectClickable, SCENE2D "SetObjectClickable", Command) {
    r.field("objectID", &SetObjectClickable::objectID).field("nextID", &SetObjectClickable::nextID);
}
// Abstract: no stored name, so no file can create one.
PLAYER_DEFINE_RECORD(MoveCamera, "", Command) {
    r.field("time", &MoveCamera::time).field("easing", &MoveCamera::easing);
}
PLAYER_DEFINE_RECORD(MoveCameraXY, SCENE2D "MoveCameraXY", MoveCamera) {
    r.field("x", &MoveCameraXY::x).field("y", &MoveCameraXY::y).field("scale", &MoveCameraXY::scale);
}
PLAYER_DEFINE_RECORD(MoveCameraID, SCENE2D "MoveCameraID", MoveCamera) {
    r.field("targetID", &MoveCameraID::targetID).field("anchor", &MoveCameraID::anchor);
}
// Third level of the chain: time and easing come from MoveCamera, targetID and anchor from
// MoveCameraID. A cast to MoveCameraID matches this type too, so code that tells the two apart has
// to test for MoveCameraIDS first.
PLAYER_DEFINE_RECORD(MoveCameraIDS, SCENE2D "MoveCameraIDS", MoveCameraID) {
    r.field("scale", &MoveCameraIDS::scale);
}
PLAYER_DEFINE_RECORD(CameraFollow, SCENE2D "CameraFollow", Command) {
    r.field("targetID", &CameraFollow::targetID)
        .field("anchor", &CameraFollow::anchor)
        .field("time", &CameraFollow::time);
}
// Takes a list of layers, as CameraColor does, whereas Particles and Video name a single one.
PLAYER_DEFINE_RECORD(ShakeCamera, SCENE2D "ShakeCamera", Command) {
    r.field("layers", &ShakeCamera::layers)
        .field("amountX", &ShakeCamera::amountX)
        .field("amountY", &ShakeCamera::amountY)
        .field("time", &ShakeCamera::time);
}
PLAYER_DEFINE_RECORD(CameraColor, SCENE2D "CameraColor", Command) {
    r.field("layers", &CameraColor::layers)
        .field("r", &CameraColor::r)
        .field("g", &CameraColor::g)
        .field("b", &CameraColor::b)
        .field("saturation", &CameraColor::saturation)
        .field("time", &CameraColor::time);
}
PLAYER_DEFINE_RECORD(Particles, SCENE2D "Particles", Command) {
    r.field("path", &Particles::path)
        .field("atlasPath", &Particles::atlasPath)
        .field("emitter", &Particles::emitter)
        .field("layer", &Particles::layer)
        .field("x", &Particles::x)
        .field("y", &Particles::y)
        .field("scale", &Particles::scale)
        .field("rotation", &Particles::rotation);
}
PLAYER_DEFINE_RECORD(Video, SCENE2D "Video", Command) {
    r.field("path", &Video::path).field("layer", &Video::layer);
}

#undef SCENE2D

}  // namespace player
