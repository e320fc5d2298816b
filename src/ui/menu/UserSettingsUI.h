#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace player {

// The user settings screen: the player's user id, which a tap copies to the clipboard with a short
// notice that fades out, and the buttons to change the name and the language (children "Btn" + name).
class UserSettingsUI : public platform::Behaviour {
public:
    enum class ButtonID : int32_t { ChangeName = 0, Language = 1 };
    static std::string ButtonName(ButtonID id);
    static constexpr float kNoticeSeconds = 1.5f;

    platform::Ref<platform::ui::Text> _title;  // its text, and each row's "Label", are translation keys
    platform::Ref<platform::ui::Text> _userID;
    platform::Ref<platform::ui::RectTransform> _content;
    platform::Ref<platform::Object> _popup;  // the copy notice: an image and a label

    void SetShown(bool shown);
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    void SetUserID(const std::string& id);
    const std::string& userID() const { return userId_; }
    // With an action the button shows and runs only it; without, the button is hidden.
    void SetButton(ButtonID id, std::function<void()> onClick);
    void OnProfile();
    float noticeTime() const { return noticeTime_; }

protected:
    void Start() override;
    void Update() override;

private:
    bool localized_ = false;
    void SetNoticeAlpha(float alpha);

    std::string userId_;
    float noticeTime_ = 0;
};

}  // namespace player
