#pragma once

#include <functional>
#include <memory>
#include <string>

#include "content/IContentView.h"
#include "engine/EngineModule.h"
#include "ui/story/IGameUIHost.h"
#include "util/ProtectedValue.h"

namespace player {

class GameUIView;

// Turns the dialogue module's view contract into the story screen: the text box, the choice panel (with
// the purchase step of premium choices), the dialogs and the backlog of the loaded GameUIView, and relays
// the backlog between the view and the app. Made once the player scene is loaded (it throws Error when no
// GameUIView exists); attaches itself as the dialogue module's view, and detaches when it goes. Callbacks
// it hands out do nothing once it is gone. Main thread only.
class GameUIAdapter : public IContentView, public IRenderView {
public:
    GameUIAdapter();
    ~GameUIAdapter() override;
    GameUIAdapter(const GameUIAdapter&) = delete;
    GameUIAdapter& operator=(const GameUIAdapter&) = delete;

    GameUIView* view() const;
    // The app's host; until it is set, choices are free and the notices go nowhere.
    IGameUIHost* host = nullptr;

    // ---- IContentView ----
    void SetTextBoxVisible(bool visible) override;
    void ShowText(const std::string& speaker, const std::string& text) override;
    void SetTextBackgroundAlpha(float alpha) override;
    void CompleteText() override;
    bool IsTextComplete() override;
    void SetAutoIndicator(bool on) override;
    void SetWaitIndicator(bool ready) override;
    void ClearQuestions() override;
    void AddQuestion(const std::string& text, const std::string& purchaseID, const std::string& label,
                     std::function<void()> onChoice) override;
    void HideModals() override;
    void ShowMessageModal(const std::string& title, const std::string& text, std::function<void()> onOK) override;
    void ShowYesNoModal(const std::string& title, const std::string& text, std::function<void()> onYes,
                        std::function<void()> onNo) override;
    void ShowBannerModal(std::shared_ptr<platform::Texture> image, std::function<void()> onOK,
                         std::function<void()> onCancel) override;

    // ---- IRenderView ----
    int GetRenderDepth() override;
    void SetRenderTarget(platform::RenderTexture* target) override;
    void SetVisible(bool visible) override;

    // ---- For the app ----
    void SetJapanese(bool on);
    bool IsJapanese() const;
    // The back key for the dialogs: true when one was open and it closed or was replaced.
    bool HandleBack();
    void ShowGameEnd(std::function<void()> restartChapter, std::function<void()> restartEpisode,
                     std::function<void()> selectSeason, std::function<void()> dramaList);
    void ShowChapterEnd(bool restartFree, std::function<void()> restart, std::function<void()> continueAction,
                        std::function<void()> dramaList);
    void SetTextInput(std::function<void(const std::string&)> onSubmit);
    void HideBacklog();
    bool IsBacklogShown() const;

    // A pick of a choice: free ones (price below 1) go on at once; a priced one is bought first, its price
    // asked again after the purchase. Should the host still ask a price then, the pick waits for a new tap
    // rather than buying again.
    void ProcessQuestion(const ProtectedValue<std::string>& purchaseId, std::function<void()> onComplete,
                         bool afterPurchase = false);
    // The view's backlog button and the backlog's closing: relayed to the host, the backlog shown when it
    // has any text to show.
    void OnBacklogVisible(bool visible);

private:
    GameUIView* Checked() const;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace player
