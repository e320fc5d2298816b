/*
 * Drives the loading screen's widgets and formats the download size. A fresh showing hides the
 * size and the bar, and SetDataSize and SetProgress turn them on again, so reports have to follow
 * the showing to be seen.
 */
#include "ui/loading/LoadingScreenUI.h"

#include <cstdint>

namespace player {

void LoadingScreenUI::SetShown(bool shown) {
    platform::Object* self = object();
    if (shown && self->activeSelf()) return;  // already up: its bars stay
    self->SetActive(shown);
    // Reached when hiding and on a fresh showing, so figures from an earlier download don't
    // reappear.
    if (platform::ui::Text* size = _dataSize.get()) size->object()->SetActive(false);
    if (platform::ui::Slider* bar = _progressBar.get()) bar->object()->SetActive(false);
}

void LoadingScreenUI::SetProgress(float progress) {
    platform::ui::Slider* bar = _progressBar.get();
    if (!bar) return;
    bar->object()->SetActive(true);
    bar->SetValue(progress);
}

void LoadingScreenUI::SetDataSize(int done, int total) {
    platform::ui::Text* size = _dataSize.get();
    if (!size) return;
    size->object()->SetActive(true);
    size->SetText(Megabytes(done) + "MB / " + Megabytes(total) + "MB");
}

std::string LoadingScreenUI::Megabytes(int kilobytes) {
    // Hundredths of a megabyte, kilobytes × 100 / 1024 = kilobytes × 25 / 256, rounded half to even in
    // integers, so no binary fraction tips a tie.
    int64_t scaled = static_cast<int64_t>(kilobytes) * 25;
    bool negative = scaled < 0;
    uint64_t magnitude = negative ? static_cast<uint64_t>(-scaled) : static_cast<uint64_t>(scaled);
    uint64_t hundredths = magnitude / 256, rest = magnitude % 256;
    // 128 kilobytes give 3200, which is 12 with rest 128: a tie on an even number, so "0.12". 384
    // give 9600, 37 with rest 128: odd, so it goes up to "0.38".
    if (rest > 128 || (rest == 128 && hundredths % 2 == 1)) ++hundredths;
    // The sign is dropped when the value rounds to nothing: -1 gives "0", not "-0".
    std::string text = (negative && hundredths > 0 ? "-" : "") + std::to_string(hundredths / 100);
    uint64_t fraction = hundredths % 100;
    if (fraction != 0) {
        text += '.';
        // The tens digit is written even when it is 0: 105 hundredths become "1.05", while 150
        // become "1.5".
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

void LoadingScreenUI::SetVersion(const std::optional<std::string>& version) {
    platform::ui::Text* label = _version.get();
    if (!label) return;
    bool has = version && !version->empty();
    label->object()->SetActive(has);
    if (has) label->SetText(*version);
}

}  // namespace player
