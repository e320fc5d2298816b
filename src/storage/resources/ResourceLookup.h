#pragma once

#include <memory>
#include <string>
#include <vector>

#include "storage/resources/ResourceKey.h"
#include "storage/resources/ResourceLoader.h"
#include "storage/resources/TypedResource.h"

namespace player {

// The side of a resource set that modules and nodes use while a batch is applied: the loaded values, by the
// same paths they were asked for with.
class ResourceLookup {
public:
    virtual ~ResourceLookup() = default;

    // The value loaded under `paths` when its loader produces values of type T (a TypedResource<T>);
    // nothing while the set is loading, for a key nobody asked for, for a failed load and for a loader of
    // another value type.
    template <class T>
    std::shared_ptr<T> Get(const std::vector<std::string>& paths) {
        std::shared_ptr<ResourceLoader> loader = FindLoader(paths);
        auto* typed = dynamic_cast<TypedResource<T>*>(loader.get());
        return typed ? typed->asset : nullptr;
    }
    template <class T>
    std::shared_ptr<T> Get(const std::string& path, const std::vector<std::string>& morePaths) {
        return Get<T>(ResourceKey::Prefix(path, morePaths));
    }

protected:
    // The loader under the key of `paths`, or none; a look-up counts as a use for retention.
    virtual std::shared_ptr<ResourceLoader> FindLoader(const std::vector<std::string>& paths) = 0;
};

}  // namespace player
