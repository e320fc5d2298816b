#pragma once

#include <functional>
#include <string>

#include "util/ProtectedValue.h"

namespace player {

// What the story screen asks of the app: prices and purchases of premium choices, the backlog's text, and
// notices of what the screen shows.
class IGameUIHost {
public:
    virtual ~IGameUIHost() = default;

    // The price in the in-app currency; 0 without a price, for an unknown id or an item already owned.
    virtual int GetPrice(const ProtectedValue<std::string>& purchaseId) = 0;
    // Buys the item; onSuccess runs after a successful purchase, never otherwise.
    virtual void Purchase(const ProtectedValue<std::string>& purchaseId, std::function<void()> onSuccess) = 0;
    // The backlog of the current story as one text.
    virtual std::string GetBacklogText() = 0;
    virtual void OnTextBoxVisible(bool visible) = 0;
    virtual void OnQuestionsVisible(bool visible) = 0;
    virtual void OnBacklogVisible(bool visible) = 0;
};

}  // namespace player
