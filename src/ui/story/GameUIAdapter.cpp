/*
 * Forwards story commands to the parts of the current GameUIView, looked up again at call time
 * instead of being kept, so a call made after the view is destroyed throws Error rather than using
 * a dead pointer. A part the view lacks is skipped. Choices run from AddQuestion through a
 * button's callback to ProcessQuestion, which asks the host for price and purchase. The backlog
 * runs the other way: the view raises its handler, OnBacklogVisible fetches the text from the
 * host, shows it and reports the result. Callbacks that outlive the adapter test the `alive_`
 * token before touching it.
 */
#include "ui/story/GameUIAdapter.h"

#include "content/ContentModule.h"
#include "platform/core/Ref.h"
#include "platform/services/Log.h"
#include "ui/story/GameUIView.h"
#include "util/Error.h"
#include "util/Utf8.h"

namespace player {

namespace {

// Null, empty, or only white space.
bool IsEmpty(const std::string& text) {
    size_t pos = 0;
    // Next moves `pos` past one whole character, so a multi-byte character is tested as one and
    // not byte by byte. An empty string never enters the loop and counts as empty.
    while (pos < text.size())
        if (!DynamicVScrollText::IsSpace(utf8::Next(text, pos))) return false;
    return true;
}

}  // namespace

// Throws before anything is registered, so a failed construction leaves neither a handler on the
// view nor a view in ContentModule.
GameUIAdapter::GameUIAdapter() {
    GameUIView* v = GameUIView::instance();
    if (!v) throw Error("GameUIAdapter: the story screen (GameUIView) is not loaded");
    // The handler stays on the view after the adapter is destroyed; the weak pointer lets it
    // notice that without keeping the token alive.
    std::weak_ptr<int> alive = alive_;
    v->OnBacklogVisible = [this, alive](bool visible) {
        if (!alive.expired()) OnBacklogVisible(visible);
    };
    ContentModule::SetView(this);
}

GameUIAdapter::~GameUIAdapter() {
    // The token goes first, so a callback arriving while the view is being detached already finds
    // the adapter gone.
    alive_.reset();
    ContentModule::ClearView(this);
}

GameUIView* GameUIAdapter::view() const { return GameUIView::instance(); }

GameUIView* GameUIAdapter::Checked() const {
    GameUIView* v = GameUIView::instance();
    if (!v) throw Error("GameUIAdapter: the story screen (GameUIView) is gone");
    return v;
}

// The host hears of the change even when the view has no text box.
void GameUIAdapter::SetTextBoxVisible(bool visible) {
    if (GameTextUI* box = Checked()->_textBox.get()) box->SetTextBoxVisible(visible);
    if (host) host->OnTextBoxVisible(visible);
}

void GameUIAdapter::ShowText(const std::string& speaker, const std::string& text) {
    GameTextUI* box = Checked()->_textBox.get();
    if (!box) return;
    box->SetSpeaker(speaker);
    box->SetText(text);
}

void GameUIAdapter::SetTextBackgroundAlpha(float alpha) {
    if (GameTextUI* box = Checked()->_textBox.get()) box->SetBackgroundAlpha(alpha);
}

void GameUIAdapter::CompleteText() {
    if (GameTextUI* box = Checked()->_textBox.get()) box->CompleteText();
}

bool GameUIAdapter::IsTextComplete() {
    GameTextUI* box = Checked()->_textBox.get();
    // A missing box counts as complete, so a caller waiting for the line is not held up.
    return !box || !box->IsTyping();
}

void GameUIAdapter::SetAutoIndicator(bool on) {
    if (GameTextUI* box = Checked()->_textBox.get()) box->SetAutoButtons(on);
}

void GameUIAdapter::SetWaitIndicator(bool ready) {
    if (GameTextUI* box = Checked()->_textBox.get()) box->SetReadyIcon(ready);
}

void GameUIAdapter::ClearQuestions() {
    if (QuestionUI* questions = Checked()->_questions.get()) {
        questions->ClearChoices();
        questions->ShowView(false);
    }
    if (host) host->OnQuestionsVisible(false);
}

// The price read here only picks the template and the label. The tap asks for it again in
// ProcessQuestion, so an option added at price 5 whose item has since become free goes on without
// a purchase.
void GameUIAdapter::AddQuestion(const std::string& text, const std::string& purchaseID, const std::string& label,
                                std::function<void()> onChoice) {
    QuestionUI* questions = Checked()->_questions.get();
    if (!questions) return;
    questions->ShowView(true);
    if (host) host->OnQuestionsVisible(true);
    // Without a host nothing has a price.
    int price = host ? host->GetPrice(ProtectedValue<std::string>(purchaseID)) : 0;
    std::weak_ptr<int> alive = alive_;
    // The callback holds its own copies of the id and of `onChoice`, since the tap comes long
    // after this call has returned.
    questions->AddChoice(text, price, label, [this, alive, purchaseID, onChoice] {
        if (!alive.expired()) ProcessQuestion(ProtectedValue<std::string>(purchaseID), onChoice);
    });
}

// With price 5, the first pass calls Purchase; its success callback enters again with
// `afterPurchase` true. If the price is now 0, `onComplete` runs; if it is still 5, the pass ends
// there. The second pass never buys, so one tap leads to at most one Purchase call.
void GameUIAdapter::ProcessQuestion(const ProtectedValue<std::string>& purchaseId, std::function<void()> onComplete,
                                    bool afterPurchase) {
    if (!host || host->GetPrice(purchaseId) < 1) {
        if (onComplete) onComplete();
        return;
    }
    if (afterPurchase) {
        // Bought, yet still priced: buying again without the player's word would charge twice.
        platform::Log::Warning("GameUIAdapter: the choice is still priced after its purchase; waiting for a new tap");
        return;
    }
    std::weak_ptr<int> alive = alive_;
    // The host may finish the purchase later, so the callback copies the id and the completion. A
    // purchase that does not succeed leaves `onComplete` uncalled and the options as they are.
    host->Purchase(purchaseId, [this, alive, purchaseId, onComplete] {
        if (!alive.expired()) ProcessQuestion(purchaseId, onComplete, true);
    });
}

void GameUIAdapter::HideModals() {
    if (GameModalUI* modal = Checked()->_modal.get()) modal->CloseAllModals();
}

void GameUIAdapter::ShowMessageModal(const std::string& title, const std::string& text, std::function<void()> onOK) {
    if (GameModalUI* modal = Checked()->_modal.get()) modal->ShowMessage(title, text, std::move(onOK));
}

void GameUIAdapter::ShowYesNoModal(const std::string& title, const std::string& text, std::function<void()> onYes,
                                   std::function<void()> onNo) {
    if (GameModalUI* modal = Checked()->_modal.get()) modal->ShowYesNoModal(title, text, std::move(onYes), std::move(onNo));
}

void GameUIAdapter::ShowBannerModal(std::shared_ptr<platform::Texture> image, std::function<void()> onOK,
                                    std::function<void()> onCancel) {
    // Without a dialog panel the banner counts as cancelled, so the caller still gets an answer.
    GameModalUI* modal = Checked()->_modal.get();
    if (modal)
        modal->ShowBannerModal(std::move(image), std::move(onOK), std::move(onCancel));
    else if (onCancel)
        onCancel();
}

int GameUIAdapter::GetRenderDepth() { return Checked()->GetRenderDepth(); }

void GameUIAdapter::SetRenderTarget(platform::RenderTexture* target) {
    // A null target returns before the view is looked up, so it does not throw even when the view
    // is gone.
    if (target) Checked()->SetRenderTarget(target);
}

void GameUIAdapter::SetVisible(bool visible) { Checked()->SetVisible(visible); }

void GameUIAdapter::SetJapanese(bool on) { Checked()->SetJapanese(on); }

bool GameUIAdapter::IsJapanese() const {
    GameTextUI* box = Checked()->_textBox.get();
    return box && box->IsJapaneseLayout();
}

bool GameUIAdapter::HandleBack() {
    GameModalUI* modal = Checked()->_modal.get();
    // False also when the view has no dialog panel, which leaves the back key to the caller.
    return modal && modal->BackModal();
}

void GameUIAdapter::ShowGameEnd(std::function<void()> restartChapter, std::function<void()> restartEpisode,
                                std::function<void()> selectSeason, std::function<void()> dramaList) {
    if (GameModalUI* modal = Checked()->_modal.get())
        modal->ShowGameEndModal(std::move(restartChapter), std::move(restartEpisode), std::move(selectSeason),
                                std::move(dramaList));
}

void GameUIAdapter::ShowChapterEnd(bool restartFree, std::function<void()> restart, std::function<void()> continueAction,
                                   std::function<void()> dramaList) {
    if (GameModalUI* modal = Checked()->_modal.get())
        modal->ShowChapterEndModal(restartFree, std::move(restart), std::move(continueAction), std::move(dramaList));
}

void GameUIAdapter::SetTextInput(std::function<void(const std::string&)> onSubmit) {
    if (GameTextUI* box = Checked()->_textBox.get()) box->SetInputMode(std::move(onSubmit));
}

void GameUIAdapter::HideBacklog() { Checked()->HideBacklog(); }

bool GameUIAdapter::IsBacklogShown() const {
    BacklogUI* backlog = Checked()->_backlog.get();
    return backlog && backlog->visible();
}

// An opening request is answered with what really happened: for a text of spaces the backlog stays
// closed and the host is told false. A closing is passed on without asking for the text.
void GameUIAdapter::OnBacklogVisible(bool visible) {
    if (!host) return;
    if (!visible) {
        host->OnBacklogVisible(false);
        return;
    }
    std::string text = host->GetBacklogText();
    bool shown = !IsEmpty(text);
    if (shown) Checked()->ShowBacklog(text);
    host->OnBacklogVisible(shown);
}

}  // namespace player
