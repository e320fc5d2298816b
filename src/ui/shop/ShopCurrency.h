#pragma once

#include <cstdint>

namespace player {

// What an offer of the shop gives.
enum class ShopCurrency : int32_t { Ruby = 0, Ticket = 1 };

}  // namespace player
