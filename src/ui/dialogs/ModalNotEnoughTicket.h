#pragma once

#include "ui/dialogs/ModalNotEnoughRuby.h"

namespace player {

// The same dialog for tickets: a second view with a layout and texts of its own.
class ModalNotEnoughTicket : public ModalNotEnoughRuby {};

}  // namespace player
