/*
 * Ties an object's root node to its optional imposter: visibility and updates go to the root
 * alone, while depth and destruction reach both.
 */
#include "scene/SceneObject.h"

#include "scene/Imposter.h"

namespace player {

SceneObject::SceneObject(const std::string& objectId, const std::shared_ptr<TransformNodeInstance>& cameraNode)
    : rootNode(MakeNode<ObjectRootNode>(cameraNode, "Object<" + objectId + ">")) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetVisible(bool visible) { rootNode->SetVisible(visible); }

bool SceneObject::IsVisible() const { return rootNode->IsVisible(); }

void SceneObject::SetDepth(float z) {
    rootNode->SetDepth(z);
    // The imposter is shown while the root is hidden, so it must follow depth changes made during
    // a transition.
    if (imposter) imposter->SetDepth(z);
}

void SceneObject::Update(float dt) { rootNode->Update(dt); }

void SceneObject::Destroy() {
    rootNode->Destroy();
    if (imposter) imposter->Destroy();
    imposter.reset();
}

}  // namespace player
