/*
 * Finds the graphics of a root canvas under a pointer by testing them in drawing order, then turns
 * the new hits round. The tests narrow step by step: raycast target, rectangle, clipping, then the
 * graphic's own shape.
 */
#include "platform/ui/GraphicRaycaster.h"

#include <algorithm>
#include <climits>

namespace platform::ui {

const Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    // Anything but an overlay canvas gets INT_MIN, whatever its own sorting order, which leaves
    // the front to the overlays.
    return c && c->renderMode() == RenderMode::ScreenSpaceOverlay ? c->sortingOrder() : INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const { return sortOrderPriority(); }

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c || !c->isDrawn() || !c->isRootCanvas()) return;
    const Camera* camera = eventCamera();
    c->UpdateLayout();  // elements where they will be drawn, whenever in the frame this is asked
    std::vector<Graphic*> graphics = c->GraphicsInOrder();
    // The list may already hold other hits; only those added from here on are reversed below.
    size_t first = results.size();
    for (size_t i = 0; i < graphics.size(); ++i) {
        Graphic* g = graphics[i];
        if (!g->raycastTarget()) continue;
        RectTransform* rt = g->rectTransform();
        if (!RectTransformUtility::RectangleContainsScreenPoint(*rt, eventData.position, camera)) continue;
        if (!PassesClipping(g->object(), eventData.position, camera)) continue;
        if (!g->Raycast(eventData.position, camera)) continue;
        RaycastResult r;
        r.object = g->object();
        r.module = this;
        r.sortingOrder = c->sortingOrder();
        // The index counts skipped graphics too: hits at 0 and 2 keep those depths and are listed
        // as 2, 0.
        r.depth = static_cast<int>(i);
        r.screenPosition = eventData.position;
        results.push_back(r);
    }
    // Nearest first: the one drawn last.
    std::reverse(results.begin() + static_cast<std::ptrdiff_t>(first), results.end());
}

}  // namespace platform::ui
