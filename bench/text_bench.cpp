// One page of dialogue (a name plate and 250 Latin and Japanese characters with bold and colour tags in a
// 1000 × 300 box), each step against a peer in the same run, reported as a ratio:
//   layout          against HarfBuzz shaping the same characters alone (hb_shape, one font),
//   drawing the box against copying the box's pixels,
//   a typing step   (Reveal of one more character and a new layout) against the first layout.
#include <benchmark/benchmark.h>

#include <hb.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/services/Log.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "text/RichTextRuns.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Visible characters, as the typing counts them.
int RichTextRunsCount(const std::string& s) { return player::RichTextRuns(s).visibleLength(); }

// Stops at the first count that reaches 250, so the page can run past that by less than one
// paragraph. The parity of the count so far picks the next paragraph. An empty page starts with
// the Latin one, and a paragraph with an even count leaves the parity as it was, so the same one
// can follow again.
std::string Page() {
    std::string latin =
        "She lifted the <b>lantern</b> and the hall answered with a long, <color=#ffcc00>golden</color> echo. "
        "\"We are late,\" he said. ";
    std::string japanese = "扉の向こうで<b>誰か</b>が笑った。<color=#88ccff>古い時計</color>が十二回鳴り、私たちは黙って階段を上った。";
    std::string page;
    while (RichTextRunsCount(page) < 250) page += RichTextRunsCount(page) % 2 ? japanese : latin;
    return page;
}

// The same size, area and overflow as the body text that Box builds, so a direct LayoutText call
// and the component lay out comparable text. Change both together.
TextSettings BoxSettings() {
    TextSettings s;
    s.fontSize = 34;
    s.extents = {1000, 300};
    s.verticalOverflow = VerticalWrapMode::Overflow;
    return s;
}

// Seconds per call of `fn`, over enough calls to be measured.
double PerCall(const std::function<void()>& fn) {
    // The loop body runs before its condition is tested, so n is at least 1 at the division. It
    // stops after 50 ms or 100,000 calls: a call of 2 ms is repeated about 25 times. There is no
    // warm-up, so a slow first call is part of the mean.
    int n = 0;
    auto start = Clock::now();
    std::chrono::duration<double> spent{};
    do {
        fn();
        ++n;
        // The clock is read after each call, and that cost is part of the result. It matters only
        // when fn itself takes well under a microsecond.
        spent = Clock::now() - start;
    } while (spent.count() < 0.05 && n < 100000);
    return spent.count() / n;
}

// Call it straight after the benchmark loop, with a start taken straight before it, since
// everything in between counts as the step's time. Both sides are wall time in seconds per call:
// 0.5 s over 1000 iterations is 0.0005, and against a peer of 0.00025 the counter shows 2.
void Report(benchmark::State& state, Clock::time_point start, double peer, const char* name) {
    std::chrono::duration<double> spent = Clock::now() - start;
    // At least 1, so a loop that never ran does not divide by zero.
    double mine = spent.count() / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters[name] = mine / peer;
}

