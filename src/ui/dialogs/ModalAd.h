#pragma once

#include <functional>
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The picture dialog (an advert or announcement banner): the picture fitted to the width of `_rect`,
// keeping its proportions, with an OK (the picture itself) and a close button; answers true or false.
class ModalAd : public platform::Behaviour {
public:
    ModalAd() = default;
    ModalAd(const ModalAd& o) : Behaviour(o), _rect(o._rect), _image(o._image) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<ModalAd>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        map(_rect);
        map(_image);
    }

    platform::Ref<platform::ui::RectTransform> _rect;
    platform::Ref<platform::ui::RawImage> _image;
    std::function<void(bool)> resultHandler;

    void SetShown(bool shown);
    bool shown() const { return shown_; }
    void SetPicture(std::shared_ptr<platform::Texture> texture);
    // The image as wide as `_rect`, as high as the picture's proportions give; nothing without a picture.
    void FitPicture();
    void OnOK();
    void OnClose();

protected:
    void Start() override;

private:
    bool shown_ = false;
};

// One showing of the picture dialog. While covered or closed the view shows plain black; the record keeps
// the picture for the next Show.
class AdContent : public ModalContent {
public:
    AdContent(ModalAd* view, std::shared_ptr<platform::Texture> picture, std::function<void(bool)> resultHandler)
        : view_(view), picture_(std::move(picture)), result_(std::move(resultHandler)) {}
    void Show() override;
    void Hide() override;
    void Cancel() override;

private:
    platform::Ref<ModalAd> view_;
    std::shared_ptr<platform::Texture> picture_;
    std::function<void(bool)> result_;
};

}  // namespace player
