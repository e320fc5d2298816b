// Story texts come from downloaded content: any text must split into runs, reveal at every count and break
// into lines without crashing or reading out of bounds, and the results must keep their promises.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/services/Log.h"
#include "platform/text/Unicode.h"
#include "text/JapaneseLineBreaker.h"
#include "text/RichTextRuns.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    int perLine = data[0] % 40;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    player::RichTextRuns runs(text);
    std::string plain = runs.PlainText();
    if (platform::DecodeUtf8(plain).size() != static_cast<size_t>(runs.visibleLength())) __builtin_trap();
    const int32_t n = runs.visibleLength();
    for (int32_t count : {-1, 0, 1, n / 3, n / 2, n - 1, n, n + 1}) {
        std::string revealed = runs.Reveal(count);
        // Something to show once typing has begun; nothing before.
        if ((count >= 1 && n > 0 && revealed.empty()) || (count < 1 && !revealed.empty())) __builtin_trap();
    }

    std::string broken = player::JapaneseLineBreaker::BreakLines(text, perLine);
    if (perLine >= 1) {
        size_t line = 0;
        for (char32_t c : platform::DecodeUtf8(broken)) {
            if (c == U'\n') line = 0;
            else if (++line > static_cast<size_t>(perLine)) __builtin_trap();
        }
    }
    (void)player::JapaneseLineBreaker::IsMostlyJapanese(text);
    return 0;
}
