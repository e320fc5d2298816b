#pragma once

#include <memory>
#include <string>

#include "storage/resources/ResourceProvider.h"

namespace player {

// The resources that ship with the app: files below its built-in data folder (platform::Paths::
// BuiltinDataPath(), as it is at each read), confined to it like LocalFolderProvider's. One instance serves
// every user; reads complete inside the call.
class BuiltinResourceProvider : public ResourceProvider {
public:
    static const std::shared_ptr<BuiltinResourceProvider>& Shared();

protected:
    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(const std::string& path, DataCallback callback) override;
};

}  // namespace player
