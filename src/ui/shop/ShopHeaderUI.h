#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "ui/CountdownLabelUI.h"

namespace player {

// The currency header: the player's rubies and tickets, each in a group with its icon, and the time
// until the next free ticket (set through the countdown's timer).
class ShopHeaderUI : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> _ruby;
    platform::Ref<platform::ui::Text> _ticket;
    platform::Ref<platform::Object> _rubyRect;
    platform::Ref<platform::Object> _ticketRect;
    platform::Ref<CountdownLabelUI> _counter;

    void SetShown(bool shown) { object()->SetActive(shown); }
    void SetRubyVisible(bool visible);
    void SetTicketVisible(bool visible);
    void SetRubies(int rubies);
    void SetTickets(int tickets);
};

}  // namespace player
