#pragma once

#include "platform/core/Ref.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/ui/GraphicRaycaster.h"

namespace player {

// The raycaster of a canvas that also plays a small particle effect where each new press lands. The event
// system asks it many times per press (moves, hovers); the press's click time tells a new press from the
// rest. What lies under the pointer is the standard raycaster's answer, untouched. The press is placed
// through the canvas's camera (the main camera for a canvas without one). Each copy of the effect stays a
// child of the canvas; the template's own stop action decides whether an ended copy goes away.
class TouchEffectRaycaster : public platform::ui::GraphicRaycaster {
public:
    TouchEffectRaycaster() = default;
    TouchEffectRaycaster(const TouchEffectRaycaster& other);
    platform::Component* Clone(platform::Object& target) const override {
        return target.AddComponent<TouchEffectRaycaster>(*this);
    }
    void RemapReferences(const platform::CloneMap& map) override;

    void Raycast(platform::ui::PointerEventData& eventData, std::vector<platform::ui::RaycastResult>& results) override;

    platform::Ref<platform::ParticleSystem> effectTemplate;
    bool effectEnabled = false;
    float lastClickTime = 0;

private:
    void PlayEffectAt(platform::Vector2 screenPosition);
};

}  // namespace player
