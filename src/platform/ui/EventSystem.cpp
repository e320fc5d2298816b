/*
 * Turns mouse, touch and a few keys into events on UI objects. Each Process call takes the
 * touches, or the mouse when there are none, finds the nearest object under each pointer and runs
 * press, drag, release, hover and scroll steps in that order. What a pointer pressed, drags and
 * hovers is kept per pointer id between calls, since clicks and drags span several frames.
 * Raycasters and event systems register themselves in shared lists on construction, and only the
 * first enabled event system processes input.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <climits>

#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/graphics/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

namespace {

// Built on first use, so a raycaster constructed during static initialization still finds it. It
// holds plain pointers, which is why constructors, copies included, must add themselves and the
// destructor must erase them.
std::vector<BaseRaycaster*>& Raycasters() {
    static std::vector<BaseRaycaster*> list;
    return list;
}

std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}

constexpr float kDoubleClickSeconds = 0.3f;

// Walks up from a and returns the first object that is also b or above b, so the result may be a
// or b itself. Null when either is null or they share no ancestor.
Object* CommonAncestor(Object* a, Object* b) {
    for (Object* x = a; x; x = x->parent())
        for (Object* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}

}  // namespace

// Null when the pointer is over nothing, or when the raycaster that was hit has no camera.
const Camera* PointerEventData::enterEventCamera() const {
    BaseRaycaster* m = pointerCurrentRaycast.module.get();
    return m ? m->eventCamera() : nullptr;
}

const Camera* PointerEventData::pressEventCamera() const {
    BaseRaycaster* m = pointerPressRaycast.module.get();
    return m ? m->eventCamera() : nullptr;
}

// --- BaseRaycaster ------------------------------------------------------------------------------------------

BaseRaycaster::BaseRaycaster() { Raycasters().push_back(this); }
BaseRaycaster::BaseRaycaster(const BaseRaycaster& other) : Behaviour(other) { Raycasters().push_back(this); }
BaseRaycaster::~BaseRaycaster() { std::erase(Raycasters(), this); }
const std::vector<BaseRaycaster*>& BaseRaycaster::all() { return Raycasters(); }

// --- EventSystem --------------------------------------------------------------------------------------------

EventSystem::EventSystem() { Systems().push_back(this); }
// A copy takes only the drag threshold; pointers in progress and the selection stay with the
// original.
EventSystem::EventSystem(const EventSystem& o) : Behaviour(o), dragThreshold_(o.dragThreshold_) { Systems().push_back(this); }
EventSystem::~EventSystem() { std::erase(Systems(), this); }

EventSystem* EventSystem::current() {
    for (EventSystem* e : Systems())  // the first made that is enabled
        if (e->isActiveAndEnabled()) return e;
    return nullptr;
}

// Sort order with the topmost hit first. Between different raycasters, camera depth decides, then
// sort order priority, then render order priority; hits still tied, or from the same raycaster,
// compare sortingOrder and then depth. Equal hits return false both ways, as the sort requires.
bool EventSystem::Nearer(const RaycastResult& a, const RaycastResult& b) {
    BaseRaycaster* ma = a.module.get();
    BaseRaycaster* mb = b.module.get();
    if (ma != mb && ma && mb) {
        const Camera* ca = ma->eventCamera();
        const Camera* cb = mb->eventCamera();
        if (ca && cb && ca->depth() != cb->depth()) return ca->depth() > cb->depth();
        if (ma->sortOrderPriority() != mb->sortOrderPriority()) return ma->sortOrderPriority() > mb->sortOrderPriority();
        if (ma->renderOrderPriority() != mb->renderOrderPriority())
            return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
}

void EventSystem::RaycastAll(PointerEventData& data, std::vector<RaycastResult>& results) const {
    results.clear();
    // Iterates over a copy, so a raycaster registered during a Raycast call does not invalidate
    // the loop.
    std::vector<BaseRaycaster*> raycasters = Raycasters();
    for (BaseRaycaster* r : raycasters)
        if (r && r->isActiveAndEnabled()) r->Raycast(data, results);
    // Stable, so hits that tie keep the order in which their raycasters reported them.
    std::stable_sort(results.begin(), results.end(), Nearer);
}

bool EventSystem::IsScreenPointOverGameObject(Vector2 point) const {
    PointerEventData probe;
    probe.position = point;
    std::vector<RaycastResult> results;
    RaycastAll(probe, results);
    return !results.empty();
}

// Decides once per input snapshot whether Space or Return counts as a tap at the middle of the
// screen, and gives later callers the same answer. Process and other callers can therefore ask in
// any order without pressing the default button twice.
std::optional<Vector2> EventSystem::KeyboardTap() {
    static uint64_t decidedFor = 0;
    static std::optional<Vector2> tap;
    if (decidedFor == Input::snapshot()) return tap;
    // Recorded before the button is pressed, so a call made from its handler returns the empty tap
    // instead of pressing again.
    decidedFor = Input::snapshot();
    tap.reset();
    const bool space = Input::KeyPressed(Key::Space), enter = Input::KeyPressed(Key::Return);
    if (!space && !enter) return tap;
    EventSystem* events = current();
    if (enter)
        if (Button* button = Button::DefaultOnTop()) {
            // The default button uses up the key, so no tap is reported. This comes before the
            // text field check, so Return presses such a button even while a field is focused.
            button->Press();
            return tap;
        }
    // Keys that go into a text being typed are its own.
    if (events)
        if (Object* selected = events->currentSelectedGameObject())
            if (auto* field = selected->GetComponent<InputField>(); field && field->isFocused()) return tap;
    Vector2 middle{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f};
    // UI covering the middle suppresses the tap: on a 1920x1080 screen the point tested is (960,
    // 540).
    if (events && events->IsScreenPointOverGameObject(middle)) return tap;
    tap = middle;
    return tap;
}

// Casts afresh at the pointer's present position instead of using stored hover state. Id -1 is the
// mouse; any other id must match a current touch, or the answer is false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    PointerEventData probe;
    probe.pointerId = pointerId;
    if (pointerId == -1) {
        probe.position = Input::pointerPosition();
    } else {
        bool found = false;
        for (const Touch& t : Input::touches())
            if (t.fingerId == pointerId) probe.position = t.position, found = true;
        if (!found) return false;
    }
    std::vector<RaycastResult> results;
    RaycastAll(probe, results);
    return !results.empty();
}

void EventSystem::SetSelectedGameObject(Object* object) {
    // While handlers run, nested selection changes are ignored, so OnSelect and OnDeselect cannot
    // recurse into here.
    if (processing_ || selected_.get() == object) return;
    processing_ = true;
    Object* old = selected_.get();
    // Stored before either handler runs, so OnDeselect already sees the new selection.
    selected_ = object;
    ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
    processing_ = false;
}

void EventSystem::OnDisable() {
    // Hovered objects get their exit event before the pointers are forgotten.
    for (auto& [id, data] : pointers_) HandleEnterExit(data, nullptr);
    pointers_.clear();
}

void EventSystem::Process() {
    if (current() != this) return;
    KeyboardTap();  // Return reaches a default button even when nothing asks for a tap this frame
    if (Input::touchCount() > 0) {
        for (const Touch& t : Input::touches()) {
            auto [it, fresh] = pointers_.try_emplace(t.fingerId);
            PointerEventData& data = it->second;
            data.pointerId = t.fingerId;
            // ProcessPointer takes the delta from the stored position, so a new pointer starts
            // where it is; otherwise one first seen at (300, 200) would seem to have moved that
            // far.
            if (fresh) data.position = t.position;
            bool pressed = t.phase == TouchPhase::Began;
            bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            ProcessPointer(data, pressed, released, t.position, {}, true);
            // A lifted finger's state is dropped, so a later touch with the same id starts fresh.
            if (released) pointers_.erase(t.fingerId);
        }
        // While there are touches, the mouse pointer is not processed.
        return;
    }
    auto [it, fresh] = pointers_.try_emplace(-1);
    PointerEventData& data = it->second;
    data.pointerId = -1;
    if (fresh) data.position = Input::pointerPosition();
    ProcessPointer(data, Input::PointerPressed(0), Input::PointerReleased(0), Input::pointerPosition(), Input::scrollDelta(),
                   false);
}

void EventSystem::ProcessPointer(PointerEventData& data, bool pressed, bool released, Vector2 position, Vector2 scroll,
                                 bool touch) {
    data.delta = position - data.position;
    data.position = position;
    data.scrollDelta = scroll;
    data.used = false;
    std::vector<RaycastResult> results;
    RaycastAll(data, results);
    // Only the nearest hit counts; with no hit, the object is null and the steps below have no
    // target under the pointer.
    data.pointerCurrentRaycast = results.empty() ? RaycastResult{} : results.front();
    Object* over = data.pointerCurrentRaycast.object.get();

    if (pressed) {
        data.eligibleForClick = true;
        data.delta = {};
        data.dragging = false;
        // Set again on each press, before OnInitializePotentialDrag, so that a handler can turn
        // the threshold off for this press only.
        data.useDragThreshold = true;
        data.pressPosition = position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        // A finger does not hover before it lands, so the enter events are sent here, ahead of the
        // pointer down.
        if (touch) HandleEnterExit(data, over);
        // Pressing anything that cannot be selected drops the selection.
        if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != selected_.get()) SetSelectedGameObject(nullptr);
        Object* pressedObject =
            ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        // Objects that handle clicks but not presses are remembered too, or the release would have
        // nothing to match.
        if (!pressedObject) pressedObject = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        float now = static_cast<float>(Time::unscaledTime());
        // Counts presses on the same object, timed from press to press in unscaled time: presses
        // at 0, 0.2 and 0.4 seconds give 1, 2 and 3, since each is within 0.3 of the one before.
        if (pressedObject && pressedObject == data.lastPress.get() && now - data.clickTime < kDoubleClickSeconds)
            ++data.clickCount;
        else
            data.clickCount = 1;
        data.clickTime = now;
        data.pointerPress = pressedObject;
        data.rawPointerPress = over;
        data.lastPress = pressedObject;
        // The drag target is looked up separately from the pressed object, so pressing a button
        // inside something draggable can still drag the outer object.
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        if (Object* drag = data.pointerDrag.get())
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }

    if (!released && (pressed || data.pointerDrag)) ProcessDrag(data);

    if (released) {
        Object* pressedObject = data.pointerPress.get();
        ExecuteEvents::Execute<IPointerUpHandler>(pressedObject, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        Object* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // A click needs press and release to resolve to the same handler. The pressed object is
        // already null if a drag took the press away.
        if (pressedObject && pressedObject == clickHandler && data.eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(pressedObject, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        // Only a drag that really began gets an end event; a press that stayed within the
        // threshold ends without one.
        if (Object* drag = data.pointerDrag.get(); drag && data.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        data.dragging = false;
        data.pointerDrag = nullptr;
        if (touch) {
            // A lifted finger is over nothing, so whatever it hovered is exited.
            HandleEnterExit(data, nullptr);
            return;
        }
    }
    HandleEnterExit(data, over);

    if (!(scroll == Vector2{}))
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(over, [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    Object* drag = data.pointerDrag.get();
    if (!drag) return;
    if (!data.dragging) {
        Vector2 moved = data.pressPosition - data.position;
        // Measured from the press point, not per frame: with a threshold of 10, straight moves of
        // 6, 3 and 3 begin the drag at 12. A distance equal to the threshold also begins it.
        if (data.useDragThreshold && moved.Length() < static_cast<float>(dragThreshold_)) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
    } else if (data.delta == Vector2{}) {
        // A drag under way sends nothing while the pointer is still.
        return;
    }
    // A drag ends the press: what was pressed will not be clicked.
    if (data.pointerPress.get() != drag) {
        // Applies when the press and the drag belong to different objects. One object that takes
        // both keeps its press and gets its pointer up on release.
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    // Read again because the handlers called above may have changed or cleared the drag target.
    if (Object* d = data.pointerDrag.get()) ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
}

// Sends exits from the old object upward and enters from the new one upward, both stopping at
// their common ancestor. Moving from C to D, both children of B, exits C and enters D, while B
// stays hovered without an event.
void EventSystem::HandleEnterExit(PointerEventData& data, Object* newEnter) {
    Object* oldEnter = data.pointerEnter.get();
    if (!newEnter || !oldEnter) {
        // With no new object, or no old one left, everything still listed as hovered is exited.
        // The list is copied first, so a handler that changes it does not disturb the loop.
        auto hovered = data.hovered;
        for (auto& h : hovered)
            ExecuteEvents::Execute<IPointerExitHandler>(h.get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        data.hovered.clear();
        if (!newEnter) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (oldEnter == newEnter && oldEnter) return;
    Object* common = CommonAncestor(oldEnter, newEnter);
    for (Object* t = oldEnter; t && t != common; t = t->parent()) {
        ExecuteEvents::Execute<IPointerExitHandler>(t, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        // Entries whose object no longer exists are dropped along with the one just exited.
        std::erase_if(data.hovered, [t](const Ref<Object>& r) { return r.get() == t || !r; });
    }
    data.pointerEnter = newEnter;
    for (Object* t = newEnter; t && t != common; t = t->parent()) {
        ExecuteEvents::Execute<IPointerEnterHandler>(t, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
        data.hovered.emplace_back(t);
    }
}

}  // namespace platform::ui
