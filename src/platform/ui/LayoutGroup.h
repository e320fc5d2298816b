#pragma once

#include <vector>

#include "platform/text/TextLayout.h"
#include "platform/ui/Layout.h"

namespace platform::ui {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Lays its children out in a row or a column inside its padding, spacing between them, lined up by the
// child alignment. With child control on an axis it sizes them from what they ask (min, then preferred,
// then a share of the rest by flexibility, forced to 1 with force expand); without it, it only places
// them. It also asks, for itself, the sum of its children (for a size fitter or a parent group).
class HorizontalOrVerticalLayoutGroup : public Behaviour, public ILayoutElement, public ILayoutGroup {
public:
    const RectOffset& padding() const { return padding_; }
    void SetPadding(RectOffset p) { padding_ = p; }
    float spacing() const { return spacing_; }
    void SetSpacing(float s) { spacing_ = s; }
    TextAnchor childAlignment() const { return alignment_; }
    void SetChildAlignment(TextAnchor a) { alignment_ = a; }
    bool childControlWidth() const { return controlWidth_; }
    bool childControlHeight() const { return controlHeight_; }
    void SetChildControlWidth(bool on) { controlWidth_ = on; }
    void SetChildControlHeight(bool on) { controlHeight_ = on; }
    bool childForceExpandWidth() const { return expandWidth_; }
    bool childForceExpandHeight() const { return expandHeight_; }
    void SetChildForceExpandWidth(bool on) { expandWidth_ = on; }
    void SetChildForceExpandHeight(bool on) { expandHeight_ = on; }
    bool reverseArrangement() const { return reverse_; }
    void SetReverseArrangement(bool on) { reverse_ = on; }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    float minWidth() const override { return total_[0].min; }
    float preferredWidth() const override { return total_[0].preferred; }
    float flexibleWidth() const override { return total_[0].flexible; }
    float minHeight() const override { return total_[1].min; }
    float preferredHeight() const override { return total_[1].preferred; }
    float flexibleHeight() const override { return total_[1].flexible; }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical);
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup& other) = default;

private:
    struct Totals {
        float min = 0, preferred = 0, flexible = 0;
    };
    std::vector<RectTransform*> Children() const;
    void ChildSizes(RectTransform* child, int axis, float& min, float& preferred, float& flexible) const;
    void CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis);
    float AlignmentOnAxis(int axis) const;
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;

    bool vertical_;
    RectOffset padding_;
    float spacing_ = 0;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool controlWidth_ = true, controlHeight_ = true;
    bool expandWidth_ = true, expandHeight_ = true;
    bool reverse_ = false;
    Totals total_[2];
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    HorizontalLayoutGroup(const HorizontalLayoutGroup& o) = default;
    Component* Clone(Object& target) const override { return target.AddComponent<HorizontalLayoutGroup>(*this); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    VerticalLayoutGroup(const VerticalLayoutGroup& o) = default;
    Component* Clone(Object& target) const override { return target.AddComponent<VerticalLayoutGroup>(*this); }
};

// Sizes its own rectangle to what its object's elements ask (a text's preferred size, a group's sum).
class ContentSizeFitter : public Behaviour, public ILayoutSelfController {
public:
    enum class FitMode : int32_t { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() { EnsureRectTransform(object()); }
    ContentSizeFitter(const ContentSizeFitter& o) = default;
    Component* Clone(Object& target) const override { return target.AddComponent<ContentSizeFitter>(*this); }

    FitMode horizontalFit() const { return horizontal_; }
    FitMode verticalFit() const { return vertical_; }
    void SetHorizontalFit(FitMode m) { horizontal_ = m; }
    void SetVerticalFit(FitMode m) { vertical_ = m; }

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

private:
    void Fit(int axis);
    FitMode horizontal_ = FitMode::Unconstrained;
    FitMode vertical_ = FitMode::Unconstrained;
};

}  // namespace platform::ui
