#pragma once

#include <memory>
#include <typeindex>

#include "storage/resources/ResourceLoader.h"

namespace player {

// The base of every loader that produces a value of type T: it holds the loaded value, which a resource
// set hands out to look-ups of type T only. Concrete loaders set `asset` before they report completion
// (a failed load leaves it empty) and clear it in Release.
template <class T>
class TypedResource : public ResourceLoader {
public:
    using AssetType = T;

    std::shared_ptr<T> asset;

    std::type_index ResourceType() const override { return typeid(T); }
};

}  // namespace player
