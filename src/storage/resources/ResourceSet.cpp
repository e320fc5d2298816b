/*
 * Gathers loaders under keys made from their paths, runs them as one batch and hands them out once
 * the batch has reported. Requests fill `entries_`, Adopt may then swap in loaders from the
 * previous set, and Load starts what is left. While the shared loading flag is up, both requests
 * and look-ups are turned away, so the order is request, adopt, load, look up, release. Look-ups
 * also feed the retention lists, which decide what the next Adopt carries over unasked.
 */
#include "storage/resources/ResourceSet.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/services/Log.h"

namespace player {

bool ResourceSet::retentionEnabled = true;

void ResourceSet::Reset() { retentionEnabled = true; }

struct ResourceSet::SharedState {
    bool loading = false;
};

// One Load: counts the reports of its loaders, each loader once, and reports once itself.
struct ResourceSet::LoadRun {
    // Held here rather than reached through the set, so a report that arrives after the set is
    // destroyed still writes to a live flag.
    std::shared_ptr<SharedState> state;
    std::function<void()> onComplete;
    std::vector<bool> reported;
    size_t remaining = 0;
    // Tells Load that an exception came out of the batch's completion and not out of a loader: the
    // last loader may report from inside its own Load, and the completion then runs within that
    // call.
    bool completionThrew = false;

    // With two loaders, the first report takes `remaining` from 2 to 1 and returns; the second
    // takes it to 0 and finishes the batch. A repeated report stops at the `reported` test, so it
    // can't use up another loader's place.
    void Report(size_t index) {
        if (reported[index]) return;
        reported[index] = true;
        if (--remaining > 0) return;
        // Cleared before the completion runs, because the completion looks up resources and
        // FindLoader answers nothing while the flag is up.
        state->loading = false;
        // Moved to a local so that whatever the callback captured is freed when this call ends,
        // even if a loader holds on to its report function, and with it this run, for longer.
        std::function<void()> done = std::move(onComplete);
        onComplete = nullptr;
        if (!done) return;
        try {
            done();
        } catch (...) {
            completionThrew = true;
            throw;
        }
    }
};

ResourceSet::ResourceSet() : state_(std::make_shared<SharedState>()) {}

ResourceSet::~ResourceSet() = default;

bool ResourceSet::loading() const { return state_->loading; }

// A copy, so callers such as Adopt can erase entries while they walk the keys.
std::vector<std::string> ResourceSet::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) out.push_back(key);
    return out;
}

const ResourceSet::Entry* ResourceSet::Find(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

const ResourceSet::RetentionList* ResourceSet::Retention(std::type_index loaderType) const {
    if (!retention_) return nullptr;
    auto it = retention_->find(loaderType);
    return it == retention_->end() ? nullptr : &it->second;
}

// The factory runs only after the checks, so a repeated or refused request makes no loader.
void ResourceSet::AddResource(const std::vector<std::string>& paths, LoaderFactory make) {
    if (state_->loading) return;
    std::string key = MakeKey(paths);
    if (key.empty() || entries_.contains(key)) return;
    Entry entry;
    entry.paths = paths;
    entry.loader = make();
    entries_.insert(std::move(key), std::move(entry));
}

// Changing the capacity trims nothing by itself; the list is cut to size at the next look-up of a
// resource of that kind.
void ResourceSet::SetRetentionOf(std::type_index loaderType, int32_t capacity) {
    if (!retentionEnabled) return;
    if (!retention_) retention_.emplace();
    (*retention_)[loaderType].capacity = capacity;
}

std::shared_ptr<ResourceLoader> ResourceSet::FindLoader(const std::vector<std::string>& paths) {
    if (state_->loading) return nullptr;
    std::string key = MakeKey(paths);
    if (key.empty()) return nullptr;
    auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.loader) return nullptr;
    std::shared_ptr<ResourceLoader> loader = it->second.loader;
    if (retention_) {
        // typeid on a reference to a polymorphic base yields the object's own class, which is what
        // SetRetention stored. A list made for a base class is therefore not used for loaders
        // derived from it.
        const ResourceLoader& held = *loader;
        auto list = retention_->find(std::type_index(typeid(held)));
        if (list != retention_->end()) Touch(list->second, key);
    }
    return loader;
}

// Moves the key to the front of its list, then drops what exceeds the capacity. With capacity 2
// and keys [b, a], looking up c gives [c, b, a]; a loses its retained mark and [c, b] remains. The
// entry of a dropped key stays in this set and is only no longer carried over for being recent.
void ResourceSet::Touch(RetentionList& list, const std::string& key) {
    auto& keys = list.keys;
    auto at = std::find(keys.begin(), keys.end(), key);
    if (at == keys.end()) {
        auto it = entries_.find(key);
        if (it == entries_.end() || !it->second.loader) return;
        it->second.retained = true;
        keys.insert(keys.begin(), key);
    } else if (at != keys.begin()) {
        // Moves one key forward and keeps the order of the others: touching c in [a, b, c] gives
        // [c, a, b].
        std::rotate(keys.begin(), at, at + 1);
    }
    if (list.capacity >= 1 && keys.size() > static_cast<size_t>(list.capacity)) {
        for (size_t i = static_cast<size_t>(list.capacity); i < keys.size(); ++i) {
            auto it = entries_.find(keys[i]);
            if (it != entries_.end()) it->second.retained = false;
        }
        keys.resize(static_cast<size_t>(list.capacity));
    }
}

