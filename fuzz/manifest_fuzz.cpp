// Drama manifests come from the content server: any text must give a manifest or none, never a crash, a
// hang or an expanded entity.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/api/DramaManifest.h"
#include "platform/services/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto manifest = player::ParseManifest(std::string_view(reinterpret_cast<const char*>(data), size));
    if (manifest) (void)player::CollectAssets(*manifest);
    return 0;
}
