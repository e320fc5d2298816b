#pragma once

#include "platform/core/Transform.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/dialogs/ModalList.h"
#include "ui/dialogs/ModalMessage.h"
#include "ui/dialogs/ModalPrize.h"

// Builders of the menu's, the loading scene's and the story screen's dialog views, in the story screen's
// look; each view is made hidden under its host.
namespace player::app {

ModalMessage* BuildMenuMessageView(platform::Transform* host);
ModalList* BuildListView(platform::Transform* host);
ModalInput* BuildInputView(platform::Transform* host);
// With `picture`, a large picture area for announcements; else room for the prize icon only.
ModalPrize* BuildPrizeView(platform::Transform* host, bool picture);
ModalNotEnoughRuby* BuildRubyShortageView(platform::Transform* host);
ModalNotEnoughTicket* BuildTicketShortageView(platform::Transform* host);
ModalReview* BuildReviewView(platform::Transform* host);
ModalConfirm* BuildConfirmView(platform::Transform* host);
ModalAd* BuildAdView(platform::Transform* host);
// The menu's dialog host over its parent, hidden until a dialog opens: a dimming overlay that takes
// every press, with every dialog view of the menu.
MenuModalUI* BuildMenuModalHost(platform::Transform* parent);

}  // namespace player::app
