#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/SceneCommands.h"
#include "engine/EngineModule.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Shader.h"
#include "platform/services/Random.h"
#include "scene/CameraNode.h"
#include "scene/INodeFactory.h"
#include "scene/Layer.h"
#include "scene/NodeDescription.h"
#include "scene/SceneObject.h"
#include "util/OrderedMap.h"

namespace player {

// The description map a scene holds, by description id, in the order given.
using DescriptionMap = OrderedMap<std::string, std::shared_ptr<NodeDescription>>;

// The scene's state snapshot: its description map (the same map object, not a copy).
class SceneState : public ModuleState {
public:
    std::shared_ptr<DescriptionMap> descriptions;
};

// What a batch's commands leave of one object while the batch is prepared.
struct PreparedObject {
    std::shared_ptr<NodeDescription> description;
    NodeVariables variables;
    std::set<int32_t> nodeKeys;
    std::vector<std::shared_ptr<SetObjectVars>> variableCommands;
};

// The 2D scene module: layers, objects, the camera node and the descriptions objects are built from. A
// behaviour of the playback scene, configured with its root object, cameras and depth spacing, that
// registers itself with the engine while enabled. It prepares and starts command batches, schedules the
// scene commands on the batch's timeline (Apply changes nothing at once), advances its objects every frame,
// turns clicks on clickable objects into story jumps, renders itself into a texture for transitions and
// offers an object-dragging mode.
//
// The statics act on `instance`, the first scene made (until it is destroyed). Main thread only. Timed
// callbacks reach the scene through a handle that reads null once it is gone, and hold the resources of
// their batch shared. Failures of single nodes and objects are swallowed: a node that cannot be built is
// absent.
class Scene2D : public platform::Behaviour,
                public IEngineModule,
                public IModulePrototype,
                public IRenderView,
                public IStatefulModule,
                public IInputHandler {
public:
    using ObjectMap = OrderedMap<std::string, std::shared_ptr<SceneObject>>;
    using DragCallback = std::function<void(const std::string& objectId, platform::Vector2 position)>;

    Scene2D();
    ~Scene2D() override;

    // ---- configured in the scene ----
    platform::Ref<platform::Transform> _root;  // parent of every layer root
    float _objectZSpacing = 1.0f;              // depth slot of one object
    std::shared_ptr<platform::Shader> _objectFadeShader;
    platform::Ref<platform::Camera> _mainCamera;            // shows the scene; layers are fitted to it
    platform::Ref<platform::Camera> _imposterRenderCamera;  // draws only its own render layer
    platform::Ref<platform::Camera> _sceneRenderCamera;     // draws the scene into a texture

    static Scene2D* instance();
    static int32_t canvasWidth();
    static int32_t canvasHeight();

    // ---- scene content, on the instance ----
    static void SetCanvasSize(int32_t width, int32_t height);
    static void SetLayerDescriptions(std::optional<std::vector<std::shared_ptr<LayerDescription>>> layers);
    // Indexes the descriptions by id (a later one replaces an earlier); with objects on screen brings them
    // in line (LiveUpdateDescriptions), otherwise empties the node-key table and calls onDone.
    static void SetDescriptions(std::optional<std::vector<std::shared_ptr<NodeDescription>>> descriptions,
                                std::function<void()> onDone);
    // One variable of one object, then the object rebuilt; false without such an object.
    static bool SetObjectVariable(const std::string& objectId, const std::string& name, const std::string& value);
    // The main camera's world point under a screen point.
    static platform::Vector2 ScreenToWorld(platform::Vector2 screen);
    static bool GetObjectPlacement(const std::string& objectId, platform::Vector2& position, float& scale,
                                   bool normalized);
    static void EnableObjectDragging(DragCallback onDragged);

    // ---- building ----
    // Grows or refreshes the tree of `description` under `parent`: a child with the description's id is
    // shown again, otherwise made; a group's children are hidden, then those the variables name are built.
    // Failures end the branch quietly.
    static void BuildNodes(ResourceLookup* resources, const std::shared_ptr<NodeDescription>& description,
                           const std::shared_ptr<TransformNodeInstance>& parent, const NodeVariables& variables);
    // Walks the same tree, registering resources and collecting node keys. Failures pass through.
    static void PreloadNodes(ResourceRequests* preloader, std::set<int32_t>* keys,
                             const std::shared_ptr<NodeDescription>& description, const NodeVariables& variables);
    // The leaves of an object's tree share its depth slot from 0 to just short of −spacing, later in front.
    static void UpdateZORder(TransformNodeInstance& node, float spacing);
    // Moves a colour toward its luma by s (alpha toward 1): how node kinds combine a tint and a saturation.
    static platform::Color ApplySaturation(platform::Color color, float s);

    // None when the scene has no layer or node descriptions and the list adds an object.
    std::optional<std::map<std::string, PreparedObject>> PrepareObjects(const CommandList& commands,
                                                                        ResourceRequests* preloader);

    // ---- lookups ----
    std::shared_ptr<SceneObject> GetObject(const std::string& objectId) const;
    std::shared_ptr<NodeDescription> FindDescription(const std::string& descriptionId) const;

    // ---- layers, draw order, tints ----
    void RebuildLayers(std::optional<std::vector<std::shared_ptr<LayerDescription>>> list);
    void RefitLayers();
    void UpdateDrawOrder();
    void ApplyTint(Layer& layer, SceneObject& object);
    void ApplyTint(SceneObject& object);
    void ApplyTint(Layer& layer);

    // ---- camera ----
    // Zoom z about the canvas centre with the point p + centre brought to it; a zoom that is not a finite
    // positive number changes nothing.
    void SetCamera(platform::Vector2 position, float zoom);
    // Between two placements at progress t, the zoom moving evenly in log10.
    void LerpCamera(platform::Vector2 fromPosition, float fromZoom, platform::Vector2 toPosition, float toZoom, float t);
    std::shared_ptr<MoveCameraXY> ResolveCameraTarget(const MoveCamera* command);
    std::shared_ptr<MoveObjectXY> ResolveObjectTarget(const MoveObject* command);
    // The canvas point under a screen point while the camera is at rest.
    platform::Vector2 ScreenToCanvas(platform::Vector2 screen) const;

    // ---- live update ----
    void LiveUpdateDescriptions(std::function<void()> onFinish);
    // Whether the change from old to new could be applied to the node in place.
    bool PartialUpdate(const std::shared_ptr<SceneNode>& node, const std::shared_ptr<NodeDescription>& oldDescription,
                       const std::shared_ptr<NodeDescription>& newDescription);

    // ---- object transitions ----
    // Shaders found by name for transition materials; a name looked up and not found stays as none, so it is
    // not looked up again. Made on first use, kept as long as the scene.
    std::optional<std::map<std::string, std::shared_ptr<platform::Shader>>> shaderCache;
    // A new material named after the shader, or none when no shader has that name.
    std::shared_ptr<platform::Material> CreateMaterial(const std::string& shaderName);
    // Offsets the object's root node by (dx · (ox + s · bounds width), dy · (oy + s · bounds height)), s the
    // canvas units per world unit of the main camera.
    void PopObject(SceneObject& object, float dx, float dy, float ox, float oy);

    void SetObjectDragging(bool enabled, DragCallback onDragged);
    // The source of ShakeCamera's offsets (none: the global generator).
    void SetRandom(std::shared_ptr<platform::Random> random) { random_ = std::move(random); }

    // ---- IEngineModule ----
    void SetModuleActive(bool active) override;
    void PreloadCommands(const CommandList& commands, ResourceRequests& requests) override;
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) override;
    void StartCommands(TimelineAnimator& animator, const CommandList& commands, ResourceLookup& resources) override;
    void UpdateModule(TimelineAnimator& animator, float dt) override;
    // ---- IInputHandler ----
    bool IsCapturingInput() override { return false; }
    bool OnInput(int x, int y, int screenWidth, int screenHeight) override;
    // ---- IRenderView ----
    int GetRenderDepth() override;
    void SetRenderTarget(platform::RenderTexture* target) override;
    void SetVisible(bool visible) override;
    // ---- IModulePrototype ----
    // A new scene module under `parent` with this one's configuration, a fresh root and the same layers.
    IEngineModule* CreateInstance(platform::Transform* parent) override;
    // ---- IStatefulModule ----
    std::shared_ptr<ModuleState> SaveState() override;
    void RestoreState(const std::shared_ptr<ModuleState>& state) override;

