/*
 * Loads and saves the device's settings as a record in local storage, turning storage exceptions
 * into defaults on Read and into false on Save.
 */
#include "progress/LocalUserSettings.h"

#include "storage/LocalStorage.h"

namespace player {

PLAYER_DEFINE_RECORD(LocalUserSettings, "Quillmark.Player.VovuvAre.LocalUserSettings", PlaybackSettings) {
    r.field("language", &LocalUserSettings::language)
        .field("lastAskedForReviewTime", &LocalUserSettings::lastAskedForReviewTime)
        .field("userReviewedAsPerfect", &LocalUserSettings::userReviewedAsPerfect);
}

namespace {

ReadOptions SettingsReadOptions() {
    ReadOptions options;
    options.createInstance = [](const std::string&) { return std::make_shared<LocalUserSettings>(); };
    return options;
}

}  // namespace

std::shared_ptr<LocalUserSettings> LocalUserSettings::Read(const std::string& fileName) {
    std::shared_ptr<LocalUserSettings> settings;
    try {
        settings = LocalStorage::ReadRecord<LocalUserSettings>(fileName, SettingsReadOptions());
    } catch (const std::exception&) {
        // An exception and an empty result end alike, with fresh defaults from the next step, so
        // Read never returns null.
        settings.reset();
    }
    if (!settings) settings = std::make_shared<LocalUserSettings>();
    // The file name is not among the record's fields, so it has to be set after loading for Save
    // to write back to the same file.
    settings->fileName_ = fileName;
    return settings;
}

bool LocalUserSettings::Save() const {
    try {
        return LocalStorage::WriteRecord(fileName_, *this, Compression::Deflate, SettingsReadOptions());
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace player
