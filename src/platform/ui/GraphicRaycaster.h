#pragma once

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace platform::ui {

// The raycaster of a canvas: the raycast targets whose rectangles hold the pointer (and are not clipped
// away there), nearest first (last drawn). Derived raycasters may do more around it.
class GraphicRaycaster : public BaseRaycaster {
public:
    GraphicRaycaster() = default;
    GraphicRaycaster(const GraphicRaycaster& other) = default;
    Component* Clone(Object& target) const override { return target.AddComponent<GraphicRaycaster>(*this); }

    void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    const Camera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;

    Canvas* canvas() const { return GetComponent<Canvas>(); }
};

}  // namespace platform::ui
