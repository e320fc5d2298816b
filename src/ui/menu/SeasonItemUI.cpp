/*
 * Fills one season tile with its title and picture, marks it when selected, and runs its action on
 * a tap.
 */
#include "ui/menu/SeasonItemUI.h"

#include "ui/NoBreakSpaces.h"

namespace player {

void SeasonItemUI::SetTitle(const std::optional<std::string>& title) {
    bool has = title && !title->empty();
    if (platform::Object* rect = _titleRect.get()) rect->SetActive(has);
    if (has)
        if (platform::ui::Text* text = _title.get()) text->SetText(NoBreakSpaces(*title));
}

void SeasonItemUI::SetThumbnail(std::shared_ptr<platform::Texture> texture) {
    platform::ui::Image* image = _image.get();
    if (!image) return;
    bool real = texture != nullptr;
    if (!real) texture = platform::Texture2D::blackTexture();
    // The size is read here because the next statement moves the texture away.
    platform::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    image->SetSprite(platform::Sprite::Create(std::move(texture), whole, {0.5f, 0.5f}, 1.0f, 0,
                                              platform::SpriteMeshType::FullRect));
    image->SetPreserveAspect(real);
}

void SeasonItemUI::SetSelected(bool selected) {
    selected_ = selected;
    if (platform::Object* frame = _selectionRect.get()) frame->SetActive(selected);
}

void SeasonItemUI::OnClick() {
    // Tapping the marked season does nothing. The action is copied before it runs, since it may
    // rebuild the list and destroy this tile together with onClick.
    if (selected_) return;
    if (auto action = onClick) action();
}

}  // namespace player