void BM_LayoutPageVsHbShape(benchmark::State& state) {
    const std::string page = Page();
    const TextSettings s = BoxSettings();
    // HarfBuzz gets the characters without the tags, while LayoutText below gets the page with
    // them, so handling the tags counts on the layout's side only.
    std::u32string plain = DecodeUtf8(player::RichTextRuns(page).PlainText());
    const FontFace* face = Font::Default()->PrimaryFace();
    hb_buffer_t* buffer = hb_buffer_create();
    double peer = PerCall([&] {
        // Clearing keeps the buffer object for the next call but drops its text and segment
        // properties, which is why both are set again each time.
        hb_buffer_clear_contents(buffer);
        // char32_t and uint32_t have the same size, so the text is passed without a copy of our
        // own. The final 0 and -1 select the whole text.
        hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(plain.data()), static_cast<int>(plain.size()), 0, -1);
        // Script and direction are guessed once for the whole buffer, so the mixed page is shaped
        // as a single run.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face->ShapingFont(ToSize26_6(s.fontSize)), buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    });
    hb_buffer_destroy(buffer);
    auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(LayoutText(page, s).glyphs.size());
    Report(state, start, peer, "x_hb_shape");
}
BENCHMARK(BM_LayoutPageVsHbShape)->Unit(benchmark::kMicrosecond);

// Scene shared by the drawing and typing benchmarks. It lives in the global World, which is reset
// on both construction and destruction, so only one Box can exist at a time.
struct Box {
    std::shared_ptr<RenderTexture> target = RenderTexture::Create(1080, 420);
    // The body text inside the box, set by the constructor. The typing benchmark changes it.
    ui::Text* text = nullptr;
    Box() {
        Log::SetQuiet(true);
        World::Reset();
        auto* o = Object::Create("Canvas");
        o->AddComponent<ui::Canvas>();
        auto* box = ui::EnsureRectTransform(Object::Create("TextBox", o));
        box->SetSizeDelta({1000, 300});
        box->SetAnchoredPosition({0, -40});
        box->object()->AddComponent<ui::Image>()->SetColor({0.05f, 0.05f, 0.1f, 0.8f});
        auto* plate = ui::EnsureRectTransform(Object::Create("NamePlate", o));
        plate->SetSizeDelta({300, 60});
        plate->SetAnchoredPosition({-330, 150});
        plate->object()->AddComponent<ui::Image>()->SetColor({0.3f, 0.2f, 0.5f, 1});
        auto* name = ui::EnsureRectTransform(Object::Create("Name", plate->object()));
        name->Stretch();
        auto* nameText = name->object()->AddComponent<ui::Text>();
        // The no-break space keeps the title and the name on one line.
        nameText->SetText("Ms.\u00A0Ashford");
        nameText->SetFontSize(36);
        nameText->SetAlignment(TextAnchor::MiddleCenter);
        auto* body = ui::EnsureRectTransform(Object::Create("Text", box->object()));
        body->Stretch();
        text = body->object()->AddComponent<ui::Text>();
        text->SetFontSize(34);
        text->SetVerticalOverflow(VerticalWrapMode::Overflow);
        text->SetText(Page());
    }
    ~Box() { World::Reset(); }
    void Draw() {
        // The box has an alpha of 0.8, so without the clear each frame would blend over the one
        // before. The clear covers the full 1080 × 420 target and is part of the measured time.
        target->Clear({0, 0, 0, 1});
        ui::Canvas::RenderOverlays(target);
    }
};

void BM_DrawBoxVsCopy(benchmark::State& state) {
    Box box;
    box.Draw();  // glyphs drawn into the atlas once
    // Four bytes per pixel: 1000 × 300 × 4 = 1,200,000 bytes. Filling both buffers here touches
    // their memory before the copy is timed.
    std::vector<uint8_t> from(static_cast<size_t>(1000) * 300 * 4, 9), to(from.size());
    double peer = PerCall([&] {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    });
    auto start = Clock::now();
    for (auto _ : state) {
        box.Draw();
        benchmark::DoNotOptimize(box.target->data());
    }
    Report(state, start, peer, "x_copy");
}
BENCHMARK(BM_DrawBoxVsCopy)->Unit(benchmark::kMillisecond);

void BM_RevealStepVsLayout(benchmark::State& state) {
    Box box;
    const std::string page = Page();
    player::RichTextRuns runs(page);
    // The peer lays out the full page, while the steps below range from one character to the whole
    // page.
    double peer = PerCall([&] { benchmark::DoNotOptimize(LayoutText(page, BoxSettings()).glyphs.size()); });
    int n = 1;
    auto start = Clock::now();
    for (auto _ : state) {
        box.text->SetText(runs.Reveal(n));
        benchmark::DoNotOptimize(box.text->layout().glyphs.size());
        // Runs from 1 to visibleLength and then starts again: with 250 characters, 249 gives 250
        // and 250 gives 1. The shown count changes on every step as long as the page has more than
        // one character.
        n = n % runs.visibleLength() + 1;
    }
    Report(state, start, peer, "x_layout");
}
BENCHMARK(BM_RevealStepVsLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