    // ---- state ----
    const std::optional<ObjectMap>& objects() const { return objects_; }
    const std::shared_ptr<LayerList>& layers() const { return layers_; }
    const std::shared_ptr<CameraNode>& cameraNode() const { return cameraNode_; }
    const std::shared_ptr<MoveCameraXY>& cameraPlacement() const { return cameraPlacement_; }
    const std::shared_ptr<DescriptionMap>& descriptions() const { return descriptions_; }
    const std::optional<std::vector<std::shared_ptr<LayerDescription>>>& layerDescriptions() const {
        return layerDescriptions_;
    }
    const std::shared_ptr<ResourceLookup>& lastResources() const { return lastResources_; }
    bool dragEnabled() const { return dragEnabled_; }
    const std::optional<std::string>& draggedObjectId() const { return draggedObjectId_; }
    int pendingUpdates() const { return pendingUpdates_; }

    // Tests: no instance, no canvas.
    static void ResetForTests();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct ApplyContext;

    void BeginUpdate();
    void EndUpdate();
    void RunWaitingUpdates();
    void RebuildObject(SceneObject& object, const std::shared_ptr<NodeDescription>& description, ResourceLookup* resources);
    void ShowObject(const std::string& objectId, const AddObject& command, ResourceLookup* resources);
    std::shared_ptr<SceneObject> MakeObject(const std::string& objectId);
    void DropObject(const std::string& objectId);
    std::vector<std::shared_ptr<SceneObject>> ObjectsFrontFirst() const;
    platform::Random& random();

