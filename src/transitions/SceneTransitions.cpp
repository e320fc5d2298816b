/*
 * Runs scene transitions by laying an overlay with a picture of the old scene over the live one
 * and driving its progress from the timeline. PreloadCommands requests mask pictures and captures
 * the scene early if a transition opens the batch; StartCommands then clears what earlier batches
 * left, and Apply schedules a start, a progress and an end step for each transition. The three
 * steps share one Run, which counts as active only while its generation matches the module's, so
 * steps from an earlier preparation do nothing. Captured render targets are listed in held_ until
 * they are given back, except the opening capture, which is kept apart until a start step takes
 * it.
 */
#include "transitions/SceneTransitions.h"

#include <algorithm>

#include "commands/TransitionCommands.h"
#include "engine/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "scene/RenderTextureUtil.h"
#include "scene/Scene2D.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"
#include "storage/resources/TextureLoader.h"
#include "transitions/TransitionShaders.h"

namespace player {

namespace {

bool IsTransition(const Command* c) {
    return dynamic_cast<const Fade*>(c) || dynamic_cast<const Mask*>(c) || dynamic_cast<const Blend*>(c) ||
           dynamic_cast<const Shader*>(c) || dynamic_cast<const PageCurl*>(c) || dynamic_cast<const WaterDrop*>(c) ||
           dynamic_cast<const Zoom*>(c);
}

// At the batch's first instant: where the timeline starts.
bool AtBatchStart(const Command& command) { return SecondsToMs(command.startTime) <= 0; }

// The fixed shader of a library kind; none for other kinds.
const char* LibraryShaderName(const Command* c) {
    if (dynamic_cast<const PageCurl*>(c)) return TransitionShaders::kPageCurl;
    if (dynamic_cast<const WaterDrop*>(c)) return TransitionShaders::kWaterDrop;
    if (dynamic_cast<const Zoom*>(c)) return TransitionShaders::kSimpleZoom;
    return nullptr;
}

}  // namespace

// One transition's state between its steps: what its start step picked and the captures it holds.
struct SceneTransitions::Run {
    uint64_t generation = 0;  // of the preparation its start ran in; 0 before the start and after the end
    platform::Ref<SceneTransitionOverlay> overlay;
    bool library = false;
    std::shared_ptr<platform::RenderTexture> previous;  // the old scene
    std::shared_ptr<platform::RenderTexture> next;      // the live scene of the last progress step
};

SceneTransitions::~SceneTransitions() {
    // The opening capture is not in this list, so it is released on its own below.
    for (auto& texture : held_) RenderTextureUtil::ReleaseTarget(texture);
    RenderTextureUtil::ReleaseTarget(opening_);
}

void SceneTransitions::OnEnable() { Engine::RegisterModule<SceneTransitions>(this, false, 0); }

void SceneTransitions::OnDisable() { Engine::UnregisterModule<SceneTransitions>(this); }

void SceneTransitions::SetModuleActive(bool active) { object()->SetActive(active); }

Scene2D* SceneTransitions::Scene() const { return _scene2D ? _scene2D.get() : Scene2D::instance(); }

std::shared_ptr<platform::RenderTexture> SceneTransitions::RenderToTexture() {
    Scene2D* scene = Scene();
    if (!scene) return nullptr;
    auto texture = RenderTextureUtil::AcquireTarget(platform::Screen::width(), platform::Screen::height(), true, false, false);
    // Listing the target here makes sure that the next preparation or the destructor gives it back
    // if no End step does.
    held_.push_back(texture);
    scene->SetRenderTarget(texture.get());
    return texture;
}

void SceneTransitions::ReleaseRT(std::shared_ptr<platform::RenderTexture>& texture) {
    if (!texture) return;
    auto found = std::find(held_.begin(), held_.end(), texture);
    // A target no longer in the list has already been given back by a new preparation; then only
    // the handle is dropped, so it is not released twice.
    if (found != held_.end()) {
        held_.erase(found);
        RenderTextureUtil::ReleaseTarget(texture);
    }
    texture.reset();
}

void SceneTransitions::ReleaseOpening() {
    RenderTextureUtil::ReleaseTarget(opening_);
    opening_.reset();
}

std::shared_ptr<platform::Shader> SceneTransitions::FindShader(const std::string& name) {
    if (!shaderCache) shaderCache.emplace();
    auto found = shaderCache->find(name);
    // The result is stored whatever it is, null included, so each name is looked up once.
    if (found == shaderCache->end()) found = shaderCache->emplace(name, platform::Shader::Find(name)).first;
    return found->second;
}

void SceneTransitions::PreloadCommands(const CommandList& commands, ResourceRequests& requests) {
    // A capture left from an earlier preload that no transition took is given back before a new
    // one can replace it.
    ReleaseOpening();
    bool opens = false;
    for (const auto& command : commands) {
        // Apply later fetches the picture with this same key, so it has to be requested here to be
        // at hand by then.
        if (auto* mask = dynamic_cast<const Mask*>(command.get())) requests.Add<TextureLoader>(mask->maskTexture, {});
        if (command && IsTransition(command.get()) && AtBatchStart(*command)) opens = true;
    }
    if (!opens) return;
    opening_ = RenderToTexture();
    // RenderToTexture has just put this texture at the back of the list. Taking it off lets it
    // outlive StartCommands, which empties the list; CaptureOldScene puts it back.
    if (opening_) held_.pop_back();  // kept apart: a preparation does not give it back
}

void SceneTransitions::StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) {
    // From here on, Running is false for all runs started earlier, so their remaining progress and
    // end steps cannot touch the overlays or targets of the new batch.
    ++generation_;
    // Those runs will not hide their overlays any more, so everything under the root is switched
    // off here.
    if (platform::Transform* root = _root.get())
        for (platform::Transform* child : root->children()) child->object()->SetActive(false);
    auto held = std::move(held_);
    held_.clear();
    for (auto& texture : held) RenderTextureUtil::ReleaseTarget(texture);
}

