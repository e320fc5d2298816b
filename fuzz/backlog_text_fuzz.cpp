// The backlog's text comes from story content: any history must lose its style tags, cut into display
// lines of 1 to 64 characters and wrap as the recorder wraps Japanese, without crashing, with no line
// longer than its width, and with every character that is not white space kept, in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content/BacklogRecorder.h"
#include "platform/services/Log.h"
#include "ui/story/BacklogUI.h"
#include "util/Utf8.h"

namespace {

std::vector<char32_t> NonSpace(const std::vector<char32_t>& text) {
    std::vector<char32_t> out;
    for (char32_t c : text)
        if (!player::DynamicVScrollText::IsSpace(c)) out.push_back(c);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int perLine = 1 + data[0] % 64;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string stripped = player::BacklogUI::StripStyleTags(text);
    if (stripped.size() > text.size()) __builtin_trap();

    std::vector<std::string> lines = player::DynamicVScrollText::SplitLines(stripped, perLine);
    std::vector<char32_t> kept;
    for (const std::string& line : lines) {
        std::vector<char32_t> c = player::utf8::ToCodePoints(line);
        if (c.empty() || c.size() > static_cast<size_t>(perLine)) __builtin_trap();
        for (char32_t ch : c) kept.push_back(ch);
    }
    if (NonSpace(kept) != NonSpace(player::utf8::ToCodePoints(stripped))) __builtin_trap();

    std::string wrapped = player::BacklogRecorder::FormatLine("", text, true);
    size_t line = 0;
    for (char32_t c : player::utf8::ToCodePoints(wrapped)) {
        if (c == U'\n')
            line = 0;
        else if (++line > static_cast<size_t>(player::BacklogRecorder::kLineWidth))
            __builtin_trap();
    }
    return 0;
}
