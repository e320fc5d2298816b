#pragma once

#include <memory>

#include "storage/resources/CachedWebFileProvider.h"

namespace player {

// The two disk-cached picture providers of the menus, each made on first use over its folder of the
// temporary cache ("adbanners", "announcements") and kept for the run. The loading dialog takes its
// announcement pictures from Announcements(), the main menu its advert banners from AdBanners().
class PictureCaches {
public:
    static std::shared_ptr<CachedWebFileProvider> AdBanners();
    static std::shared_ptr<CachedWebFileProvider> Announcements();
    // Hands the announcement cache to the loading dialog (on first use, so a changed cache folder counts).
    static void Install();
    static void Reset();  // tests: made again on the next use (after the cache folder changed)

private:
    static std::shared_ptr<CachedWebFileProvider> adBanners_;
    static std::shared_ptr<CachedWebFileProvider> announcements_;
};

}  // namespace player
