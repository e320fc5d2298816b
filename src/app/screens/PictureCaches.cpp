/*
 * Makes each picture cache when it is first asked for and shares that one instance until Reset()
 * drops it.
 */
#include "app/screens/PictureCaches.h"

#include "ui/dialogs/LoadingModalUI.h"

namespace player {

std::shared_ptr<CachedWebFileProvider> PictureCaches::adBanners_;
std::shared_ptr<CachedWebFileProvider> PictureCaches::announcements_;

std::shared_ptr<CachedWebFileProvider> PictureCaches::AdBanners() {
    if (!adBanners_) adBanners_ = CachedWebFileProvider::InTemporaryCache(CachedWebFileProvider::kAdBannersFolder);
    return adBanners_;
}

std::shared_ptr<CachedWebFileProvider> PictureCaches::Announcements() {
    if (!announcements_)
        announcements_ = CachedWebFileProvider::InTemporaryCache(CachedWebFileProvider::kAnnouncementsFolder);
    return announcements_;
}

void PictureCaches::Install() {
    // The lambda calls Announcements() only when it is run, so installing creates no provider, and
    // after Reset() the same factory hands out the new one.
    LoadingModalUI::announcementProviderFactory = []() -> std::shared_ptr<ResourceProvider> { return Announcements(); };
}

void PictureCaches::Reset() {
    adBanners_.reset();
    announcements_.reset();
}

}  // namespace player
