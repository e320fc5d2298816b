#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "storage/resources/ResourceProvider.h"

namespace player {

// Runs the URL providers' GETs as routines on its own "WebResProvider" object. One count of running
// requests serves every URL provider; each request brings its own limit and waits, a frame at a time,
// while more than that many run (8 lets nine run at once; below 1 no wait).
class UrlDownloadRunner : public platform::Behaviour {
public:
    int32_t activeRequests = 0;

    // Starts one request; the callback gets the body, or nothing on a connection error or an HTTP error
    // status, in a later frame.
    void Download(std::string url, int32_t maxConnections, ResourceProvider::DataCallback callback);

    // The shared runner, made again when its object is gone.
    static UrlDownloadRunner& Shared();
    static void Reset();  // tests: forget the runner

private:
    platform::Routine Run(std::string url, int32_t maxConnections, ResourceProvider::DataCallback callback);
    static platform::Ref<UrlDownloadRunner> shared_;
};

// A provider whose names are web addresses, or paths below a base address: each load is one plain GET,
// with no list, cache, headers, retries or content checks. Main thread only.
class UrlResourceProvider : public ResourceProvider {
public:
    int32_t maxConnections = 8;

    UrlResourceProvider() = default;
    // The base is kept only when it is an absolute URI.
    UrlResourceProvider(std::string baseUrl, bool allowForeignUrls);

    const std::optional<std::string>& baseUrl() const { return baseUrl_; }
    bool allowForeignUrls() const { return allowForeignUrls_; }

    // A scheme of two or more characters, a colon and more; http and https need a host after "//".
    static bool IsAbsoluteUri(std::string_view text);
    // Where a name is fetched from: itself without a base; with one, an absolute name when foreign
    // addresses are allowed or it lies below the base (the base followed by "/", "?", "#" or nothing, so
    // "http://a.example" does not admit "http://a.example.evil"), else nothing; a relative name joined to
    // the base with a slash.
    static std::optional<std::string> Resolve(const std::optional<std::string>& baseUrl, bool allowForeignUrls,
                                              std::string_view name);

protected:
    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(const std::string& name, DataCallback callback) override;
    // Always true.
    bool ResolvePathImplementation(const std::string& name, std::optional<std::string>& location) override;

private:
    std::optional<std::string> baseUrl_;
    bool allowForeignUrls_ = false;
};

}  // namespace player
