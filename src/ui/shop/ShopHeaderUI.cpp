/*
 * Writes the ruby and ticket counts into the header's labels and switches each currency's group on
 * or off; where a reference resolves to nothing, its setter leaves everything as it is.
 */
#include "ui/shop/ShopHeaderUI.h"

#include <string>

namespace player {

void ShopHeaderUI::SetRubyVisible(bool visible) {
    if (platform::Object* rect = _rubyRect.get()) rect->SetActive(visible);
}

void ShopHeaderUI::SetTicketVisible(bool visible) {
    if (platform::Object* rect = _ticketRect.get()) rect->SetActive(visible);
}

void ShopHeaderUI::SetRubies(int rubies) {
    if (platform::ui::Text* label = _ruby.get()) label->SetText(std::to_string(rubies));
}

void ShopHeaderUI::SetTickets(int tickets) {
    if (platform::ui::Text* label = _ticket.get()) label->SetText(std::to_string(tickets));
}

}  // namespace player