    // Apply, by kind.
    void ApplyObjectCommand(TimelineAnimator& animator, const std::shared_ptr<Command>& command,
                            const std::shared_ptr<ResourceLookup>& resources);
    bool ApplyCameraCommand(TimelineAnimator& animator, const std::shared_ptr<Command>& command);
    // ObjectTransition, Particles and Video.
    bool ApplyTransitionCommand(TimelineAnimator& animator, const std::shared_ptr<Command>& command,
                                const std::shared_ptr<ResourceLookup>& resources);
    void ShowVideo(const Video& command, const std::string& objectId, ResourceLookup* resources);
    // A Particles command: at its time, an object of its own (generated id) running the effect's emitter.
    void ApplyParticles(TimelineAnimator& animator, const std::shared_ptr<Particles>& command,
                        const std::shared_ptr<ResourceLookup>& resources);

    std::optional<ObjectMap> objects_;
    std::shared_ptr<MoveCameraXY> cameraPlacement_;
    std::shared_ptr<DescriptionMap> descriptions_;
    std::shared_ptr<LayerList> layers_;
    std::optional<std::vector<std::shared_ptr<LayerDescription>>> layerDescriptions_;
    int lastScreenWidth_ = 0;
    int lastScreenHeight_ = 0;
    std::shared_ptr<CameraNode> cameraNode_;
    bool dragEnabled_ = false;
    std::optional<std::string> draggedObjectId_;
    platform::Vector2 grabOffset_;
    DragCallback onObjectDragged_;
    std::shared_ptr<ResourceLookup> lastResources_;
    std::shared_ptr<platform::Random> random_;
    // Live updates waiting for their resources, and whether the first of them paused playback.
    int pendingUpdates_ = 0;
    bool updatePaused_ = false;
    std::vector<std::function<void()>> waitingUpdates_;

    static platform::Ref<Scene2D> instance_;
    static int32_t canvasWidth_;
    static int32_t canvasHeight_;
};

}  // namespace player
