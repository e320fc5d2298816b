/*
 * Stores copied text in memory and, with SDL video running, in the system clipboard, which is
 * preferred when reading.
 */
#include "platform/services/Clipboard.h"

#include <SDL.h>

namespace platform {

namespace {
std::string& Memory() {
    static std::string text;
    return text;
}
bool HasWindowSystem() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

void Clipboard::SetText(const std::string& text) {
    // Kept in both cases, as GetText falls back to it.
    Memory() = text;
    if (HasWindowSystem()) SDL_SetClipboardText(text.c_str());
}

std::string Clipboard::GetText() {
    if (HasWindowSystem() && SDL_HasClipboardText()) {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        // SDL's string belongs to the caller, so it is freed after copying.
        SDL_free(t);
        return out;
    }
    return Memory();
}

void Clipboard::Reset() { Memory().clear(); }

}  // namespace platform
