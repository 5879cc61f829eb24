// Smart erase of a 300 x 200 object in a 4000 x 3000 photo (goal under 3 s), from the top and
// angled from the left, with the clone effect of the effect library and a copy of a 50-pixel round
// library brush shaped as the program shapes it; each run is one undo step, undone untimed.
#include "BenchScratch.h"
#include "Brush.h"
#include "BrushSrv.h"
#include "CloneToolMode.h"
#include "Core.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FxClone.h"
#include "Layer.h"
#include "MemSrv.h"
#include "PaintToolModeDlg.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "SessionSrv.h"
#include "SmartErase.h"
#include "ToolModeHost.h"
#include "ToolModeTestView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

// Times SmartErase on a synthetic photo built afresh for each run. The first photo asked for also
// sets up the services, which both benchmarks then share and which are registered before the
// picture is made. Run puts the picture in a test view, makes that view the tool host's active
// one, and in each iteration erases, checks one pixel and undoes. The undo brings the object back,
// so the next iteration starts from the same picture.
constexpr int kW = 4000;
constexpr int kH = 3000;
// Right and bottom are exclusive in the fill loops: 2100 - 1800 = 300 wide, 1600 - 1400 = 200
// high.
const GRect kObject(1800, 1400, 2100, 1600);

// The program's globals receive raw pointers to these members, so the object must outlive their
// use; a static in Photo keeps it. The brushes member comes after scratch and is therefore
// destroyed first, while the folder object still exists.
struct Services
{
    MemSrv memory;
    EffectSrv effects{GetLibraryEffects()};
    BV::SessionSrv sessions;
    benchscratch::Scratch scratch{"smart-erase-bench"};
    std::unique_ptr<BrushSrv> brushes;

    Services()
    {
        PixMapARGB32::SetMemSrv(&memory);
        PixChannel::SetMemSrv(&memory);
        Core::SetEffectSrv(&effects);
        Core::SetSessionSrv(&sessions);
        brushes = std::make_unique<BrushSrv>(scratch.dir);
        auto brush = std::make_unique<Brush>();
        constexpr int n = 50;
        std::vector<uint8_t> mask(size_t(n) * n, 0);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                // Distances run from the pixel's centre to the tip's centre at 25. Pixel (0, 24)
                // gives 600.25 + 0.25 = 600.5, within 625, and is set; the corner (0, 0) gives
                // 1200.5 and stays 0.
                const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
                mask[size_t(y) * n + x] = dx * dx + dy * dy <= n * n / 4.0 ? 255 : 0;
            }
        brush->SetTipMask(mask.data(), n);
        brush->SetSize(n);
        brush->SetName("Round");
        brushes->AddBrush(std::move(brush));
        PaintToolModeDlg::InstallBrushTools(brushes.get());
        CloneToolMode::SetSourceWriter(
            [](Effect* effect, BV::Layer* source, const GPoint& offset)
            {
                auto* clone = dynamic_cast<FxClone*>(effect);
                // An effect of another type has no such source fields to fill, and false reports
                // that.
                if (!clone)
                    return false;
                clone->SourceLayer = source;
                clone->OffsetX = offset.x;
                clone->OffsetY = offset.y;
                return true;
            });
        SmartErase::SetBrushShaper(
            [](LayerBrush* layerBrush, int size, int pressure)
            {
                if (auto* b = dynamic_cast<Brush*>(layerBrush))
                {
                    b->SetSize(size);
                    b->SoftenTip();
                    b->SetPressure(pressure);
                }
            });
    }
};

std::unique_ptr<BV::Picture> Photo()
{
    static Services services;
    auto picture = std::make_unique<BV::Picture>(GPoint(kW, kH));
    // The fixed seed gives the same noise, and so the same photo, on each call.
    uint32_t s = 5;
    for (int y = 0; y < kH; ++y)
    {
        uint32_t* row = picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, y);
        for (int x = 0; x < kW; ++x)
        {
            s = s * 1664525u + 1013904223u;
            // Bits of s add 0 to 7 to red and green. At x = 1800 red is 112 plus that noise; at
            // the right edge 249 + 7 = 256 wraps to 0 through the mask.
            row[x] = 0xff000000u | ((x / 16 + (s >> 29)) & 255) << 16 |
                     ((y / 12 + (s >> 26 & 7)) & 255) << 8 | ((x + y) / 40 & 255);
        }
    }
    for (int y = kObject.top; y < kObject.bottom; ++y)
        for (int x = kObject.left; x < kObject.right; ++x)
            *picture->GetLayer(0)->GetPixels()->GetPixelPtr(x, y) = 0xff101010u;
    if (!picture->PushDefaultModalSession())
        return nullptr;
    return picture;
}

void Run(benchmark::State& state, double turn, bool fromLeft, bool fromTop)
{
    auto picture = Photo();
    if (!picture)
        return state.SkipWithError("no picture");
    tooltest::TestView view(picture.get());
    g_toolModeHost.activeView = [&view]() -> ToolView* { return &view; };
    SmartErase erase;
    // This is pixel (1950, 1500). The photo's own pattern has red 121 to 128 in that column, far
    // from the object's 16.
    const GPoint middle(kObject.left + 150, kObject.top + 100);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        erase.EraseObject(kObject, turn, true, fromLeft, fromTop, false, false);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The object is gone from its middle, and one step takes the run back.
        if ((*picture->GetLayer(0)->GetPixels()->GetPixelPtr(middle.x, middle.y) & 0xffffffu) == 0x101010u)
            return state.SkipWithError("the object is still there");
        // Without the undo, the next iteration would time an area already filled in.
        if (!picture->CanUndo() || !picture->Undo())
            return state.SkipWithError("the run left no undo step");
    }
    g_toolModeHost.activeView = nullptr;
}

void BM_SmartEraseObjectFromTop(benchmark::State& state)
{
    Run(state, 0, false, true);
}
BENCHMARK(BM_SmartEraseObjectFromTop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_SmartEraseObjectAngled(benchmark::State& state)
{
    Run(state, 0.15, true, false);
}
BENCHMARK(BM_SmartEraseObjectAngled)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
