/*
 * Shows the user id and the user buttons, and runs the copy notice. OnProfile starts the notice's
 * timer, and Update counts it down, fades the popup and finally switches it off.
 */
#include "ui/menu/UserSettingsUI.h"

#include <algorithm>
#include <array>

#include "platform/core/Time.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "ui/menu/GameSettingsUI.h"
#include "ui/menu/MenuButton.h"

namespace player {

// An id outside the table becomes its number: 5 gives "5". A negative one turns into a huge index
// and takes the same path.
std::string UserSettingsUI::ButtonName(ButtonID id) {
    static constexpr std::array<const char*, 2> kNames{"ChangeName", "Language"};
    auto index = static_cast<size_t>(id);
    return index < kNames.size() ? kNames[index] : std::to_string(static_cast<int32_t>(id));
}

void UserSettingsUI::SetShown(bool shown) {
    if (shown) Localize();
    object()->SetActive(shown);
}

void UserSettingsUI::SetUserID(const std::string& id) {
    // Kept without the label's prefix, so the clipboard receives the bare id.
    userId_ = id;
    if (platform::ui::Text* label = _userID.get()) label->SetText("UserID: " + id);
}

void UserSettingsUI::SetButton(ButtonID id, std::function<void()> onClick) {
    SetMenuButton(_content.get(), "Btn" + ButtonName(id), std::move(onClick));
}

void UserSettingsUI::OnProfile() {
    platform::Clipboard::SetText(userId_);
    noticeTime_ = kNoticeSeconds;
    if (platform::Object* popup = _popup.get()) popup->SetActive(true);
    // The last fade ended at alpha 0, so the notice must be made opaque again; another tap
    // restarts the full time.
    SetNoticeAlpha(1);
}

// With 1.5 seconds to start, 0.3 seconds in leaves 1.2, clamped to alpha 1; one second in leaves
// 0.5, half transparent.
void UserSettingsUI::Update() {
    if (noticeTime_ <= 0) return;
    noticeTime_ -= platform::Time::deltaTime();
    platform::Object* popup = _popup.get();
    if (!popup) return;
    if (noticeTime_ <= 0) popup->SetActive(false);
    // Opaque for the first half second, then a linear fade over the last second.
    SetNoticeAlpha(std::clamp(noticeTime_, 0.0f, 1.0f));
}

void UserSettingsUI::SetNoticeAlpha(float alpha) {
    platform::Object* popup = _popup.get();
    if (!popup) return;
    auto fade = [alpha](platform::ui::Graphic* g) {
        if (!g) return;
        platform::Color c = g->color();
        c.a = alpha;
        g->SetColor(c);
    };
    fade(popup->GetComponent<platform::ui::Image>());
    fade(popup->GetComponentInChildren<platform::ui::Text>(true));
}

void UserSettingsUI::Localize() {
    if (localized_) return;
    localized_ = true;
    LocalizeRows(_title.get(), _content.get());
}

void UserSettingsUI::Start() { Localize(); }

}  // namespace player
