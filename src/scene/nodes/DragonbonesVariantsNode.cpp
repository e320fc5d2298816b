/*
 * Turns an object's variables into display and animation requests on a DragonBones node.
 * CreateNode only stores the description and a weak reference to the root above the parent; the
 * target is not looked up at that point. Each SetVariables call asks GetTarget for the node, tests
 * the options through Holds and the two Check methods, and forwards the winners to the target.
 * Without a target the call does nothing, so the variables have to be set again once the target
 * exists.
 */
#include "scene/nodes/DragonbonesVariantsNode.h"

#include <algorithm>

#include "scene/nodes/DragonbonesNodeInstance.h"

namespace player {

PLAYER_DEFINE_RECORD(DragonbonesVariantsNode::Condition, PLAYER_SCENE_RECORD("DragonbonesVariantsNode+Condition"), Record) {
    using C = DragonbonesVariantsNode::Condition;
    r.field("negative", &C::negative).field("name", &C::name).field("values", &C::values);
}

PLAYER_DEFINE_RECORD(DragonbonesVariantsNode::Conditions, PLAYER_SCENE_RECORD("DragonbonesVariantsNode+Conditions"), Record) {
    r.field("conditions", &DragonbonesVariantsNode::Conditions::conditions);
}

PLAYER_DEFINE_RECORD(DragonbonesVariantsNode::Description, PLAYER_SCENE_RECORD("DragonbonesVariantsNode+Description"),
                     NodeDescription) {
    using D = DragonbonesVariantsNode::Description;
    r.field("dragonbonesID", &D::dragonbonesID).field("slots", &D::slots).field("animations", &D::animations);
}

// A missing name, an absent variable and a missing value list all count as "not matched", and the
// negation is applied after that. So a negative condition on a variable the object lacks holds,
// while the same condition without the negation fails.
bool DragonbonesVariantsNode::Condition::Check(const NodeVariables& variables) const {
    bool matched = false;
    if (name) {
        auto it = variables.find(*name);
        matched = it != variables.end() && values && std::find(values->begin(), values->end(), it->second) != values->end();
    }
    return negative ? !matched : matched;
}

bool DragonbonesVariantsNode::Conditions::Check(const NodeVariables& variables) const {
    if (!conditions) return true;
    // Null entries in the list are skipped, so they count as holding.
    for (const auto& condition : *conditions)
        if (condition && !condition->Check(variables)) return false;
    return true;
}

namespace {

// An option with no conditions object holds unconditionally. Listed last it acts as the fallback,
// because SetVariables stops at the first option that holds; listed earlier it hides everything
// after it.
bool Holds(const std::shared_ptr<DragonbonesVariantsNode::Conditions>& conditions, const NodeVariables& variables) {
    return !conditions || conditions->Check(variables);
}

}  // namespace

std::shared_ptr<SceneNode> DragonbonesVariantsNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                               const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) return nullptr;
    return MakeNode<DragonbonesVariantsNodeInstance>(parent, d);
}

// The base class is initialized before the members, so d->id is read before d is moved into the
// description.
DragonbonesVariantsNodeInstance::DragonbonesVariantsNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                                                 std::shared_ptr<DragonbonesVariantsNode::Description> d)
    : SceneNode(d->id), description(std::move(d)), topNode(parent ? parent->Root() : nullptr) {}

std::shared_ptr<DragonbonesNodeInstance> DragonbonesVariantsNodeInstance::GetTarget() {
    // The weak reference does not keep the target alive. Once it has expired, the search under the
    // root runs again.
    if (auto held = target_.lock()) return held;
    auto top = topNode.lock();
    if (!top || !description->dragonbonesID) return nullptr;
    auto found = std::dynamic_pointer_cast<DragonbonesNodeInstance>(top->FindNode(*description->dragonbonesID));
    // Only a successful search is stored, so a target that appears later is still found by a later
    // call.
    if (found) target_ = found;
    return found;
}

void DragonbonesVariantsNodeInstance::SetVariables(const NodeVariables& variables) {
    auto target = GetTarget();
    if (!target) return;
    if (description->slots)
        for (const auto& [slot, displays] : *description->slots) {
            // Stays empty when no display qualifies, and is passed on even then, so the slot does
            // not keep its previous display.
            std::optional<std::string> chosen;
            for (const auto& [display, conditions] : displays)
                if (Holds(conditions, variables)) {
                    chosen = display;
                    break;
                }
            target->SetSlotDisplay(slot, chosen);
        }
    if (description->animations)
        for (const auto& [animation, conditions] : *description->animations)
            if (Holds(conditions, variables)) {
                target->Animate(animation, -1);
                break;
            }
}

}  // namespace player
