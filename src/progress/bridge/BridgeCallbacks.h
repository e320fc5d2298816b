#pragma once

#include <functional>
#include <string>

#include "content/IContentHost.h"
#include "ui/story/IGameUIHost.h"
#include "util/ProtectedValue.h"

namespace player {

// One object for both hosts of the story player: the dialogue module's (taps, choices, chapter ends,
// jumps, pauses, AI chats) and the story screen's (prices and purchases of paid choices, the backlog's
// text, what the screen shows). Each operation hands its arguments unchanged to one slot and returns the
// slot's answer; an empty slot does nothing and answers the type's default (a refused choice, price 0,
// an empty text), so a half-filled object never sends the story on by itself.
class BridgeCallbacks final : public IContentHost, public IGameUIHost {
public:
    using Emotion = std::function<void(const std::string&)>;

    // ---- The dialogue module's slots, in order
    std::function<void(const std::string& nextCommandId)> onInput;
    std::function<bool(const std::string& commandId, const std::string& nextCommandId, const std::string& purchaseId)>
        onChoice;
    std::function<void(const std::string& commandId)> onChapterEnd;
    std::function<void(const std::string& commandId, const std::string& chapterId)> onJumpToChapter;
    std::function<void(const std::string& commandId)> onEpisodeEnd;
    std::function<void(bool paused)> onPauseChanged;
    std::function<void(const std::string& commandId, const std::string& text, const std::string& profile, int affection,
                       const std::string& name, Emotion onEmotion, std::function<void()> onDone)>
        onAIChat;
    std::function<void(const std::string& commandId, const std::string& text, const std::string& profile, int affection,
                       const std::string& name, Emotion onEmotion, std::function<void(bool)> onResult)>
        onAIYesNoChat;
    // ---- The story screen's slots, in order
    std::function<int(const ProtectedValue<std::string>& purchaseId)> getChoicePrice;
    std::function<void(const ProtectedValue<std::string>& purchaseId, std::function<void()> onSuccess)> purchaseChoice;
    std::function<std::string()> getBacklogText;
    std::function<void(bool visible)> onTextBoxVisible;
    std::function<void(bool visible)> onChoicesVisible;
    std::function<void(bool visible)> onBacklogVisible;

    // ---- IContentHost
    void OnInput(const std::string& nextCommandId) override;
    bool OnChoice(const std::string& commandId, const std::string& nextCommandId, const std::string& purchaseId) override;
    void OnChapterEnd(const std::string& commandId) override;
    void OnJumpToChapter(const std::string& commandId, const std::string& nextChapterId) override;
    void OnEpisodeEnd(const std::string& commandId) override;
    void OnPausedChanged(bool paused) override;
    void OpenAIChat(const std::string& commandID, const std::string& text, const std::string& profile, int affection,
                    const std::string& name, Emotion onEmotion, std::function<void()> onDone) override;
    void OpenAIYesNoChat(const std::string& commandID, const std::string& text, const std::string& profile, int affection,
                         const std::string& name, Emotion onEmotion, std::function<void(bool)> onResult) override;

    // ---- IGameUIHost
    int GetPrice(const ProtectedValue<std::string>& purchaseId) override;
    void Purchase(const ProtectedValue<std::string>& purchaseId, std::function<void()> onSuccess) override;
    std::string GetBacklogText() override;
    void OnTextBoxVisible(bool visible) override;
    void OnQuestionsVisible(bool visible) override;
    void OnBacklogVisible(bool visible) override;
};

}  // namespace player
