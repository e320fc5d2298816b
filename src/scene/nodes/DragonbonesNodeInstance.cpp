/*
 * Runs one DragonBones armature inside the scene: it animates, tints, measures, hit-tests and
 * re-dresses it, and disposes it in the end. Requests for slot displays collect in pendingDisplays
 * and reach the armature only in Update, which is why HitTest and ApplySkin call Update(0) before
 * they go on. The last tint is kept in tint_, so that materials ApplySkin makes later start with
 * it. Time moves in two ways: Animate places a one-shot at a given fraction itself, while Update
 * advances an animation whose play times are zero or less.
 */
#include "scene/nodes/DragonbonesNodeInstance.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/dragonbones/Factory.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderTexture.h"
#include "scene/TransformNodeInstance.h"

namespace player {

namespace db = platform::dragonbones;

bool DragonbonesNodeInstance::touchDevice = false;

// The description must not be null, as its id is read at once. When it lists interactions,
// interactionStates is engaged even if no bone is found, so Update still calls UpdateInteractions,
// then with an empty list.
DragonbonesNodeInstance::DragonbonesNodeInstance(const std::shared_ptr<TransformNodeInstance>&,
                                                 db::ArmatureComponent* component, std::shared_ptr<MaterialList> list,
                                                 const std::shared_ptr<DragonbonesNode::Description>& description)
    : SceneNode(description->id),
      materials(std::move(list)),
      armatureComponent(component),
      layerName(description->layer) {
    if (!description->interactions) return;
    interactionStates.emplace();
    db::Armature* armature = component ? component->armature() : nullptr;
    for (const auto& interaction : *description->interactions) {
        if (!interaction || !interaction->bone || !armature) continue;
        db::Bone* bone = armature->GetBone(*interaction->bone);
        if (!bone) continue;
        // In additive mode the drag offset is laid over what the animation gives the bone, so a
        // displaced bone goes on animating.
        bone->SetOffsetMode(db::OffsetMode::Additive);
        InteractionState state;
        state.armatureBone = bone;
        state.interaction = interaction;
        interactionStates->push_back(std::move(state));
    }
    // Where grab zones overlap, the interaction declared last wins.
    std::reverse(interactionStates->begin(), interactionStates->end());
}

DragonbonesNodeInstance::~DragonbonesNodeInstance() {
    // A node dropped without Destroy leaves no armature behind.
    if (!destroyed_)
        if (db::ArmatureComponent* component = armatureComponent.get()) component->Dispose(true);
}

platform::Object* DragonbonesNodeInstance::armatureObject() const {
    db::ArmatureComponent* component = armatureComponent.get();
    return component ? component->object() : nullptr;
}

void DragonbonesNodeInstance::SetDepth(float z) {
    if (platform::Object* o = armatureObject()) {
        platform::Vector3 p = o->transform().localPosition();
        o->transform().SetLocalPosition({p.x, p.y, z});
    }
}

void DragonbonesNodeInstance::SetVisible(bool visible) {
    if (platform::Object* o = armatureObject()) o->SetActive(visible);
}

// Before the first tint of this node's layer there is nothing to apply and the materials keep
// their colours. Each material keeps its own alpha; only red, green and blue come from the tint.
void DragonbonesNodeInstance::Tint(const MaterialList& list) {
    if (!tint_) return;
    const auto& [color, saturation] = *tint_;
    for (const auto& m : list) {
        if (saturationEnabled) m->EnableKeyword("SATURATION");
        m->SetColor({color.r, color.g, color.b, m->color().a});
        m->SetFloat("_Saturation", saturation);
    }
}

void DragonbonesNodeInstance::SetLayerTint(const std::string& layer, platform::Color color, float saturation) {
    // An absent layerName differs from every string, so a node without a layer is never tinted.
    if (layerName != layer) return;
    // A saturation within 0.001 of 1 counts as unchanged: 1.0005 leaves the keyword off, 0.5 turns
    // it on. Once on it stays on, and a later return to 1 reaches the shader through _Saturation
    // alone.
    if (std::fabs(saturation - 1.0f) > 0.001f && !saturationEnabled) saturationEnabled = true;
    tint_ = {color, saturation};
    if (materials) Tint(*materials);
    // The skin's materials are the node's too: they follow its tint.
    if (skinMaterials_) Tint(*skinMaterials_);
}

void DragonbonesNodeInstance::Animate(const std::string& animation, float time) {
    db::ArmatureComponent* component = armatureComponent.get();
    if (!component || !component->armature()) return;
    db::Armature& armature = *component->armature();
    if (animation.empty()) {
        armature.animation().Stop();
        return;
    }
    if (!armature.animation().HasAnimation(animation)) return;
    if (time < 0) {
        animationState = armature.animation().Play(animation, -1);
        return;
    }
    // An endless state or one of another animation is replaced by a one-shot; a matching one-shot
    // is kept and only moved, so repeated scrubbing does not restart it.
    if (!animationState || animationState->name() != animation || animationState->playTimes() <= 0)
        animationState = armature.animation().Play(animation, 1);
    // With a duration of 2 and a time of 0.25 the target is 0.5: a state standing at 0.3 is
    // advanced by 0.2, one at 0.9 is set back to 0.5.
    const double target = animationState->duration() * time;
    // Advanced up to its end a one-shot finishes and shows its last key; set there, it shows the pose just
    // before the end, which is what the editor shows at the end of the timeline.
    if (animationState->currentTime() > target || target >= animationState->duration()) {
        animationState->SetCurrentTime(target);
        // Setting the time does not pose the bones by itself; the advance by zero does.
        armature.AdvanceTime(0);
    } else {
        armature.AdvanceTime(target - animationState->currentTime());
    }
}

// The result is cleared first, so a false return never leaves bounds from an earlier call in it.
bool DragonbonesNodeInstance::GetBounds(platform::Bounds& bounds) {
    bounds = {};
    platform::Object* o = armatureObject();
    if (!o || !o->activeInHierarchy()) return false;
    bool any = false;
    // Every slot's object, and those of the child armatures drawn within slots.
    std::vector<platform::Object*> walk = o->children();
    while (!walk.empty()) {
        platform::Object* child = walk.back();
        walk.pop_back();
        // Children are queued before the renderer is tested, so objects below one that draws
        // nothing are still measured.
        for (platform::Object* below : child->children()) walk.push_back(below);
        auto* renderer = child->GetComponent<platform::MeshRenderer>();
        // A slot that shows nothing has nothing to bound.
        if (!renderer || !renderer->isDrawn()) continue;
        platform::Bounds b = renderer->bounds();
        if (!any) {
            // The first box is copied, because joining it to the cleared bounds would also take in
            // the point those stand at. Boxes from (2, 2) to (3, 3) and from (5, 1) to (6, 2) give
            // (2, 1) to (6, 3).
            bounds = b;
            any = true;
        } else {
            bounds.Encapsulate(b.min());
            bounds.Encapsulate(b.max());
        }
    }
    return any;
}

bool DragonbonesNodeInstance::HitTest(platform::Vector2 point) {
    platform::Bounds bounds;
    // The box test comes first because the render and read-back below cost far more. The z is
    // taken from the box itself, so only x and y decide.
    if (!GetBounds(bounds) || !bounds.Contains({point.x, point.y, bounds.center.z})) return false;
    // Shows the displays still waiting, without letting time pass, so the pixel is drawn from the
    // current look.
    Update(0);
    // Without a DragonBones node kind started there is no camera to draw the pixel with.
    platform::Camera* camera = DragonbonesNode::hitTestCamera.get();
    platform::Object* object = armatureObject();
    if (!camera || !object) return false;

    platform::Transform& cameraTransform = camera->transform();
    const platform::Vector3 position = cameraTransform.position();
    const float size = camera->orthographicSize();
    cameraTransform.SetPosition({point.x, point.y, position.z});
    // Narrows the view to a quarter of a screen pixel. With a size of 5 and 1000 pixels of height
    // a pixel is 0.01 units high; the new size is 0.5 / 400 = 0.00125, a view 0.0025 units high.
    // The pixel height is read before the 1x1 target is set.
    camera->SetOrthographicSize(0.5f / (2.0f * static_cast<float>(camera->pixelHeight()) / size));
    auto target = platform::RenderTexture::GetTemporary(1, 1, 0, platform::RenderTextureFormat::Default);
    const auto previousTarget = camera->targetTexture();
    camera->SetTargetTexture(target);
    // The root's layer stands for the whole armature: after the render it is written back to every
    // object below as well.
    const int layer = object->layer();
    SetLayer(camera->object()->layer());
    camera->Render();
    SetLayer(layer);
    // The camera is shared by all DragonBones nodes, so its target, size and position must all be
    // put back before returning.
    camera->SetTargetTexture(previousTarget);
    camera->SetOrthographicSize(size);
    cameraTransform.SetPosition(position);
    // The pixel has to be read before the release, after which the temporary texture may be handed
    // out again.
    auto pixel = platform::Graphics::ReadBack(target);
    platform::RenderTexture::ReleaseTemporary(target);
    // Any alpha above zero is a hit; a failed read-back counts as a miss.
    return pixel && pixel->GetPixel(0, 0).a > 0;
}

std::optional<std::vector<std::string>> DragonbonesNodeInstance::GetLayers() {
    if (!layerName) return std::nullopt;
    return std::vector<std::string>{*layerName};
}

void DragonbonesNodeInstance::Update(float dt) {
    db::ArmatureComponent* component = armatureComponent.get();
    // Returning here leaves pendingDisplays untouched, so the requests wait until there is an
    // armature.
    if (!component || !component->armature()) return;
    db::Armature& armature = *component->armature();

    if (displaysDirty) {
        const SlotDisplayMap* names = GetSlotDisplayNames();
        bool switched = false;
        for (const auto& [slotName, display] : pendingDisplays) {
            db::Slot* slot = armature.GetSlot(slotName);
            if (!slot) continue;
            // A slot the default skin gives no list (or an armature without one) shows nothing.
            int index = -1;
            auto list = names ? names->find(slotName) : SlotDisplayMap::const_iterator();
            if (names && list != names->end() && display) {
                // The place in the name list is the display index: among a, b, c a request for b
                // gives 1. Of equal names the first is taken.
                auto found = std::find(list->second.begin(), list->second.end(), *display);
                if (found != list->second.end()) index = static_cast<int>(found - list->second.begin());
            }
            slot->SetDisplayIndex(index);
            switched = true;
        }
        pendingDisplays.clear();
        if (switched) {
            // The pose is applied again for the displays now shown, by setting the time back and forth; the
            // display keys passed on the way must not undo the switches, so they are put back and shown.
            std::vector<int> shown;
            for (db::Slot* slot : armature.slots()) shown.push_back(slot->displayIndex());
            if (!animationState) {
                armature.AdvanceTime(1);
            } else {
                const double t = animationState->currentTime();
                // The time has to leave t and come back. With a duration of 2, a t of 0.5 goes to
                // 0 and back; a t of 0 would not move that way, so it goes to 1 and back.
                if (t > 0.01) {
                    animationState->SetCurrentTime(0);
                    armature.AdvanceTime(0);
                } else {
                    armature.AdvanceTime(animationState->duration() / 2);
                }
                animationState->SetCurrentTime(t);
                armature.AdvanceTime(0);  // the keys at t are the last the animation showed
            }
            for (size_t i = 0; i < shown.size(); ++i) armature.slots()[i]->SetDisplayIndex(shown[i]);
            armature.AdvanceTime(0);
        }
        displaysDirty = false;
    }
    // A one-shot stays where Animate put it, whatever dt is.
    if (animationState && animationState->playTimes() <= 0) armature.AdvanceTime(dt);
    if (interactionStates) UpdateInteractions(dt);
}

// Once the component and material pointers are null, later calls of Update, Animate, HitTest or
// ApplySkin return early.
void DragonbonesNodeInstance::Destroy() {
    destroyed_ = true;
    if (db::ArmatureComponent* component = armatureComponent.get()) {
        component->object()->SetActive(false);
        component->Dispose(true);
    }
    db::Factory::instance().clock().AdvanceTime(0);
    armatureComponent = nullptr;
    interactionStates.reset();  // their bones went with the armature
    DragonbonesNode::DestroyMaterials(materials);
    materials = nullptr;
    // This list is null when no skin was ever put on.
    DragonbonesNode::DestroyMaterials(skinMaterials_);
    skinMaterials_ = nullptr;
}

platform::Vector2 DragonbonesNodeInstance::GetBonePosition(const std::string& boneName) {
    db::ArmatureComponent* component = armatureComponent.get();
    db::Bone* bone = component && component->armature() ? component->armature()->GetBone(boneName) : nullptr;
    if (!bone) return {0, 0};
    // The bone's global transform is relative to the armature, so the component's transform has to
    // carry it into world space.
    const db::BoneTransform& g = bone->global();
    return component->transform().TransformPoint({static_cast<float>(g.x), static_cast<float>(g.y), 0}).xy();
}

void DragonbonesNodeInstance::SetLayer(int renderLayer) {
    platform::Object* o = armatureObject();
    if (!o) return;
    std::vector<platform::Object*> walk{o};
    while (!walk.empty()) {
        platform::Object* next = walk.back();
        walk.pop_back();
        next->SetLayer(renderLayer);
        auto children = next->children();
        // Pushed in reverse, so that the stack hands the children out in their own order.
        walk.insert(walk.end(), children.rbegin(), children.rend());
    }
}

void DragonbonesNodeInstance::SetSlotDisplay(const std::string& slot, std::optional<std::string> display) {
    pendingDisplays.insert_or_assign(slot, std::move(display));
    displaysDirty = true;
}

const DragonbonesNodeInstance::SlotDisplayMap* DragonbonesNodeInstance::GetSlotDisplayNames() {
    if (slotDisplayNames) return &*slotDisplayNames;
    db::ArmatureComponent* component = armatureComponent.get();
    // A missing armature or default skin is not cached, so a later call tries again.
    if (!component || !component->armature()) return nullptr;
    const db::Armature& armature = *component->armature();
    const auto& skin = armature.armatureData().defaultSkin;
    if (!skin) return nullptr;
    SlotDisplayMap map;
    for (const db::Slot* slot : armature.slots()) {
        const db::DisplayList* displays = skin->GetDisplays(slot->name());
        if (!displays) continue;
        std::vector<std::string> names;
        // A null display keeps its place under an empty name, because Update uses the position as
        // display index: a, null, b must leave b at 2.
        for (const auto& d : *displays) names.push_back(d ? d->name : std::string());
        map.insert(slot->name(), std::move(names));
    }
    slotDisplayNames = std::move(map);
    return &*slotDisplayNames;
}

void DragonbonesNodeInstance::ApplySkin(const std::shared_ptr<DragonbonesNode::DragonBonesData>& data) {
    if (!materials || materials->empty()) return;
    std::shared_ptr<platform::Shader> shader = materials->front()->shader();
    if (!data || !shader) return;
    // Display switches asked for earlier are carried out before the skin is replaced.
    Update(0);
    db::ArmatureComponent* component = armatureComponent.get();
    if (!component || !component->armature()) return;

    // All nodes register their skins under this one name, so it must be free again when the method
    // ends.
    static const std::string kRegistration = "_tmpSkinID";
    db::Factory& factory = db::Factory::instance();
    // The materials of the last skin serve the same skin again; another skin's replace them.
    const bool same = skinMaterials_ && skinData_.lock() == data && skinMaterials_->size() == data->atlases.size();
    if (same) {
        DragonbonesNode::CreateMaterials(kRegistration, shader, data->atlases, skinMaterials_);
    } else {
        DragonbonesNode::DestroyMaterials(skinMaterials_);
        skinMaterials_ = DragonbonesNode::CreateMaterials(kRegistration, shader, data->atlases);
        skinData_ = data;
        // New materials need the remembered tint; reused ones have followed it through
        // SetLayerTint.
        Tint(*skinMaterials_);
    }
    auto parsed = data->armature ? factory.ParseDragonBonesData(*data->armature, kRegistration) : nullptr;
    if (parsed && !parsed->armatureNames.empty()) {
        auto armatureData = parsed->GetArmature(parsed->armatureNames.front());
        if (armatureData && armatureData->defaultSkin) {
            factory.ReplaceSkin(*component->armature(), *armatureData->defaultSkin, false, nullptr);
            component->armature()->AdvanceTime(0);
        }
    }
    // Reached when parsing failed or gave no skin too, so no registration is left for the next
    // call to run into.
    factory.RemoveTextureAtlasData(kRegistration, false);
    factory.RemoveDragonBonesData(kRegistration, false);
}

}  // namespace player
