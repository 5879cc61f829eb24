// Repainting a skinned tool bar of 30 phase buttons on the headless display: the bar's background,
// caps and dividers and every button, each a window of its own, painted at once. The bar of the
// same width without buttons is timed beside it.
#include "GButtonPhases.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcToolBar.h"
#include "Headless.h"
#include "LoadSkin.h"
#include "SkinImageLoaderDouble.h"
#include "TForm.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

void BM_ToolBarRepaint(benchmark::State& state)
{
    display::UseHeadless();
    SkinImageLoaderDouble loader;
    std::unique_ptr<GSkin> skin(LoadSkin(BENCH_GUI_TOOLBAR_SKIN));
    TForm host(nullptr, 0);
    host.SetBorderStyle(bsNone);
    host.SetBounds(0, 0, 1000, 60);
    host.Show();
    GcToolBar bar(nullptr, skin.get());
    for (int i = 0; i < state.range(0); ++i)
    {
        auto* button = new GcButton(&bar);
        button->SetPhases(skin->GetButtonPhases("Button"));
        bar.Add(button);
    }
    bar.SetParentWindow(&host);
    // The width of 30 buttons, also for the bar without them.
    bar.SetBounds(0, 0, 16 + 30 * 24 + 29 * 2, bar.GetPreferredSize().y);
    bar.Show();
    bar.InvalidateLayout();
    HWND window = bar.GetPeer()->GetHandle();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (auto _ : state)
    {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        benchmark::ClobberMemory();
    }
    state.counters["width"] = bar.GetWidth();
}
BENCHMARK(BM_ToolBarRepaint)->Arg(30)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
