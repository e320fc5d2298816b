#pragma once

#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace player {

// The full-screen loading screen: how much is downloaded, a progress bar and the app's version. The size
// and the bar appear with their first report after each showing.
class LoadingScreenUI : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> _dataSize;
    platform::Ref<platform::ui::Slider> _progressBar;  // 0 to 1
    platform::Ref<platform::ui::Text> _version;

    void SetShown(bool shown);
    void SetProgress(float progress);
    // Kilobytes downloaded and in all, shown as megabytes: "0.5MB / 2MB".
    void SetDataSize(int done, int total);
    void SetVersion(const std::optional<std::string>& version);

    // Kilobytes as megabytes rounded to two decimals, ties to even, without trailing zeros.
    static std::string Megabytes(int kilobytes);
};

}  // namespace player
