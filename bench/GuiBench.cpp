// Repainting a skinned tool bar of 30 phase buttons on the headless display: the bar's background,
// caps and dividers and every button, each a window of its own, painted at once.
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
    for (int i = 0; i < 30; ++i)
    {
        auto* button = new GcButton(&bar);
        button->SetPhases(skin->GetButtonPhases("Button"));
        bar.Add(button);
    }
    bar.SetParentWindow(&host);
    bar.SetBoundsRect(GRect(GPoint(0, 0), bar.GetPreferredSize()));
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
BENCHMARK(BM_ToolBarRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
