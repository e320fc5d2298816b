/*
 * Keeps typed entries in one in-memory map that mirrors a text file. The getters, setters, deletes
 * and Save reach the map through Loaded(), which reads and parses the file on first use and
 * afterwards hands back the same store. Changes touch memory and set a dirty flag; Save turns the
 * whole map into text again and clears the flag once the write succeeds. Serialize and Parse are
 * two halves of one format, as are Escape and Unescape, so a change to one side needs the same
 * change to the other.
 */
#include "platform/services/Preferences.h"

#include <sys/stat.h>

#include <charconv>
#include <map>
#include <variant>

#include "platform/services/Files.h"
#include "platform/services/Log.h"

namespace platform {

namespace {

// File layout, one entry per line:
//   storyplayer-preferences 1
//   <i|f|s> <key> <value>
//   end
// Keys and texts are percent-escaped (spaces, control bytes, DEL and '%' as %XX), so a line never holds
// more than two spaces and any byte survives. Floats use the shortest text that reads back exactly
// ("nan", "inf" and "-inf" included); ints are decimal. The "end" line tells a complete file from a cut one.
constexpr std::string_view kHeader = "storyplayer-preferences 1";
// Cannot be mistaken for an entry: an entry has a space as its second character, and this line has
// none.
constexpr std::string_view kFooter = "end";
constexpr const char* kFileName = "preferences";

using Value = std::variant<int32_t, float, std::string>;
using Entries = std::map<std::string, Value, std::less<>>;

// The defaults matter: Reload assigns a fresh Store, and its false loaded flag is what makes the
// next Loaded() read the file again.
struct Store {
    bool loaded = false;
    bool dirty = false;
    bool keepCorruptFile = false;  // the file on disk could not be read; keep it before overwriting
    // Fixed at load time, so Save writes back to the file that was read even if the persistent
    // data folder has changed since.
    std::string path;
    Entries entries;
};
Store& State() {
    static Store s;
    return s;
}

// Appends to out. The loop variable is unsigned so that bytes from 0x80 up, such as UTF-8 text,
// compare as large values and pass through unchanged. A space (0x20) becomes "%20" and a line
// break "%0A".
void Escape(std::string& out, std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (c <= ' ' || c == 0x7F || c == '%') {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Strict inverse of Escape: a raw space, control byte or DEL means the text was not written by
// Escape, so the whole text is refused. Empty text is valid and gives an empty string.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == 0x7F) return std::nullopt;
        if (c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it, while
        // "%41" has size 3 and gives 4 * 16 + 1 = 65, 'A'.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's own ++i steps past the '%'.
        i += 2;
    }
    return out;
}

// The map is sorted by key, so equal entries give the same text whatever order they were set in.
std::string Serialize(const Entries& entries) {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [key, value] : entries) {
        char number[64];
        std::to_chars_result r{};
        // The index follows the order of the alternatives in Value: 0 int, 1 float, 2 text.
        // Reordering them would break this switch and the ones in Put and KindOf.
        switch (value.index()) {
            case 0:
                out += "i ";
                Escape(out, key);
                out += ' ';
                r = std::to_chars(number, number + sizeof number, std::get<int32_t>(value));
                out.append(number, r.ptr);
                break;
            case 1:
                out += "f ";
                Escape(out, key);
                out += ' ';
                // Without a format or precision, to_chars writes the shortest text that from_chars
                // turns back into the same float, independent of the locale.
                r = std::to_chars(number, number + sizeof number, std::get<float>(value));
                out.append(number, r.ptr);
                break;
            default:
                out += "s ";
                Escape(out, key);
                out += ' ';
                Escape(out, std::get<std::string>(value));
                break;
        }
        out += '\n';
    }
    out += kFooter;
    out += '\n';
    return out;
}

// The number must fill the whole text: "12x" stops before the end and is refused, as are leading
// spaces, a leading '+' and values out of range for T.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    if (text.empty()) return std::nullopt;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Entries of a whole file, or why it cannot be read.
std::variant<Entries, std::string> Parse(std::string_view text) {
    Entries entries;
    size_t lineNumber = 0;
    bool ended = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // Every line needs its line break, the last one included, so a file that lost only its
        // final byte also counts as cut.
        if (end == std::string_view::npos) return std::string("the last line is cut off");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        ++lineNumber;
        std::string where = "line " + std::to_string(lineNumber);
        if (ended) return where + ": text after the end";
        if (lineNumber == 1) {
            if (line != kHeader) return std::string("not a preferences file of this version");
            continue;
        }
        if (line == kFooter) {
            ended = true;
            continue;
        }
        // An entry has exactly two spaces, the first right after the one-letter kind. In "i volume
        // 7" they are at 1 and 8, so the key is the 6 characters from 2 and the value starts at 9.
        // An empty text value still has its second space and is accepted.
        size_t first = line.find(' ');
        size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (first != 1 || second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
            return where + ": malformed entry";
        auto key = Unescape(line.substr(2, second - 2));
        if (!key) return where + ": malformed key";
        std::string_view raw = line.substr(second + 1);
        Value value;
        switch (line[0]) {
            case 'i': {
                auto n = ParseNumber<int32_t>(raw);
                if (!n) return where + ": malformed int";
                value = *n;
                break;
            }
            case 'f': {
                auto f = ParseNumber<float>(raw);
                if (!f) return where + ": malformed float";
                value = *f;
                break;
            }
            case 's': {
                auto s = Unescape(raw);
                if (!s) return where + ": malformed text";
                value = std::move(*s);
                break;
            }
            default:
                return where + ": unknown kind";
        }
        // A key that appears twice keeps its last value and kind.
        entries.insert_or_assign(std::move(*key), std::move(value));
    }
    if (lineNumber == 0) return std::string("the file is empty");
    if (!ended) return std::string("the file is cut off");
    // Entries are returned only when the end line was seen; an error on any line discards those
    // read before it.
    return entries;
}

// Gives the store, reading the file on the first call. A missing file is a normal first start:
// empty, with nothing to keep aside.
Store& Loaded() {
    auto& s = State();
    if (s.loaded) return s;
    s = Store{};
    // Set before the file is read, so a failed read is reported once and not repeated on each
    // access until Reload.
    s.loaded = true;
    s.path = Preferences::FilePath();
    if (!Files::Exists(s.path)) return s;
    auto text = Files::ReadText(s.path);
    if (!text) {
        s.keepCorruptFile = true;
        Log::Error("Preferences: cannot read " + s.path + "; starting with empty preferences");
        return s;
    }
    auto parsed = Parse(*text);
    if (auto* why = std::get_if<std::string>(&parsed)) {
        s.keepCorruptFile = true;
        Log::Error("Preferences: " + s.path + " is corrupt (" + *why + "); starting with empty preferences");
        return s;
    }
    s.entries = std::move(std::get<Entries>(parsed));
    return s;
}

// Gives null both for a missing key and for a value of another kind, which is how the getters fall
// back to their default. The pointer leads into the map and holds only until that entry changes,
// so the getters copy the value at once.
template <typename T>
const T* Find(std::string_view key) {
    auto& entries = Loaded().entries;
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : std::get_if<T>(&it->second);
}

void Put(std::string_view key, Value value) {
    auto& s = Loaded();
    auto it = s.entries.find(key);
    if (it != s.entries.end()) {
        // Setting an equal value leaves the store unchanged and spares a write. Variants of
        // different kinds are unequal, so int 1 replaces float 1. Floats are always stored, which
        // also keeps a change from 0.0 to -0.0 that == would miss.
        if (it->second == value && value.index() != 1) return;  // floats: NaN never equals itself
        it->second = std::move(value);
    } else {
        s.entries.emplace(std::string(key), std::move(value));
    }
    s.dirty = true;
}

}  // namespace

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) {
    const int32_t* v = Find<int32_t>(key);
    return v ? *v : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int32_t value) { Put(key, value); }
