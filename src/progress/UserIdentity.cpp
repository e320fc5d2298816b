/*
 * Settles who the installation is, then asks the games service who the player is. The constructor
 * restores or backs up the identifiers, reads them, and activates the service if it is configured;
 * that flag later decides whether AuthGamesService asks at all. Progress is noted for crash
 * reports as short step codes or the start of the account id.
 */
#include "progress/UserIdentity.h"

#include "config/ScrambledConstants.h"
#include "data/UG.h"
#include "net/CrashMetadata.h"
#include "net/api/DeviceIds.h"
#include "platform/services/GamesService.h"
#include "platform/services/Preferences.h"
#include "storage/LocalStorage.h"
#include "util/Utf8.h"

namespace player {

namespace {

void Note(std::string_view step) { CrashMetadata::SetGamesServicesState(step); }

}  // namespace

UserIdentity::UserIdentity() : UserIdentity(ScrambledConstants::GamesServiceId()) {}

UserIdentity::UserIdentity(std::optional<std::string> gamesServiceAppId) {
    BackupUUID();
    uuid = DeviceIds::GetOrCreateUuid();
    guid = DeviceIds::GetOrCreateGuid();
    configured_ = gamesServiceAppId && !gamesServiceAppId->empty();
    if (configured_) {
        Note("in");
        platform::GamesService::Current().Activate();
        Note("pr");
    }
}

void UserIdentity::BackupUUID() {
    // One missing identifier is enough to try the backup, and both are then replaced from it, so a
    // pair is not mixed from two sources. A backup lacking either value is ignored.
    if (DeviceIds::GetUuid().empty() || DeviceIds::GetGuid().empty()) {
        try {
            ReadOptions options;
            options.createInstance = [](const std::string&) { return std::make_shared<UG>(); };
            if (auto bytes = LocalStorage::ReadBytes(kBackupFile))
                if (auto ug = DataLoader::Deserialize<UG>(*bytes, options); ug && !ug->u.empty() && !ug->g.empty()) {
                    platform::Preferences::SetString(DeviceIds::kUuidKey, ug->u);
                    platform::Preferences::SetString(DeviceIds::kGuidKey, ug->g);
                    platform::Preferences::Save();
                }
        } catch (const std::exception&) {
            // An unreadable backup leaves the preferences as they are.
        }
    }
    // Even an unreadable backup counts as present here and is left alone; otherwise the current
    // pair, created if needed, is written.
    if (LocalStorage::ReadBytes(kBackupFile)) return;
    UG ug;
    ug.u = DeviceIds::GetOrCreateUuid();
    ug.g = DeviceIds::GetOrCreateGuid();
    LocalStorage::WriteRecord(kBackupFile, ug, Compression::Deflate);
}

void UserIdentity::AuthGamesService(std::function<void(std::optional<std::string> accountId)> onFinished) {
    if (!configured_) return onFinished(std::nullopt);
    Note("au");
    auto& service = platform::GamesService::Current();
    auto user = service.GetLocalUser();
    if (!user) {
        Note("ln");
        return onFinished(std::nullopt);
    }
    if (user->signedIn && !user->id.empty()) {
        // The note holds the first four code points of the account id, not the whole id.
        Note(ClampStr(user->id, 4));
        return onFinished(user->id);
    }
    try {
        // The callback holds a copy of onFinished and no pointer to this object, so a late answer
        // does not depend on it.
        service.SignIn([onFinished](bool success, std::optional<std::string> id) {
            if (success && id && !id->empty()) {
                Note(ClampStr(*id, 4));
                onFinished(id);
            } else {
                Note("an");
                onFinished(std::nullopt);
            }
        });
    } catch (const std::exception&) {
        Note("ex");
        onFinished(std::nullopt);
    }
}

std::string UserIdentity::ClampStr(const std::string& text, size_t length) {
    if (text.empty() || utf8::CodePointCount(text) <= length) return text;
    auto points = utf8::ToCodePoints(text);
    points.resize(length);
    return utf8::FromCodePoints(points);
}

}  // namespace player
