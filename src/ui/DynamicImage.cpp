/*
 * Ties a picture's lifetime to the enabled state: enabling loads and shows it, disabling puts
 * black in its place and releases it.
 */
#include "ui/DynamicImage.h"

#include "platform/core/Object.h"
#include "platform/graphics/Sprite.h"
#include "platform/ui/Image.h"
#include "storage/resources/BuiltinResourceProvider.h"
#include "storage/resources/TextureLoader.h"

namespace player {

void DynamicImage::OnEnable() {
    // A picture still held is not loaded twice, which keeps one release for each load.
    if (texture_) return;
    // The built-in source answers inside the call, so a picture that is there is held by the time it returns.
    platform::Ref<DynamicImage> self(this);
    // The callback holds a Ref instead of a bare pointer; if the component is gone, the texture is
    // released at once.
    TextureLoader::Load(_path, [self](TextureLoader::TexturePtr texture) {
        if (DynamicImage* me = self.get())
            me->texture_ = std::move(texture);
        else
            TextureLoader::Release(texture);
    }, BuiltinResourceProvider::Shared());
    ApplyTexture(texture_);
}

void DynamicImage::OnDisable() {
    if (!texture_) return;
    // The image is switched to black first, so it no longer shows the texture when that is
    // released.
    ApplyTexture(nullptr);
    TextureLoader::Release(texture_);
    texture_.reset();
}

void DynamicImage::ApplyTexture(const std::shared_ptr<platform::Texture2D>& texture) {
    std::shared_ptr<platform::Texture> shown = texture;
    if (!shown) shown = platform::Texture2D::blackTexture();
    auto* image = object()->GetComponent<platform::ui::Image>();
    if (!image) image = object()->AddComponent<platform::ui::Image>();
    if (!image) return;
    const float w = static_cast<float>(shown->width()), h = static_cast<float>(shown->height());
    image->SetSprite(platform::Sprite::Create(shown, {0, 0, w, h}, {0.5f, 0.5f}, 1.0f, 0, platform::SpriteMeshType::FullRect));
    image->SetPreserveAspect(_keepAspect);
}

}  // namespace player
