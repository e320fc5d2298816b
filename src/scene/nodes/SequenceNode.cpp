/*
 * Plays a list of timed frames by hiding and showing child nodes. The description lists the
 * frames' nodes for the scene to build, each is hidden as it is added, and every update moves the
 * clock, hides all children and shows the one whose time window holds the clock. Frames and
 * children are matched by node id, so a frame's node must carry the id its child was built with.
 */
#include "scene/nodes/SequenceNode.h"

#include <algorithm>
#include <cmath>

namespace player {

void SequenceNode::Description::AddFrame(std::shared_ptr<NodeDescription> node, float delay) {
    auto frame = std::make_shared<Frame>();
    frame->node = std::move(node);
    frame->delay = delay;
    frames.push_back(std::move(frame));
}

PLAYER_DEFINE_RECORD(SequenceNode::Frame, PLAYER_SCENE_RECORD("SequenceNode+Frame"), Record) {
    r.field("node", &SequenceNode::Frame::node).field("delay", &SequenceNode::Frame::delay);
}

PLAYER_DEFINE_RECORD(SequenceNode::Description, PLAYER_SCENE_RECORD("SequenceNode+Description"), NodeDescription) {
    r.field("frames", &SequenceNode::Description::frames).field("loop", &SequenceNode::Description::loop);
}

std::optional<DescriptionList> SequenceNode::GetChildDescriptions(const std::shared_ptr<NodeDescription>& description,
                                                                  const NodeVariables&) {
    auto* d = dynamic_cast<Description*>(description.get());
    if (!d) return std::nullopt;
    DescriptionList nodes;
    // An absent frame still gives an entry, so the list stays in step with the frames.
    for (auto& frame : d->frames) nodes.push_back(frame ? frame->node : nullptr);
    return nodes;
}

std::shared_ptr<SceneNode> SequenceNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                    const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) return nullptr;
    return MakeNode<SequenceNodeInstance>(parent, d);
}

namespace {
// Absent frames add nothing, which agrees with the zero delay Update gives them.
float Total(const SequenceNode::Description& d) {
    float sum = 0;
    for (auto& frame : d.frames)
        if (frame) sum += frame->delay;
    return sum;
}
}  // namespace

// The base reads d->id before d is moved into the member, and total reads the member, so
// description must stay declared before total.
SequenceNodeInstance::SequenceNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                           std::shared_ptr<SequenceNode::Description> d)
    : TransformNodeInstance(parent, d->id), description(std::move(d)), total(Total(*description)) {
    SetVisible(true);
}

void SequenceNodeInstance::AddChild(const std::shared_ptr<SceneNode>& node) {
    TransformNodeInstance::AddChild(node);
    // Hidden only after the base has added it, so this is the last word on the child's visibility
    // until the next Update.
    if (node) node->SetVisible(false);
}

void SequenceNodeInstance::SetVisible(bool visible) {
    TransformNodeInstance::SetVisible(visible);
    if (!description->loop) elapsed = 0;
}

void SequenceNodeInstance::Update(float dt) {
    elapsed += dt;
    if (description->loop) {
        // Avoids dividing by a zero or tiny total; the clock then stands at 0.
        if (total < 0.001f) {
            elapsed = 0;
        } else {
            // Takes off the whole rounds: with a total of 3 and a clock of 7.5, floor(2.5) is 2
            // and 1.5 remains. The next line keeps rounding errors within 0 and total.
            elapsed -= total * std::floor(elapsed / total);
            elapsed = elapsed < 0 ? 0 : std::min(total, elapsed);
        }
    }
    std::vector<std::shared_ptr<SceneNode>> children = Children();
    for (auto& child : children)
        if (child) child->SetVisible(false);
    float start = 0;
    for (auto& frame : description->frames) {
        float delay = frame ? frame->delay : 0;
        // With delays 1 and 2, a clock of 1.5 misses [0, 1) and falls in [1, 3), the second frame.
        // An absent frame has an empty window, so the body never meets a null frame. Once a
        // sequence that does not loop has passed its last window, no frame matches and all
        // children stay hidden.
        if (elapsed >= start && elapsed < start + delay) {
            if (frame->node)
                if (auto shown = FindChild(frame->node->id)) shown->SetVisible(true);
            return;
        }
        start += delay;
    }
}

}  // namespace player
