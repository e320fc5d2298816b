/*
 * Keeps the notes in one map shared by all calls, behind an availability switch that turns writes
 * away and makes reads come back empty. Allocation failures are caught inside, because an
 * exception leaving a noexcept function would end the process.
 */
#include "platform/services/CrashMetadata.h"

namespace platform {

namespace {

struct CrashState {
    // std::less<> lets find take a string_view directly, so a lookup builds no temporary string.
    std::map<std::string, std::string, std::less<>> notes;
    bool available = true;
};
CrashState& State() noexcept {
    static CrashState s;
    return s;
}

}  // namespace

bool CrashMetadata::SetMetadata(std::string_view key, std::string_view value) noexcept {
    auto& s = State();
    if (!s.available) return false;
    try {
        auto it = s.notes.find(key);
        if (it != s.notes.end()) {
            it->second.assign(value);
        } else {
            s.notes.emplace(std::string(key), std::string(value));
        }
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<std::string> CrashMetadata::GetMetadata(std::string_view key) noexcept {
    auto& s = State();
    if (!s.available) return std::nullopt;
    try {
        auto it = s.notes.find(key);
        if (it == s.notes.end()) return std::nullopt;
        return it->second;
    } catch (...) {
        return std::nullopt;
    }
}

std::map<std::string, std::string> CrashMetadata::All() noexcept {
    auto& s = State();
    try {
        if (!s.available) return {};
        return std::map<std::string, std::string>(s.notes.begin(), s.notes.end());
    } catch (...) {
        return {};
    }
}

void CrashMetadata::Clear() noexcept { State().notes.clear(); }

// Only flips the switch: notes stored earlier stay in the map and can be read again once it is
// back on.
void CrashMetadata::SetAvailable(bool available) noexcept { State().available = available; }

bool CrashMetadata::IsAvailable() noexcept { return State().available; }

void CrashMetadata::Reset() noexcept {
    Clear();
    SetAvailable(true);
}

}  // namespace platform
