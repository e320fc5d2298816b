/*
 * Lists the wire fields of the chat records and fills in an outgoing request. The request is an
 * array holding one command, while command, reply and result are maps with text keys. The setters
 * all write through Chat into that command, so they may be called in any order and a repeated call
 * replaces the earlier value.
 */
#include "wire/records/AIChatApi.h"

namespace player {

PLAYER_DEFINE_RECORD(AIChatCommand, "Api.AIChatCommand", Record) {
    // The id is marked write-only, unlike the fields after it.
    r.wireMap({{"id", "id", &AIChatCommand::id, WireFlag::WriteOnly},
               {"drama_id", "drama_id", &AIChatCommand::drama_id},
               {"conversation_id", "conversation_id", &AIChatCommand::conversation_id},
               {"command_id", "command_id", &AIChatCommand::command_id},
               {"profile_id", "profile_id", &AIChatCommand::profile_id},
               {"type", "type", &AIChatCommand::type},
               {"affection", "affection", &AIChatCommand::affection},
               {"message", "message", &AIChatCommand::message}});
}

PLAYER_DEFINE_RECORD(AIChatRequest, "Api.AIChatRequest", Record) {
    r.wireArray({{0, "chat", &AIChatRequest::chat}});
}

PLAYER_DEFINE_RECORD(AIChatReply, "Api.AIChatReply", Record) {
    r.wireMap({{"conversation_id", "conversation_id", &AIChatReply::conversation_id},
               {"message", "message", &AIChatReply::message},
               {"emotion", "emotion", &AIChatReply::emotion},
               {"yesNo", "yesNo", &AIChatReply::yesNo},
               {"finished", "finished", &AIChatReply::finished}});
}

PLAYER_DEFINE_RECORD(AIChatResult, "Api.AIChatResult", Record) {
    // The reply's key is the family number, the same text the command carries as its id; "chat" is
    // only the member's name.
    r.wireMap({{"090001", "chat", &AIChatResult::chat}});
}

namespace {
AIChatCommand& Chat(const std::shared_ptr<AIChatCommand>& chat) {
    // The pointer is a public member that callers can replace, so each setter goes through this
    // check, which is given the request and field names.
    return RequiredCommand(chat, "AIChatRequest", "chat");
}
}  // namespace

void AIChatRequest::SetDramaId(int32_t dramaId) {
    Chat(chat).drama_id = dramaId;
}

void AIChatRequest::SetConversationId(const ApiText& conversationId) {
    Chat(chat).conversation_id = conversationId;
}

void AIChatRequest::SetCommandId(const ApiText& commandId) {
    Chat(chat).command_id = commandId;
}

void AIChatRequest::SetProfileId(const ApiText& profileId) {
    Chat(chat).profile_id = profileId;
}

void AIChatRequest::SetType(AIChatType type) {
    // The record holds a plain integer, so YesNo is stored as 2.
    Chat(chat).type = static_cast<int32_t>(type);
}

void AIChatRequest::SetAffection(int32_t affection) {
    Chat(chat).affection = affection;
}

void AIChatRequest::SetMessage(const ApiText& message) {
    Chat(chat).message = message;
}

}  // namespace player
