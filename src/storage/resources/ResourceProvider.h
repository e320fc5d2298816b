#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Files.h"

namespace player {

// The source of every story resource, asked for by a path relative to the provider's root. One provider is
// current (`provider`); nodes, loaders and the content side call the static operations, which read it at
// the moment of the call. Concrete providers read a local folder, a zip archive or the web with a cache.
//
// What callers rely on: every load calls its callback exactly once, with nothing on failure (never an
// exception); the callback may run before the load returns or in a later frame, always on the main thread.
class ResourceProvider {
public:
    // The bytes of the resource, or nothing. The bytes are the caller's own.
    using DataCallback = std::function<void(std::optional<platform::Bytes> data)>;
    // (data, size, release): `data` is null when the resource could not be had. Only the first `size` bytes
    // are content; a provider may lend a longer, reused buffer that stays valid only until the callback
    // returns or calls `release` (empty when nothing needs releasing).
    using BufferCallback = std::function<void(const uint8_t* data, size_t size, std::function<void()> release)>;
    using TextCallback = std::function<void(std::optional<std::string> text)>;
    // Relative paths, or nothing.
    using ListCallback = std::function<void(std::optional<std::vector<std::string>> paths)>;

    ResourceProvider() = default;
    ResourceProvider(const ResourceProvider&) = delete;
    ResourceProvider& operator=(const ResourceProvider&) = delete;
    virtual ~ResourceProvider() = default;

    // The current provider; none until the host installs one. Compared by identity (the engine keeps a
    // weak reference to tell whether it changed between batches).
    static std::shared_ptr<ResourceProvider> provider;
    static void Reset();  // tests: no current provider, nothing missed

    // The paths the current provider had nothing for, in the order they were first missed. Each is named
    // in a warning once ("Missing resource " + path): a missing file of a story shows as nothing at all.
    static const std::vector<std::string>& missed();

    // With no provider or an empty path the callback runs at once with nothing, without asking a provider.
    static void LoadData(const std::string& path, DataCallback callback);
    static void LoadData(const std::string& path, BufferCallback callback);
    static void LoadData(const std::shared_ptr<ResourceProvider>& source, const std::string& path,
                         DataCallback callback);
    static void LoadData(const std::shared_ptr<ResourceProvider>& source, const std::string& path,
                         BufferCallback callback);

    // The resource decoded with DecodeText, or nothing.
    static void LoadText(const std::string& path, TextCallback callback);
    static void LoadText(const std::shared_ptr<ResourceProvider>& source, const std::string& path,
                         TextCallback callback);

    // Lists the paths below `subPath` on the current provider. With `fullPaths` each entry comes back joined
    // to the sub-path (an entry that is itself rooted stays as it is). False, with nothing, when there is no
    // provider or the provider cannot list.
    static bool List(const std::string& subPath, ListCallback callback, bool fullPaths = false);

    // A place where the resource can be opened directly (a local file path or a URL). True when the
    // provider can name such places; `location` is then the place, or nothing when it has none for this
    // path. Callers fall back to LoadData when the result is false or the location is absent or empty.
    static bool ResolvePath(const std::string& path, std::optional<std::string>& location);

    // Text from the bytes of a resource: UTF-8 unless a byte-order mark says UTF-16 (either order) or
    // UTF-32 little-endian; the mark is dropped, and so are NUL characters at the end (padding). Null data
    // gives nothing; no bytes give the empty text.
    static std::optional<std::string> DecodeText(const uint8_t* data, size_t size);
    static std::optional<std::string> DecodeText(const std::optional<platform::Bytes>& data, size_t size);

protected:
    // Reads the resource and calls the callback once with its bytes or nothing.
    virtual void LoadDataImplementation(const std::string& path, DataCallback callback) = 0;
    // By default the first form, its bytes handed on whole with no release. Providers that lend buffers
    // override it.
    virtual void LoadDataImplementation(const std::string& path, BufferCallback callback);
    // By default: nothing, false.
    virtual bool ListImplementation(const std::string& subPath, ListCallback callback);
    // By default: no location, false.
    virtual bool ResolvePathImplementation(const std::string& path, std::optional<std::string>& location);
};

}  // namespace player
