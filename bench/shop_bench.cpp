// The shop's costly step against a peer in the same run, reported as a ratio: switching to a tab of 40
// offers (the rows rebuilt, then the next frame laid out and drawn) against one frame of the built shop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/screens/MenuOverlay.h"
#include "app/screens/UiKit.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/services/Log.h"
#include "platform/ui/Canvas.h"
#include "text/I18N.h"

namespace {

using Clock = std::chrono::steady_clock;

// Compares two costs inside one process: PerCall averages the plain frame first, then the
// benchmark loop times a tab switch plus that same frame, and the quotient becomes a counter.
// PerCall calls at least once, so its division is defined, and stops after 0.2 seconds or 100,000
// calls; a 4 ms frame gets about 50 calls.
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

void BM_TabOf40OffersVsBuiltFrame(benchmark::State& state) {
    platform::Log::SetQuiet(true);
    platform::World::Reset();
    platform::Screen::SetSize(1080, 1920);
    player::I18N::SetI18N(player::app::MenuTexts());
    player::MenuUI* menu = player::app::BuildMenuOverlay();
    std::vector<player::ShopProduct> products;
    // Each pass adds one offer to either tab, so both directions of the switch rebuild 40 rows.
    for (int i = 0; i < 40; ++i) {
        products.push_back({player::ShopTab::Rubies, player::ShopCurrency::Ruby, "$" + std::to_string(i) + ".99", 10 * (i + 1),
                            i == 7, [] {}});
        products.push_back({player::ShopTab::Tickets, player::ShopCurrency::Ticket, "$" + std::to_string(i) + ".49", i + 1,
                            i == 3, [] {}});
    }
    menu->SetProducts(products, [] {});
    menu->ShowShop(player::ShopTab::Rubies);
    auto target = platform::RenderTexture::Create(1080, 1920);
    auto frame = [&] {
        platform::FrameLoop::Step(1.0f / 30);
        platform::ui::Canvas::RenderOverlays(target);
    };
    // Two frames are drawn before measuring, to keep the first layout of the shop out of the
    // peer's average.
    frame();
    frame();
    double peer = PerCall(frame);
    player::ShopUI* shop = menu->_shop.get();
    bool tickets = false;
    auto start = Clock::now();
    for (auto _ : state) {
        // The shop opened on rubies, so the first pass goes to tickets and every later pass
        // changes tab again.
        tickets = !tickets;
        (tickets ? shop->_ticketsTab : shop->_rubiesTab)->SetIsOn(true);
        frame();
    }
    std::chrono::duration<double> spent = Clock::now() - start;
    // The numerator includes the frame itself: 6 ms per switch against a 4 ms frame gives 1.5, and
    // 1.0 would mean the switch cost nothing.
    state.counters["vs_frame"] = spent.count() / static_cast<double>(std::max<int64_t>(1, state.iterations())) / peer;
    state.counters["rows"] = static_cast<double>(shop->rows().size());
}

}  // namespace

BENCHMARK(BM_TabOf40OffersVsBuiltFrame)->Unit(benchmark::kMillisecond);
