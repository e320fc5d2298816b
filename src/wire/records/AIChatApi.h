#pragma once

// The AI-chat family ("090001"): one message of a typed conversation with a story character, and the
// character's reply. Its drama, chat type and affection travel as integers.

#include "wire/records/ApiRecord.h"

namespace player {

// The kind of conversation, sent as its number.
enum class AIChatType : int32_t { Chat = 1, YesNo = 2 };

struct AIChatCommand : Record {
    ApiText id = "090001";
    int32_t drama_id = 0;
    ApiText conversation_id;  // made on the device
    ApiText command_id;       // the script command that runs the conversation
    ApiText profile_id;
    int32_t type = 0;  // an AIChatType
    int32_t affection = 0;
    ApiText message;
    PLAYER_RECORD(AIChatCommand)
};

struct AIChatRequest : Record {
    std::shared_ptr<AIChatCommand> chat = std::make_shared<AIChatCommand>();

    void SetDramaId(int32_t dramaId);
    void SetConversationId(const ApiText& conversationId);
    void SetCommandId(const ApiText& commandId);
    void SetProfileId(const ApiText& profileId);
    void SetType(AIChatType type);
    void SetAffection(int32_t affection);
    void SetMessage(const ApiText& message);
    PLAYER_RECORD(AIChatRequest)
};

struct AIChatReply : Record {
    ApiText conversation_id;
    ApiText message;  // may hold "[MC]" where the player's name belongs
    ApiText emotion;
    bool yesNo = false;
    bool finished = false;
    PLAYER_RECORD(AIChatReply)
};

struct AIChatResult : Record {
    std::shared_ptr<AIChatReply> chat;
    PLAYER_RECORD(AIChatResult)
};

}  // namespace player
