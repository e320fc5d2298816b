#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "ui/dialogs/ModalAd.h"
#include "ui/dialogs/ModalConfirm.h"
#include "ui/dialogs/ModalInput.h"
#include "ui/dialogs/ModalList.h"
#include "ui/dialogs/ModalNotEnoughRuby.h"
#include "ui/dialogs/ModalNotEnoughTicket.h"
#include "ui/dialogs/ModalPrize.h"
#include "ui/dialogs/ModalReview.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The menu's dialog host: one typed operation per dialog of the menu. Each opens its dialog over the
// ones already open and closes it on the dialog's first result, then hands the result on once; later
// results of that showing run nothing. Texts are final display texts except where a key is named.
class MenuModalUI : public ModalUI {
public:
    platform::Ref<ModalList> _list;
    platform::Ref<ModalInput> _input;
    platform::Ref<ModalPrize> _prizeRuby;
    platform::Ref<ModalNotEnoughRuby> _notEnoughRuby;
    platform::Ref<ModalNotEnoughTicket> _notEnoughTicket;
    platform::Ref<ModalReview> _review;
    platform::Ref<ModalConfirm> _confirm;
    platform::Ref<ModalAd> _ad;

    using TextHandler = std::function<void(std::optional<std::string>)>;

    void ShowList(std::optional<std::string> message, std::vector<std::string> options, TextHandler resultHandler);
    void ShowNameInput(std::optional<std::string> message, std::optional<std::string> initialValue, int maxLength,
                       bool closable, TextHandler resultHandler);
    void ShowConfirm(std::optional<std::string> caption, std::optional<std::string> message,
                     std::function<void(bool)> resultHandler);
    void ShowLoginBonus(int rubies, std::function<void()> onOK);
    void ShowEpisodeBonus(int rubies, std::function<void()> onOK);
    // No message: the translation of "MS_NOT_ENOUGH_RUBY".
    void ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> resultHandler);
    // No message: the translation of "GET_TICKET_NOW".
    void ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> resultHandler);
    void ShowReview(std::function<void(int)> resultHandler);
    // Without a picture nothing opens and the answer is false at once. The host takes the picture and
    // frees it once the answer is handed on (built-in textures are never freed).
    void ShowAd(std::shared_ptr<platform::Texture> picture, std::function<void(bool)> resultHandler);

private:
    void ShowPrize(const char* captionKey, const char* oneKey, const char* manyKey, int rubies, std::function<void()> onOK);
};

}  // namespace player
