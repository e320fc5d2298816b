/*
 * Builds screen objects in code: a rectangle comes first, then a picture, text or button is added
 * to that rectangle's own object. The builders return plain pointers, so the caller can go on
 * adjusting the result. ConnectEventSystem hands the engine callbacks into the event system.
 */
#include "app/screens/UiKit.h"

#include "engine/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GraphicRaycaster.h"

namespace player::app {

using namespace platform::ui;

RectTransform* MakeRect(const std::string& name, platform::Transform* parent, platform::Vector2 size,
                        platform::Vector2 position, platform::Vector2 anchor) {
    auto* rt = EnsureRectTransform(platform::Object::Create(name, parent));
    // With both anchors on one point, the size delta is the full size, whatever the parent
    // measures.
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

RectTransform* MakeStretched(const std::string& name, platform::Transform* parent, float left, float bottom, float right,
                             float top) {
    auto* rt = EnsureRectTransform(platform::Object::Create(name, parent));
    rt->Stretch();
    rt->SetOffsetMin({left, bottom});
    // The upper right offset grows outward, so an inset is negative: left 40 and right 20 in a
    // parent 1080 wide leave 1020.
    rt->SetOffsetMax({-right, -top});
    return rt;
}

Image* MakeImage(RectTransform* rect, platform::Color color, bool raycastTarget) {
    auto* image = rect->object()->AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(raycastTarget);
    return image;
}

Text* MakeText(RectTransform* rect, const std::string& text, int fontSize, platform::Color color,
               platform::TextAnchor alignment) {
    auto* t = rect->object()->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetAlignment(alignment);
    // A label over a button must let presses through to the button's image.
    t->SetRaycastTarget(false);
    return t;
}

Button* MakeButton(RectTransform* rect, platform::Color color) {
    auto* button = rect->object()->AddComponent<Button>();
    button->SetTargetGraphic(MakeImage(rect, color));
    return button;
}

Canvas* BuildCanvas(const std::string& name, int sortingOrder) {
    auto* o = platform::Object::Create(name);
    auto* canvas = o->AddComponent<Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    auto* scaler = o->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(kReferenceResolution);
    // 0 follows the width alone: a 1080 × 2400 screen gets scale 1 and a canvas 2400 units high.
    scaler->SetMatchWidthOrHeight(0);
    o->AddComponent<GraphicRaycaster>();
    return canvas;
}

void ConnectEventSystem() {
    // Looked up at each call, so no pointer is kept and the answer is false while there is no
    // event system.
    Engine::SetEventSystem([](int pointerId) {
        EventSystem* events = EventSystem::current();
        return events && events->IsPointerOverGameObject(pointerId);
    });
    Engine::SetKeyboardTap([] { return EventSystem::KeyboardTap(); });
}

EventSystem* BuildEventSystem() {
    auto* events = platform::Object::Create("EventSystem")->AddComponent<EventSystem>();
    ConnectEventSystem();
    return events;
}

}  // namespace player::app
