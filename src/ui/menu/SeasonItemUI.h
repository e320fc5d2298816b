#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace player {

// One tile of the season selection: thumbnail, title (its area hidden when there is none) and the frame
// that marks the season being played. A tap on a tile other than the marked one runs its action.
class SeasonItemUI : public platform::Behaviour {
public:
    SeasonItemUI() = default;
    SeasonItemUI(const SeasonItemUI& o)
        : Behaviour(o), _titleRect(o._titleRect), _title(o._title), _image(o._image), _selectionRect(o._selectionRect) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<SeasonItemUI>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        map(_titleRect);
        map(_title);
        map(_image);
        map(_selectionRect);
    }

    platform::Ref<platform::Object> _titleRect;
    platform::Ref<platform::ui::Text> _title;
    platform::Ref<platform::ui::Image> _image;
    platform::Ref<platform::Object> _selectionRect;
    std::function<void()> onClick;

    void SetTitle(const std::optional<std::string>& title);
    // The whole texture as the tile's picture, its proportions kept; plain black stretched over the
    // picture's area when there is none.
    void SetThumbnail(std::shared_ptr<platform::Texture> texture);
    void SetSelected(bool selected);
    bool selected() const { return selected_; }
    void OnClick();

private:
    bool selected_ = false;
};

// A built tile and the season it shows.
struct SeasonItem {
    std::string id;
    platform::Ref<SeasonItemUI> view;
};

}  // namespace player
