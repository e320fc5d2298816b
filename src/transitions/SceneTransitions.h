#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineModule.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "scene/SceneTransitionOverlay.h"

namespace player {

class Scene2D;
class TransitionCommand;

// The playback module of scene transitions (Fade, Mask, Blend, Shader, PageCurl, WaterDrop, Zoom): at a
// command's start it captures the 2D scene into a texture and lays one of four overlays over the screen
// showing that capture; the overlay's shader is then driven from progress 0 to 1 over the command's time
// while the commands that follow change the scene underneath; at the end the overlay is hidden and the
// captures are given back. A behaviour of the playback scene, in the engine's module list while enabled.
//
// Every command schedules three steps at Apply: start, progress (a lerp under the command's id, with its
// easing) and end. The start step picks what plays: the command's own overlay, or the blend overlay when a
// Mask's picture did not load or a shader of the library is not there. The module owns every capture it
// took until it gives it back; captures a jump or reset left behind are given back when the module is next
// prepared, and steps of an earlier preparation do nothing. Main thread only.
//
// A batch that opens with a transition (one starting at its time 0) captures the scene while its resources
// are asked for, before the new batch clears the scene: that picture, the last one shown, is the old scene
// of the opening transition.
class SceneTransitions : public platform::Behaviour, public IEngineModule {
public:
    platform::Ref<Scene2D> _scene2D;  // none: the scene instance
    platform::Ref<platform::Transform> _root;  // parent of the overlays
    platform::Ref<SceneTransitionOverlay> _fadeTransition;
    platform::Ref<SceneTransitionOverlay> _maskTransition;
    platform::Ref<SceneTransitionOverlay> _blendTransition;  // Blend, and every fallback
    platform::Ref<SceneTransitionOverlay> _shaderTransition;  // Shader, PageCurl, WaterDrop, Zoom

    // Library shaders by name; a name that was not found stays as none and is not looked up again.
    std::optional<std::map<std::string, std::shared_ptr<platform::Shader>>> shaderCache;

    ~SceneTransitions() override;

    // ---- IEngineModule ----
    void SetModuleActive(bool active) override;
    // Asks for every Mask's picture; captures the scene for an opening transition.
    void PreloadCommands(const CommandList& commands, ResourceRequests& requests) override;
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) override;
    // Hides every overlay and gives back every capture still held.
    void StartCommands(TimelineAnimator& animator, const CommandList& commands, ResourceLookup& resources) override;
    void UpdateModule(TimelineAnimator&, float) override {}

    // A screen-sized 5-6-5 capture of the scene (none without a scene), held until ReleaseRT.
    std::shared_ptr<platform::RenderTexture> RenderToTexture();
    // Gives back a held capture and clears the reference; none, or one no longer held, only clears it.
    void ReleaseRT(std::shared_ptr<platform::RenderTexture>& texture);
    // Through the shader cache.
    std::shared_ptr<platform::Shader> FindShader(const std::string& name);

    const std::vector<std::shared_ptr<platform::RenderTexture>>& heldTextures() const { return held_; }
    const std::shared_ptr<platform::RenderTexture>& openingCapture() const { return opening_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Run;
    Scene2D* Scene() const;
    // The old scene for a start step: the opening capture for a transition at the batch's start while it is
    // there, else a new capture.
    std::shared_ptr<platform::RenderTexture> CaptureOldScene(const TransitionCommand& command);
    void ReleaseOpening();
    void StartOverlay(Run& run, SceneTransitionOverlay* overlay, const TransitionCommand& command);
    void StartBlend(Run& run, const TransitionCommand& command);
    bool Running(const Run& run) const;
    void Progress(Run& run, float k);
    void End(Run& run);

    std::vector<std::shared_ptr<platform::RenderTexture>> held_;
    std::shared_ptr<platform::RenderTexture> opening_;
    // Counts preparations; a transition's steps act only within the preparation its start ran in.
    uint64_t generation_ = 1;
};

}  // namespace player
