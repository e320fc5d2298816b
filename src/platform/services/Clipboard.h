#pragma once

#include <string>

namespace platform {

// The system clipboard (text): SDL's while a window is open, else one kept in memory for the run, so
// headless runs and tests copy and paste as well.
class Clipboard {
public:
    static void SetText(const std::string& text);
    static std::string GetText();
    static void Reset();  // the memory clipboard empty (tests)
};

}  // namespace platform
