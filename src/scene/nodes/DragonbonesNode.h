#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Ref.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Shader.h"
#include "platform/graphics/Texture.h"
#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"
#include "storage/resources/ResourceProvider.h"
#include "util/KeyedValueList.h"

namespace player {

// The node kind of DragonBones characters: one armature of a skeleton file, drawn on one layer of its
// object, its bones optionally draggable by the player. Configured in the scene with the shader of the
// atlas materials and the camera of the one-pixel hit tests. It also holds what every DragonBones node
// shares: the JSON caches of the loader and the hit-test camera.
class DragonbonesNode : public NodeKind<DragonbonesNode> {
public:
    using Json = nlohmann::json;
    using MaterialList = std::vector<std::shared_ptr<platform::Material>>;

    class Description : public NodeDescription {
    public:
        // A bone the player can drag (positionally within limits, or turn), which springs back when let go.
        class Interaction : public Record {
        public:
            // A grab rectangle of size w × h centred on the bone's position plus (x, y), in armature space.
            class Area : public Record {
            public:
                float x = 0, y = 0, w = 0, h = 0;
                PLAYER_RECORD(Area)
            };
            std::optional<std::string> bone;
            float limitX = 0;
            float limitY = 0;
            float limitR = 0;  // degrees
            float wobbleFactor = 0.91f;
            float wobbleSpeed = 0.06f;
            float weight = 1;
            float interactRadius = 0;
            std::shared_ptr<Area> interactArea;
            bool drawBorder = false;  // carried, not drawn
            PLAYER_RECORD(Interaction)
        };

        std::optional<std::string> path;  // the skeleton JSON
        // The atlas JSON files; absent, empty or with an empty first entry: derived from `path`.
        std::optional<std::vector<std::string>> atlasPaths;
        std::optional<std::string> armature;  // absent: the file's first
        std::optional<std::string> layer;
        std::optional<std::string> animation;  // started when the node is built
        std::optional<std::vector<std::shared_ptr<Interaction>>> interactions;
        PLAYER_RECORD(Description)
    };

    // One loaded DragonBones resource: the parsed skeleton and, per atlas that loaded (in the order they
    // finished), its parsed JSON and texture. Shared by every node built from it and never changed; the
    // parsed JSON may sit in the caches as well.
    struct DragonBonesData {
        std::shared_ptr<const Json> armature;
        std::vector<std::pair<std::shared_ptr<const Json>, std::shared_ptr<platform::Texture2D>>> atlases;
    };

    // ---- configured in the scene ----
    std::shared_ptr<platform::Shader> _shader;  // none: the DragonBones shader
    // The double underscore of the scene's name for it is reserved in C++.
    platform::Ref<platform::Camera> _hitTestCamera;

    // ---- shared by the DragonBones nodes ----
    static int32_t KeepRecentCount;  // DragonBones resources the resource set keeps for the next batch
    static constexpr int32_t kSkeletonCacheCapacity = 8;
    static constexpr int32_t kAtlasCacheCapacity = 32;
    static platform::Ref<platform::Camera> hitTestCamera;
    // Parsed JSON by resource name, valid for the files of `cacheProvider`.
    static KeyedValueList<std::shared_ptr<const Json>> skeletonJsonCache;
    static KeyedValueList<std::shared_ptr<const Json>> atlasJsonCache;
    static std::weak_ptr<ResourceProvider> cacheProvider;
    static void ResetForTests();

    void PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) override;
    // None when the layer has no container, the resource did not load, the runtime refuses the skeleton
    // or the armature cannot be built; the atlases' materials are then let go again.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

    // Registers each atlas with the DragonBones factory under `registration` and makes its material of
    // `shader` (named after the texture with "_UI_Mat"), which the atlas then draws with; an atlas without
    // a size takes its texture's. With `reuse` (one material per atlas, in order) those materials are
    // registered instead of new ones.
    static std::shared_ptr<MaterialList> CreateMaterials(
        const std::string& registration, const std::shared_ptr<platform::Shader>& shader,
        const std::vector<std::pair<std::shared_ptr<const Json>, std::shared_ptr<platform::Texture2D>>>& atlases,
        const std::shared_ptr<MaterialList>& reuse = nullptr);
    static void DestroyMaterials(const std::shared_ptr<MaterialList>& materials);

protected:
    void Start() override;
};

}  // namespace player
