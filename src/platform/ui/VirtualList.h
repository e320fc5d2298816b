#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

class VirtualList;

// An item of a virtual list: told which entry it now shows.
class IVirtualListItem {
public:
    virtual ~IVirtualListItem() = default;
    virtual void UpdateItem(int index, VirtualList& list) = 0;
};

// A vertical list of many entries of one height that keeps only the items on screen: copies of a
// template, recycled as the list scrolls, each told its entry's index. The content is as tall as all
// entries and the padding above and below them; entry i stands the top padding and i item heights below
// its top. What it asks (count, item size, viewport and
// content heights, scroll position: how far the content's top has moved up past the viewport's top)
// derived lists may answer themselves; by default they come from the fields set here.
class VirtualList : public Behaviour {
public:
    VirtualList() = default;
    VirtualList(const VirtualList& other);
    Component* Clone(Object& target) const override { return target.AddComponent<VirtualList>(*this); }
    void RemapReferences(const CloneMap& map) override;

    RectTransform* viewport() const { return viewport_.get(); }
    void SetViewport(RectTransform* r) { viewport_ = r; }
    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* r) { content_ = r; }
    // The item to copy; kept inactive, its copies are shown.
    RectTransform* itemTemplate() const { return template_.get(); }
    void SetItemTemplate(RectTransform* r);
    void SetItemCount(int count) { count_ = count < 0 ? 0 : count; }
    void SetItemSize(float size) { size_ = size; }
    // Room above the first entry and below the last, inside the content.
    void SetPadding(float top, float bottom) {
        paddingTop_ = std::max(0.0f, top);
        paddingBottom_ = std::max(0.0f, bottom);
    }
    float paddingTop() const { return paddingTop_; }

    virtual int ItemCount() const { return count_; }
    virtual float ItemSize() const { return size_; }
    virtual float ViewportHeight() const;
    virtual float ContentHeight() const;
    virtual float ScrollPosition() const;
    virtual void SetScrollPosition(float position);

    // The count or the entries changed: the content is resized and every shown item told again.
    void Rebuild();
    // Places the items for the scroll position as it is now (done every frame).
    void Refresh();

    // The items shown, by entry index.
    const std::map<int, Ref<Object>>& shownItems() const { return shown_; }
    size_t itemObjectCount() const { return shown_.size() + spare_.size(); }

protected:
    // Tells an item which entry it shows: its IVirtualListItem, by default.
    virtual void UpdateItemObject(Object* item, int index);
    void LateUpdate() override { Refresh(); }

private:
    void Place(Object* item, int index);

    Ref<RectTransform> viewport_, content_, template_;
    int count_ = 0;
    float size_ = 40.0f;
    float paddingTop_ = 0, paddingBottom_ = 0;
    std::map<int, Ref<Object>> shown_;
    std::vector<Ref<Object>> spare_;
};

}  // namespace platform::ui
