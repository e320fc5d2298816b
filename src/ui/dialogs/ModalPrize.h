#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Image.h"
#include "ui/dialogs/ModalMessage.h"

namespace player {

// The prize dialog's view (a login or chapter bonus, an announcement): the message dialog with the default
// prize icon, or a picture given with the dialog, above its OK button; it starts hidden.
class ModalPrize : public ModalMessage {
public:
    ModalPrize() = default;
    ModalPrize(const ModalPrize& o) : ModalMessage(o), _icon(o._icon), _customIcon(o._customIcon) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<ModalPrize>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        ModalMessage::RemapReferences(map);
        map(_icon);
        map(_customIcon);
    }

    platform::Ref<platform::Object> _icon;
    platform::Ref<platform::ui::RawImage> _customIcon;

    void SetTexture(std::shared_ptr<platform::Texture> picture);
};

// One showing of the prize dialog: a message showing with its picture, if any; the back key acts as OK.
class PrizeContent : public MessageContent {
public:
    PrizeContent(ModalPrize* view, std::optional<std::string> caption, std::optional<std::string> message,
                 std::function<void()> onOK, std::shared_ptr<platform::Texture> picture = nullptr)
        : MessageContent(view, std::move(caption), std::move(message), std::move(onOK)),
          prize_(view),
          picture_(std::move(picture)) {}
    void Show() override;

private:
    platform::Ref<ModalPrize> prize_;
    std::shared_ptr<platform::Texture> picture_;
};

}  // namespace player