void Preferences::SetFloat(std::string_view key, float value) { Put(key, value); }
void Preferences::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

bool Preferences::HasKey(std::string_view key) {
    auto& entries = Loaded().entries;
    return entries.find(key) != entries.end();
}

// Tells a missing key from one of another kind, which the getters cannot do.
std::optional<Preferences::Kind> Preferences::KindOf(std::string_view key) {
    auto& entries = Loaded().entries;
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    switch (it->second.index()) {
        case 0: return Kind::Int;
        case 1: return Kind::Float;
        default: return Kind::Text;
    }
}

void Preferences::DeleteKey(std::string_view key) {
    auto& s = Loaded();
    auto it = s.entries.find(key);
    // Deleting an absent key does not mark the store dirty.
    if (it == s.entries.end()) return;
    s.entries.erase(it);
    s.dirty = true;
}

void Preferences::DeleteAll() {
    auto& s = Loaded();
    if (s.entries.empty()) return;
    s.entries.clear();
    s.dirty = true;
}

bool Preferences::Save() {
    auto& s = Loaded();
    // An unreadable file is set aside and replaced even when no value was changed.
    if (!s.dirty && !s.keepCorruptFile) return true;
    if (s.keepCorruptFile && Files::Exists(s.path)) {
        std::string kept = s.path + ".corrupt";
        // The move must come before the write, which would otherwise replace the unreadable file.
        // On failure both flags stay as they are, so the next Save tries the move again.
        if (!Files::Move(s.path, kept)) {
            Log::Error("Preferences: cannot keep the unreadable " + s.path + " as " + kept + "; not saved");
            return false;
        }
        Log::Warning("Preferences: kept the unreadable file as " + kept);
    }
    s.keepCorruptFile = false;
    std::string text = Serialize(s.entries);
    if (!Files::WriteText(s.path, text)) {
        Log::Error("Preferences: cannot write " + s.path);
        return false;
    }
    // The store holds the installation's sign-in identifiers: readable by the user only.
    ::chmod(s.path.c_str(), 0600);
    // Cleared only after the write succeeded, so changes stay marked as unsaved after a failure.
    s.dirty = false;
    return true;
}

void Preferences::Reload() { State() = Store{}; }

// Worked out afresh on each call, unlike the path held in the store.
std::string Preferences::FilePath() { return Files::Join(Paths::PersistentDataPath(), kFileName); }

}  // namespace platform
