#pragma once

#include <functional>
#include <string>

namespace player {

// Where the dialogue module reports the player's steps: taps past a wait, picked choices, chapter and
// episode ends, jumps to other chapters, pausing, and AI chats. All calls come on the main thread, from
// timeline events, the frame step or UI callbacks.
class IContentHost {
public:
    virtual ~IContentHost() = default;

    // The player tapped past a wait; the module jumps to nextCommandId right after this returns.
    virtual void OnInput(const std::string& nextCommandId) = 0;
    // True lets the module jump to nextCommandId; false refuses the pick, and the choices stay.
    virtual bool OnChoice(const std::string& commandId, const std::string& nextCommandId,
                          const std::string& purchaseId) = 0;
    virtual void OnChapterEnd(const std::string& commandId) = 0;
    virtual void OnJumpToChapter(const std::string& commandId, const std::string& nextChapterId) = 0;
    virtual void OnEpisodeEnd(const std::string& commandId) = 0;
    // On every pause or resume from the text box, also when nothing changes.
    virtual void OnPausedChanged(bool paused) = 0;
    // A chat with a character; onEmotion may run any number of times, onDone once when the chat ends.
    virtual void OpenAIChat(const std::string& commandID, const std::string& text, const std::string& profile,
                            int affection, const std::string& name, std::function<void(const std::string&)> onEmotion,
                            std::function<void()> onDone) = 0;
    // The same, ending with the player's yes (true) or no, once.
    virtual void OpenAIYesNoChat(const std::string& commandID, const std::string& text, const std::string& profile,
                                 int affection, const std::string& name,
                                 std::function<void(const std::string&)> onEmotion,
                                 std::function<void(bool)> onResult) = 0;
};

}  // namespace player
