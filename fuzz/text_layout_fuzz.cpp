// Label texts come from story content and the server: markup of any shape, in any box, must lay out and
// draw without crashing, hanging or reading out of bounds, and every glyph must land on a line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/Log.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    platform::TextSettings s;
    s.fontSize = static_cast<float>(1 + data[0] % 64);
    s.extents = {static_cast<float>(data[1]) * 4.0f, static_cast<float>(data[2]) * 2.0f};
    s.alignment = static_cast<platform::TextAnchor>(data[3] % 9);
    s.horizontalOverflow = (data[4] & 1) ? platform::HorizontalWrapMode::Overflow : platform::HorizontalWrapMode::Wrap;
    s.verticalOverflow = (data[4] & 2) ? platform::VerticalWrapMode::Overflow : platform::VerticalWrapMode::Truncate;
    s.richText = (data[4] & 4) == 0;
    s.bestFit = (data[4] & 8) != 0;
    s.minSize = data[5] % 20;
    s.maxSize = data[5] % 50;
    s.fontStyle = static_cast<platform::FontStyle>((data[4] >> 4) & 3);
    s.lineSpacing = (data[4] & 64) ? 1.5f : 1.0f;
    std::string text(reinterpret_cast<const char*>(data + 6), size - 6);

    platform::TextLayout l = platform::LayoutText(text, s);
    if (l.charX.size() != l.chars.size() || l.charLine.size() != l.chars.size()) __builtin_trap();
    for (const platform::PlacedGlyph& g : l.glyphs)
        if (g.charIndex < 0 || static_cast<size_t>(g.charIndex) >= l.chars.size() || l.charLine[g.charIndex] < 0)
            __builtin_trap();
    (void)platform::PreferredWidth(text, s);
    (void)platform::PreferredHeight(text, s);
    std::vector<platform::GlyphQuad> quads;
    platform::BuildGlyphQuads(l, (data[4] & 128) ? 2.0f : 1.0f, {0.25f, 0.5f}, quads);
    if (platform::GlyphAtlas::Shared().glyphCount() > 20000) platform::GlyphAtlas::Shared().Clear();
    return 0;
}
