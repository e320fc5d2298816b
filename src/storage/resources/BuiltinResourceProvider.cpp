#include "storage/resources/BuiltinResourceProvider.h"

#include "storage/resources/LocalFolderProvider.h"

namespace player {

namespace {

// The folder is read at every call, so a changed setting (the command line, tests) takes effect.
std::shared_ptr<ResourceProvider> Folder() { return std::make_shared<LocalFolderProvider>(platform::Paths::BuiltinDataPath()); }

}  // namespace

const std::shared_ptr<BuiltinResourceProvider>& BuiltinResourceProvider::Shared() {
    static const auto shared = std::make_shared<BuiltinResourceProvider>();
    return shared;
}

void BuiltinResourceProvider::LoadDataImplementation(const std::string& path, DataCallback callback) {
    ResourceProvider::LoadData(Folder(), path, std::move(callback));
}

}  // namespace player
