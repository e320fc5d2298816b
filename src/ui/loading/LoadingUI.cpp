/*
 * Routes static calls to the oldest live LoadingUI and its views. The shown and busy requests live
 * in one state shared by all instances, and UpdateVisible applies them together, so they outlast
 * any single instance. Progress, size, version and dialogs are passed straight on and not
 * recorded, so they are lost when there is no view to take them.
 */
#include "ui/loading/LoadingUI.h"

#include <vector>

#include "net/DeviceInfo.h"
#include "platform/services/Log.h"

namespace player {

namespace {

struct LoadingState {
    // Every instance made, oldest first; the oldest still alive is the current one.
    std::vector<platform::Ref<LoadingUI>> instances;
    bool screenShown = false;
    bool busy = false;
};

// Built on first use, so it is ready whenever the first instance's constructor registers itself.
LoadingState& state() {
    static LoadingState s;
    return s;
}

}  // namespace

LoadingUI::LoadingUI() { state().instances.emplace_back(this); }

LoadingUI* LoadingUI::current() {
    auto& instances = state().instances;
    // Destroyed instances are dropped at each lookup, so when the oldest goes the next one takes
    // over.
    std::erase_if(instances, [](const platform::Ref<LoadingUI>& r) { return !r; });
    return instances.empty() ? nullptr : instances.front().get();
}
bool LoadingUI::screenShown() { return state().screenShown; }
bool LoadingUI::busy() { return state().busy; }

void LoadingUI::ResetForTests() { state() = {}; }

void LoadingUI::Start() {
    // Must come before SetShown, because UpdateVisible does nothing while the current instance has
    // not started. The calls below act on the current instance, which need not be this one.
    started_ = true;
    SetVersion(DeviceInfo::GetAppVersion());
    SetShown(true);
}

void LoadingUI::SetShown(bool shown) {
    state().screenShown = shown;
    UpdateVisible();
}

void LoadingUI::SetBusy(bool busy) {
    state().busy = busy;
    UpdateVisible();
}

void LoadingUI::UpdateVisible() {
    LoadingUI* self = current();
    if (!self || !self->started_) return;
    if (LoadingScreenUI* screen = self->_loadingScreen.get()) screen->SetShown(state().screenShown);
    // A busy request made under the loading screen is kept: once SetShown(false) arrives, the
    // indicator appears without another SetBusy.
    if (platform::Object* hud = self->_loadingHUD.get()) hud->SetActive(state().busy && !state().screenShown);
}

void LoadingUI::SetProgress(float progress) {
    if (LoadingUI* self = current())
        if (LoadingScreenUI* screen = self->_loadingScreen.get()) screen->SetProgress(progress);
}

void LoadingUI::SetDataSize(int done, int total) {
    if (LoadingUI* self = current())
        if (LoadingScreenUI* screen = self->_loadingScreen.get()) screen->SetDataSize(done, total);
}

void LoadingUI::SetVersion(const std::optional<std::string>& version) {
    if (LoadingUI* self = current())
        if (LoadingScreenUI* screen = self->_loadingScreen.get()) screen->SetVersion(version);
}

// Finds the dialog host for the three Show methods below. On null they return without running the
// caller's handler, so no answer comes for a dropped dialog.
LoadingModalUI* LoadingUI::Host(const char* what) {
    LoadingUI* self = current();
    LoadingModalUI* host = self ? self->_modal.get() : nullptr;
    if (!host) platform::Log::Error(std::string("No loading screen to show the ") + what + " on; it is dropped");
    return host;
}

void LoadingUI::ShowPopup(std::optional<std::string> caption, std::optional<std::string> message,
                          std::function<void()> action) {
    if (LoadingModalUI* host = Host("message"))
        host->ShowMessage(std::move(caption), std::move(message), std::move(action));
}

void LoadingUI::ShowAnnouncement(std::optional<std::string> caption, std::optional<std::string> message,
                                 std::optional<std::string> pictureLocation, std::function<void()> onClose) {
    if (LoadingModalUI* host = Host("announcement"))
        host->ShowAnnouncement(std::move(caption), std::move(message), std::move(pictureLocation), std::move(onClose));
}

void LoadingUI::ShowOptions(std::optional<std::string> message, std::vector<std::string> options,
                            std::function<void(std::optional<std::string>)> resultHandler) {
    if (LoadingModalUI* host = Host("list of options"))
        host->ShowList(std::move(message), std::move(options), std::move(resultHandler));
}

}  // namespace player
