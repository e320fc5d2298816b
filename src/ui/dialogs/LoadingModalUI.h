#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "storage/resources/ResourceProvider.h"
#include "ui/dialogs/ModalList.h"
#include "ui/dialogs/ModalPrize.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The dialog host of the loading scene: messages, announcements with a downloaded picture (in the prize
// view), and the language list, which cannot be dismissed. Announcement pictures come through a source
// that the app sets up once (a disk-cached web source over the "announcements" cache folder); without
// one, or when the picture cannot be loaded, the announcement is shown as a plain message.
class LoadingModalUI : public ModalUI {
public:
    using ProviderFactory = std::function<std::shared_ptr<ResourceProvider>()>;
    // Makes the announcement pictures' source on first use. Set by the app's composition; class-level.
    static ProviderFactory announcementProviderFactory;

    platform::Ref<ModalList> _list;
    platform::Ref<ModalPrize> _announcement;

    // The picture is freed once the dialog is closed.
    void ShowAnnouncement(std::optional<std::string> caption, std::optional<std::string> message,
                          std::optional<std::string> pictureLocation, std::function<void()> onClose);
    void ShowList(std::optional<std::string> message, std::vector<std::string> options,
                  std::function<void(std::optional<std::string>)> resultHandler);

    const std::shared_ptr<ResourceProvider>& announcementCache() const { return announcementCache_; }
    static void ResetForTests() { announcementProviderFactory = nullptr; }

private:
    void ShowPicture(std::optional<std::string> caption, std::optional<std::string> message,
                     std::shared_ptr<platform::Texture2D> picture, std::function<void()> onClose);

    std::shared_ptr<ResourceProvider> announcementCache_;
};

}  // namespace player
