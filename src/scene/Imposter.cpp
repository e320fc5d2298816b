#include "scene/Imposter.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/MeshRenderer.h"
#include "scene/RenderTextureUtil.h"
#include "scene/SceneObject.h"
#include "util/Numbers.h"

namespace player {

namespace {

// An object and everything below it onto one render layer.
void SetLayers(platform::Object* object, int layer) {
    // Null ends the recursion, and also covers a layer for which the object has no container.
    if (!object) return;
    object->SetLayer(layer);
    for (platform::Object* child : object->children()) SetLayers(child, layer);
}

// Whole pixels between two projected coordinates; a non-finite span counts as none.
int PixelSpan(float from, float to) {
    float d = to - from;
    // Zero makes the caller skip the layer, since it needs at least one pixel each way.
    if (!std::isfinite(d)) return 0;
    return ToInt32Saturated(d);
}

std::shared_ptr<platform::Mesh> Quad(platform::Vector3 p0, platform::Vector3 p1) {
    auto mesh = platform::Mesh::Create();
    const platform::Vector3 v[4] = {{p0.x, p0.y, 0}, {p1.x, p0.y, 0}, {p0.x, p1.y, 0}, {p1.x, p1.y, 0}};
    const platform::Vector2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const uint16_t triangles[6] = {0, 2, 1, 2, 3, 1};
    mesh->SetVertices(v);
    mesh->SetUVs(uv);
    mesh->SetTriangles(triangles);
    return mesh;
}

}  // namespace

Imposter::Imposter(const std::string& objectId, SceneObject& object, const std::shared_ptr<platform::Material>& material,
                   platform::Camera* camera) {
    auto& root = object.rootNode;
    if (!camera || !material) return;
    // A hidden object reports no bounds: it is shown while it is measured and drawn, then hidden again.
    bool wasVisible = root->IsVisible();
    if (!wasVisible) root->SetVisible(true);
    // A destructor does the hiding, so it happens on each return below and on an exception too.
    struct HideAgain {
        std::shared_ptr<ObjectRootNode> root;
        bool hide;
        ~HideAgain() {
            if (hide) root->SetVisible(false);
        }
    } hideAgain{root, !wasVisible};

    auto layers = root->GetLayers();
    if (!layers || layers->empty()) return;
    platform::Bounds bounds;
    if (!root->GetBounds(bounds)) return;
    if (bounds.size().Length() < 0.01f) return;
    progressProperty = platform::Shader::PropertyToID("_k");

    // Shares the object's parent, so the copied local values put it in the same place.
    imposterNode = MakeNode<TransformNodeInstance>(root->parent(), "Imposter<" + objectId + ">");
    imposterNode->SetPosition(root->GetX(), root->GetY());
    imposterNode->SetScale(root->GetScale());
    imposterNode->SetRotation(root->GetRotation());
    imposterNode->SetDepth(root->GetDepth());
    materials.emplace();
    object.Update(0);

    const int captureLayer = camera->object()->layer();
    for (const std::string& layer : *layers) {
        // The bounds are those of the whole object, so every layer's picture has the same extent
        // and the quads line up.
        platform::Vector3 hi = camera->WorldToScreenPoint(bounds.max());
        platform::Vector3 lo = camera->WorldToScreenPoint(bounds.min());
        int w = PixelSpan(lo.x, hi.x), h = PixelSpan(lo.y, hi.y);
        if (w < 1 || h < 1) continue;

        // Each layer needs its own copy because the main texture differs; SetProgress later drives
        // them all together.
        auto copy = std::make_shared<platform::Material>(*material);
        materials->push_back(copy);
        platform::Object* quadHolder = imposterNode->GetOrAdd(layer);
        if (!quadHolder) continue;

        platform::Object* container = root->FindLayerObject(layer);
        // The camera draws only its own render layer, so moving just this container there keeps
        // the object's other layers out of the picture.
        SetLayers(container, captureLayer);
        auto texture = RenderTextureUtil::AcquireTarget(w, h, false, false, true);
        // Sampled to its very edge: a repeating picture would bleed its bottom row into its top one.
        texture->SetWrapMode(platform::TextureWrapMode::Clamp);
        renderTextures.push_back(texture);

        auto& cameraTransform = camera->transform();
        platform::Vector3 position = cameraTransform.position();
        float size = camera->orthographicSize();
        cameraTransform.SetPosition({bounds.center.x, bounds.center.y, position.z});
        // Shrinks the view to the height of the bounds while keeping the size of a pixel: with
        // size 5, a camera 1000 pixels high and h = 200, the new size is 1, a view 2 units high.
        // The max avoids dividing by zero.
        camera->SetOrthographicSize(size * static_cast<float>(h) / static_cast<float>(std::max(1, camera->pixelHeight())));
        camera->SetTargetTexture(texture);
        camera->Render();
        camera->SetTargetTexture(nullptr);
        // Restored before the next pass, which projects the bounds through this camera again.
        camera->SetOrthographicSize(size);
        cameraTransform.SetPosition(position);

        copy->SetMainTexture(texture);
        // Puts the container back on the render layer that the quad's holder uses.
        SetLayers(container, quadHolder->layer());

        auto& q = quadHolder->transform();
        // The holder already carries the copied transform, so the world corners are brought into
        // its local space; otherwise position and scale would count twice.
        platform::Vector3 p0 = q.InverseTransformPoint(bounds.min());
        platform::Vector3 p1 = q.InverseTransformPoint(bounds.max());
        quadHolder->AddComponent<platform::MeshFilter>()->SetSharedMesh(Quad(p0, p1));
        quadHolder->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(copy);
    }
}

// Does not give the textures back; the owner has to call Destroy before letting go.
Imposter::~Imposter() = default;

void Imposter::SetProgress(float t) {
    // Unset when the constructor returned before making the node.
    if (!materials) return;
    t = std::clamp(t, 0.0f, 1.0f);
    for (auto& m : *materials) m->SetFloat(progressProperty, t);
}

void Imposter::SetDepth(float z) {
    if (imposterNode) imposterNode->SetDepth(z);
}

void Imposter::Destroy() {
    if (imposterNode) {
        imposterNode->Destroy();
        // Its group would otherwise stay, empty, among the camera node's children after every transition.
        if (auto parent = imposterNode->parent()) parent->RemoveChild(imposterNode.get());
    }
    for (auto& texture : renderTextures) RenderTextureUtil::ReleaseTarget(texture);
    // Emptied so that a second Destroy does not release the same textures again.
    renderTextures.clear();
}

}  // namespace player
