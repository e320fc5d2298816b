/*
 * Shows the loading scene's announcements and its list, and looks after the life of a downloaded
 * picture. ShowAnnouncement loads the picture first and opens the dialog from the loader's
 * callback, falling back to a plain message when there is none to show. ShowPicture and ShowList
 * each keep a shared completion record that their handler uses to close the dialog and report
 * once.
 */
#include "ui/dialogs/LoadingModalUI.h"

#include "platform/services/Log.h"
#include "storage/resources/TextureLoader.h"

namespace player {

LoadingModalUI::ProviderFactory LoadingModalUI::announcementProviderFactory;

void LoadingModalUI::ShowAnnouncement(std::optional<std::string> caption, std::optional<std::string> message,
                                      std::optional<std::string> pictureLocation, std::function<void()> onClose) {
    if (!pictureLocation) {
        ShowMessage(std::move(caption), std::move(message), std::move(onClose));
        return;
    }
    // Made at the first announcement with a picture and kept for later ones; if the factory
    // returns null, the next such announcement asks it again.
    if (!announcementCache_ && announcementProviderFactory) announcementCache_ = announcementProviderFactory();
    if (!announcementCache_) {
        platform::Log::Warning("No source for announcement pictures; showing the announcement without its picture");
        ShowMessage(std::move(caption), std::move(message), std::move(onClose));
        return;
    }
    // The load may finish after this host is gone, so the callback holds a reference it can test
    // instead of a bare `this`.
    platform::Ref<LoadingModalUI> self(this);
    TextureLoader::Load(
        *pictureLocation,
        [self, caption, message, onClose](TextureLoader::TexturePtr picture) {
            LoadingModalUI* host = self.get();
            if (!host) {
                // With no host left to show the picture, it is released here; onClose is not run
                // in this case.
                TextureLoader::Release(picture);
                return;
            }
            if (!picture)
                host->ShowMessage(caption, message, onClose);
            else
                host->ShowPicture(caption, message, std::move(picture), onClose);
        },
        announcementCache_);
}

void LoadingModalUI::ShowPicture(std::optional<std::string> caption, std::optional<std::string> message,
                                 std::shared_ptr<platform::Texture2D> picture, std::function<void()> onClose) {
    struct Completion {
        platform::Ref<LoadingModalUI> host;
        // Weak, since the dialog already holds this record through its handler and a strong
        // pointer back would keep both alive.
        std::weak_ptr<ModalEntry> entry;
        std::function<void()> onClose;
        std::shared_ptr<platform::Texture2D> picture;
    };
    auto done = std::make_shared<Completion>();
    done->host = this;
    done->onClose = std::move(onClose);
    // Copied, not moved: the content below needs the picture too, while the record keeps it for
    // the release.
    done->picture = picture;
    auto content = std::make_shared<PrizeContent>(
        _announcement.get(), std::move(caption), std::move(message),
        [done] {
            // The order matters: the callback is taken out so a second OK finds none, the dialog
            // is closed, and then the callback runs, free to open the next dialog.
            auto handler = std::move(done->onClose);
            done->onClose = nullptr;
            LoadingModalUI* host = done->host.get();
            if (host) host->CloseModal(done->entry.lock());
            if (handler) handler();
            // Moving the picture out makes the release happen once. The view is cleared only while
            // hidden: if the callback has just opened another announcement, the view is in use
            // again and clearing it would wipe that one's picture.
            if (auto picture = std::move(done->picture)) {
                // The view lets go of it first, so nothing draws a freed texture.
                if (host)
                    if (ModalPrize* view = host->_announcement.get(); view && !view->shown()) view->SetTexture(nullptr);
                TextureLoader::Release(picture);
            }
        },
        picture);
    // Known only once the dialog is open; the handler reads it through the shared record.
    done->entry = OpenModal(content);
}

void LoadingModalUI::ShowList(std::optional<std::string> message, std::vector<std::string> options,
                              std::function<void(std::optional<std::string>)> resultHandler) {
    struct Completion {
        platform::Ref<LoadingModalUI> host;
        std::weak_ptr<ModalEntry> entry;
        std::function<void(std::optional<std::string>)> handler;
    };
    auto done = std::make_shared<Completion>();
    done->host = this;
    done->handler = std::move(resultHandler);
    auto content = std::make_shared<ListContent>(_list.get(), std::move(message), std::move(options), false,
                                                 [done](std::optional<std::string> picked) {
                                                     // Taken out before closing, so the first pick is the
                                                     // one reported and any later one finds an empty
                                                     // handler.
                                                     auto handler = std::move(done->handler);
                                                     done->handler = nullptr;
                                                     if (LoadingModalUI* host = done->host.get())
                                                         host->CloseModal(done->entry.lock());
                                                     if (handler) handler(std::move(picked));
                                                 });
    done->entry = OpenModal(content);
}

}  // namespace player
