#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace player {

// Loads one resource of one kind from one or more paths. A resource set makes one loader per resource,
// calls Load once and Release when nobody needs the resource any more. Loaders are always made shared, so
// one that completes later can keep itself alive with shared_from_this().
class ResourceLoader : public std::enable_shared_from_this<ResourceLoader> {
public:
    ResourceLoader() = default;
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;
    virtual ~ResourceLoader() = default;

    // Starts loading; calls onComplete exactly once when finished, successfully or not, at once or in a
    // later frame.
    virtual void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) = 0;
    // Frees what was loaded. Safe when nothing was loaded, and twice.
    virtual void Release() = 0;
    // The type of the value it produces.
    virtual std::type_index ResourceType() const = 0;
};

}  // namespace player
