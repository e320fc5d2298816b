#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"

namespace platform {

// What the renderer was handed while a recording ran, pass by pass in drawing order: every view with its
// settings and the draws submitted to it, every draw made at once (blits), every fill of a target; and
// under each pass what reached the rasterizer (clears, and draws after the vertex stage in target
// pixels). Replay draws the passes again into the same targets, so a real frame can be timed on its own;
// the primitives let another rasterizer draw the same frame, to compare pictures and speed.
//
// Meshes, materials and property blocks are copied as they were when drawn; textures are shared, so a
// recording replays the frame it saw while its textures keep their pixels (the world is not stepped in
// between). One recording at a time, on the main thread; nothing is recorded while one replays.
class FrameRecording {
public:
    // One thing the rasterizer was given.
    struct Primitive {
        enum class Kind { Clear, Triangles, Points };
        Kind kind = Kind::Clear;
        RectInt clip;  // target pixels; a clear fills it
        Color32 clearColor{};
        std::shared_ptr<const Shader> shader;
        std::shared_ptr<const Material> material;
        std::shared_ptr<const MaterialPropertyBlock> properties;  // none, or the draw's own values
        Matrix4x4 objectToWorld;
        ResolvedBlend blend;
        std::vector<ScreenVertex> vertices;  // target pixels, after the program's vertex stage
        std::vector<uint32_t> indices;
    };

    struct Pass {
        enum class Kind { View, Immediate, Fill };
        Kind kind = Kind::View;
        std::shared_ptr<RenderTexture> target;
        bool toScreen = false;  // the target was the screen's (a replay draws into the screen of its time)
        // View: its settings, camera and every draw submitted, before culling. Immediate: the one draw,
        // its matrix mapping the mesh to target pixels.
        ViewSettings settings;
        const void* camera = nullptr;
        std::vector<DrawItem> items;
        Color fillColor;  // Fill
        std::vector<Primitive> primitives;
    };

    FrameRecording() = default;
    ~FrameRecording();
    FrameRecording(const FrameRecording&) = delete;
    FrameRecording& operator=(const FrameRecording&) = delete;

    // Records from now on, dropping what was recorded before. Throws GraphicsError while another records.
    void Start();
    void Stop();
    bool recording() const { return active() == this; }
    const std::vector<Pass>& passes() const { return passes_; }

    // Draws every pass again, in order, into its target (screen passes into the screen as it is now, so a
    // different screen render size draws the same frame at that size).
    void Replay() const;

    // --- the renderer's side ---
    // The recording running, or none (also while one replays).
    static FrameRecording* active();
    // A pass begins; the items are copied (meshes, materials and property blocks with them) and the copies
    // are what the pass draws: the renderer draws the returned items instead of its own.
    const std::vector<DrawItem>& BeginView(const std::shared_ptr<RenderTexture>& target, const ViewSettings& settings,
                                     const void* camera, const std::vector<DrawItem>& items);
    void BeginImmediate(const std::shared_ptr<RenderTexture>& target, const DrawItem& item);
    void Fill(const std::shared_ptr<RenderTexture>& target, Color color);
    // Into the pass begun last.
    void AddPrimitive(Primitive primitive);

private:
    std::vector<Pass> passes_;
};

}  // namespace platform
