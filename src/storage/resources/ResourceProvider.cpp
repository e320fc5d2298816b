/*
 * Turns the static requests into calls on a provider's virtual methods and guards the callback
 * rules around them. Data and text loads all end in the buffer form of LoadData, which drops
 * repeated reports and turns a provider's exception into an empty result. A provider that
 * implements just the data form is reached through the default buffer form, which offers its bytes
 * through `ownedHandoff` so that the data wrapper can take them without a copy. The current
 * provider, the list of missed paths and that pointer are shared state without locks.
 */
#include "storage/resources/ResourceProvider.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "platform/services/Log.h"
#include "storage/resources/ResourcePaths.h"
#include "util/Utf8.h"

namespace player {

std::shared_ptr<ResourceProvider> ResourceProvider::provider;

namespace {

std::vector<std::string>& Missed() {
    static std::vector<std::string> missed;
    return missed;
}

void NoteMissing(const std::string& path) {
    auto& missed = Missed();
    if (std::find(missed.begin(), missed.end(), path) != missed.end()) return;
    missed.push_back(path);
    platform::Log::Warning("Missing resource " + path + ": nothing is shown or played in its place");
}

}  // namespace

void ResourceProvider::Reset() {
    provider.reset();
    Missed().clear();
}

const std::vector<std::string>& ResourceProvider::missed() { return Missed(); }

namespace {

// A present resource of zero bytes still needs a non-null pointer: null means "nothing".
const uint8_t kNoBytes = 0;

// The default buffer form lends the bytes it read itself; the data-callback wrapper takes them over
// instead of copying them. Only set while that callback runs, on the main thread.
platform::Bytes* ownedHandoff = nullptr;

// Shared by one load and its wrapped callback. The two flags let the load tell a provider that
// failed before reporting from one that failed after it, and both from a callback that threw.
struct OnceState {
    bool called = false;
    bool callbackThrew = false;
};

}  // namespace

void ResourceProvider::LoadData(const std::string& path, DataCallback callback) {
    LoadData(provider, path, std::move(callback));
}

void ResourceProvider::LoadData(const std::string& path, BufferCallback callback) {
    LoadData(provider, path, std::move(callback));
}

void ResourceProvider::LoadData(const std::shared_ptr<ResourceProvider>& source, const std::string& path,
                                DataCallback callback) {
    // The bytes are copied out of the provider's buffer before it is released: a lent buffer may be longer
    // than the resource and is reused once released.
    LoadData(source, path,
             BufferCallback([callback = std::move(callback)](const uint8_t* data, size_t size,
                                                             std::function<void()> release) {
                 std::optional<platform::Bytes> bytes;
                 if (data) {
                     // The bytes may be taken over only when the pointer and size show that this
                     // buffer is the offered one and not one lent by another provider. An empty
                     // resource arrives with the address of `kNoBytes`, so for size 0 the pointer
                     // is not compared.
                     if (ownedHandoff && ownedHandoff->size() == size &&
                         (size == 0 || ownedHandoff->data() == data)) {
                         bytes.emplace(std::move(*ownedHandoff));
                         // Cleared so that nothing run later from this callback can take the
                         // emptied bytes again.
                         ownedHandoff = nullptr;
                     } else {
                         try {
                             bytes.emplace(data, data + size);
                         } catch (const std::bad_alloc&) {
                             platform::Log::Error("Unable to load resource: out of memory for " +
                                                  std::to_string(size) + " bytes");
                         }
                     }
                 }
                 // Released before the callback runs, so that a load started from the callback can
                 // already borrow the buffer again. When the copy ran out of memory, the callback
                 // still runs, with nothing.
                 if (release) release();
                 if (callback) callback(std::move(bytes));
             }));
}

void ResourceProvider::LoadData(const std::shared_ptr<ResourceProvider>& source, const std::string& path,
                                BufferCallback callback) {
    if (!source || path.empty()) {
        if (callback) callback(nullptr, 0, {});
        return;
    }
    // Keeps the provider alive for the call even when a callback installs another one.
    std::shared_ptr<ResourceProvider> keep = source;
    // Held by shared pointer because a provider may keep the callback and report in a later frame,
    // after this call has returned.
    auto state = std::make_shared<OnceState>();
    // What the story's own provider lacks is worth a word; other sources (a banner's address) fail quietly.
    const bool story = source == provider;
    // `story` was settled when the load began, so replacing the current provider before a late
    // report does not change whether a miss is noted.
    BufferCallback once = [state, story, path, callback = std::move(callback)](const uint8_t* data, size_t size,
                                                                               std::function<void()> release) {
        if (state->called) {
            // A second report breaks the contract; its buffer is handed back and the report dropped.
            if (release) release();
            return;
        }
        // Set before the callback runs, so a further report made from inside it is dropped as
        // well.
        state->called = true;
        if (!data && story) NoteMissing(path);
        if (!callback) {
            if (release) release();
            return;
        }
        try {
            callback(data, size, std::move(release));
        } catch (...) {
            // Marks the exception as the callback's own, so that the handlers below do not treat
            // it as a provider failure.
            state->callbackThrew = true;
            throw;
        }
    };
    // A provider that throws after it has reported gets just the log line; one that throws before
    // it also has its load completed with nothing.
    auto fail = [&](const char* what) {
        platform::Log::Error("Unable to load resource " + path + ": " + what);
        if (!state->called) once(nullptr, 0, {});
    };
    try {
        keep->LoadDataImplementation(path, once);
    } catch (const std::exception& e) {
        // The callback's own exception goes on to the caller, without being logged as a failed
        // load.
        if (state->callbackThrew) throw;
        fail(e.what());
    } catch (...) {
        if (state->callbackThrew) throw;
        fail("unknown error");
    }
}

void ResourceProvider::LoadDataImplementation(const std::string& path, BufferCallback callback) {
    LoadDataImplementation(path, DataCallback([callback = std::move(callback)](std::optional<platform::Bytes> data) {
        if (!data) {
            callback(nullptr, 0, {});
            return;
        }
        // The callback may start another load that completes inside it and sets the pointer again,
        // so the earlier value is saved. The destructor puts it back even when the callback
        // throws; otherwise the pointer would outlive the bytes it refers to.
        platform::Bytes* outer = ownedHandoff;
        ownedHandoff = &*data;
        struct Restore {
            platform::Bytes* outer;
            ~Restore() { ownedHandoff = outer; }
        } restore{outer};
        // No release is passed, because the bytes belong to `data` and live until this lambda
        // returns.
        callback(data->empty() ? &kNoBytes : data->data(), data->size(), {});
    }));
}

void ResourceProvider::LoadText(const std::string& path, TextCallback callback) {
    LoadText(provider, path, std::move(callback));
}

void ResourceProvider::LoadText(const std::shared_ptr<ResourceProvider>& source, const std::string& path,
                                TextCallback callback) {
    LoadData(source, path,
             BufferCallback([callback = std::move(callback)](const uint8_t* data, size_t size,
                                                             std::function<void()> release) {
                 std::optional<std::string> text;
                 try {
                     text = DecodeText(data, size);
                 } catch (const std::bad_alloc&) {
                     platform::Log::Error("Unable to load text: out of memory for " + std::to_string(size) +
                                          " bytes");
                 }
                 // The decoded text is a separate string, so the buffer can go back before the
                 // callback runs.
                 if (release) release();
                 if (callback) callback(std::move(text));
             }));
}

bool ResourceProvider::List(const std::string& subPath, ListCallback callback, bool fullPaths) {
    // A local copy keeps the provider alive for the call even when the callback installs another
    // one.
    std::shared_ptr<ResourceProvider> current = provider;
    if (!current) {
        if (callback) callback(std::nullopt);
        return false;
    }
    if (!fullPaths || subPath.empty()) return current->ListImplementation(subPath, std::move(callback));
    return current->ListImplementation(
        subPath, [subPath, callback = std::move(callback)](std::optional<std::vector<std::string>> entries) {
            // With the sub-path "img", the entry "a.png" becomes "img/a.png". An absent list is
            // passed on as absent.
            if (entries)
                for (auto& entry : *entries) entry = ResourcePaths::Join(subPath, entry);
            if (callback) callback(std::move(entries));
        });
}

bool ResourceProvider::ResolvePath(const std::string& path, std::optional<std::string>& location) {
    // Cleared first, so a false result never leaves the caller's earlier location in place.
    location.reset();
    std::shared_ptr<ResourceProvider> current = provider;
    if (!current || path.empty()) return false;
    return current->ResolvePathImplementation(path, location);
}

bool ResourceProvider::ListImplementation(const std::string&, ListCallback callback) {
    if (callback) callback(std::nullopt);
    return false;
}

bool ResourceProvider::ResolvePathImplementation(const std::string&, std::optional<std::string>& location) {
    location.reset();
    return false;
}

namespace {

// A code unit cut short at the end: zero bytes are padding and dropped, anything else is a broken character.
void AppendTail(std::string& out, const uint8_t* tail, size_t count) {
    // However many bytes are left over, they add at most one replacement character.
    for (size_t i = 0; i < count; ++i)
        if (tail[i] != 0) {
            utf8::Append(out, utf8::kReplacement);
            return;
        }
}

std::string DecodeUtf16(const uint8_t* p, size_t n, bool bigEndian) {
    std::u16string units;
    units.reserve(n / 2);
    // Pairs the bytes by order: 00 41 in big-endian and 41 00 in little-endian both give U+0041.
    // An odd last byte is left for AppendTail.
    for (size_t i = 0; i + 1 < n; i += 2)
        units.push_back(static_cast<char16_t>(bigEndian ? (p[i] << 8) | p[i + 1] : p[i] | (p[i + 1] << 8)));
    std::string out = utf8::FromUtf16(units);
    // For n = 5 the tail starts at offset 4 and is 1 byte long; for an even n it is empty.
    AppendTail(out, p + (n & ~size_t{1}), n & 1);
    return out;
}

std::string DecodeUtf32Le(const uint8_t* p, size_t n) {
    std::string out;
    out.reserve(n / 4);
    size_t i = 0;
    for (; i + 3 < n; i += 4) {
        uint32_t cp = uint32_t{p[i]} | uint32_t{p[i + 1]} << 8 | uint32_t{p[i + 2]} << 16 | uint32_t{p[i + 3]} << 24;
        // Surrogates and values above U+10FFFF are not characters, so each becomes one replacement
        // character and decoding goes on with the next four bytes.
        bool valid = cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        utf8::Append(out, valid ? static_cast<char32_t>(cp) : utf8::kReplacement);
    }
    // For n = 10 the loop reads two units and stops at i = 8, leaving 2 bytes as the tail.
    AppendTail(out, p + i, n - i);
    return out;
}

std::string DecodeUtf8(const uint8_t* p, size_t n) {
    return utf8::Sanitize(std::string_view(reinterpret_cast<const char*>(p), n));
}

}  // namespace

std::optional<std::string> ResourceProvider::DecodeText(const uint8_t* data, size_t size) {
    if (!data) return std::nullopt;
    const uint8_t* p = data;
    size_t n = size;
    std::string text;
    // The order of the tests matters: the UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF
    // FE, so the longer one has to be tried first. Each branch skips its own mark.
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        text = DecodeUtf8(p + 3, n - 3);
    } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        text = DecodeUtf16(p + 2, n - 2, true);
    } else if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) {
        text = DecodeUtf32Le(p + 4, n - 4);
    } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        text = DecodeUtf16(p + 2, n - 2, false);
    } else {
        text = DecodeUtf8(p, n);
    }
    // NUL characters at the end are padding. They are dropped after decoding: dropping zero bytes before
    // it would cut the last character of UTF-16 and UTF-32 text.
    size_t end = text.find_last_not_of('\0');
    // Text that is empty or made of NUL characters alone ends up empty, not absent.
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::optional<std::string> ResourceProvider::DecodeText(const std::optional<platform::Bytes>& data, size_t size) {
    if (!data) return std::nullopt;
    // The size is capped at what is there: asking for 10 of 4 bytes decodes 4. Empty data gets a
    // non-null pointer, so it gives empty text instead of nothing.
    return DecodeText(data->empty() ? &kNoBytes : data->data(), std::min(size, data->size()));
}

}  // namespace player
