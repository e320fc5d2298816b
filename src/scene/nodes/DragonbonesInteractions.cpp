// Bone dragging of DragonBones nodes: the player grabs a bone's zone and pulls the bone within its limits;
// let go, it swings back like a damped spring. The pointer is read from the engine's input every frame,
// beside the scene's own input handling.
#include <algorithm>
#include <cmath>

#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "scene/Scene2D.h"
#include "scene/nodes/DragonbonesNodeInstance.h"

namespace player {

namespace db = platform::dragonbones;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Seconds per spring step. Velocities are kept per step, not per second, so another value here
// changes the speed of every swing.
constexpr float kSpringStep = 1.0f / 60.0f;

// Into [-pi, pi).
double NormalizeAngle(double a) {
    // fmod keeps the sign of its dividend, so a negative remainder has to be shifted the other
    // way. For a = 3.5, m is 0.36 and the result -2.78; for a = -3.5, m is -0.36 and the result
    // 2.78.
    double m = std::fmod(a + kPi, 2 * kPi);
    return m >= 0 ? m - kPi : m + kPi;
}

double Bounded(double value, double limit) { return value < -limit ? -limit : (value > limit ? limit : value); }

// The bone's parent up to date; its global rotation (0 for a root bone).
double ParentRotation(db::Bone& bone) {
    db::Bone* parent = bone.parent();
    if (!parent) return 0;
    parent->UpdateGlobalTransform();
    return parent->global().rotation;
}

}  // namespace

platform::Vector2 DragonbonesNodeInstance::ToArmatureSpace(platform::Vector2 screen) const {
    platform::Vector2 world = Scene2D::ScreenToWorld(screen);
    db::ArmatureComponent* component = armatureComponent.get();
    if (!component) return world;
    return component->transform().InverseTransformPoint({world.x, world.y, 0}).xy();
}

// Pointer input is applied before the spring, so a bone let go in this frame is already free to
// swing back in it.
void DragonbonesNodeInstance::UpdateInteractions(float dt) {
    if (!armatureComponent.get()) return;
    if (touchDevice) {
        for (const platform::Touch& touch : platform::Input::touches()) {
            // A resting finger adds no travel. The bone it holds keeps its pointerId, so
            // SpringStep still leaves that bone alone.
            if (touch.phase == platform::TouchPhase::Stationary) continue;
            if (touch.phase == platform::TouchPhase::Began) TouchStart(touch.fingerId, touch.position);
            // Also finds the bone that TouchStart has just given to this finger. Its lastPointer
            // equals the current position then, so the first TouchMove sees no travel.
            auto held = std::find_if(interactionStates->begin(), interactionStates->end(),
                                     [&](const InteractionState& s) { return s.pointerId == touch.fingerId; });
            if (held == interactionStates->end()) continue;
            if (touch.phase == platform::TouchPhase::Ended || touch.phase == platform::TouchPhase::Canceled)
                held->pointerId = -1;
            else
                TouchMove(*held, touch.position);
        }
    } else {
        const platform::Vector2 mouse = platform::Input::pointerPosition();
        // A press counts only inside the screen, lower edges included and upper ones not: at width
        // 800, x = 799 counts and x = 800 does not.
        if (platform::Input::PointerPressed(0) && mouse.x >= 0 && mouse.x < static_cast<float>(platform::Screen::width()) &&
            mouse.y >= 0 && mouse.y < static_cast<float>(platform::Screen::height()))
            TouchStart(0, mouse);
        // Letting go comes before the moves below, so the frame of the release no longer drags
        // anything.
        if (platform::Input::PointerReleased(0))
            for (InteractionState& state : *interactionStates) state.pointerId = -1;
        for (InteractionState& state : *interactionStates) TouchMove(state, mouse);
    }
    SpringStep(dt);
    // The offsets take effect when the armature next poses: pose it now, so a drag shows in its own frame
    // even when no animation advances the armature.
    if (db::Armature* armature = armatureComponent->armature()) armature->AdvanceTime(0);
}

