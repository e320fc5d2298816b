#pragma once

#include <cstdint>

namespace player {

// The shop's tabs: rubies and tickets for real money, and the exchange of points.
enum class ShopTab : int32_t { Rubies = 0, Tickets = 1, Exchange = 2 };

}  // namespace player
