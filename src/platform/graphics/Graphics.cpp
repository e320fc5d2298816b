/*
 * Turns meshes, materials and matrices into pixels of render textures and ties that work to the
 * frame loop. Items submitted to a view are culled, sorted and drawn by its Render, while
 * immediate draws and blits go through DrawMeshNow; both paths meet in EmitDraw, which fills a
 * DrawList that is then executed on the target's pixels. One shared state keeps the screen's
 * target, the queued draws and the hook ids. While the frame hooks are held, cameras draw first,
 * then the screen is copied out and the queue emptied, so a queued draw lasts for one frame.
 */
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/Camera.h"
#include "platform/core/FrameLoop.h"
#include "platform/graphics/FrameRecording.h"
#include "platform/graphics/PngWriter.h"
#include "platform/core/Screen.h"

namespace platform {

namespace {

// The two hook ids mean something only while hookHolders is above zero; the last release sets them
// back to 0.
struct GraphicsState {
    std::shared_ptr<RenderTexture> screen;
    int hookHolders = 0;
    int cameraHook = 0;
    int presentHook = 0;
    std::vector<Graphics::QueuedDraw> queue;
};

// Built on first use, so a call made during static initialisation still finds a constructed state.
GraphicsState& State() {
    static GraphicsState state;
    return state;
}

// One material shared by the plain blits. Code that wants other settings must copy it first, as
// the Blit with a scale and offset does.
const Material& BlitMaterial() {
    static const Material material(Shader::Find(Shader::kBlitCopy));
    return material;
}

// Runs the vertex stage of one sub-mesh and records its primitives. objectToPixel maps the vertex
// stage's object-space positions to target pixels.
// With a recording running, the draw is recorded too; `item` is what it draws (its material and block).
bool EmitDraw(DrawList& list, std::vector<ScreenVertex>& scratch, std::vector<uint32_t>& indexScratch, const Mesh& mesh,
              int subMesh, const Matrix4x4& objectToWorld, const Matrix4x4& objectToPixel, const Material& material,
              const MaterialPropertyBlock* block, RectInt clip, FrameRecording* recording = nullptr,
              const DrawItem* item = nullptr) {
    // Each early false leaves both the list and the recording untouched, and Render leaves such an
    // item out of its count.
    const std::shared_ptr<Shader>& shader = material.shader();
    if (!shader || subMesh < 0 || subMesh >= mesh.subMeshCount()) return false;
    const SubMeshDescriptor& sm = mesh.GetSubMesh(subMesh);
    const auto& indices = mesh.indices();
    // Clamps the sub-mesh's range to the indices that exist. With 10 indices, a start of 6 and a
    // count of 9 give 6 to 10; a start past the end gives an empty range, refused below.
    int from = std::clamp(sm.indexStart, 0, static_cast<int>(indices.size()));
    int to = std::clamp(sm.indexStart + sm.indexCount, from, static_cast<int>(indices.size()));
    if (from == to || mesh.vertexCount() == 0) return false;

    ShaderInputs inputs(*shader, &material, block, objectToWorld);
    std::shared_ptr<const PixelProgram> program = shader->MakeProgram(inputs);
    if (!program) return false;
    ResolvedBlend blend = inputs.ResolveBlend();

    const auto& positions = mesh.vertices();
    const auto& uvs = mesh.uv();
    const auto& colors = mesh.colors();
    // Every vertex of the mesh is processed, not just those the sub-mesh uses, so the mesh's
    // indices can address scratch without being renumbered.
    scratch.resize(positions.size());
    VertexInput in;
    VertexOutput out;
    for (size_t i = 0; i < positions.size(); ++i) {
        in.position = positions[i];
        // Texture coordinates and colours may be shorter than the positions: the missing ones read
        // as zero and white, so a mesh without colours keeps its material's look in a shader that
        // multiplies by them.
        in.uv = i < uvs.size() ? uvs[i] : Vector2{};
        in.color = i < colors.size() ? colors[i] : Color::White();
        in.index = static_cast<int>(i);
        // Cleared for each vertex, so an output the program leaves unset can't carry over from the
        // vertex before.
        out = VertexOutput{};
        program->Vertex(in, out);
        // Only x and y go on to the rasterizer. With no depth kept per vertex, what covers what
        // depends on the order in which draws enter the list.
        Vector3 p = objectToPixel.MultiplyPoint(out.position);
        scratch[i] = {p.x, p.y, out.varyings};
    }
    indexScratch.assign(indices.begin() + from, indices.begin() + to);
    if (sm.topology == MeshTopology::Points)
        list.AddPoints(program, blend, clip, scratch, indexScratch);
    else
        list.AddTriangles(program, blend, clip, scratch, indexScratch);
    if (recording && item) {
        FrameRecording::Primitive p;
        p.kind = sm.topology == MeshTopology::Points ? FrameRecording::Primitive::Kind::Points
                                                     : FrameRecording::Primitive::Kind::Triangles;
        p.clip = clip;
        p.shader = shader;
        p.material = item->material;
        p.properties = item->properties;
        p.objectToWorld = objectToWorld;
        p.blend = blend;
        // Copied, not moved: the caller passes the same scratch vectors to its next draw.
        p.vertices = scratch;
        p.indices = indexScratch;
        recording->AddPrimitive(std::move(p));
    }
    return true;
}

// Copies the screen's target (bottom row first) into the frame buffer (top row first).
void Present(FrameBuffer& frame) {
    const auto& screen = Graphics::screen();
    const uint8_t* src = screen->data();
    // On a size mismatch the frame buffer keeps what it had, but EndFrame below still runs;
    // otherwise the queue would grow from frame to frame.
    if (src && frame.width == screen->width() && frame.height == screen->height()) {
        size_t rowBytes = static_cast<size_t>(frame.width) * 4;
        // Flips the rows while copying: at a height of 3, source row 0 lands in frame row 2 and
        // source row 2 in frame row 0.
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(frame.Row(frame.height - 1 - y), src + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
    Graphics::EndFrame();
}

// Borrows the texture's pixel pointer, so it is taken right before Execute, after Create has run.
RasterTarget TargetOf(RenderTexture& rt) { return {rt.data(), rt.width(), rt.height()}; }

Matrix4x4 WithoutScale(const Matrix4x4& m) {
    // Keep the rotation's directions and the translation; drop any scale on the camera.
    Matrix4x4 r = m;
    for (int c = 0; c < 3; ++c) {
        // The length of column c, which is the scale along that local axis: a column (0, 2, 0) has
        // length 2 and becomes (0, 1, 0). A zero column is left as it is, avoiding a division by
        // zero.
        float len = std::sqrt(m.m[0][c] * m.m[0][c] + m.m[1][c] * m.m[1][c] + m.m[2][c] * m.m[2][c]);
        if (len > 0)
            for (int row = 0; row < 3; ++row) r.m[row][c] = m.m[row][c] / len;
    }
    return r;
}

}  // namespace

// --- RenderView -------------------------------------------------------------------------------------------

RenderView::RenderView(std::shared_ptr<RenderTexture> target, const ViewSettings& settings, const void* camera)
    : target_(target ? std::move(target) : Graphics::screen()), settings_(settings), camera_(camera) {
    Vector2 size = ViewSize(target_);
    float tw = size.x, th = size.y;
    // Differs from 1 only when the target's size is not the size views measure it in: a screen 800
    // wide rendered at 400 gives 0.5.
    rasterScale_ = {static_cast<float>(target_->width()) / tw, static_cast<float>(target_->height()) / th};
    Rect v = settings_.viewport;
    float x0 = std::clamp(v.x, 0.0f, 1.0f), y0 = std::clamp(v.y, 0.0f, 1.0f);
    // Clamps the far edges, not the width, so a viewport hanging over the border loses just the
    // part outside: x -0.25 with width 0.5 becomes 0 to 0.25.
    float x1 = std::clamp(v.x + v.width, 0.0f, 1.0f), y1 = std::clamp(v.y + v.height, 0.0f, 1.0f);
    // Rounds edges rather than sizes so that neighbouring viewports meet without a gap or overlap.
    // On a target 101 wide, two halves share the edge 50.5, rounded to 51: one is 51 pixels wide,
    // the other 50.
    int px0 = static_cast<int>(std::lround(x0 * tw)), py0 = static_cast<int>(std::lround(y0 * th));
    int px1 = static_cast<int>(std::lround(x1 * tw)), py1 = static_cast<int>(std::lround(y1 * th));
    pixelRect_ = {px0, py0, std::max(0, px1 - px0), std::max(0, py1 - py0)};
    worldToCamera_ = Inverted(WithoutScale(settings_.cameraToWorld));
}

Vector2 RenderView::ViewSize(const std::shared_ptr<RenderTexture>& target) {
    // Compares with the stored screen instead of calling screen(), so asking for a size never
    // creates or resizes the target.
    if (!target || target == State().screen) return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    return {static_cast<float>(target->width()), static_cast<float>(target->height())};
}

float RenderView::aspect() const {
    // An empty rectangle gets 1, which spares callers a division by zero.
    return pixelRect_.height > 0 ? static_cast<float>(pixelRect_.width) / static_cast<float>(pixelRect_.height) : 1.0f;
}

Vector3 RenderView::WorldToScreenPoint(Vector3 world) const {
    // Camera space runs from -half to +half across the view and is mapped to 0..1, then to the
    // rectangle. With size 5 and a view of 800 x 400 at the origin, halfW is 10, so a camera x of
    // 5 gives 0.75 and pixel 600.
    Vector3 c = worldToCamera_.MultiplyPoint(world);
    float halfH = settings_.orthographicSize, halfW = halfH * aspect();
    float sx = static_cast<float>(pixelRect_.x) + (c.x / halfW * 0.5f + 0.5f) * static_cast<float>(pixelRect_.width);
    float sy = static_cast<float>(pixelRect_.y) + (c.y / halfH * 0.5f + 0.5f) * static_cast<float>(pixelRect_.height);
    return {sx, sy, c.z};
}

Vector3 RenderView::ScreenToWorldPoint(Vector3 screen) const {
    float halfH = settings_.orthographicSize, halfW = halfH * aspect();
    // At least 1, so an empty view still divides by a nonzero number. Otherwise this inverts
    // WorldToScreenPoint: pixel 600 of 800 gives 0.5, times a halfW of 10 is camera x 5.
    float w = std::max(1, pixelRect_.width), h = std::max(1, pixelRect_.height);
    float cx = ((screen.x - static_cast<float>(pixelRect_.x)) / w * 2.0f - 1.0f) * halfW;
    float cy = ((screen.y - static_cast<float>(pixelRect_.y)) / h * 2.0f - 1.0f) * halfH;
    return WithoutScale(settings_.cameraToWorld).MultiplyPoint({cx, cy, screen.z});
}

void RenderView::Submit(DrawItem item) { items_.push_back(std::move(item)); }

int RenderView::Render() {
    RenderTexture& rt = *target_;
    // The items are dropped here too, as on every other way out of Render, so a reused view starts
    // empty and holds no meshes or materials.
    if (rt.IsDestroyed()) {
        items_.clear();
        return 0;
    }
    rt.Create();
    FrameRecording* recording = FrameRecording::active();
    std::vector<DrawItem> recorded;  // with a recording, the copies it keeps are what is drawn
    if (recording) recorded = recording->BeginView(target_, settings_, camera_, items_);
    const std::vector<DrawItem>& items = recording ? recorded : items_;
    // The view's rectangle in target pixels.
    auto scaled = [](int v, float k) { return k == 1.0f ? v : static_cast<int>(std::lround(static_cast<float>(v) * k)); };
    // Scales both edges and subtracts, for the same reason as in the constructor: views that share
    // an edge in view pixels still share it after rounding to target pixels.
    const int rx0 = scaled(pixelRect_.x, rasterScale_.x), ry0 = scaled(pixelRect_.y, rasterScale_.y);
    const RectInt rasterRect{rx0, ry0, scaled(pixelRect_.x + pixelRect_.width, rasterScale_.x) - rx0,
                             scaled(pixelRect_.y + pixelRect_.height, rasterScale_.y) - ry0};
    DrawList list;
    // The other clear flags add nothing to the list, so the view draws over what the target
    // already holds.
    if (settings_.clearFlags == CameraClearFlags::SolidColor || settings_.clearFlags == CameraClearFlags::Skybox) {
        list.AddClear(rasterRect, ToColor32(settings_.backgroundColor));
        if (recording) {
            FrameRecording::Primitive clear;
            clear.clip = rasterRect;
            clear.clearColor = ToColor32(settings_.backgroundColor);
            recording->AddPrimitive(std::move(clear));
        }
    }
    // An empty view or a zero size would divide by zero in the matrix below. The clear is already
    // in the list and is still carried out.
    if (pixelRect_.width <= 0 || pixelRect_.height <= 0 || !(settings_.orthographicSize != 0.0f)) {
        items_.clear();
        list.Execute(TargetOf(rt));
        rt.ResolveFormat();
        return 0;
    }

    // The camera-space box of the view volume, for culling.
    float halfH = std::fabs(settings_.orthographicSize), halfW = halfH * aspect();
    struct Sorted {
        // Points into the vector being drawn, which is why items_ is cleared only after the
        // drawing loop.
        const DrawItem* item;
        int queue;
        float depth;
        size_t order;
    };
    std::vector<Sorted> visible;
    visible.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        if (!it.mesh || !it.material || !it.material->shader()) continue;
        Bounds world = it.hasWorldBounds ? it.worldBounds : TransformBounds(it.objectToWorld, it.mesh->bounds());
        // The box around a rotated box is larger than the object, so this test may keep an item
        // that is out of sight but doesn't drop a visible one whose bounds are right.
        Bounds cam = TransformBounds(worldToCamera_, world);
        Vector3 lo = cam.min(), hi = cam.max();
        // The near and far planes reject whole items only; one that straddles a plane is drawn in
        // full, since z is not passed to the rasterizer.
        if (hi.z < settings_.nearClipPlane || lo.z > settings_.farClipPlane) continue;
        if (hi.x < -halfW || lo.x > halfW || hi.y < -halfH || lo.y > halfH) continue;
        visible.push_back({&it, it.material->renderQueue(), cam.center.z, i});
    }
    // std::sort doesn't keep equal elements in place, so the submission index settles ties;
    // without it, overlapping items at one depth could swap between frames.
    std::sort(visible.begin(), visible.end(), [](const Sorted& a, const Sorted& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.item->sortingOrder != b.item->sortingOrder) return a.item->sortingOrder < b.item->sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;  // farther first
        return a.order < b.order;
    });

