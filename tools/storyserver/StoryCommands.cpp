// The commands every story server answers. One handler per command code, registered in one table.

#include "StoryServer.h"

namespace storyserver {

namespace {

// "050001": the account's balances.
std::optional<Bytes> UserStatus(CommandContext& c) { return PackUserStatus(c.user); }

// "011002": an analytics batch {"list":[{...,"id":...},...]}; the answer lists the ids taken (the server
// keeps the newest events only).
std::optional<Bytes> Analytics(CommandContext& c) {
    if (!c.server.analyticsEnabled()) return std::nullopt;
    auto text = c.Text("json");
    if (!text) return PackTexts({});
    auto batch = nlohmann::json::parse(*text, nullptr, false);
    if (batch.is_discarded() || !batch.is_object() || !batch.contains("list") || !batch["list"].is_array())
        throw std::invalid_argument("the analytics batch is not {\"list\":[...]}");
    std::vector<std::string> stored;
    for (const auto& event : batch["list"]) {
        if (!event.is_object() || !event.contains("id") || !event["id"].is_string()) continue;
        std::string id = event["id"].get<std::string>();
        c.server.AddEvent(c.userName, id, event);
        stored.push_back(id);
    }
    return PackTexts(stored);
}

// "011004" (a failed request and its error) and "011005" (a log line): kept (the newest, cut), answered with
// nothing.
CommandHandler Report(std::string code, std::vector<std::string> keys) {
    return [code, keys](CommandContext& c) -> std::optional<Bytes> {
        ErrorReport report{c.userName, code, {}};
        for (const auto& key : keys) report.fields[key] = c.Text(key).value_or("");
        c.server.AddReport(std::move(report));
        return std::nullopt;
    };
}

// "020005": the keyword search answers with a bare list of dramas; this server knows none.
std::optional<Bytes> KeywordSearch(CommandContext& c) {
    c.wholeAnswer = Bytes{0x90};
    return std::nullopt;
}

}  // namespace

void RegisterStandardCommands(StoryServer& server) {
    server.RegisterCommand("050001", UserStatus);
    server.RegisterCommand("011002", Analytics);
    server.RegisterCommand("011004", Report("011004", {"request", "response"}));
    server.RegisterCommand("011005", Report("011005", {"condition", "type", "trace"}));
    server.RegisterCommand("020005", KeywordSearch);
}

}  // namespace storyserver
