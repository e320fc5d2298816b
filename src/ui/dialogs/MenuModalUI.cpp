/*
 * Opens the menu's dialogs and reports each one's first result to the caller. Every method passes
 * through Open, which ties the caller's handler to a Completion record and lets a small lambda
 * build the content around an internal handler. A result then goes from the content to
 * Completion::Report, which closes the dialog and calls the caller. ShowAd adds a step after the
 * caller's handler to free its picture.
 */
#include "ui/dialogs/MenuModalUI.h"

#include "storage/resources/TextureLoader.h"
#include "text/I18N.h"
#include "util/TextFormat.h"

namespace player {

namespace {

std::string Translate(const char* key) { return I18N::GetText(I18N(std::string(key))); }

// What a dialog's showing keeps until its first result: the host, its entry and the caller's handler.
template <class... Args>
struct Completion {
    platform::Ref<ModalUI> host;
    std::weak_ptr<ModalEntry> entry;
    std::function<void(Args...)> handler;

    void Report(Args... args) {
        // Emptied before anything else runs, so a second result, even one arriving during the
        // close, reports to nobody.
        auto caller = std::move(handler);
        handler = nullptr;
        // Closing comes before the call, so the caller's handler may open the next dialog; the
        // handler still runs if the host is gone.
        if (ModalUI* h = host.get()) h->CloseModal(entry.lock());
        if (caller) caller(std::move(args)...);
    }
};

// Opens a dialog whose content `make` builds around the internal handler.
template <class... Args, class Make>
void Open(ModalUI* host, std::function<void(Args...)> handler, Make make) {
    auto done = std::make_shared<Completion<Args...>>();
    done->host = host;
    done->handler = std::move(handler);
    // The internal handler shares ownership of the record, which keeps it alive as long as the
    // content holds the handler.
    std::function<void(Args...)> internal = [done](Args... args) { done->Report(std::move(args)...); };
    // `make` runs before Open returns, which is why the callers' lambdas may capture their
    // parameters by reference and move from them. The entry is stored afterwards, for Report to
    // close.
    done->entry = host->OpenModal(make(std::move(internal)));
}

}  // namespace

void MenuModalUI::ShowList(std::optional<std::string> message, std::vector<std::string> options,
                           TextHandler resultHandler) {
    Open(this, std::move(resultHandler), [&](TextHandler internal) {
        // Passes true where the loading scene's list, which cannot be dismissed, passes false.
        return std::make_shared<ListContent>(_list.get(), std::move(message), std::move(options), true, std::move(internal));
    });
}

void MenuModalUI::ShowNameInput(std::optional<std::string> message, std::optional<std::string> initialValue,
                                int maxLength, bool closable, TextHandler resultHandler) {
    Open(this, std::move(resultHandler), [&](TextHandler internal) {
        return std::make_shared<InputContent>(_input.get(), std::move(message), std::move(initialValue), maxLength,
                                              closable, std::move(internal));
    });
}

void MenuModalUI::ShowConfirm(std::optional<std::string> caption, std::optional<std::string> message,
                              std::function<void(bool)> resultHandler) {
    Open(this, std::move(resultHandler), [&](std::function<void(bool)> internal) {
        return std::make_shared<ConfirmContent>(_confirm.get(), std::move(caption), std::move(message), std::move(internal));
    });
}

void MenuModalUI::ShowPrize(const char* captionKey, const char* oneKey, const char* manyKey, int rubies,
                            std::function<void()> onOK) {
    // The text for exactly one ruby is used as it stands, without a number; any other count, 0
    // included, is formatted into the second text, so 5 passes "5".
    std::string message = rubies == 1 ? Translate(oneKey) : FormatText(Translate(manyKey), {std::to_string(rubies)});
    Open(this, std::move(onOK), [&](std::function<void()> internal) {
        return std::make_shared<PrizeContent>(_prizeRuby.get(), Translate(captionKey), std::move(message),
                                              std::move(internal));
    });
}

void MenuModalUI::ShowLoginBonus(int rubies, std::function<void()> onOK) {
    ShowPrize("LOGIN_BONUS_TITLE", "LOGIN_BONUS_RUBY_MESSAGE", "LOGIN_BONUS_RUBIES_MESSAGE", rubies, std::move(onOK));
}

void MenuModalUI::ShowEpisodeBonus(int rubies, std::function<void()> onOK) {
    ShowPrize("CHAPTER_COMPLETE_BONUS_TITLE", "CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE",
              "CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", rubies, std::move(onOK));
}

void MenuModalUI::ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> resultHandler) {
    // Replaces a missing message only; an empty string from the caller is kept.
    if (!message) message = Translate("MS_NOT_ENOUGH_RUBY");
    Open(this, std::move(resultHandler), [&](std::function<void(bool)> internal) {
        return std::make_shared<ShortageContent>(_notEnoughRuby.get(), std::move(message), std::move(internal));
    });
}

void MenuModalUI::ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> resultHandler) {
    // As with rubies, the default text stands in for a missing message, not for an empty one.
    if (!message) message = Translate("GET_TICKET_NOW");
    Open(this, std::move(resultHandler), [&](std::function<void(bool)> internal) {
        return std::make_shared<ShortageContent>(_notEnoughTicket.get(), std::move(message), std::move(internal));
    });
}

void MenuModalUI::ShowReview(std::function<void(int)> resultHandler) {
    Open(this, std::move(resultHandler), [&](std::function<void(int)> internal) {
        return std::make_shared<ReviewContent>(_review.get(), std::move(internal));
    });
}

void MenuModalUI::ShowAd(std::shared_ptr<platform::Texture> picture, std::function<void(bool)> resultHandler) {
    if (!picture) {
        // Without a picture nothing opens, and the caller gets the same false as for an ad that
        // was not clicked.
        if (resultHandler) resultHandler(false);
        return;
    }
    // After the answer the view shows plain black (its content's hiding), so the picture can go.
    std::function<void(bool)> answer = [picture, handler = std::move(resultHandler)](bool clicked) {
        // Runs from Report, after the close: a click gives CloseModal, then handler(true), then
        // the freeing of the picture. The caller can therefore still use the picture inside its
        // handler.
        if (handler) handler(clicked);
        // Built-in textures belong to the platform and are left alone.
        if (picture->IsBuiltin()) return;
        // A Texture2D goes back through the loader, any other kind is destroyed directly.
        if (auto texture = std::dynamic_pointer_cast<platform::Texture2D>(picture))
            TextureLoader::Release(texture);
        else
            picture->Destroy();
    };
    // Hands over the wrapped `answer` in place of the caller's handler, so the picture is freed on
    // either result.
    Open(this, std::move(answer), [&](std::function<void(bool)> internal) {
        return std::make_shared<AdContent>(_ad.get(), picture, std::move(internal));
    });
}

}  // namespace player
