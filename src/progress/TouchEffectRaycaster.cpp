#include "progress/TouchEffectRaycaster.h"

#include "platform/graphics/Camera.h"

namespace player {

TouchEffectRaycaster::TouchEffectRaycaster(const TouchEffectRaycaster& other)
    : GraphicRaycaster(other),
      effectTemplate(other.effectTemplate),
      effectEnabled(other.effectEnabled),
      lastClickTime(other.lastClickTime) {}

void TouchEffectRaycaster::RemapReferences(const platform::CloneMap& map) {
    GraphicRaycaster::RemapReferences(map);
    map(effectTemplate);
}

void TouchEffectRaycaster::Raycast(platform::ui::PointerEventData& eventData,
                                   std::vector<platform::ui::RaycastResult>& results) {
    GraphicRaycaster::Raycast(eventData, results);
    if (eventData.clickTime <= lastClickTime) return;  // the same press asked again
    if (effectEnabled) PlayEffectAt(eventData.position);
    lastClickTime = eventData.clickTime;
}

void TouchEffectRaycaster::PlayEffectAt(platform::Vector2 screenPosition) {
    platform::ParticleSystem* original = effectTemplate.get();
    // The canvas's own camera turns the press into a point of the canvas; the scene's main camera may be
    // looking elsewhere (a story's camera moves and zooms under a fixed screen). Without one, the main.
    const platform::Camera* camera = eventCamera();
    if (!camera) camera = platform::Camera::main();
    if (!original || !camera) return;
    platform::Vector3 world = camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0});
    auto* copy = platform::Object::Instantiate(original, &transform());
    if (!copy) return;
    platform::Transform& t = copy->transform();
    t.SetPosition(world);
    platform::Vector3 local = t.localPosition();
    t.SetLocalPosition({local.x, local.y, 1});
    copy->object()->SetLayer(object()->layer());
    // A template kept hidden in the scene gives hidden copies; the played one is shown.
    copy->object()->SetActive(true);
    copy->Play();
}

}  // namespace player
