#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dragonbones/Geometry.h"
#include "platform/graphics/Material.h"

// The parsed form of skeleton and texture-atlas files in the DragonBones JSON format (5.0 to 5.6). Everything here
// is immutable once parsed and shared: armatures built from it keep what they use alive after the factory
// forgot the registration. Positions are kept as the format writes them, y down; the armature turns them
// y up when it poses.
namespace platform::dragonbones {

// ---- texture atlases ------------------------------------------------------------------------------------

struct TextureAtlasData;

// One region of an atlas image. `region` is in atlas pixels from the image's top-left corner; a rotated
// region holds the picture turned a quarter turn clockwise, so its width is the picture's height. `frame`
// places a trimmed picture inside its untrimmed size (x and y are minus the trimmed offsets).
struct TextureData {
    struct Rectangle {
        double x = 0, y = 0, width = 0, height = 0;
    };
    std::string name;
    Rectangle region;
    bool rotated = false;
    std::optional<Rectangle> frame;

    // The picture's size as shown (the region's, turned back when rotated).
    double shownWidth() const { return rotated ? region.height : region.width; }
    double shownHeight() const { return rotated ? region.width : region.height; }
};

// A parsed atlas. `texture` is the material its regions are drawn with, set by whoever registers the
// atlas; `width` and `height` are the image size the regions refer to.
struct TextureAtlasData {
    std::string name;
    std::string imagePath;
    double width = 0;
    double height = 0;
    double scale = 1;
    // When set, disposing the atlas data lets go of the material as well.
    bool disposeEnabled = true;
    std::shared_ptr<Material> texture;
    std::map<std::string, std::shared_ptr<const TextureData>> textures;

    std::shared_ptr<const TextureData> GetTexture(const std::string& textureName) const;
};

// ---- skeleton -------------------------------------------------------------------------------------------

enum class OffsetMode : int32_t { None = 0, Additive = 1, Override = 2 };
enum class BlendMode : int32_t { Normal = 0, Add = 1 };

struct ColorMultipliers {
    double r = 1, g = 1, b = 1, a = 1;
};

// The grid of a surface: (segmentX + 1) × (segmentY + 1) points, row by row, in the parent's space (y
// down). What hangs on a surface is placed in the surface's own space, the square from -200 to 200 on each
// axis laid over the grid: each cell of the square is split along its diagonal into two triangles, and each
// triangle is carried onto the grid's (deformed) triangle.
struct SurfaceData {
    int segmentX = 0, segmentY = 0;
    std::vector<double> vertices;  // x, y pairs

    int pointCount() const { return (segmentX + 1) * (segmentY + 1); }
};

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  // index among the armature's bones, parents before children
    BoneTransform transform;
    bool inheritTranslation = true;
    bool inheritRotation = true;
    bool inheritScale = true;
    bool inheritReflection = true;
    double length = 0;
    std::shared_ptr<const SurfaceData> surface;  // none for a plain bone
};

// Two-bone (or one-bone) inverse kinematics: the chain ending in `bone` turns so that the bone's end
// points at the target bone. `root` is `bone` for a chain of one, else its parent.
struct IKConstraintData {
    std::string name;
    int bone = 0, root = 0, target = 0;
    bool bendPositive = true;
    bool scale = false;  // read and kept; the bones' lengths never change
    double weight = 1;
};

// What an action, an event or a sound key asks for. Events and sounds carry their user data.
enum class ActionKind : int32_t { Play, Stop, GotoAndPlay, GotoAndStop, FadeIn, FadeOut, Event, Sound };

struct ActionData {
    ActionKind kind = ActionKind::Play;
    std::string name;
    int bone = -1, slot = -1;  // what it names in the armature, or -1
    std::vector<int> ints;
    std::vector<double> floats;
    std::vector<std::string> strings;
};

struct SlotData {
    std::string name;
    int index = 0;  // place in the setup draw order
    int bone = 0;
    int displayIndex = 0;
    BlendMode blendMode = BlendMode::Normal;
    ColorMultipliers color;
};

// A mesh's geometry. Vertices are in the slot's space (y down) for a plain mesh; a weighted mesh keeps,
// per vertex, its bind-pose position in each influencing bone's space.
struct MeshData {
    struct Influence {
        int bone = 0;  // index into `bones`
        double weight = 0;
        double x = 0, y = 0;
    };
    // The bones a weighted mesh follows, by name: a skin from another file finds them in the armature
    // it dresses.
    std::vector<std::string> bones;
    std::vector<double> vertices;  // x, y pairs
    std::vector<double> uvs;       // u, v pairs within the texture region, v down
    std::vector<uint16_t> triangles;
    std::vector<int> influenceStart;  // per vertex, plus one past the end; empty for a plain mesh
    std::vector<Influence> influences;
    // Per influence: turns a vertex's deformation, written in the slot's pose, into the bone's space.
    std::vector<Matrix2D> influenceDeform;

    int vertexCount() const { return static_cast<int>(vertices.size() / 2); }
    bool weighted() const { return !influenceStart.empty(); }
};

enum class DisplayType : int32_t { Image, Mesh, Armature, Ignored };

struct DisplayData {
    std::string name;
    std::string path;  // the texture's name
    DisplayType type = DisplayType::Image;
    BoneTransform transform;
    double pivotX = 0.5, pivotY = 0.5;
    std::shared_ptr<const MeshData> mesh;
    // The display whose deformation timelines move this one: none for itself, or the mesh it shares
    // when it inherits that mesh's deformation.
    const DisplayData* deformSource = nullptr;
    // An armature display: the armature it shows (by name, in the same data), whether that armature
    // follows the animations its parent plays, and the actions that start it.
    std::string armature;
    bool inheritAnimation = true;
    std::vector<ActionData> actions;