    // Camera space to view pixels, then to target pixels.
    Matrix4x4 toPixel;
    // Pixels per world unit, with the rectangle's centre as the offset. A view 800 wide with a
    // halfW of 10 gets 40 and 400, so camera x 5 lands on 600, as in WorldToScreenPoint.
    toPixel.m[0][0] = static_cast<float>(pixelRect_.width) * 0.5f / halfW * (settings_.orthographicSize < 0 ? -1.0f : 1.0f);
    toPixel.m[0][3] = static_cast<float>(pixelRect_.x) + static_cast<float>(pixelRect_.width) * 0.5f;
    toPixel.m[1][1] = static_cast<float>(pixelRect_.height) * 0.5f / halfH * (settings_.orthographicSize < 0 ? -1.0f : 1.0f);
    toPixel.m[1][3] = static_cast<float>(pixelRect_.y) + static_cast<float>(pixelRect_.height) * 0.5f;
    // Multiplied from the left so that it applies last, to the offset as well: at a scale of 0.5,
    // view pixel 600 becomes target pixel 300.
    if (rasterScale_.x != 1.0f || rasterScale_.y != 1.0f) toPixel = ScaleMatrix({rasterScale_.x, rasterScale_.y, 1}) * toPixel;
    Matrix4x4 worldToPixel = toPixel * worldToCamera_;

