#pragma once

#include <memory>
#include <string>
#include <vector>

#include "progress/menu/Jackpot.h"
#include "scene/nodes/ParticleEffect.h"

namespace player::app {

// The render layer of the slot machine's canvas, which only its camera draws.
inline constexpr int kJackpotRenderLayer = 7;

// The machine's symbols, in index order (the names the server's spin results use).
const std::vector<std::string>& JackpotSymbolNames();

// The machine's particle effects, painted and written here: the emitters "coins" (a fountain from the
// chest, endless), "stars" (sparkles over the machine, endless) and "touch" (one small burst that ends by
// itself). Made once and shared.
std::shared_ptr<const ParticleEffect> JackpotParticles();

// The slot machine's screen: a camera of its own over every other one (hidden until the game starts), a
// canvas of the 1080 × 1920 reference in front of it, and on it the machine with three reels of the
// symbols, its labels and buttons, the glows, chest and coins of the win effect and the fade; its pictures
// are drawn by code. The sound clips are read from `soundFolder` (none: "jackpot" in the built-in data
// folder); a missing clip stays silent. Returns the machine, awake, registered and hidden.
Jackpot* BuildJackpotScreen(const std::string& soundFolder = {});

// The machine built last, while it lives; none before.
Jackpot* BuiltJackpot();

}  // namespace player::app
