#pragma once

#include "platform/core/Behaviour.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

// What an element asks of the layout along each axis: at least min, preferably preferred, and a share of
// the space left over by flexible (0: none). A value below 0 means the element does not say.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return 0; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return 0; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    // Of several elements on one object, the highest priority that says something is heard.
    virtual int layoutPriority() const { return 0; }
};

// Something that sizes or places rectangles: a group places its children, a self controller (a size
// fitter) sizes its own rectangle. Widths are settled before heights, so a text's height can follow the
// width it was given.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};
class ILayoutGroup : public ILayoutController {};
class ILayoutSelfController : public ILayoutController {};
// An element that asks its parent group to leave it out.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

// Sizes given by hand, over what the element's graphic asks.
class LayoutElement : public Behaviour, public ILayoutElement, public ILayoutIgnorer {
public:
    LayoutElement() { EnsureRectTransform(object()); }
    LayoutElement(const LayoutElement& o) = default;
    Component* Clone(Object& target) const override { return target.AddComponent<LayoutElement>(*this); }

    bool ignoreLayout() const override { return ignoreLayout_; }
    void SetIgnoreLayout(bool on) { ignoreLayout_ = on; }
    float minWidth() const override { return minWidth_; }
    float preferredWidth() const override { return preferredWidth_; }
    float flexibleWidth() const override { return flexibleWidth_; }
    float minHeight() const override { return minHeight_; }
    float preferredHeight() const override { return preferredHeight_; }
    float flexibleHeight() const override { return flexibleHeight_; }
    int layoutPriority() const override { return priority_; }
    void SetMinWidth(float v) { minWidth_ = v; }
    void SetPreferredWidth(float v) { preferredWidth_ = v; }
    void SetFlexibleWidth(float v) { flexibleWidth_ = v; }
    void SetMinHeight(float v) { minHeight_ = v; }
    void SetPreferredHeight(float v) { preferredHeight_ = v; }
    void SetFlexibleHeight(float v) { flexibleHeight_ = v; }
    void SetLayoutPriority(int p) { priority_ = p; }

private:
    bool ignoreLayout_ = false;
    float minWidth_ = -1, preferredWidth_ = -1, flexibleWidth_ = -1;
    float minHeight_ = -1, preferredHeight_ = -1, flexibleHeight_ = -1;
    int priority_ = 1;
};

class LayoutUtility {
public:
    // What the elements on a rectangle's object ask along an axis (0 horizontal, 1 vertical): min at
    // least 0, preferred at least min, flexible at least 0.
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static bool IgnoresLayout(const RectTransform& rect);
};

class LayoutRebuilder {
public:
    // Lays out the rectangle and everything below it now: every element's input, widths first, then
    // every controller from the top down, then the same for heights.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
};

}  // namespace platform::ui
