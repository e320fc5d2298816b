// The story screen's two costly steps, each against a peer in the same run, reported as a ratio:
//   a frame of the text box typing a 250-character line (a reveal step, its layout and the screen drawn)
//     against the same frame with the line complete,
//   opening a 5,000-line backlog (style tags stripped, lines cut, the list built)
//     against one pass over its bytes (counting the line feeds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/screens/StoryScreen.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/World.h"
#include "platform/graphics/Camera.h"
#include "platform/services/Log.h"
#include "text/RichTextRuns.h"
#include "ui/story/GameUIView.h"

namespace {

using Clock = std::chrono::steady_clock;

double PerCall(const std::function<void()>& fn) {
    int n = 0;
    auto start = Clock::now();
    std::chrono::duration<double> spent{};
    do {
        fn();
        ++n;
        spent = Clock::now() - start;
    } while (spent.count() < 0.2 && n < 100000);
    return spent.count() / n;
}

std::string Line250() {
    std::string line;
    const std::string words = "The <b>river</b> path is quick, if the <color=#8fd8ff>water</color> lets you pass. ";
    while (player::RichTextRuns(line).visibleLength() < 250) line += words;
    return line;
}

player::GameUIView* Screen() {
    platform::Log::SetQuiet(true);
    platform::World::Reset();
    player::GameUIView* view = player::app::BuildGameUI();
    view->_textBox->SetTextBoxVisible(true);
    view->_textBox->SetSpeaker("Old Mara");
    platform::FrameLoop::Step(1.0f / 30);
    return view;
}

void BM_TypingFrameVsCompleteFrame(benchmark::State& state) {
    player::GameUIView* view = Screen();
    player::GameTextUI* box = view->_textBox.get();
    const std::string line = Line250();
    box->SetText(line);
    box->CompleteText();
    double peer = PerCall([&] {
        platform::FrameLoop::Step(1.0f / 30);
        platform::Camera::RenderAll();
    });
    auto start = Clock::now();
    for (auto _ : state) {
        // Restart the line now and then, so every frame is one of typing.
        if (!box->IsTyping()) box->SetText(line);
        platform::FrameLoop::Step(1.0f / 30);
        platform::Camera::RenderAll();
    }
    std::chrono::duration<double> spent = Clock::now() - start;
    state.counters["vs_complete"] = spent.count() / static_cast<double>(std::max<int64_t>(1, state.iterations())) / peer;
}

void BM_OpenBacklogVsOnePass(benchmark::State& state) {
    player::GameUIView* view = Screen();
    std::string history;
    for (int i = 0; i < 5000; ++i)
        history += "Old Mara: line " + std::to_string(i) + ", the <b>long</b> walk home by the <color=#ffc46b>ridge</color>.\n";
    view->_backlog->SetVisible(true);
    platform::FrameLoop::Step(1.0f / 30);
    size_t lines = 0;
    double peer = PerCall([&] {
        lines = 0;
        for (char c : history) lines += c == '\n';
        benchmark::DoNotOptimize(lines);
    });
    auto start = Clock::now();
    for (auto _ : state) view->_backlog->UpdateContent(history);
    std::chrono::duration<double> spent = Clock::now() - start;
    state.counters["vs_one_pass"] = spent.count() / static_cast<double>(std::max<int64_t>(1, state.iterations())) / peer;
    state.counters["lines"] = static_cast<double>(view->_backlog->_scrollView->lines().size());
}

}  // namespace

BENCHMARK(BM_TypingFrameVsCompleteFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBacklogVsOnePass)->Unit(benchmark::kMillisecond);