    const DisplayData* deformKey() const { return deformSource ? deformSource : this; }
};

using DisplayList = std::vector<std::shared_ptr<const DisplayData>>;

struct SkinData {
    std::string name;
    std::string dataName;  // registration of the skeleton data it came from; its atlases hold the textures
    std::vector<std::pair<std::string, DisplayList>> slots;  // in file order

    // The display list of a slot, or none.
    const DisplayList* GetDisplays(const std::string& slotName) const;
};

// How an animation moves from one keyframe to the next.
enum class TweenKind : int32_t { None, Line, Curve, QuadIn, QuadOut, QuadInOut };

struct Tween {
    TweenKind kind = TweenKind::None;
    double easing = 0;             // strength of the quadratic kinds
    std::vector<double> samples;   // a curve's progress at i / (n + 1), i = 1..n

    double Progress(double linear) const;
};

// Keyframes of one timeline in frames; the values live beside them, one per keyframe.
struct Keyframe {
    int position = 0;
    int duration = 0;
    Tween tween;
};

struct Timeline {
    std::vector<Keyframe> frames;
    double scale = 1;   // the timeline runs this many times slower than its animation
    double offset = 0;  // fraction of the animation it runs ahead

    bool empty() const { return frames.empty(); }
    // The keyframe at a position in frames, the one it tweens to (itself when it holds) and the eased
    // progress between them. A last keyframe that lasts tweens back to the first when `wrap` is set.
    void Locate(bool wrap, double framePosition, int& frame, int& next, double& progress) const;
};

struct BoneTimelines {
    int bone = 0;
    Timeline translate, rotate, scale;
    std::vector<std::pair<double, double>> translateValues;  // x, y
    std::vector<std::pair<double, double>> rotateValues;     // rotation, skew (radians, turns unwrapped)
    std::vector<std::pair<double, double>> scaleValues;      // x, y factors
};

struct SlotTimelines {
    int slot = 0;
    Timeline display, color;
    std::vector<int> displayValues;
    // Per display key, the actions it gives the child armature shown (none for most keys).
    std::vector<std::vector<ActionData>> displayActions;
    std::vector<ColorMultipliers> colorValues;
};

// Weight and bend direction of an IK constraint; the weight tweens, the bend holds.
struct IKTimeline {
    int constraint = 0;
    Timeline timeline;
    std::vector<std::pair<double, bool>> values;  // weight, bendPositive
};

// Keys of actions, events and sounds by frame: they happen when the play head passes them.
struct ActionFrame {
    int position = 0;
    std::vector<ActionData> actions;
};

// One keyframe of a mesh deformation: x, y offsets per vertex from a starting value, zero elsewhere.
struct DeformKey {
    int offset = 0;
    std::vector<double> values;
};

struct DeformTimeline {
    int slot = 0;                          // or, for a surface's grid, the surface bone
    const DisplayData* display = nullptr;  // the mesh it deforms (a deformation source); none for a surface
    int length = 0;                        // two values per vertex of the mesh
    Timeline timeline;
    std::vector<DeformKey> values;
};

// Draw order keys as the format writes them: slots (in setup order) moved by offsets from their setup
// places; the others keep their order in the places left. An empty key is the setup order.
struct ZOrderTimeline {
    Timeline timeline;
    std::vector<std::vector<std::pair<int, int>>> moves;
};

struct AnimationData {
    std::string name;
    int frameCount = 0;   // as the file gives it; 0 is an animation of one frame that plays once
    double frameRate = 24;
    double duration = 0;  // seconds, at least one frame
    int playTimes = 1;    // 0 plays forever
    double timeScale = 1;
    std::vector<BoneTimelines> bones;
    std::vector<SlotTimelines> slots;
    std::vector<DeformTimeline> deforms;
    std::vector<DeformTimeline> surfaces;  // `slot` is the surface bone
    std::vector<IKTimeline> iks;
    std::optional<ZOrderTimeline> zOrder;
    std::vector<ActionFrame> actionFrames;  // by position
    double fadeInTime = 0;                  // seconds; actions that start this animation ask for it
};

struct ArmatureData {
    std::string name;
    std::string dataName;
    double frameRate = 24;
    std::vector<BoneData> bones;  // parents before children
    std::vector<SlotData> slots;  // setup draw order
    std::vector<std::shared_ptr<const SkinData>> skins;
    std::shared_ptr<const SkinData> defaultSkin;
    std::vector<std::shared_ptr<const AnimationData>> animations;  // in file order
    std::vector<IKConstraintData> iks;
    // The order bones are posed in: parents first, an IK chain after its target, and what hangs on an IK
    // chain after the chain is solved. Entries of -1 - k solve constraint k.
    std::vector<int> updateOrder;
    std::vector<ActionData> defaultActions;  // run when the armature is built
    std::map<std::string, int> boneIndex, slotIndex;

    const BoneData* GetBone(const std::string& boneName) const;
    const SlotData* GetSlot(const std::string& slotName) const;
    std::shared_ptr<const SkinData> GetSkin(const std::string& skinName) const;
    std::shared_ptr<const AnimationData> GetAnimation(const std::string& animationName) const;
};

struct DragonBonesData {
    std::string name;
    std::string version;
    double frameRate = 24;
    std::vector<std::string> armatureNames;  // in file order
    std::map<std::string, std::shared_ptr<const ArmatureData>> armatures;
    // Atlases the skeleton file holds itself ("textureAtlas"), registered with it.
    std::vector<std::shared_ptr<TextureAtlasData>> textureAtlases;

    std::shared_ptr<const ArmatureData> GetArmature(const std::string& armatureName) const;
};

}  // namespace platform::dragonbones