void ResourceSet::Load(std::function<void()> onComplete) {
    if (entries_.empty()) {
        if (onComplete) onComplete();
        return;
    }
    struct Item {
        std::string key;
        std::vector<std::string> paths;
        std::shared_ptr<ResourceLoader> loader;
        bool loaded;
    };
    // The loop works on copies, since a loader that reports at once can run the completion, which
    // may release this set or let another adopt from it. The copied pointers also keep the loaders
    // alive until the loop ends.
    std::vector<Item> items;
    items.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) items.push_back({key, entry.paths, entry.loader, entry.loaded});

    state_->loading = true;
    auto run = std::make_shared<LoadRun>();
    run->state = state_;
    run->onComplete = std::move(onComplete);
    run->reported.assign(items.size(), false);
    // Set to the full count before the first loader starts, so that reports made inside Load can't
    // end the batch while later loaders are still to be started.
    run->remaining = items.size();

    for (size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        if (item.loaded || !item.loader) {
            run->Report(i);
            continue;
        }
        // Marked before the loader runs: a loader may report inside Load, and whoever runs on that report
        // (a next set adopting this entry) must see it as loaded.
        auto it = entries_.find(item.key);
        // Looked up again because earlier loaders may have run code that changed the entries; the
        // mark goes only to an entry that still holds this very loader.
        if (it != entries_.end() && it->second.loader == item.loader) it->second.loaded = true;
        auto fail = [&](const char* what) {
            platform::Log::Error("Resource loader failed for " + item.key + ": " + what);
            run->Report(i);
        };
        try {
            // The callback owns the run but not the set, so a load in flight doesn't keep the set
            // alive.
            item.loader->Load(item.paths, [run, i] { run->Report(i); });
        } catch (const std::exception& e) {
            // The completion's own exception goes on to the caller of Load; without this test it
            // would be logged as a loader's failure and lost.
            if (run->completionThrew) throw;
            fail(e.what());
        } catch (...) {
            if (run->completionThrew) throw;
            fail("unknown error");
        }
    }
}

void ResourceSet::Put(const std::string& key, Entry entry) { entries_.insert_or_assign(key, std::move(entry)); }

// Works in two passes. If this set asked for x and y while the previous one holds x, a retained z
// and w, the first pass takes z and the second takes x; y keeps its new loader and w stays behind
// for the caller to release.
void ResourceSet::Adopt(ResourceSet* previous, bool keepRetained) {
    if (!previous || previous == this) return;
    if (keepRetained && previous->retention_) {
        for (const std::string& key : previous->keys()) {
            auto it = previous->entries_.find(key);
            if (!it->second.retained) continue;
            Put(key, std::move(it->second));
            // Erased from the previous set so that its later Release can't free a loader that now
            // belongs here.
            previous->entries_.erase(key);
        }
        // The previous lists carry the recent keys. Lists this set made for kinds the previous set had no
        // list for are kept, and this set's capacities are the newer ones; otherwise a kind whose first
        // list appears after another kind's would never be retained again.
        RetentionMap merged = std::move(*previous->retention_);
        // Moving from an optional's value leaves the optional engaged, so it is emptied
        // explicitly.
        previous->retention_.reset();
        if (retention_) {
            for (auto& [type, own] : *retention_) {
                auto it = merged.find(type);
                if (it == merged.end()) {
                    merged.emplace(type, std::move(own));
                    continue;
                }
                // If the old list is [a, b] with capacity 2 and this set asked for 1, the result
                // is [a, b] with capacity 1, cut at the next look-up. Keys used in this set but
                // missing from the old list go to the end.
                it->second.capacity = own.capacity;
                for (auto& key : own.keys)
                    if (std::find(it->second.keys.begin(), it->second.keys.end(), key) == it->second.keys.end())
                        it->second.keys.push_back(key);
            }
        }
        retention_ = std::move(merged);
    }
    // These keys now include the ones taken in the first pass; the previous set no longer has
    // them, so they are skipped.
    for (const std::string& key : keys()) {
        auto it = previous->entries_.find(key);
        if (it == previous->entries_.end()) continue;
        Put(key, std::move(it->second));
        previous->entries_.erase(key);
    }
}

void ResourceSet::Release() {
    // The entries are taken out first, so a loader that reaches back into the set during its
    // Release finds it already empty. Each loader has its own try block, so one failure doesn't
    // keep the rest from being released.
    OrderedMap<std::string, Entry> old = std::move(entries_);
    entries_.clear();
    retention_.reset();
    for (auto& [key, entry] : old) {
        if (!entry.loader) continue;
        try {
            entry.loader->Release();
        } catch (const std::exception& e) {
            platform::Log::Error("Resource release failed for " + key + ": " + e.what());
        } catch (...) {
            platform::Log::Error("Resource release failed for " + key + ": unknown error");
        }
    }
}

}  // namespace player
