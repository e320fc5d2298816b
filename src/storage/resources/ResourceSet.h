#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "storage/resources/ResourceKey.h"
#include "storage/resources/ResourceLoader.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"
#include "util/OrderedMap.h"

namespace player {

// The resources of one batch of work: asked for while the batch is prepared (ResourceRequests), loaded
// together with one report when every one is ready, then handed out by path (ResourceLookup). The set of
// the next batch adopts the loaders it still needs, so nothing is loaded twice; per loader kind, a
// retention list keeps the most recently used resources for the next set as well.
//
// The engine's cycle, per batch:
//     auto set = std::make_shared<ResourceSet>();
//     every module: PreloadCommands(commands, *set)             // Add, SetRetention
//     if (ResourceProvider::provider is the object remembered at the last batch && last)
//         set->Adopt(last.get(), true), previous = last;         // released after the load
//     else
//         remember the provider (weakly); last->Release(); last = nullptr;
//     set->Load([=] {
//         if (wanted) { apply every command with *set as lookup; last = set; } else set->Release();
//         if (previous) previous->Release();                    // what the new set did not take
//     });
// Sets are made shared, so that work scheduled while a batch is applied can keep its set alive.
class ResourceSet : public ResourceRequests, public ResourceLookup, public std::enable_shared_from_this<ResourceSet> {
public:
    struct Entry {
        std::vector<std::string> paths;
        bool loaded = false;    // its loader's Load has been started; never goes back
        bool retained = false;  // a retention list keeps it for the next set
        std::shared_ptr<ResourceLoader> loader;
    };

    struct RetentionList {
        int32_t capacity = 0;
        std::vector<std::string> keys;  // most recently used first
    };

    // When false, SetRetention does nothing. On from the start; nothing in the system turns it off. Loaders
    // that keep caches of their own (the skeleton loaders) follow it too.
    static bool retentionEnabled;
    static void Reset();  // tests: the switch back on

    ResourceSet();
    ~ResourceSet() override;
    ResourceSet(const ResourceSet&) = delete;
    ResourceSet& operator=(const ResourceSet&) = delete;

    // Loads every entry not loaded yet and calls onComplete once when all have reported: at once when there
    // are no entries or all were loaded before, else when the last loader reports. A loader that throws from
    // Load is logged and counts as reported; one that reports twice counts once.
    void Load(std::function<void()> onComplete);

    // Takes over from the previous set, which keeps only what nobody needs any more (the caller releases
    // it): with keepRetained, every retained entry and the retention lists; then every entry under a key
    // this set asked for too, loaded or not.
    void Adopt(ResourceSet* previous, bool keepRetained);
    void Adopt(const std::shared_ptr<ResourceSet>& previous, bool keepRetained) { Adopt(previous.get(), keepRetained); }

    // Releases every loader and forgets every entry and the retention lists; the set can be used again.
    void Release();

    bool loading() const;
    size_t size() const { return entries_.size(); }
    std::vector<std::string> keys() const;
    const Entry* Find(const std::string& key) const;
    const RetentionList* Retention(std::type_index loaderType) const;
    template <class L>
    const RetentionList* Retention() const {
        return Retention(std::type_index(typeid(L)));
    }

    static std::string MakeKey(const std::vector<std::string>& paths) { return ResourceKey::Make(paths); }
    static std::vector<std::string> PrefixPath(const std::string& prefix, const std::vector<std::string>& paths) {
        return ResourceKey::Prefix(prefix, paths);
    }

protected:
    void AddResource(const std::vector<std::string>& paths, LoaderFactory make) override;
    void SetRetentionOf(std::type_index loaderType, int32_t capacity) override;
    std::shared_ptr<ResourceLoader> FindLoader(const std::vector<std::string>& paths) override;

private:
    struct SharedState;
    struct LoadRun;
    using RetentionMap = std::unordered_map<std::type_index, RetentionList>;

    void Touch(RetentionList& list, const std::string& key);
    void Put(const std::string& key, Entry entry);

    OrderedMap<std::string, Entry> entries_;
    std::optional<RetentionMap> retention_;
    // Shared with the completions of loads in flight, which may report after the set is gone.
    std::shared_ptr<SharedState> state_;
};

}  // namespace player
