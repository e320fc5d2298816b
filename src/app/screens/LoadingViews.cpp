/*
 * Builds the loading canvas in one pass: the loading screen, the busy indicator and the dialog
 * host become its children and are stored in the fields of one LoadingUI component. All three are
 * switched off as they are built, so showing one means activating its object. The dialogs come
 * from the same builders as the menu's, so both hosts share one look.
 */
#include "app/screens/LoadingViews.h"

#include "app/screens/MenuDialogs.h"
#include "app/screens/PictureCaches.h"
#include "app/screens/StyledBuilders.h"
#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "text/I18N.h"

namespace player::app {

namespace {

constexpr int kLoadingSortingOrder = 30;

LoadingScreenUI* BuildLoadingScreen(platform::Transform* parent) {
    RectTransform* rect = MakeStretched("LoadingScreen", parent);
    // Switched off before the component is added, so no active screen exists while its fields are
    // still unset.
    rect->object()->SetActive(false);
    SlicedImage(rect, art::Panel(16, 256, 0, {0.10f, 0.11f, 0.24f, 1}, {0.02f, 0.02f, 0.06f, 1}));
    auto* screen = rect->object()->AddComponent<LoadingScreenUI>();

    RectTransform* emblem = MakeRect("Emblem", &rect->transform(), {360, 360}, {0, 180});
    Picture(emblem, art::Disc(360, {0.12f, 0.13f, 0.26f, 1}, kFrame, 6));
    Picture(MakeRect("Star", &emblem->transform(), {220, 220}, {0, 6}), art::Star(220, kGold, true));
    Text* message = Label(MakeRect("Message", &rect->transform(), {900, 90}, {0, -90}), "LOADING_MESSAGE", 52, kInk);
    message->SetFontStyle(platform::FontStyle::Bold);
    I18N::Register(message);

    // Centred 330 above the bottom edge and 70 high, it covers 295 to 365; the bar below ends at
    // 278, leaving 17 between them.
    screen->_dataSize = Label(MakeRect("DataSize", &rect->transform(), {800, 70}, {0, 330}, {0.5f, 0}), "", 40, kDim);
    RectTransform* barRect = MakeRect("ProgressBar", &rect->transform(), {820, 56}, {0, 250}, {0.5f, 0});
    auto* bar = barRect->object()->AddComponent<Slider>();
    SlicedImage(MakeStretched("Background", &barRect->transform()),
                art::Panel(48, 40, 18, {0.05f, 0.06f, 0.12f, 1}, {0.10f, 0.11f, 0.20f, 1}, kFrame, 3), kWhite, false);
    // The inset of 8 on each side leaves 804 × 40 of the 820 × 56 bar, so the background's frame
    // stays visible around a full bar.
    RectTransform* fillArea = MakeStretched("Fill Area", &barRect->transform(), 8, 8, 8, 8);
    RectTransform* fill = MakeStretched("Fill", &fillArea->transform());
    SlicedImage(fill, art::Panel(32, 32, 14, kGold, {0.80f, 0.58f, 0.26f, 1}), kWhite, false);
    bar->SetFillRect(fill);
    // The slider only displays progress; the user must not be able to drag it.
    bar->SetInteractable(false);
    bar->SetMinValue(0);
    bar->SetMaxValue(1);
    screen->_progressBar = bar;
    screen->_version = Label(MakeRect("Version", &rect->transform(), {400, 50}, {-240, 50}, {1, 0}), "", 30, kDim,
                             TextAnchor::MiddleRight);
    screen->_dataSize->object()->SetActive(false);
    barRect->object()->SetActive(false);
    return screen;
}

platform::Object* BuildBusyIndicator(platform::Transform* parent) {
    RectTransform* rect = MakeStretched("LoadingHUD", parent);
    MakeImage(rect, {0, 0, 0, 0.25f});  // nothing behind it takes presses while the app waits
    RectTransform* box = MakeRect("Box", &rect->transform(), {260, 200});
    SlicedImage(box, DialogFrame(), kWhite, false);
    // The dots sit at x = -60, 0 and 60, with gaps of 24; the middle one is gold, the outer two
    // are paler and partly transparent.
    for (int i = 0; i < 3; ++i)
        Picture(MakeRect("Dot" + std::to_string(i), &box->transform(), {36, 36}, {-60.0f + 60.0f * static_cast<float>(i), 0}),
                art::Disc(36, i == 1 ? kGold : Color{0.86f, 0.72f, 0.46f, 0.6f}));
    rect->object()->SetActive(false);
    return rect->object();
}

LoadingModalUI* BuildLoadingModals(platform::Transform* parent) {
    RectTransform* host = MakeStretched("LoadingModalUI", parent);
    MakeImage(host, {0, 0, 0, 0.62f});
    host->object()->SetActive(false);
    auto* modal = host->object()->AddComponent<LoadingModalUI>();
    modal->messageView = BuildMenuMessageView(&host->transform());
    modal->_list = BuildListView(&host->transform());
    modal->_announcement = BuildPrizeView(&host->transform(), true);
    return modal;
}

}  // namespace

// The factory is static, so one set before this call is kept, and a second call finds the first
// one's still in place.
LoadingUI* BuildLoadingViews() {
    // Announcement pictures from the disk-cached web source, unless something else was set up.
    if (!LoadingModalUI::announcementProviderFactory)
        LoadingModalUI::announcementProviderFactory = [] { return PictureCaches::Announcements(); };
    Canvas* canvas = BuildCanvas("LoadingUI", kLoadingSortingOrder);
    auto* loading = canvas->object()->AddComponent<LoadingUI>();
    // Later siblings are drawn over earlier ones: the busy indicator covers the loading screen,
    // and the dialogs cover both.
    loading->_loadingScreen = BuildLoadingScreen(&canvas->transform());
    loading->_loadingHUD = BuildBusyIndicator(&canvas->transform());
    loading->_modal = BuildLoadingModals(&canvas->transform());
    return loading;
}

}  // namespace player::app
