#pragma once

#include <functional>
#include <optional>
#include <string>

namespace player {

// The installation's two identifiers (the preferences "uuid" and "guid", the server login's user name and
// password) and the player's games-service account. The identifiers are backed up in the local file "ug",
// so a reset preference store gets the same identity back; once "ug" exists it is never rewritten, and a
// restore runs before the identifiers are read, so restored values win over fresh ones.
//
// The games-service steps are noted under the crash reporter's key "gpg". Main thread only.
class UserIdentity {
public:
    static constexpr const char* kBackupFile = "ug";

    // Backs up or restores the identifiers, reads them, and activates the games service when its
    // application id (a build setting unless given) is not empty.
    UserIdentity();
    explicit UserIdentity(std::optional<std::string> gamesServiceAppId);

    std::string uuid;
    std::string guid;

    static void BackupUUID();
    // The account id, or none when there is none; never fails otherwise.
    void AuthGamesService(std::function<void(std::optional<std::string> accountId)> onFinished);
    // The text itself when empty or not longer than `length` code points, else its first `length` ones.
    static std::string ClampStr(const std::string& text, size_t length);

private:
    bool configured_ = false;
};

}  // namespace player
