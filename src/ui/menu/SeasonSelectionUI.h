#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/menu/SeasonEntry.h"
#include "ui/menu/SeasonItemUI.h"

namespace player {

// The menu's season list: one tile per season copied from a template, in a plain container for up to
// three seasons and in a vertical scroll view for more, the season being played marked. It reports picks
// through each entry's action and never hides itself; the menu decides about its back and close buttons.
class SeasonSelectionUI : public platform::Behaviour {
public:
    static constexpr size_t kMaxUnscrolled = 3;

    platform::Ref<platform::ui::Text> _title;  // its text is a translation key
    platform::Ref<platform::ui::RectTransform> _content;
    platform::Ref<platform::ui::ScrollRect> _scroll;
    platform::Ref<SeasonItemUI> _item;
    platform::Ref<platform::Object> _backBtn;
    platform::Ref<platform::Object> _closeBtn;

    // Rebuilds every tile; the selection made before is kept. None leaves the screen empty.
    void SetSeasons(const std::optional<std::vector<SeasonEntry>>& entries);
    void SetSelected(std::optional<std::string> id);
    void SetShown(bool shown);
    bool shown() const { return shown_; }
    void SetClosable(bool closable);
    bool closable() const { return closable_; }
    void SetBackVisible(bool visible);
    // At the end of this frame, the scroll view back at its top; nothing while the screen is hidden.
    void ScrollTo();

    const std::vector<SeasonItem>& items() const { return items_; }
    const std::optional<std::string>& selectedId() const { return selectedId_; }

protected:
    void Start() override;
    void OnEnable() override { ScrollTo(); }

private:
    void EnsurePrototypes();
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool localized_ = false;
    platform::Routine ScrollAtEndOfFrame();

    platform::Ref<platform::Object> prototypeRoot_;
    std::vector<SeasonItem> items_;
    std::optional<std::string> selectedId_;
    bool shown_ = false;
    bool closable_ = false;
};

// Deactivates, then destroys, every child of the object.
void DestroyChildren(platform::Object* parent);

}  // namespace player