    std::vector<ScreenVertex> scratch;
    std::vector<uint32_t> indexScratch;
    int draws = 0;
    for (const Sorted& s : visible) {
        const DrawItem& it = *s.item;
        if (EmitDraw(list, scratch, indexScratch, *it.mesh, it.subMesh, it.objectToWorld, worldToPixel * it.objectToWorld,
                     *it.material, it.properties.get(), rasterRect, recording, &it))
            ++draws;
    }
    list.Execute(TargetOf(rt));
    rt.ResolveFormat();
    items_.clear();
    return draws;
}

// --- Graphics ---------------------------------------------------------------------------------------------

const std::shared_ptr<RenderTexture>& Graphics::screen() {
    auto& s = State();
    // A destroyed target is replaced by a new object, while a size change keeps the object, so
    // views and others holding the pointer still have the current screen.
    if (!s.screen || s.screen->IsDestroyed())
        s.screen = RenderTexture::Create(Screen::renderWidth(), Screen::renderHeight());
    else if (s.screen->width() != Screen::renderWidth() || s.screen->height() != Screen::renderHeight())
        s.screen->Resize(Screen::renderWidth(), Screen::renderHeight());
    return s.screen;
}

void Graphics::DrawMesh(std::shared_ptr<const Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<const Material> material,
                        int renderLayer, const void* camera, int subMesh, const MaterialPropertyBlock* properties) {
    // Without frame hooks no camera draws and nothing would empty the queue.
    if (!mesh || !material || State().hookHolders == 0) return;
    DrawItem item;
    item.mesh = std::move(mesh);
    item.subMesh = subMesh;
    item.objectToWorld = matrix;
    item.material = std::move(material);
    // The copy lets the caller reuse its block straight away. An empty block is stored as none.
    if (properties && !properties->isEmpty()) item.properties = std::make_shared<MaterialPropertyBlock>(*properties);
    item.renderLayer = renderLayer;
    State().queue.push_back({std::move(item), camera});
}

// Refers to the live queue: a DrawMesh or EndFrame during iteration invalidates it.
const std::vector<Graphics::QueuedDraw>& Graphics::queuedDraws() { return State().queue; }

void Graphics::EndFrame() {
    State().queue.clear();
    RenderTexture::EndFrame();
}

void Graphics::DrawMeshNow(const Mesh& mesh, const Matrix4x4& pixelMatrix, const Material& material,
                           const std::shared_ptr<RenderTexture>& target, int subMesh, const MaterialPropertyBlock* properties) {
    RenderTexture& rt = target ? *target : *screen();
    if (rt.IsDestroyed()) return;
    rt.Create();
    DrawList list;
    std::vector<ScreenVertex> scratch;
    std::vector<uint32_t> indexScratch;
    FrameRecording* recording = FrameRecording::active();
    DrawItem item;
    // The arguments belong to the caller and may change after this call, so a recording gets its
    // own copies. They are made only while one is running.
    if (recording) {
        item.mesh = std::make_shared<Mesh>(mesh);
        item.subMesh = subMesh;
        item.objectToWorld = pixelMatrix;
        item.material = std::make_shared<Material>(material);
        if (properties) item.properties = std::make_shared<MaterialPropertyBlock>(*properties);
        recording->BeginImmediate(target ? target : screen(), item);
    }
    // With no camera, the pixel matrix serves as both the object-to-world and the object-to-pixel
    // matrix. Nothing is cleared first, and the clip is the whole target.
    EmitDraw(list, scratch, indexScratch, mesh, subMesh, pixelMatrix, pixelMatrix, material, properties,
             {0, 0, rt.width(), rt.height()}, recording, &item);
    list.Execute(TargetOf(rt));
    rt.ResolveFormat();
}

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                    const Material* material) {
    const std::shared_ptr<RenderTexture>& target = dest ? dest : screen();
    if (target->IsDestroyed()) return;
    // A unit square built on the first blit and kept for later ones; its texture coordinates equal
    // its positions, so the source spans the target exactly.
    static const std::shared_ptr<Mesh> quad = [] {
        auto m = Mesh::Create();
        const Vector3 v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        const Vector2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        const uint16_t tris[6] = {0, 2, 1, 2, 3, 1};
        m->SetVertices(v);
        m->SetUVs(uv);
        m->SetTriangles(tris);
        return m;
    }();
    MaterialPropertyBlock block;
    // Set through a block, so the caller's material is not modified. Without a source, black is
    // bound in place of whatever texture the material carries.
    block.SetTexture(Material::MainTexId(), source ? source : std::shared_ptr<Texture>(Texture2D::blackTexture()));
    // Stretches the unit square over the target: at 640 x 480 the corner (1, 1) goes to (640,
    // 480).
    Matrix4x4 toPixels = ScaleMatrix({static_cast<float>(target->width()), static_cast<float>(target->height()), 1});
    DrawMeshNow(*quad, toPixels, material ? *material : BlitMaterial(), target, 0, &block);
}

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest, Vector2 scale,
                    Vector2 offset) {
    // A copy, since changing the shared blit material would alter every later plain blit.
    Material m(BlitMaterial());
    m.SetTextureScale("_MainTex", scale);
    m.SetTextureOffset("_MainTex", offset);
    Blit(source, dest, &m);
}