std::shared_ptr<platform::RenderTexture> SceneTransitions::CaptureOldScene(const TransitionCommand& command) {
    // The opening capture serves one transition only: moving it out leaves the member null, and a
    // second transition at the batch's start takes a fresh capture. It joins the held list first,
    // so that ReleaseRT can give it back.
    if (opening_ && AtBatchStart(command)) {
        held_.push_back(opening_);
        return std::move(opening_);
    }
    return RenderToTexture();
}

bool SceneTransitions::Running(const Run& run) const { return run.generation == generation_ && run.overlay; }

void SceneTransitions::StartOverlay(Run& run, SceneTransitionOverlay* overlay, const TransitionCommand& command) {
    // A start replayed by a jump back begins afresh.
    if (Running(run)) End(run);
    // Without an overlay the run stays inactive. Callers therefore test Running again before they
    // use run.overlay.
    if (!overlay) return;
    run.generation = generation_;
    run.overlay = platform::Ref<SceneTransitionOverlay>(overlay);
    run.previous = CaptureOldScene(command);
    overlay->SetFromTexture(run.previous);
}

void SceneTransitions::StartBlend(Run& run, const TransitionCommand& command) {
    StartOverlay(run, _blendTransition.get(), command);
    // Shown only after StartOverlay has given it the old scene, so it does not appear with an
    // earlier picture.
    if (Running(run)) run.overlay->SetOverlayVisible(true);
}

void SceneTransitions::Progress(Run& run, float k) {
    if (!Running(run)) return;
    // Shader transitions with a second texture input need the live scene as it is now, so it is
    // captured anew at each step. The last capture is given back first, so a run holds at most one
    // of them besides the old scene.
    if (run.library && run.overlay->hasToTexture) {
        ReleaseRT(run.next);
        run.next = RenderToTexture();
        run.overlay->SetToTexture(run.next);
    }
    run.overlay->SetProgress(k);
}

