#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "storage/resources/ResourceKey.h"
#include "storage/resources/ResourceLoader.h"

namespace player {

// The side of a resource set that modules and node kinds use while a batch is prepared: they ask for the
// resources their commands will need, each with the kind of loader that loads it.
class ResourceRequests {
public:
    virtual ~ResourceRequests() = default;

    // Asks for the resource named by `paths` with a new loader of kind L. Ignored while the set is loading
    // and for an empty key; a key asked for before keeps its first loader, whatever its kind.
    template <class L>
    void Add(const std::vector<std::string>& paths) {
        static_assert(std::is_base_of_v<ResourceLoader, L>, "a resource is loaded by a ResourceLoader");
        static_assert(std::is_default_constructible_v<L>, "the set makes its loaders without arguments");
        AddResource(paths, &MakeLoader<L>);
    }
    // The same for `path` followed by `morePaths` (a folder or prefix first, then the names in it).
    template <class L>
    void Add(const std::string& path, const std::vector<std::string>& morePaths) {
        Add<L>(ResourceKey::Prefix(path, morePaths));
    }

    // Keeps the `capacity` most recently looked-up resources of loader kind L (its exact type) for the set
    // of the next batch. A capacity of 0 or less keeps every one that was looked up. A later call changes
    // only the capacity.
    template <class L>
    void SetRetention(int32_t capacity) {
        SetRetentionOf(std::type_index(typeid(L)), capacity);
    }

protected:
    using LoaderFactory = std::shared_ptr<ResourceLoader> (*)();
    virtual void AddResource(const std::vector<std::string>& paths, LoaderFactory make) = 0;
    virtual void SetRetentionOf(std::type_index loaderType, int32_t capacity) = 0;

private:
    template <class L>
    static std::shared_ptr<ResourceLoader> MakeLoader() {
        return std::make_shared<L>();
    }
};

}  // namespace player