std::shared_ptr<Texture2D> Graphics::ReadBack(const std::shared_ptr<RenderTexture>& source) {
    const std::shared_ptr<RenderTexture>& from = source ? source : screen();
    auto texture = Texture2D::Create(from->width(), from->height(), TextureFormat::RGBA32, false);
    // ReadPixels takes its pixels from the active render texture, so the source is made active for
    // the call and the earlier one is put back afterwards.
    std::shared_ptr<RenderTexture> previous = RenderTexture::active();
    RenderTexture::SetActive(from);
    texture->ReadPixels({0, 0, from->width(), from->height()}, 0, 0, false);
    RenderTexture::SetActive(previous);
    texture->Apply(false, false);
    return texture;
}

void Graphics::RetainFrameHooks() {
    auto& s = State();
    // Only the step from 0 to 1 holders adds the hooks; adding them again would render and present
    // more than once a frame.
    if (s.hookHolders++ > 0) return;
    // Ignores the frame buffer it is handed: cameras draw into render textures, and Present fills
    // that buffer later.
    s.cameraHook = FrameLoop::AddRenderHook([](FrameBuffer&) { Camera::RenderAll(); }, kCameraHookOrder);
    s.presentHook = FrameLoop::AddRenderHook(Present, kPresentHookOrder);
}

void Graphics::ReleaseFrameHooks() {
    auto& s = State();
    // A release without a holder is ignored, so the count can't go below zero. Only the last
    // holder's release removes the hooks.
    if (s.hookHolders == 0 || --s.hookHolders > 0) return;
    FrameLoop::RemoveRenderHook(s.cameraHook);
    FrameLoop::RemoveRenderHook(s.presentHook);
    s.cameraHook = s.presentHook = 0;
}

bool Graphics::SavePng(const std::shared_ptr<RenderTexture>& source, const std::string& path) {
    const std::shared_ptr<RenderTexture>& from = source ? source : screen();
    const uint8_t* pixels = from->data();
    // A target without pixel data fails here, before any file is written.
    if (!pixels) return false;
    return PngWriter::Write(path, pixels, static_cast<size_t>(from->width()) * from->height() * 4, from->width(),
                            from->height(), true);
}

// The holder count and hooks are left alone, so holders that are still alive can release them in
// balance. The next screen() call builds a new target.
void Graphics::ResetForTests() {
    auto& s = State();
    s.queue.clear();
    s.screen.reset();
    RenderTexture::ResetForTests();
}

}  // namespace platform
