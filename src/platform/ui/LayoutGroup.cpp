/*
 * Measures and places children in a row or a column, and fits a rectangle to its own content. Both
 * directions share one code path: an axis is either along the group, where children add up, or
 * across it, where the largest child counts. CalcAlongAxis stores an axis's totals, and
 * SetChildrenAlongAxis later reads them to share out the actual size, so the input call for an
 * axis must come before the layout call for it. ChildSizes and Children serve both steps, which
 * keeps measuring and placing in agreement.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

namespace platform::ui {

// The placing methods use the RectTransform without a null test, so it has to exist from
// construction on.
HorizontalOrVerticalLayoutGroup::HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {
    EnsureRectTransform(object());
}

std::vector<RectTransform*> HorizontalOrVerticalLayoutGroup::Children() const {
    std::vector<RectTransform*> out;
    for (Transform* t : transform().children()) {
        Object* o = t->object();
        if (!o->activeInHierarchy()) continue;
        auto* r = o->GetComponent<RectTransform>();
        if (r && !LayoutUtility::IgnoresLayout(*r)) out.push_back(r);
    }
    if (reverse_) std::reverse(out.begin(), out.end());
    return out;
}

// An uncontrolled child reports its sizeDelta as both min and preferred, so it neither shrinks nor
// grows.
void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis, float& min, float& preferred,
                                                 float& flexible) const {
    bool control = axis == 0 ? controlWidth_ : controlHeight_;
    bool expand = axis == 0 ? expandWidth_ : expandHeight_;
    if (!control) {
        min = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(*child, axis);
        preferred = LayoutUtility::GetPreferredSize(*child, axis);
        flexible = LayoutUtility::GetFlexibleSize(*child, axis);
    }
    // This applies to uncontrolled children too: their slot grows with the spare space while they
    // keep their own size inside it.
    if (expand) flexible = std::max(flexible, 1.0f);
}

// In a row with padding 10 + 10, spacing 5 and child minimums 30 and 40, the minimum width is 20 +
// 35 + 45 - 5 = 95. The same row's minimum height is its tallest child's plus the vertical
// padding. With no children the totals are just the padding.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
    float padding = axis == 0 ? padding_.horizontal() : padding_.vertical();
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    // True for a column's widths and a row's heights.
    bool across = vertical_ != (axis == 1);
    auto children = Children();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        ChildSizes(child, axis, min, preferred, flexible);
        if (across) {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += preferred + spacing_;
            totalFlexible += flexible;
        }
    }
    if (!across && !children.empty()) {
        // The loop added a gap after every child, and the last one has none behind it.
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    total_[axis] = {totalMin, totalPreferred, totalFlexible};
}

float HorizontalOrVerticalLayoutGroup::AlignmentOnAxis(int axis) const {
    int a = static_cast<int>(alignment_);
    // Fractions from the left, and from the top.
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Width 200, padding 10 on each side and 80 of content, centred: the surplus is 200 - 100 = 100,
// so the content starts at 10 + 50 = 60. When the content is too big the surplus is negative and
// the overflow is split by the same fraction.
float HorizontalOrVerticalLayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding_.horizontal() : padding_.vertical());
    Rect r = GetComponent<RectTransform>()->rect();
    float available = axis == 0 ? r.width : r.height;
    float surplus = available - required;
    return (axis == 0 ? padding_.left : padding_.top) + surplus * AlignmentOnAxis(axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
    Rect r = GetComponent<RectTransform>()->rect();
    float size = axis == 0 ? r.width : r.height;
    bool control = axis == 0 ? controlWidth_ : controlHeight_;
    float alignment = AlignmentOnAxis(axis);
    bool across = vertical_ != (axis == 1);
    auto edge = axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top;
    auto children = Children();
    auto place = [&](RectTransform* child, float pos, float childSize) {
        if (control) {
            child->SetInsetAndSizeFromParentEdge(edge, pos, childSize);
        } else {
            float own = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
            // An uncontrolled child is aligned within its slot: 40 wide in a slot of 100, centred,
            // it starts 30 further in.
            child->SetInsetAndSizeFromParentEdge(edge, pos + (childSize - own) * alignment, own);
        }
    };
    if (across) {
        float inner = size - (axis == 0 ? padding_.horizontal() : padding_.vertical());
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            ChildSizes(child, axis, min, preferred, flexible);
            // With inner 80, min 20 and preferred 50, the child gets 50, or 80 if it is flexible.
            // The minimum wins even when inner is smaller, and taking the max with min keeps
            // clamp's upper bound from falling below its lower one.
            float required = std::clamp(inner, min, flexible > 0 ? std::max(min, size) : std::max(min, preferred));
            place(child, StartOffset(axis, required), required);
        }
        return;
    }
    float pos = axis == 0 ? padding_.left : padding_.top;
    float flexibleMultiplier = 0;
    const Totals& t = total_[axis];
    float surplus = size - t.preferred;
    if (surplus > 0) {
        // With no flexible child to take the surplus, it goes to the alignment instead.
        // StartOffset adds the padding itself, so it is taken off here.
        if (t.flexible == 0) pos = StartOffset(axis, t.preferred - (axis == 0 ? padding_.horizontal() : padding_.vertical()));
        else if (t.flexible > 0) flexibleMultiplier = surplus / t.flexible;
    }
    float lerp = 0;
    // Between the two totals each child gets the same fraction of its own range: totals 100 and
    // 200 in a size of 150 give 0.5, so a child asking 20 to 60 gets 40. Below the total minimum
    // the fraction stays 0 and the children overflow. Equal totals would divide by zero.
    if (t.min != t.preferred) lerp = std::clamp((size - t.min) / (t.preferred - t.min), 0.0f, 1.0f);
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        ChildSizes(child, axis, min, preferred, flexible);
        float childSize = min + (preferred - min) * lerp + flexible * flexibleMultiplier;
        place(child, pos, childSize);
        pos += childSize + spacing_;
    }
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal() { CalcAlongAxis(0); }
void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }
void HorizontalOrVerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0); }
void HorizontalOrVerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1); }

// Reads the elements on its own object, a group's totals included, so the inputs for the axis must
// already be calculated.
void ContentSizeFitter::Fit(int axis) {
    FitMode mode = axis == 0 ? horizontal_ : vertical_;
    if (mode == FitMode::Unconstrained) return;
    auto* rect = GetComponent<RectTransform>();
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis) : LayoutUtility::GetPreferredSize(*rect, axis);
    rect->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

}  // namespace platform::ui
