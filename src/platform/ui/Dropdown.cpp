/*
 * Keeps a chosen index into a list of options and builds the pop-up list that lets the user change
 * it. Showing copies the template under the root canvas, makes one item per option and ties each
 * item's toggle back to its index; a pick sets the value and closes the list. Value changes pass
 * through one setter that clamps, updates the caption and then reports, except that clearing the
 * options resets the value directly. The open list exists only between Show and Hide, and
 * disabling the dropdown also closes it.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"

namespace platform::ui {

namespace {

// The blocker takes presses outside the list and closes it.
class DropdownBlocker : public Behaviour, public IPointerClickHandler {
public:
    explicit DropdownBlocker(Dropdown* owner) : owner_(owner) {}
    void OnPointerClick(PointerEventData&) override {
        if (Dropdown* d = owner_.get()) d->Hide();
    }

private:
    Ref<Dropdown> owner_;
};

}  // namespace

// An open list is not copied: list_, blocker_ and items_ are left at their defaults, so the copy
// starts closed.
Dropdown::Dropdown(const Dropdown& o)
    : Selectable(o), template_(o.template_), caption_(o.caption_), itemText_(o.itemText_), options_(o.options_),
      value_(o.value_), onValueChanged_(o.onValueChanged_) {}

void Dropdown::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map(template_);
    map(caption_);
    map(itemText_);
    onValueChanged_.Remap(map);
}

void Dropdown::SetCaptionText(Text* t) {
    caption_ = t;
    RefreshShownValue();
}

// The old index is clamped to the new options and reported if that moves it: value 4 with three
// new options becomes 2. The extra refresh is needed because Set returns early when the index
// stays the same, although the text at that index may have changed.
void Dropdown::SetOptions(std::vector<OptionData> options) {
    options_ = std::move(options);
    Set(value_, true);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options_.push_back({t});
    RefreshShownValue();
}

// Resets the value without invoking onValueChanged, unlike SetOptions with an empty list.
void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
    int clamped = options_.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
    if (clamped == value_) return;
    // The value and caption are updated before listeners run, so a listener that reads them sees
    // the new choice.
    value_ = clamped;
    RefreshShownValue();
    if (notify) onValueChanged_.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    if (Text* c = caption_.get())
        c->SetText(value_ >= 0 && static_cast<size_t>(value_) < options_.size() ? options_[static_cast<size_t>(value_)].text : "");
}

std::vector<Toggle*> Dropdown::ListItems() const {
    std::vector<Toggle*> out;
    for (const auto& t : items_)
        if (Toggle* toggle = t.get()) out.push_back(toggle);
    return out;
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable() || !isActiveAndEnabled()) return;
    Show();
}

void Dropdown::Show() {
    RectTransform* tmpl = template_.get();
    if (IsExpanded() || !tmpl || !isActiveAndEnabled()) return;
    Toggle* itemToggle = nullptr;
    // The toggle above the item label marks the item to repeat; without a label or such a toggle,
    // the first toggle found in the template is used, even if inactive.
    if (Text* it = itemText_.get()) itemToggle = it->GetComponentInParent<Toggle>(true);
    if (!itemToggle) itemToggle = tmpl->object()->GetComponentInChildren<Toggle>(true);
    if (!itemToggle) return;
    Canvas* canvas = GetComponentInParent<Canvas>(true);
    Transform* root = canvas ? &canvas->rootCanvas()->transform() : &transform();

    // A blocker over the whole canvas, then the list over it, both drawn last.
    Object* blocker = Object::Create("Blocker", root);
    auto* brt = EnsureRectTransform(blocker);
    brt->Stretch();
    blocker->AddComponent<Image>()->SetColor({0, 0, 0, 0});
    blocker->AddComponent<DropdownBlocker>(this);
    blocker_ = blocker;

    Object* list = Object::Instantiate(tmpl->object(), root);
    list->SetName("Dropdown List");
    // IsExpanded reads list_, so from here a second Show returns early and Hide can remove both
    // objects.
    list_ = list;
    // Where the template is and as large, whatever the parent it now hangs under.
    if (auto* lrt = list->GetComponent<RectTransform>()) {
        Rect size = tmpl->rect();
        lrt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        lrt->SetSizeDelta({size.width, size.height});
        // Measure first, then correct: at anchored position zero, with the layout forced up to
        // date, the local position shows where the list lands. If that is x = 20 and the template
        // sits at x = 120 in the root's space, the list is moved by 100.
        lrt->SetAnchoredPosition({});
        lrt->ForceUpdateRectTransforms();
        Vector3 wanted = root->InverseTransformPoint(tmpl->transform().position());
        Vector3 now = list->transform().localPosition();
        lrt->SetAnchoredPosition({wanted.x - now.x, wanted.y - now.y});
    }

    // The copy of the item in the list becomes the first item; the others are copies of it.
    Object* itemInList = nullptr;
    {
        // Records the sibling index at each level from the item up to the template, then replays
        // them in reverse from the list. This finds the matching object because the list is a copy
        // of the template; an item that is the template itself gives an empty path and so the
        // list.
        std::vector<int> path;
        for (Object* o = itemToggle->object(); o && o != tmpl->object(); o = o->parent())
            path.push_back(o->transform().GetSiblingIndex());
        Object* o = list;
        for (auto it = path.rbegin(); it != path.rend() && o; ++it) o = o->GetChild(*it);
        itemInList = o;
    }
    if (!itemInList) {
        Hide();
        return;
    }
    Transform* itemParent = itemInList->transform().parent();
    items_.clear();
    std::vector<Object*> made;
    // All copies are made before any item is renamed, moved or given a listener, so each starts
    // from the same untouched item.
    for (size_t i = 0; i < options_.size(); ++i) made.push_back(i == 0 ? itemInList : Object::Instantiate(itemInList, itemParent));
    if (options_.empty()) itemInList->SetActive(false);
    float itemHeight = itemInList->GetComponent<RectTransform>() ? itemInList->GetComponent<RectTransform>()->rect().height : 0;
    for (size_t i = 0; i < made.size(); ++i) {
        Object* item = made[i];
        item->SetActive(true);
        item->SetName("Item " + std::to_string(i) + ": " + options_[i].text);
        if (auto* rt = item->GetComponent<RectTransform>()) {
            Vector2 p = rt->anchoredPosition();
            // The copies share the first item's position, so item i goes i heights lower: with
            // height 20, item 3 sits 60 below the first.
            rt->SetAnchoredPosition({p.x, p.y - itemHeight * static_cast<float>(i)});
        }
        auto* toggle = item->GetComponent<Toggle>();
        if (!toggle) toggle = item->GetComponentInChildren<Toggle>(true);
        if (auto* label = item->GetComponentInChildren<Text>(true)) label->SetText(options_[i].text);
        if (toggle) {
            // Marks the current choice quietly, since filling the list is not a pick.
            toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
            int index = static_cast<int>(i);
            Ref<Dropdown> self(this);
            toggle->onValueChanged().RemoveAllPersistentListeners();
            // The index is captured by value because the loop has moved on when a toggle fires,
            // and the dropdown is looked up through its Ref at that time.
            toggle->onValueChanged().AddListener([self, index](bool) {
                if (Dropdown* d = self.get()) d->OnItemPicked(index);
            });
            items_.emplace_back(toggle);
        }
    }
    // The list's content grows with the items below the first.
    if (auto* content = itemParent->object()->GetComponent<RectTransform>()) {
        Vector2 size = content->sizeDelta();
        // The content already has room for one item, so five items of height 20 add 80; one item
        // or none adds nothing.
        content->SetSizeDelta({size.x, size.y + itemHeight * static_cast<float>(std::max<size_t>(1, made.size()) - 1)});
    }
    list->SetActive(true);
}

// Listeners of the value run while the list is still open. Picking the current option reports
// nothing but still closes the list.
void Dropdown::OnItemPicked(int index) {
    SetValue(index);
    Hide();
}

// The references are dropped at once, so IsExpanded is false and ListItems is empty on return,
// whenever the objects themselves go away.
void Dropdown::Hide() {
    Destroy(list_.get());
    Destroy(blocker_.get());
    list_.Reset();
    blocker_.Reset();
    items_.clear();
}

// The list normally hangs under the root canvas rather than under this object, so disabling the
// dropdown would not hide it by itself.
void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

}  // namespace platform::ui
