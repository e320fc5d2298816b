#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "ui/dialogs/LoadingModalUI.h"
#include "ui/loading/LoadingScreenUI.h"

namespace player {

// The loading scene's views behind one static facade, so the app services drive them without holding
// the scene's objects: the loading screen, the busy indicator (never over the loading screen) and the
// start-up dialogs. The facade acts on the first live instance. Before that instance starts, the screen
// and busy requests are only recorded and take effect at its start, which always shows the screen; with
// no instance at all, dialogs cannot be shown: they are logged as errors and dropped.
class LoadingUI : public platform::Behaviour {
public:
    LoadingUI();

    platform::Ref<LoadingScreenUI> _loadingScreen;
    platform::Ref<LoadingModalUI> _modal;
    platform::Ref<platform::Object> _loadingHUD;

    static void SetShown(bool shown);
    static void SetBusy(bool busy);
    static void UpdateVisible();
    static void SetProgress(float progress);
    static void SetDataSize(int done, int total);
    static void SetVersion(const std::optional<std::string>& version);
    static void ShowPopup(std::optional<std::string> caption, std::optional<std::string> message,
                          std::function<void()> action);
    static void ShowAnnouncement(std::optional<std::string> caption, std::optional<std::string> message,
                                 std::optional<std::string> pictureLocation, std::function<void()> onClose);
    static void ShowOptions(std::optional<std::string> message, std::vector<std::string> options,
                            std::function<void(std::optional<std::string>)> resultHandler);

    static LoadingUI* current();
    static bool screenShown();
    static bool busy();
    static void ResetForTests();  // no instance, nothing requested

protected:
    void Start() override;

private:
    static LoadingModalUI* Host(const char* what);
    bool started_ = false;
};

}  // namespace player
