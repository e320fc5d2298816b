/*
 * Shows a long list with only as many item objects as the viewport needs. Refresh works out which
 * entries are in view from the scroll position, puts items that left the range among the spares,
 * and fills new places from the spares before it instantiates the template. Rebuild resizes the
 * content and recycles every item, so all of them are placed and filled again. Entries share one
 * height, which turns a position into an index by division.
 */
#include "platform/ui/VirtualList.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

VirtualList::VirtualList(const VirtualList& o)
    : Behaviour(o),
      viewport_(o.viewport_),
      content_(o.content_),
      template_(o.template_),
      count_(o.count_),
      size_(o.size_),
      paddingTop_(o.paddingTop_),
      paddingBottom_(o.paddingBottom_) {}

void VirtualList::RemapReferences(const CloneMap& map) {
    map(viewport_);
    map(content_);
    map(template_);
}

void VirtualList::SetItemTemplate(RectTransform* r) {
    template_ = r;
    if (r) {
        // The template is only a pattern to instantiate from, so it is hidden. Its height is read
        // once, here; a null template leaves the earlier size.
        r->object()->SetActive(false);
        size_ = r->rect().height;
    }
}

float VirtualList::ViewportHeight() const {
    RectTransform* v = viewport_.get();
    return v ? v->rect().height : 0.0f;
}

float VirtualList::ContentHeight() const {
    RectTransform* c = content_.get();
    return c ? c->rect().height : 0.0f;
}

float VirtualList::ScrollPosition() const {
    RectTransform* c = content_.get();
    return c ? c->anchoredPosition().y : 0.0f;
}

void VirtualList::SetScrollPosition(float position) {
    // The content hangs from the viewport's top, so a larger y moves it up and brings later
    // entries into view.
    if (RectTransform* c = content_.get()) c->SetAnchoredPosition({c->anchoredPosition().x, position});
}

void VirtualList::Rebuild() {
    if (RectTransform* c = content_.get()) {
        // Anchored along the viewport's top, as tall as every entry and the padding.
        c->SetAnchors({0, 1}, {1, 1});
        c->SetPivot({0.5f, 1});
        // With 20 entries of 50 and paddings of 10 the height is 1020. The zero width delta makes
        // it as wide as its parent, given the stretched anchors.
        c->SetSizeDelta({0, paddingTop_ + static_cast<float>(ItemCount()) * ItemSize() + paddingBottom_});
    }
    for (auto& [index, item] : shown_)
        if (Object* o = item.get()) {
            o->SetActive(false);
            spare_.push_back(item);
        }
    shown_.clear();
    Refresh();
}

void VirtualList::Place(Object* item, int index) {
    auto* rt = item->GetComponent<RectTransform>();
    if (!rt) return;
    float size = ItemSize();
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({rt->sizeDelta().x, size});
    // Positions run downwards from the content's top, hence the minus: entry 3 at size 50 and
    // padding 10 lies at -160.
    rt->SetAnchoredPosition({rt->anchoredPosition().x, -(paddingTop_ + static_cast<float>(index) * size)});
}

void VirtualList::UpdateItemObject(Object* item, int index) {
    // Any number of the item's components may implement the interface; each is told its index.
    for (Component* c : item->GetComponents<Component>())
        if (auto* i = dynamic_cast<IVirtualListItem*>(c)) i->UpdateItem(index, *this);
}

void VirtualList::Refresh() {
    RectTransform* content = content_.get();
    RectTransform* tmpl = template_.get();
    // Done first, so that the spares taken below are not references to destroyed objects.
    std::erase_if(spare_, [](const Ref<Object>& o) { return !o; });
    int count = ItemCount();
    float size = ItemSize();
    // An empty range: when there is nothing to show, the loop below recycles every item and none
    // is added.
    int first = 0, last = -1;
    if (count > 0 && size > 0 && content && tmpl) {
        // The span of the viewport, measured from the first entry's top.
        float top = ScrollPosition() - paddingTop_;
        first = std::clamp(static_cast<int>(std::floor(std::max(0.0f, top) / size)), 0, count - 1);
        // An entry that starts exactly at the lower edge is left out. With size 50, a viewport of
        // 200 and top = 120, first is floor(2.4) = 2 and last is ceil(6.4) - 1 = 6. The clamp
        // keeps at least one entry when scrolled past either end.
        last = std::clamp(static_cast<int>(std::ceil((top + ViewportHeight()) / size)) - 1, first, count - 1);
    }
    // Items that left the range go back to the spares.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (!it->second || it->first < first || it->first > last) {
            if (Object* o = it->second.get()) {
                o->SetActive(false);
                spare_.push_back(it->second);
            }
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        // An item still in range is neither moved nor updated; changed data needs Rebuild.
        if (shown_.count(i)) continue;
        Object* item = nullptr;
        if (!spare_.empty()) {
            item = spare_.back().get();
            spare_.pop_back();
        } else {
            item = Object::Instantiate(tmpl->object(), &content->transform());
            item->SetName(tmpl->object()->name());
        }
        Place(item, i);
        item->SetActive(true);
        shown_[i] = item;
        // Called last, when the item is placed, active and recorded under its index.
        UpdateItemObject(item, i);
    }
}

}  // namespace platform::ui
