#include "flow/Experimental.h"

#include "commands/ExperimentalCommands.h"
#include "engine/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace player {

void Experimental::OnEnable() { Engine::RegisterModule<Experimental>(this, false, 0); }

void Experimental::OnDisable() { Engine::UnregisterModule<Experimental>(this); }

void Experimental::SetModuleActive(bool active) { object()->SetActive(active); }

bool Experimental::Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup&) {
    if (!command) return false;
    auto margin = std::dynamic_pointer_cast<TextBoxLeftMargin>(command);
    if (!margin) return false;
    // The module and its text box are looked up when the step runs; either may have gone by then.
    platform::Ref<Experimental> self(this);
    animator.AddEvent(TimelineId(command->id), command->startTime, [self, margin](float) {
        Experimental* module = self.get();
        platform::Transform* rect = module ? module->textBoxRect.get() : nullptr;
        if (!rect) return;
        platform::Vector3 position = rect->localPosition();
        // A layout rectangle places its object from its anchored position, and would put it back at the
        // next layout: the rectangle itself moves by the difference.
        if (auto* layout = rect->object()->GetComponent<platform::ui::RectTransform>()) {
            platform::Vector2 anchored = layout->anchoredPosition();
            anchored.x += margin->value - position.x;
            layout->SetAnchoredPosition(anchored);
            return;
        }
        position.x = margin->value;
        rect->SetLocalPosition(position);
    });
    return true;
}

}  // namespace player
