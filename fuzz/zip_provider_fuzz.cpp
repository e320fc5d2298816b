// Untrusted archives through the zip provider: opening, indexing, listing and extracting every entry must
// end in bytes or nothing, never a crash, leak or hang, and every load must call back exactly once.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/Log.h"
#include "storage/resources/ResourcePaths.h"
#include "storage/resources/ZipResourceProvider.h"

using player::ResourceProvider;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto provider = std::make_shared<player::ZipResourceProvider>(platform::Bytes(data, data + size));
    ResourceProvider::provider = provider;
    std::vector<std::string> names;
    bool listed = false;
    ResourceProvider::List("", [&](std::optional<std::vector<std::string>> paths) {
        listed = paths.has_value();
        if (paths) names = std::move(*paths);
    });
    if (!listed || (!provider->IsOpen() && !names.empty())) std::abort();
    names.push_back("../x");
    names.push_back("A");
    for (const auto& name : names) {
        if (name != "../x" && !player::ResourcePaths::IsSafeRelative(name)) std::abort();
        int calls = 0;
        ResourceProvider::LoadData(name, ResourceProvider::DataCallback([&calls](std::optional<platform::Bytes>) {
            ++calls;
        }));
        if (calls != 1) std::abort();
    }
    ResourceProvider::Reset();
    return 0;
}