void DragonbonesNodeInstance::TouchStart(int pointerId, platform::Vector2 screen) {
    const platform::Vector2 p = ToArmatureSpace(screen);
    for (InteractionState& state : *interactionStates) {
        // A bone that is already held is passed over, so a second finger can take another bone
        // whose zone overlaps it. Among free bones the first match in list order wins, and one
        // call grabs at most one.
        if (state.pointerId >= 0) continue;
        // Called for its effect, the parent's refreshed transform; the angle it returns is not
        // needed here.
        ParentRotation(*state.armatureBone);
        const db::BoneTransform& g = state.armatureBone->global();
        const auto& i = *state.interaction;
        bool grabbed = false;
        if (const auto& area = i.interactArea) {
            // The area's x and y shift its centre, not its corner. With g.x = 10, area x = 5 and w
            // = 20, left is 5 and the grab holds for 5 <= p.x < 25.
            const double left = g.x + area->x - area->w * 0.5, bottom = g.y + area->y - area->h * 0.5;
            grabbed = left <= p.x && p.x < left + area->w && bottom <= p.y && p.y < bottom + area->h;
        }
        // The circle is tried when there is no area or the area missed, and is centred on the bone
        // itself, without the area's shift. A radius up to 0.01 counts as none.
        if (!grabbed && i.interactRadius > 0.01f) {
            const double dx = p.x - g.x, dy = p.y - g.y;
            grabbed = dx * dx + dy * dy < static_cast<double>(i.interactRadius) * i.interactRadius;
        }
        if (grabbed) {
            state.pointerId = pointerId;
            state.lastPointer = p;
            return;
        }
    }
}

void DragonbonesNodeInstance::TouchMove(InteractionState& state, platform::Vector2 screen) {
    if (state.pointerId < 0) return;
    const platform::Vector2 p = ToArmatureSpace(screen);
    const double theta = ParentRotation(*state.armatureBone);
    const auto& i = *state.interaction;
    db::BoneTransform& offset = state.armatureBone->offset();
    if (i.limitX > 0.01f || i.limitY > 0.01f) {
        // In the frame of the parent bone: stiffer the nearer the limit.
        const double c = std::cos(theta), s = std::sin(theta);
        // Turns the stored offset by -theta, because the limits apply along the parent's axes; the
        // assignments to offset below turn it back. With theta at 90 degrees, the offset (0, 5)
        // gives u = 5 and v = 0.
        double u = c * offset.x + s * offset.y;
        double v = c * offset.y - s * offset.x;
        const double gain = i.weight * 0.3;
        // The pull fades linearly towards the limit. With limitX = 40, u = 20 and weight 1, kx is
        // 0.5 and gain 0.3, so 10 units of travel add 1.5 to u. A limit of 0 makes kx 0 and lets
        // Bounded hold u at 0, which locks that axis while the other one moves.
        const double kx = i.limitX > 0 ? 1 - std::fabs(u / i.limitX) : 0;
        u = Bounded(u + kx * (p.x - state.lastPointer.x) * gain, i.limitX);
        const double ky = i.limitY > 0 ? 1 - std::fabs(v / i.limitY) : 0;
        v = Bounded(v - ky * (p.y - state.lastPointer.y) * gain, i.limitY);
        offset.x = c * u - s * v;
        offset.y = s * u + c * v;
    }
    if (i.limitR > 0.01f) {
        const db::BoneTransform& g = state.armatureBone->global();
        // The pointer's angle around the bone, 0 when it is straight below. Only the difference
        // from the previous angle is used, so a bone does not jump towards the pointer when it is
        // grabbed.
        const double now = std::atan2(p.x - g.x, -(p.y - g.y));
        const double before = std::atan2(state.lastPointer.x - g.x, -(state.lastPointer.y - g.y));
        const double r = NormalizeAngle(offset.rotation - i.weight * (now - before));
        // limitR is in degrees, the offset in radians: a limitR of 45 bounds the turn at about
        // 0.785 either way.
        offset.rotation = Bounded(r, i.limitR * kPi / 180);
    }
    state.lastPointer = p;
}

void DragonbonesNodeInstance::SpringStep(float dt) {
    for (InteractionState& state : *interactionStates) {
        if (state.pointerId >= 0) continue;
        const auto& i = *state.interaction;
        db::BoneTransform& offset = state.armatureBone->offset();
        // Time too short for a whole step is carried into the next frame, which keeps the swing
        // independent of the frame rate. A dt of 0.04 runs two steps and leaves about 0.007. The
        // cap at one second keeps a long pause from running a flood of steps.
        state.stepTime += std::min(dt, 1.0f);
        while (state.stepTime > kSpringStep) {
            // Each step damps the velocity by wobbleFactor and pulls it against the offset by
            // wobbleSpeed. With 0.91 and 0.06, an offset of 10 at rest gets the velocity -0.6 and
            // becomes 9.4; the next step gives -1.11 and 8.29.
            state.velocity[0] = state.velocity[0] * i.wobbleFactor - offset.x * i.wobbleSpeed;
            state.velocity[1] = state.velocity[1] * i.wobbleFactor - offset.y * i.wobbleSpeed;
            state.velocity[2] = state.velocity[2] * i.wobbleFactor - offset.rotation * i.wobbleSpeed;
            offset.x += state.velocity[0];
            offset.y += state.velocity[1];
            offset.rotation += state.velocity[2];
            state.stepTime -= kSpringStep;
        }
    }
}

}  // namespace player
