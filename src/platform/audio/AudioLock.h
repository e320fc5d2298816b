#pragma once

#include <mutex>

namespace platform::detail {

// Guards everything the mixer reads while it renders: its voices and parameters and the samples of whole
// clips. Held only briefly by the main thread; the output's thread holds it while a block is mixed.
std::mutex& AudioMutex();

}  // namespace platform::detail