void SceneTransitions::End(Run& run) {
    if (!Running(run)) return;
    SceneTransitionOverlay* overlay = run.overlay.get();
    // The overlay is hidden and its textures are taken away before the targets go back, so that it
    // does not show a target that has since been reused.
    overlay->SetOverlayVisible(false);
    overlay->SetFromTexture(nullptr);
    if (run.library) overlay->SetToTexture(nullptr);
    ReleaseRT(run.previous);
    ReleaseRT(run.next);
    // Clearing the run makes a second End do nothing and lets a replayed start use it again.
    run.generation = 0;
    run.overlay = {};
    run.library = false;
}

bool SceneTransitions::Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) {
    auto transition = std::dynamic_pointer_cast<TransitionCommand>(command);
    // Other commands are turned down before anything is added to the animator.
    if (!transition || !IsTransition(transition.get())) return false;
    platform::Ref<SceneTransitions> self(this);
    // Shared by the three steps below, which keep it alive for as long as the animator holds them.
    auto run = std::make_shared<Run>();

    // What the start step does, by kind.
    std::function<void(SceneTransitions&)> start;
    if (auto fade = std::dynamic_pointer_cast<Fade>(command)) {
        start = [run, fade](SceneTransitions& m) {
            m.StartOverlay(*run, m._fadeTransition.get(), *fade);
            if (!m.Running(*run)) return;
            // The colour is set between starting the overlay and showing it, so that the first
            // visible frame already has it.
            run->overlay->SetVector("Color", {fade->r, fade->g, fade->b, 1});
            run->overlay->SetOverlayVisible(true);
        };
    } else if (auto mask = std::dynamic_pointer_cast<Mask>(command)) {
        // Fetched now, while the lookup is at hand, and kept by the start step. Whether it is
        // still usable is tested only when that step runs; if not, the transition becomes a plain
        // blend.
        std::shared_ptr<platform::Texture> picture = resources.Get<platform::Texture2D>(mask->maskTexture, {});
        start = [run, mask, picture](SceneTransitions& m) {
            if (!picture || picture->IsDestroyed()) {
                m.StartBlend(*run, *mask);
                return;
            }
            m.StartOverlay(*run, m._maskTransition.get(), *mask);
            if (!m.Running(*run)) return;
            run->overlay->SetTexture("Mask", picture);
            run->overlay->SetFloat("Soft", mask->soft);
            run->overlay->SetOverlayVisible(true);
        };
    } else {
        // Stays null for Blend, which has no shader of its own, as well as for a shader that was
        // not found; both take the blend path below.
        std::shared_ptr<platform::Shader> shader;
        if (auto named = std::dynamic_pointer_cast<Shader>(command))
            shader = FindShader(named->name);
        else if (const char* name = LibraryShaderName(command.get()))
            shader = FindShader(name);
        if (!shader) {
            start = [run, transition](SceneTransitions& m) { m.StartBlend(*run, *transition); };
        } else {
            start = [run, transition, shader](SceneTransitions& m) {
                SceneTransitionOverlay* overlay = m._shaderTransition.get();
                if (overlay) overlay->UseShader(shader, "progress");
                m.StartOverlay(*run, overlay, *transition);
                if (!m.Running(*run)) return;
                // Set on this path alone: it makes Progress supply the live scene and End clear
                // that input again.
                run->library = true;
                run->overlay->SetOverlayVisible(true);
            };
        }
    }

    // A start time of 2 and a time of 1.5 put the start step at 2, the progress from 2 to 3.5 and
    // the end step at 3.5. Only the progress carries the command's id.
    const float begin = transition->startTime, time = transition->time;
    const TimelineId id = transition->id.empty() ? TimelineId() : TimelineId(transition->id);
    animator.AddEvent(std::nullopt, begin, [self, start](float) {
        // The module may be gone by the time a step runs, so each step asks the reference again
        // instead of keeping a bare pointer.
        if (SceneTransitions* m = self.get()) start(*m);
    });
    animator.AddLerp(id, begin, time, transition->easing, [self, run](float k) {
        if (SceneTransitions* m = self.get()) m->Progress(*run, k);
    }, 0);
    animator.AddEvent(std::nullopt, begin + time, [self, run](float) {
        if (SceneTransitions* m = self.get()) m->End(*run);
    });
    return true;
}

}  // namespace player
