/*
 * Runs the layout pass over a tree of rectangles and answers what a rectangle asks for in size. A
 * rebuild walks the active tree four times: inputs from the leaves up, then controllers from the
 * top down, first for widths and then for heights. Controllers can read the wishes gathered by the
 * input walk through LayoutUtility, which boils the enabled elements on an object down to one
 * answer. No result is kept here, so an element that computes its totals in the input walk answers
 * with those of the last walk.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <functional>

namespace platform::ui {

namespace {

// The highest-priority answer of the elements on the object that says something, else `fallback`.
float Property(const RectTransform& rect, const std::function<float(const ILayoutElement&)>& get, float fallback) {
    float value = fallback;
    int priority = -1000000;
    bool found = false;
    for (Component* c : rect.object()->GetComponents<Component>()) {
        auto* e = dynamic_cast<ILayoutElement*>(c);
        if (!e) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
        float v = get(*e);
        // Silence is skipped before priorities are compared, so a LayoutElement left at -1 does
        // not hide what a lower-priority element says. With 50 at priority 0 and 30 at priority 1
        // the answer is 30; with both at the same priority the larger, 50, wins.
        if (v < 0) continue;
        int p = e->layoutPriority();
        if (!found || p > priority) {
            value = v;
            priority = p;
            found = true;
        } else if (p == priority && v > value) {
            value = v;
        }
    }
    return value;
}

// A child that is inactive or has no RectTransform is left out, and since the walks recurse
// through this list, so is everything below it.
std::vector<RectTransform*> ChildRects(RectTransform* rect) {
    std::vector<RectTransform*> out;
    for (Transform* t : rect->transform().children())
        if (t->object()->activeInHierarchy())
            if (auto* r = t->object()->GetComponent<RectTransform>()) out.push_back(r);
    return out;
}

// The components of type T that take part: a Behaviour has to be active and enabled, while a
// component that is no Behaviour has no such state and is taken as it is.
template <class T>
std::vector<T*> Live(RectTransform* rect) {
    std::vector<T*> out;
    for (Component* c : rect->object()->GetComponents<Component>())
        if (auto* t = dynamic_cast<T*>(c))
            if (auto* b = dynamic_cast<Behaviour*>(c); !b || b->isActiveAndEnabled()) out.push_back(t);
    return out;
}

// Children go first because a group adds up its children's answers, which must be current by then.
void CalculateInputs(RectTransform* rect, bool horizontal) {
    if (!rect->object()->activeInHierarchy()) return;
    for (RectTransform* child : ChildRects(rect)) CalculateInputs(child, horizontal);
    for (ILayoutElement* e : Live<ILayoutElement>(rect)) {
        if (horizontal) e->CalculateLayoutInputHorizontal();
        else e->CalculateLayoutInputVertical();
    }
}

// Parents go first, the reverse of the input walk: a child group divides the size its parent has
// just given it.
void Control(RectTransform* rect, bool horizontal) {
    if (!rect->object()->activeInHierarchy()) return;
    // A rectangle sizes itself before it places its children.
    auto controllers = Live<ILayoutController>(rect);
    // The partition is stable, so within each kind the controllers still run in component order.
    std::stable_partition(controllers.begin(), controllers.end(),
                          [](ILayoutController* c) { return dynamic_cast<ILayoutSelfController*>(c) != nullptr; });
    for (ILayoutController* c : controllers) {
        if (horizontal) c->SetLayoutHorizontal();
        else c->SetLayoutVertical();
    }
    for (RectTransform* child : ChildRects(rect)) Control(child, horizontal);
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    float v = Property(rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.minWidth() : e.minHeight(); }, 0);
    return std::max(0.0f, v);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    float pref = Property(rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.preferredWidth() : e.preferredHeight(); }, 0);
    return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    float v = Property(rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.flexibleWidth() : e.flexibleHeight(); }, 0);
    return std::max(0.0f, v);
}

// One enabled ignorer that says yes is enough; a disabled one has no say.
bool LayoutUtility::IgnoresLayout(const RectTransform& rect) {
    for (Component* c : rect.object()->GetComponents<Component>())
        if (auto* i = dynamic_cast<ILayoutIgnorer*>(c))
            if (auto* b = dynamic_cast<Behaviour*>(c); (!b || b->isActiveAndEnabled()) && i->ignoreLayout()) return true;
    return false;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect || rect->destroyed()) return;
    // Positions are brought in line with the present anchors and parent sizes before any
    // controller runs.
    rect->ForceUpdateRectTransforms();
    CalculateInputs(rect, true);
    Control(rect, true);
    CalculateInputs(rect, false);
    Control(rect, false);
}

}  // namespace platform::ui
