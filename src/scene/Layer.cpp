/*
 * Creates the root object of a layer and fits it to its camera, so that children can be placed in
 * canvas units. Fit reads the camera and canvas at the time of the call, so it must run again when
 * either changes.
 */
#include "scene/Layer.h"

#include "scene/Scene2D.h"

namespace player {

Layer::Layer(std::string name, platform::Camera* camera, platform::Transform* parent)
    : Name(std::move(name)), camera(camera) {
    platform::Object* object = platform::Object::Create("layer<" + Name + ">", parent);
    if (parent) object->SetLayer(parent->object()->layer());
    root = platform::Ref<platform::Object>(object);
    Fit();
}

void Layer::Fit() {
    platform::Camera* cam = camera.get();
    platform::Object* object = root.get();
    int32_t height = Scene2D::canvasHeight();
    if (!cam || !object || height == 0) return;
    // World units per canvas unit: size 5 and height 1000 give 0.01. A canvas 2000 wide then puts
    // the root at (-10, -5), keeping the z from SetDepth.
    float s = 2.0f * cam->orthographicSize() / static_cast<float>(height);
    auto& t = object->transform();
    t.SetLocalScale({s, s, 1});
    platform::Vector3 p = t.localPosition();
    t.SetLocalPosition({-0.5f * s * static_cast<float>(Scene2D::canvasWidth()), -0.5f * s * static_cast<float>(height), p.z});
}

void Layer::SetDepth(float z) {
    if (platform::Object* object = root.get()) {
        platform::Vector3 p = object->transform().localPosition();
        object->transform().SetLocalPosition({p.x, p.y, z});
    }
}

void Layer::Destroy() {
    platform::Destroy(root);
    root.Reset();
}

}  // namespace player
