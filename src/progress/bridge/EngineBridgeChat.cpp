// AI chats: the player types to a story character and the server answers, turn by turn, until it ends
// the conversation. The conversation's id outlives the app, so leaving mid-chat continues it.
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/ExtraInputModule.h"
#include "platform/services/Guid.h"
#include "platform/services/Log.h"
#include "platform/services/Preferences.h"
#include "progress/bridge/EngineBridge.h"
#include "progress/menu/MainMenuController.h"
#include "text/I18N.h"
#include "ui/loading/LoadingUI.h"
#include "ui/story/GameUIAdapter.h"
#include "ui/story/GameUIView.h"

namespace player {

// A conversation swings between an input turn, where ShowInput opens the text box for typing, and
// a reply turn, where ShowReply prints the answer and waits for a tap. OnChatText carries the
// typed text to the server in between, and OnChatTap then opens the next input turn or, on a
// finished reply, closes the conversation and passes its yes/no to onResult. The turns share one
// Chat, held by chat_; the callbacks hold it weakly, and text, replies and taps of a chat that is
// no longer chat_ have no effect.
struct EngineBridge::Chat {
    std::string commandID;
    std::string text;
    std::string profile;
    int32_t type = 0;
    int32_t affection = 0;
    std::string name;
    std::function<void(const std::string&)> onEmotion;
    std::function<void(bool)> onResult;
    std::string idPerf;
    std::string conversationId;
    std::weak_ptr<PlayState> state;
    ChatReply reply;       // the last reply shown
    bool waiting = false;  // a request is out: further sends wait for its answer
};

namespace {

// The one tap handler of a conversation; equal to every other made for the same conversation.
ExtraInputCallback TapCallback(const void* chat, std::function<bool(int, int, int, int)> fn = {}) {
    // The chat's address is the identity, so a callback built without a function is enough to
    // unregister the one that has it.
    return ExtraInputCallback(chat, 0, std::move(fn));
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so a replacement that contains the token is not
    // expanded again: "Hi [MC]" with "A[MC]" becomes "Hi A[MC]" and the loop ends.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

void EngineBridge::ProcessAIChat(const StatePtr& s, int32_t type, const std::string& commandId, const std::string& text,
                                 const std::string& profile, int affection, const std::string& name,
                                 std::function<void(const std::string&)> onEmotion,
                                 std::function<void(bool)> onResult) {
    EndChat();
    auto chat = std::make_shared<Chat>();
    chat->commandID = commandId;
    chat->text = text;
    chat->profile = profile;
    chat->type = type;
    chat->affection = affection;
    chat->name = name;
    chat->onEmotion = std::move(onEmotion);
    chat->onResult = std::move(onResult);
    chat->state = s;
    chat->idPerf = ChatIdKey(commandId, profile);
    chat->conversationId = platform::Preferences::GetString(chat->idPerf);
    // The new id is saved before the first message goes out, so even a chat left before any answer
    // is found again under the same id.
    if (chat->conversationId.empty()) {
        chat->conversationId = platform::Guid::NewGuid().ToCompactString();
        platform::Preferences::SetString(chat->idPerf, chat->conversationId);
        platform::Preferences::Save();
    }
    // Set before ShowInput because the text handler accepts text only for the chat in chat_.
    chat_ = chat;
    ShowInput(s, chat);
}

void EngineBridge::ShowInput(const StatePtr& s, const std::shared_ptr<Chat>& chat) {
    // Marks the text box as the chat's own. OnChatTap ignores the tap once this is cleared, as
    // RestartEpisode does.
    s->overrideTextBoxVisible = true;
    std::weak_ptr<Chat> weak = chat;
    GameUIAdapter& facade = gameUi();
    facade.SetTextInput([this, weak](const std::string& text) {
        auto c = weak.lock();
        if (!c) return;
        StatePtr cur = Current(c->state);
        if (cur && chat_ == c) OnChatText(cur, c, text);
    });
    facade.SetTextBoxVisible(true);
    facade.ShowText("", chat->text);
}

void EngineBridge::OnChatText(const StatePtr& s, const std::shared_ptr<Chat>& chat, const std::string& text) {
    // A second send while a request is out is dropped, not queued, so two turns of one
    // conversation cannot overlap.
    if (chat->waiting) return;
    if (text.empty()) {
        std::string message = I18N::GetText(I18N(std::string("TXT_INPUT_REQUIRED")));
        if (s->_ui)
            s->_ui->ShowMessage(std::nullopt, message, nullptr);
        else
            gameUi().ShowMessageModal("", message, nullptr);
        return;
    }
    if (!s->_client) return;
    chat->waiting = true;
    std::weak_ptr<Chat> weak = chat;
    LoadingUI::SetBusy(true);
    s->_client->RequestAIChat(
        chat->conversationId, chat->commandID, chat->profile, static_cast<ChatMessageType>(chat->type), chat->affection,
        text,
        [this, weak](ChatReply reply) {
            // Hidden ahead of the early returns, so an answer for a dropped chat still takes the
            // indicator down.
            LoadingUI::SetBusy(false);
            auto c = weak.lock();
            if (!c) return;
            c->waiting = false;
            StatePtr cur = Current(c->state);
            if (cur && chat_ == c) ShowReply(cur, c, reply);
        },
        [this, weak](const std::string& message) {
            LoadingUI::SetBusy(false);
            auto c = weak.lock();
            if (!c) return;
            c->waiting = false;
            // The input turn stays open with the same conversation, to send again.
            StatePtr cur = Current(c->state);
            if (cur && cur->_showNetworkError) cur->_showNetworkError(message, nullptr);
        });
}

void EngineBridge::ShowReply(const StatePtr&, const std::shared_ptr<Chat>& chat, const ChatReply& reply) {
    chat->reply = reply;
    std::string message = reply.message;
    if (!message.empty()) {
        auto& variables = Engine::EditVariables();
        auto player = variables.find("player");
        // Without a "player" variable the token stays in the message as the server sent it.
        if (player != variables.end()) message = ReplaceAll(message, "[MC]", player->second);
    }
    GameUIAdapter& facade = gameUi();
    // Typing is closed while the reply is up, and ShowInput installs the handler again for the
    // next turn.
    facade.SetTextInput(nullptr);
    facade.SetTextBoxVisible(true);
    facade.ShowText(chat->name, message);
    if (!reply.emotion.empty() && chat->onEmotion) chat->onEmotion(reply.emotion);
    std::weak_ptr<Chat> weak = chat;
    Engine::RegisterExtraInput(TapCallback(chat.get(), [this, weak](int, int, int, int) {
        auto c = weak.lock();
        return c ? OnChatTap(c) : false;
    }));
}

bool EngineBridge::OnChatTap(const std::shared_ptr<Chat>& chat) {
    // The handler serves one tap: it goes before any check, and the next ShowReply registers a new
    // one.
    Engine::UnregisterExtraInput(TapCallback(chat.get()));
    StatePtr s = Current(chat->state);
    if (!s || !s->overrideTextBoxVisible || chat_ != chat) return false;
    if (chat->reply.finished) {
        // Only a finished conversation gives up its stored id; the next chat with this command and
        // profile then starts under a new one.
        platform::Preferences::DeleteKey(chat->idPerf);
        platform::Preferences::Save();
        s->overrideTextBoxVisible = false;
        // Cleared before onResult runs, so a result handler that starts another chat finds none
        // running and its new chat is not wiped afterwards.
        chat_.reset();
        if (chat->onResult) chat->onResult(chat->reply.yesNo);
    } else {
        ShowInput(s, chat);
    }
    return true;
}

void EngineBridge::EndChat() {
    if (!chat_) return;
    // Must come before the reset, since the handler is found by the address chat_ still holds. The
    // stored id is left alone, so the conversation can be taken up again.
    Engine::UnregisterExtraInput(TapCallback(chat_.get()));
    chat_.reset();
    // A new play (or the bridge's end) must not leave the text box taking text for a chat that is gone.
    if (gameUi_ && GameUIView::instance()) gameUi_->SetTextInput(nullptr);
}

}  // namespace player
