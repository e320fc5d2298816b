#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector.h"

namespace platform {
class Camera;
}  // namespace platform

namespace platform::ui {

class BaseRaycaster;

// What a raycast hit: the object, the raycaster that found it, and its order (higher is nearer the eye).
struct RaycastResult {
    Ref<Object> object;
    Ref<BaseRaycaster> module;
    int sortingOrder = 0;  // of its canvas
    int depth = 0;         // drawing order inside its canvas
    Vector2 screenPosition;
    bool isValid() const { return object.get() != nullptr; }
};

enum class PointerButton : int32_t { Left = 0, Right = 1, Middle = 2 };

// One pointer as the event system follows it: the mouse (id -1) or a finger (its id).
struct PointerEventData {
    int pointerId = -1;
    PointerButton button = PointerButton::Left;
    Vector2 position, delta, pressPosition, scrollDelta;
    float clickTime = 0;  // unscaled time of the last press
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    bool used = false;
    Ref<Object> pointerEnter;    // the element under the pointer that took its enter event
    Ref<Object> pointerPress;    // the element that took the press
    Ref<Object> rawPointerPress; // what was hit at the press
    Ref<Object> lastPress;
    Ref<Object> pointerDrag;     // the element being dragged
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<Object>> hovered;
    // The camera of the canvas under the pointer (none over the screen).
    const Camera* enterEventCamera() const;
    const Camera* pressEventCamera() const;
    void Use() { used = true; }
};

// Elements take events by deriving from these; the event goes to the nearest object, from the hit one
// up through its parents, with an enabled behaviour taking it.
class IPointerEnterHandler { public: virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class IPointerExitHandler { public: virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IInitializePotentialDragHandler { public: virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
class IScrollHandler { public: virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
class ISelectHandler { public: virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; };
class IDeselectHandler { public: virtual ~IDeselectHandler() = default; virtual void OnDeselect() = 0; };

class ExecuteEvents {
public:
    // The handler of type T on the object itself (an enabled behaviour, or a plain component).
    template <class T>
    static T* GetHandler(Object* object);
    // The first object from `start` up through its parents that has a handler of type T.
    template <class T>
    static Object* GetEventHandler(Object* start);
    // Calls `call` on every handler of type T on the object; whether there was one.
    template <class T>
    static bool Execute(Object* object, const std::function<void(T&)>& call);
    // Execute on GetEventHandler's object; that object, or null.
    template <class T>
    static Object* ExecuteHierarchy(Object* start, const std::function<void(T&)>& call);
};

// Finds what lies under a pointer; one per canvas (GraphicRaycaster), found by the event system while
// enabled.
class BaseRaycaster : public Behaviour {
public:
    ~BaseRaycaster() override;
    virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    virtual const Camera* eventCamera() const = 0;
    // Raycasters of higher priority come first whatever their elements' orders (a canvas over the
    // screen is above every canvas drawn by a camera).
    virtual int sortOrderPriority() const { return 0; }
    virtual int renderOrderPriority() const { return 0; }
    static const std::vector<BaseRaycaster*>& all();

protected:
    BaseRaycaster();
    BaseRaycaster(const BaseRaycaster& other);
};

// Turns the pointer and touches of each frame into the elements' events: enter and exit, press and
// release, click (released over what was pressed), drag (past a threshold), scroll; it keeps the
// selected element. The mouse is pointer -1; while fingers touch, only their touches are followed.
// The first enabled event system is the current one.
class EventSystem : public Behaviour {
public:
    EventSystem();
    EventSystem(const EventSystem& o);
    ~EventSystem() override;
    Component* Clone(Object& target) const override { return target.AddComponent<EventSystem>(*this); }

    static EventSystem* current();

    // Everything under a screen point, nearest first.
    void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // The order of RaycastAll: whether a lies nearer the eye than b.
    static bool Nearer(const RaycastResult& a, const RaycastResult& b);
    // Whether an element lies under a screen point.
    bool IsScreenPointOverGameObject(Vector2 point) const;

    // The keyboard, as a computer's user expects it of a phone's app: Return presses the default button
    // on top (Button::SetDefault: a dialog's OK); Space, or Return with no default button on top, is a tap
    // on the middle of the screen when no element lies there and no text is being typed. Escape is the
    // back key, which the screens read themselves. Decided once a frame, by whichever asks first (the
    // event system's update, or whoever takes taps on what lies behind the interface), so a key is never
    // taken twice: the point of this frame's tap, or nothing.
    static std::optional<Vector2> KeyboardTap();
    // Whether the pointer (-1 the mouse or the primary pointer, else a finger id) is over an element:
    // a raycast at where it is now, so the answer holds whenever in the frame it is asked.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    Object* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(Object* object);

    int pixelDragThreshold() const { return dragThreshold_; }
    void SetPixelDragThreshold(int px) { dragThreshold_ = px; }

    // One frame of input, as Update does it (tests may call it after feeding input).
    void Process();

protected:
    void Update() override { Process(); }
    void OnDisable() override;

private:
    void ProcessPointer(PointerEventData& data, bool pressed, bool released, Vector2 position, Vector2 scroll, bool touch);
    void HandleEnterExit(PointerEventData& data, Object* newEnter);
    void ProcessDrag(PointerEventData& data);

    int dragThreshold_ = 10;
    Ref<Object> selected_;
    std::map<int, PointerEventData> pointers_;
    bool processing_ = false;
};

// --- templates ---------------------------------------------------------------------------------------------

template <class T>
T* ExecuteEvents::GetHandler(Object* object) {
    if (!object || object->destroyed() || !object->activeInHierarchy()) return nullptr;
    for (Component* c : object->GetComponents<Component>()) {
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

template <class T>
Object* ExecuteEvents::GetEventHandler(Object* start) {
    for (Object* o = start; o; o = o->parent())
        if (GetHandler<T>(o)) return o;
    return nullptr;
}

template <class T>
bool ExecuteEvents::Execute(Object* object, const std::function<void(T&)>& call) {
    if (!object || object->destroyed() || !object->activeInHierarchy()) return false;
    std::vector<Ref<Component>> handlers;
    for (Component* c : object->GetComponents<Component>()) {
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
        if (dynamic_cast<T*>(c)) handlers.emplace_back(c);
    }
    for (auto& h : handlers)
        if (Component* c = h.get()) call(*dynamic_cast<T*>(c));
    return !handlers.empty();
}

template <class T>
Object* ExecuteEvents::ExecuteHierarchy(Object* start, const std::function<void(T&)>& call) {
    Object* target = GetEventHandler<T>(start);
    if (target) Execute<T>(target, call);
    return target;
}

}  // namespace platform::ui
