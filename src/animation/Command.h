#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/Record.h"

namespace player {

// The base of every script command: what it is (its class), who it is (`id`) and when it acts
// (`startTime`, seconds from the beginning of the episode). Commands are plain records; the playback
// modules turn them into timeline entries. Abstract: only its derived classes are created.
class Command : public Record, public std::enable_shared_from_this<Command> {
public:
    // A new GUID unless the script gives one. Null and empty ids read the same here.
    std::string id = NewId();
    float startTime = 0.0f;

    // A new GUID text: 32 lower-case hexadecimal digits in groups 8-4-4-4-12 joined by hyphens.
    static std::string NewId();

    // Where the sixteen bytes of new GUIDs come from (digits are written in byte order). An empty
    // function restores the built-in random source; tests install a fixed one.
    using GuidSource = std::function<std::array<uint8_t, 16>()>;
    static void SetGuidSource(GuidSource source);

    // The text form of sixteen GUID bytes.
    static std::string FormatGuid(const std::array<uint8_t, 16>& bytes);

    PLAYER_RECORD(Command)

protected:
    Command() = default;
};

// A command that is never applied itself but rewritten into ordinary commands before playback.
class MetaCommand : public Command {
public:
    PLAYER_RECORD(MetaCommand)

protected:
    MetaCommand() = default;
};

// The commands of one batch, in batch order. Entries may be null (a stored list can hold nulls); modules
// skip them.
using CommandList = std::vector<std::shared_ptr<Command>>;

}  // namespace player
