#pragma once

// What the story server keeps of its players, in SQLite: the accounts (their password hashes, never the
// passwords, and their balances) and their progress in the story (saved slots, nicknames, owned products,
// chat replies given, store transactions). One connection, its calls serialised by a lock of its own.
//
// A file state is in WAL mode with full syncs: a change is on disk once it is committed, and the server
// commits each command's change before it answers. A change is a Change: one transaction, rolled back
// unless committed; a Change begun inside another one joins it. Anything that cannot be opened, read or
// written throws sql::Error, which names the file and the reason.
//
// A state file of the older JSON form ({"<name>": {"slots": [...], "nicknames": {"<drama>": "..."},
// "owned": {"<key>": n}, "chat": n, "transactions": {"<id>": {...}}}}) is imported once, when it is opened:
// the database takes its place and the JSON is kept beside it, as "<file>.json-backup". Its players had
// no account kept: each one's first sign-in claims the name with its password.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Sqlite.h"

namespace storyserver {

// A player account as the API sees it.
struct User {
    // Only for StoryServer::SetUser, which stores its hash; accounts read back carry none.
    std::string password;
    bool isNew = true;
    int32_t point = 0;
    int32_t ticket = 5;
    int32_t ruby = 10;
    int32_t lang = 1;
    int32_t freeTicketTimeStamp = 0;
    int32_t videoBonusTimeStamp = 0;
    std::string email;
    std::string identifier;
    // The account's newest analytics events by id, kept in memory (StoryServer::GetUser fills it).
    std::map<std::string, nlohmann::json> analytics;

    // Whether what the state keeps of the two (all but the password and analytics) is the same.
    bool SameState(const User& other) const;
};

class StoryState {
public:
    // A state in memory when `path` is empty.
    explicit StoryState(const std::string& path = {});
    StoryState(const StoryState&) = delete;
    StoryState& operator=(const StoryState&) = delete;

    const std::string& path() const { return path_; }
    // The JSON file an opening imported, as kept now (its backup); empty when none was.
    const std::string& importedBackup() const { return importedBackup_; }

    class Change {
    public:
        explicit Change(StoryState& state);
        Change(Change&& other) noexcept;
        ~Change();  // rolls back an outermost change that was not committed
        void Commit();  // and ends the change: the state is free for other threads

    private:
        void End();

        StoryState* state_;  // null once ended
        std::unique_lock<std::recursive_mutex> lock_;
        bool outermost_ = false;
    };
    Change Begin() { return Change(*this); }

    // ---- Accounts
    std::optional<User> FindUser(const std::string& name);
    // The account's password hash: none without an account, "" for one that none has claimed yet.
    std::optional<std::string> PasswordHash(const std::string& name);
    // Makes the account with this hash; false when the name is taken.
    bool CreateUser(const std::string& name, const User& user, const std::string& passwordHash);
    void SetPasswordHash(const std::string& name, const std::string& passwordHash);
    // Gives an account none has claimed yet its hash; false when it has one.
    bool ClaimUser(const std::string& name, const std::string& passwordHash);
    void PutUser(const std::string& name, const User& user);  // an existing account's state
    int64_t UserCount();

    // ---- Progress: slots, keyed by drama, episode, save slot and language, the newest `kept` per player
    void PutSlot(const std::string& user, const nlohmann::json& slot, size_t kept);
    void DeleteSlot(const std::string& user, const nlohmann::json& key);  // the slot's four keys
    std::vector<nlohmann::json> Slots(const std::string& user);  // oldest first
    std::map<int32_t, std::string> Nicknames(const std::string& user);  // by drama
    void SetNickname(const std::string& user, int32_t drama, const std::string& nickname);
    int32_t Owned(const std::string& user, const std::string& product);
    void SetOwned(const std::string& user, const std::string& product, int32_t count);
    int32_t TakeChatTurn(const std::string& user);  // the replies given before, counting this one

    // ---- Store transactions: "product", "currency_code", "price", "acknowledged"
    std::optional<std::pair<std::string, nlohmann::json>> FindTransaction(const std::string& id);  // whose, and it
    void PutTransaction(const std::string& user, const std::string& id, const nlohmann::json& record);
    void Acknowledge(const std::string& user, const std::string& id);  // only the player's own

    // Every player's progress in the JSON state file's form.
    nlohmann::json Players();

private:
    void Open();
    void Import(const nlohmann::json& players);
    void ImportJsonFile();

    std::string path_, importedBackup_;
    std::recursive_mutex mutex_;
    std::unique_ptr<sql::Database> db_;
    int depth_ = 0;  // changes begun and not ended
};

}  // namespace storyserver
