/*
 * Maps a description's type to its factory in one process-wide table. The table is a
 * function-local static, built on first use, so registration does not depend on static
 * initialisation order.
 */
#include "scene/INodeFactory.h"

#include <unordered_map>

namespace player {

namespace {

std::unordered_map<std::type_index, INodeFactory*>& NodeFactories() {
    static std::unordered_map<std::type_index, INodeFactory*> factories;
    return factories;
}

}  // namespace

void RegisterNodeFactory(std::type_index descriptionType, INodeFactory* factory) {
    if (!factory) return;
    NodeFactories().try_emplace(descriptionType, factory);
}

void UnregisterNodeFactory(std::type_index descriptionType, INodeFactory* factory) {
    auto& factories = NodeFactories();
    auto found = factories.find(descriptionType);
    // When two factories were registered for one type, disabling the second finds the first one's
    // pointer here and leaves it registered.
    if (found != factories.end() && found->second == factory) factories.erase(found);
}

INodeFactory* FindNodeFactory(const NodeDescription* description) {
    if (!description) return nullptr;
    auto& factories = NodeFactories();
    auto found = factories.find(typeid(*description));
    return found == factories.end() ? nullptr : found->second;
}

}  // namespace player
