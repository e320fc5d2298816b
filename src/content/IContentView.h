#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Texture;
}  // namespace platform

namespace player {

// What the dialogue module shows, through one object: the text box, the wait and auto indicators, the
// choice panel and the modal prompts. Texts arrive with their variable tags expanded. Callbacks may be kept
// until they are called; they reach the module through a handle that does nothing once it is gone. The
// object may also implement IRenderView, which the module forwards its own render-view calls to.
class IContentView {
public:
    virtual ~IContentView() = default;

    // Hiding a box that is typing finishes its line first.
    virtual void SetTextBoxVisible(bool visible) = 0;
    // An empty speaker hides the name plate; the line may be typed out.
    virtual void ShowText(const std::string& speaker, const std::string& text) = 0;
    // Clamped to 0..1 by the view.
    virtual void SetTextBackgroundAlpha(float alpha) = 0;
    virtual void CompleteText() = 0;
    // True while no typing runs.
    virtual bool IsTextComplete() = 0;
    // Called only when the value changes.
    virtual void SetAutoIndicator(bool autoMode) = 0;
    // The tap-to-continue marker; called only when the value changes, and with false when attached.
    virtual void SetWaitIndicator(bool ready) = 0;
    virtual void ClearQuestions() = 0;
    // One choice button; purchaseID may carry a price, label "ai" gives the AI look. onChoice runs once the
    // choice is picked (and bought, when it has a price), again for every further pick while shown.
    virtual void AddQuestion(const std::string& text, const std::string& purchaseID, const std::string& label,
                             std::function<void()> onChoice) = 0;
    // Closes every prompt without running any of their callbacks.
    virtual void HideModals() = 0;
    // Each callback runs after its prompt has closed; exactly one of a prompt's callbacks runs.
    virtual void ShowMessageModal(const std::string& title, const std::string& text, std::function<void()> onOK) = 0;
    virtual void ShowYesNoModal(const std::string& title, const std::string& text, std::function<void()> onYes,
                                std::function<void()> onNo) = 0;
    // No image: onCancel at once.
    virtual void ShowBannerModal(std::shared_ptr<platform::Texture> image, std::function<void()> onOK,
                                 std::function<void()> onCancel) = 0;
};

}  // namespace player
