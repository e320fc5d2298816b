/*
 * Keeps a pass-by-pass copy of what is drawn and can draw it again. A file-wide pointer names the
 * one recording that runs, and active hands it to the drawing code, which reports to it. Each
 * view, immediate draw or fill opens a new pass, and primitives attach to the latest one. Replay
 * walks the passes in order and raises a flag that makes active return null, so the drawing it
 * causes is not recorded.
 */
#include "platform/graphics/FrameRecording.h"

namespace platform {

namespace {

FrameRecording* running = nullptr;
bool replaying = false;

// Gives the copy its own mesh, material and property block, so later changes to the originals do
// not reach the recording; null pointers stay null.
DrawItem Copied(const DrawItem& item) {
    DrawItem copy = item;
    if (item.mesh) copy.mesh = std::make_shared<Mesh>(*item.mesh);
    if (item.material) copy.material = std::make_shared<Material>(*item.material);
    if (item.properties) copy.properties = std::make_shared<MaterialPropertyBlock>(*item.properties);
    return copy;
}

bool IsScreen(const std::shared_ptr<RenderTexture>& target) { return !target || target == Graphics::screen(); }

}  // namespace

FrameRecording::~FrameRecording() { Stop(); }

FrameRecording* FrameRecording::active() { return replaying ? nullptr : running; }

void FrameRecording::Start() {
    // Checked before anything changes, so a refused start keeps the passes already held. Starting
    // the running recording again is allowed and empties it.
    if (running && running != this) throw GraphicsError("Another frame recording is running");
    running = this;
    passes_.clear();
}

void FrameRecording::Stop() {
    // Clears the pointer only if it is this recording's, so destroying an idle one does not stop
    // another. The passes stay available for Replay.
    if (running == this) running = nullptr;
}

const std::vector<DrawItem>& FrameRecording::BeginView(const std::shared_ptr<RenderTexture>& target,
                                                 const ViewSettings& settings, const void* camera,
                                                 const std::vector<DrawItem>& items) {
    Pass& pass = passes_.emplace_back();
    pass.kind = Pass::Kind::View;
    pass.target = target ? target : Graphics::screen();
    pass.toScreen = IsScreen(target);
    pass.settings = settings;
    pass.camera = camera;
    pass.items.reserve(items.size());
    for (const DrawItem& item : items) pass.items.push_back(Copied(item));
    // The reference points into passes_, so it holds only until another pass is added or Start
    // clears them.
    return pass.items;
}

void FrameRecording::BeginImmediate(const std::shared_ptr<RenderTexture>& target, const DrawItem& item) {
    Pass& pass = passes_.emplace_back();
    pass.kind = Pass::Kind::Immediate;
    pass.target = target ? target : Graphics::screen();
    pass.toScreen = IsScreen(target);
    pass.items.push_back(Copied(item));
}

void FrameRecording::Fill(const std::shared_ptr<RenderTexture>& target, Color color) {
    Pass& pass = passes_.emplace_back();
    pass.kind = Pass::Kind::Fill;
    pass.target = target;
    pass.toScreen = IsScreen(target);
    pass.fillColor = color;
}

void FrameRecording::AddPrimitive(Primitive primitive) {
    // A primitive that arrives before the first pass has nowhere to go and is dropped.
    if (!passes_.empty()) passes_.back().primitives.push_back(std::move(primitive));
}

void FrameRecording::Replay() const {
    // The destructor lowers the flag even when a draw throws; if it stayed raised, active would
    // return null from then on.
    struct Guard {
        Guard() { replaying = true; }
        ~Guard() { replaying = false; }
    } guard;
    for (const Pass& pass : passes_) {
        // Screen passes take the screen of the moment, not the texture stored at recording time,
        // which may have been replaced since.
        const std::shared_ptr<RenderTexture>& target = pass.toScreen ? Graphics::screen() : pass.target;
        switch (pass.kind) {
            case Pass::Kind::View: {
                RenderView view(target, pass.settings, pass.camera);
                for (const DrawItem& item : pass.items) view.Submit(item);
                view.Render();
                break;
            }
            case Pass::Kind::Immediate: {
                // BeginImmediate stores exactly one item, so front is valid here.
                const DrawItem& item = pass.items.front();
                Graphics::DrawMeshNow(*item.mesh, item.objectToWorld, *item.material, target, item.subMesh,
                                      item.properties.get());
                break;
            }
            case Pass::Kind::Fill: target->Clear(pass.fillColor); break;
        }
    }
}

}  // namespace platform
