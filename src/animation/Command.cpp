/*
 * Gives the command bases their stored fields and makes the ids that new commands start with.
 * NewId takes sixteen bytes from the installed source, or from the random generator when none is
 * set, and FormatGuid turns them into text. Source and generator are shared by the whole process
 * without a lock, so calls must not overlap between threads.
 */
#include "animation/Command.h"

#include <random>

namespace player {

// Abstract bases: no stored name, so no file can create one.
PLAYER_DEFINE_RECORD(Command, "", Record) {
    r.field("id", &Command::id).field("startTime", &Command::startTime);
}
PLAYER_DEFINE_RECORD(MetaCommand, "", Command) {}

namespace {

Command::GuidSource& CustomSource() {
    static Command::GuidSource source;
    return source;
}

// A random (version 4) GUID; the generator is seeded once from the system's entropy.
std::array<uint8_t, 16> RandomGuid() {
    static std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 8) {
        uint64_t v = engine();
        for (size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<uint8_t>(v >> (8 * j));
    }
    // Marks version and variant after the random fill, which would overwrite them: 0xFF becomes
    // 0x4F in byte 6 and 0xBF in byte 8.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return bytes;
}

}  // namespace

std::string Command::FormatGuid(const std::array<uint8_t, 16>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

std::string Command::NewId() {
    auto& custom = CustomSource();
    return FormatGuid(custom ? custom() : RandomGuid());
}

void Command::SetGuidSource(GuidSource source) { CustomSource() = std::move(source); }

}  // namespace player
