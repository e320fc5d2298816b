#pragma once

#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/Behaviour.h"
#include "scene/NodeDescription.h"
#include "scene/SceneNode.h"

namespace player {

class ResourceLookup;
class ResourceRequests;
class TransformNodeInstance;

using DescriptionList = std::vector<std::shared_ptr<NodeDescription>>;

// What every node kind offers the scene for the descriptions of its own type. The scene preloads and builds
// a description's tree by walking GetChildDescriptions with the object's variables, both times with the
// same arguments, so what PreloadNode registers is exactly what CreateNode later finds.
class INodeFactory {
public:
    virtual ~INodeFactory() = default;

    // The child descriptions to build under the node of `description`; none for a leaf. Takes no
    // resources.
    virtual std::optional<DescriptionList> GetChildDescriptions(const std::shared_ptr<NodeDescription>& description,
                                                                const NodeVariables& variables) = 0;
    // Registers every resource CreateNode will ask for; loading happens later, for the whole batch.
    virtual void PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) = 0;
    // Makes the node, keyed by the description's id and already in `parent`'s child list, its visuals
    // under `parent`'s container for its layer; none when nothing could be built. May throw; the scene
    // treats that like none.
    virtual std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources,
                                                  const std::shared_ptr<NodeDescription>& description,
                                                  const std::shared_ptr<TransformNodeInstance>& parent) = 0;
};

// The one registry of the app, from a description's exact run-time type to the factory that handles it. The
// first registration for a type wins; unregistering removes the entry only for the factory that holds it.
// The registry refers to factories and owns none.
void RegisterNodeFactory(std::type_index descriptionType, INodeFactory* factory);
void UnregisterNodeFactory(std::type_index descriptionType, INodeFactory* factory);
template <class D>
void RegisterNodeFactory(INodeFactory* factory) {
    static_assert(std::is_base_of_v<NodeDescription, D>, "node factories handle node descriptions");
    RegisterNodeFactory(typeid(D), factory);
}
template <class D>
void UnregisterNodeFactory(INodeFactory* factory) {
    UnregisterNodeFactory(typeid(D), factory);
}
// The factory of the description's exact type (a subclass of a registered type has none); none for null.
INodeFactory* FindNodeFactory(const NodeDescription* description);

// The base of node-kind components: a behaviour of the player scene that is the factory for
// `Kind::Description` while it is enabled.
//
//   class AnchorNode : public NodeKind<AnchorNode> {
//   public:
//       class Description : public NodeDescription { ... };
//       ...the three factory operations...
//   };
template <class Kind>
class NodeKind : public platform::Behaviour, public INodeFactory {
public:
    std::optional<DescriptionList> GetChildDescriptions(const std::shared_ptr<NodeDescription>&,
                                                        const NodeVariables&) override {
        return std::nullopt;
    }
    void PreloadNode(ResourceRequests&, const std::shared_ptr<NodeDescription>&) override {}

protected:
    void OnEnable() override { RegisterNodeFactory<typename Kind::Description>(this); }
    void OnDisable() override { UnregisterNodeFactory<typename Kind::Description>(this); }
};

}  // namespace player
