// The preference file lives on disk, where anything may have changed it: loading it must never crash,
// hang or allocate without bound, only keep what it can read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/services/Preferences.h"

namespace {
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    folder = "/tmp/storyplayer-preferences-fuzz-" + std::to_string(getpid());
    platform::Paths::SetPersistentDataPath(folder);
    std::atexit([] { platform::Files::DeleteDirectory(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Files::WriteAll(platform::Preferences::FilePath(), data, size);
    platform::Preferences::Reload();
    (void)platform::Preferences::GetInt("a");
    (void)platform::Preferences::GetString("b");
    (void)platform::Preferences::HasKey("c");
    return 0;
}
