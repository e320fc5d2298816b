/*
 * Builds the season tiles from a template and keeps one marked as selected. SetSeasons clears both
 * containers, picks one by the number of entries, fills it with copies and puts the mark back. The
 * template is first moved out of the way, once, by whichever of Start and SetSeasons comes first.
 */
#include "ui/menu/SeasonSelectionUI.h"

#include "text/I18N.h"

namespace player {

void DestroyChildren(platform::Object* parent) {
    if (!parent) return;
    for (platform::Object* child : parent->children()) {
        child->SetActive(false);
        platform::Destroy(child);
    }
}

// Were the template still inside a container, SetSeasons would destroy it with the old tiles. It
// is active itself but unseen under the inactive root, so its copies need no activation of their
// own.
void SeasonSelectionUI::EnsurePrototypes() {
    if (prototypeRoot_) return;
    platform::Object* root = platform::Object::Create("prototype root", object()->parent());
    root->SetActive(false);
    prototypeRoot_ = root;
    if (SeasonItemUI* item = _item.get()) {
        item->transform().SetParent(&root->transform(), false);
        item->object()->SetActive(true);
    }
}

void SeasonSelectionUI::SetSeasons(const std::optional<std::vector<SeasonEntry>>& entries) {
    items_.clear();
    EnsurePrototypes();
    if (platform::ui::RectTransform* content = _content.get()) DestroyChildren(content->object());
    platform::ui::ScrollRect* scroll = _scroll.get();
    if (scroll && scroll->content()) DestroyChildren(scroll->content()->object());
    if (!entries) return;

    platform::ui::RectTransform* parent = nullptr;
    // Three entries go to the plain container, four to the scroll view.
    if (entries->size() > kMaxUnscrolled) {
        if (scroll) {
            parent = scroll->content();
            scroll->object()->SetActive(true);
        }
        ScrollTo();
    } else {
        parent = _content.get();
        if (scroll) scroll->object()->SetActive(false);
    }
    SeasonItemUI* prototype = _item.get();
    if (!prototype || !parent) return;
    for (const SeasonEntry& entry : *entries) {
        SeasonItemUI* tile = platform::Object::Instantiate(prototype, &parent->transform());
        if (!tile) continue;
        tile->SetTitle(entry.title);
        tile->SetThumbnail(entry.thumbnail);
        tile->onClick = entry.onSelect;
        items_.push_back({entry.id, tile});
    }
    // New tiles start unmarked, so the remembered selection is applied again.
    SetSelected(selectedId_);
}

void SeasonSelectionUI::SetSelected(std::optional<std::string> id) {
    selectedId_ = std::move(id);
    // Every tile is set, which also removes the old mark; with no id, or one not in the list, none
    // stays marked.
    for (SeasonItem& item : items_)
        if (SeasonItemUI* view = item.view.get()) view->SetSelected(selectedId_ && item.id == *selectedId_);
}

void SeasonSelectionUI::SetShown(bool shown) {
    if (shown) Localize();
    shown_ = shown;
    object()->SetActive(shown);
}

void SeasonSelectionUI::SetClosable(bool closable) {
    closable_ = closable;
    if (platform::Object* button = _closeBtn.get()) button->SetActive(closable);
}

void SeasonSelectionUI::SetBackVisible(bool visible) {
    if (platform::Object* button = _backBtn.get()) button->SetActive(visible);
}

void SeasonSelectionUI::ScrollTo() {
    // Nothing is lost by skipping this while hidden, as OnEnable asks again.
    if (!object()->activeInHierarchy()) return;
    StartRoutine(ScrollAtEndOfFrame());
}

platform::Routine SeasonSelectionUI::ScrollAtEndOfFrame() {
    // The tiles made this frame are laid out by then.
    co_await platform::Wait::EndOfFrame();
    if (platform::ui::ScrollRect* scroll = _scroll.get()) scroll->SetVerticalNormalizedPosition(1);
}

void SeasonSelectionUI::Start() {
    EnsurePrototypes();
    Localize();
}

void SeasonSelectionUI::Localize() {
    if (localized_) return;
    localized_ = true;
    I18N::Register(_title.get());
}

}  // namespace player
