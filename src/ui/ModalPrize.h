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
#include "ui/ModalUI.h"

namespace player {

// The prize dialog's view (a login or chapter bonus, an announcement): caption (hidden when empty),
// message, the default prize icon or a picture given with the dialog, and an OK button; it starts hidden.
class ModalPrize : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> _message;
    platform::Ref<platform::ui::Text> _caption;
    platform::Ref<platform::ui::Text> _buttonText;  // its text is a translation key
    platform::Ref<platform::Object> _icon;
    platform::Ref<platform::ui::RawImage> _customIcon;
    std::function<void()> okHandler;

    void SetShown(bool shown);
    bool shown() const { return shown_; }
    void SetCaption(const std::optional<std::string>& text);
    void SetMessage(const std::optional<std::string>& text);
    void SetTexture(std::shared_ptr<platform::Texture> picture);
    void OnOK();

protected:
    void Start() override;

private:
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool shown_ = false;
    bool localized_ = false;
};

// One showing of the prize dialog; the back key acts as OK.
class PrizeContent : public ModalContent {
public:
    PrizeContent(ModalPrize* view, std::optional<std::string> caption, std::optional<std::string> message,
                 std::function<void()> onOK, std::shared_ptr<platform::Texture> picture = nullptr)
        : view_(view), caption_(std::move(caption)), message_(std::move(message)), onOK_(std::move(onOK)),
          picture_(std::move(picture)) {}
    void Show() override;
    void Hide() override;
    void Cancel() override;

private:
    platform::Ref<ModalPrize> view_;
    std::optional<std::string> caption_, message_;
    std::function<void()> onOK_;
    std::shared_ptr<platform::Texture> picture_;
};

}  // namespace player
