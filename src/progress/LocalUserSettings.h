#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/PlaybackSettings.h"

namespace player {

// The device's own settings, kept in "cfg.dat": the chosen language, the review prompt's state and the
// playback settings of its base.
class LocalUserSettings : public PlaybackSettings {
public:
    static constexpr const char* kFileName = "cfg.dat";

    std::optional<std::string> language;  // none until the player picks one
    int32_t lastAskedForReviewTime = 0;
    bool userReviewedAsPerfect = false;

    // The stored settings, or defaults when there are none or they cannot be read; either way they
    // remember the file for Save.
    static std::shared_ptr<LocalUserSettings> Read(const std::string& fileName = kFileName);
    // Writes to the remembered file; false when anything fails.
    bool Save() const;

    const std::string& fileName() const { return fileName_; }

    PLAYER_RECORD(LocalUserSettings)

private:
    std::string fileName_ = kFileName;
};

}  // namespace player
