// Paint strokes of the brush tools on a 6000 x 4000 photo, through the tool's own handlers, as the
// picture window delivers them:
// - the paint brush with a 50-pixel round brush over 3000 pixels (a move every 4 pixels): the
//   release, which commits the paint session into one undo step, timed (goal under 300 ms), and the
//   undo of that step timed on its own (goal under 150 ms);
// - a smoothing stroke (the blur effect painted through the brush): the press, which starts the
//   paint session and lays the first dab, timed (goal under 50 ms): the effect renders under the
//   dab only, never over the whole layer.
#include "Brush.h"
#include "Core.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FxBlur.h"
#include "Layer.h"
#include "MemSrv.h"
#include "PaintBrushToolMode.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "ToolModeTestView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kW = 6000;
constexpr int kH = 4000;
constexpr int kBrushSide = 50;
constexpr int kStrokeLength = 3000;
constexpr int kMoveStep = 4;
const GPoint kStart(1500, 2000);

void UseServices()
{
    static MemSrv srv;
    PixMapARGB32::SetMemSrv(&srv);
    PixChannel::SetMemSrv(&srv);
    static EffectSrv effects(GetLibraryEffects());
    Core::SetEffectSrv(&effects);
    g_pictureHost.paintColor = [] { return GColor(0x0000ffu); };
}

std::unique_ptr<BV::Picture> Photo()
{
    UseServices();
    auto picture = std::make_unique<BV::Picture>(GPoint(kW, kH));
    uint32_t s = 11;
    for (int y = 0; y < kH; ++y)
    {
        uint32_t* row = picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, y);
        for (int x = 0; x < kW; ++x)
        {
            s = s * 1664525u + 1013904223u;
            row[x] = 0xff000000u | ((x / 16 + (s >> 28)) & 255) << 16 |
                     ((y / 12 + (s >> 24 & 15)) & 255) << 8 | ((x + y) / 40 & 255);
        }
    }
    if (!picture->PushDefaultModalSession())
        return nullptr;
    return picture;
}

Brush* RoundBrush()
{
    auto* brush = new Brush();
    std::vector<uint8_t> mask(size_t(kBrushSide) * kBrushSide, 0);
    const double r = kBrushSide / 2.0;
    for (int y = 0; y < kBrushSide; ++y)
        for (int x = 0; x < kBrushSide; ++x)
        {
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            mask[size_t(y) * kBrushSide + x] = dx * dx + dy * dy <= r * r ? 255 : 0;
        }
    brush->SetTipMask(mask.data(), kBrushSide);
    brush->SetSize(kBrushSide);
    return brush;
}

// The smoothing brush as a paint tool of the blur effect.
class SmoothingBrush : public PaintBrushToolMode
{
  public:
    EffectId GetBrushEffectId() const override { return kEffectIdBlur; }
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void PressAndDrag(ToolMode& tool, tooltest::TestView& view)
{
    tool.OnMouseDown(&view, kStart, kStart, ToolMode::LeftButton, ToolMode::ButtonLeft);
    for (int d = kMoveStep; d <= kStrokeLength; d += kMoveStep)
    {
        const GPoint p(kStart.x + d, kStart.y + (d / 10) % 200);
        tool.OnMouseMove(&view, p, p, ToolMode::LeftButton);
    }
}

const GPoint kEnd(kStart.x + kStrokeLength, kStart.y + (kStrokeLength / 10) % 200);

// Each iteration: a stroke (not timed), its release (timed); the step is undone untimed.
void BM_PaintStrokeRelease(benchmark::State& state)
{
    auto picture = Photo();
    if (!picture)
        return state.SkipWithError("no picture");
    tooltest::TestView view(picture.get());
    PaintBrushToolMode tool;
    tool.SetBrush(RoundBrush());
    for (auto _ : state)
    {
        PressAndDrag(tool, view);
        const auto start = std::chrono::steady_clock::now();
        tool.OnMouseUp(&view, kEnd, kEnd, 0, ToolMode::ButtonLeft);
        state.SetIterationTime(Seconds(start));
        // The stroke is in the layer, in the paint colour, and one undo step takes it back.
        const uint32_t painted =
            *picture->GetLayer(0)->GetPixels()->GetPixelPtr(kStart.x + 400, kStart.y + 40);
        if ((painted & 0xffffffu) != 0xff0000u)
            return state.SkipWithError("the stroke did not paint");
        if (!picture->CanUndo() || !picture->Undo())
            return state.SkipWithError("the stroke left no undo step");
    }
}
BENCHMARK(BM_PaintStrokeRelease)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Each iteration: a stroke and its release (not timed), then its undo (timed).
void BM_PaintStrokeUndo(benchmark::State& state)
{
    auto picture = Photo();
    if (!picture)
        return state.SkipWithError("no picture");
    tooltest::TestView view(picture.get());
    PaintBrushToolMode tool;
    tool.SetBrush(RoundBrush());
    for (auto _ : state)
    {
        PressAndDrag(tool, view);
        tool.OnMouseUp(&view, kEnd, kEnd, 0, ToolMode::ButtonLeft);
        const auto start = std::chrono::steady_clock::now();
        const bool undone = picture->Undo();
        state.SetIterationTime(Seconds(start));
        if (!undone)
            return state.SkipWithError("undo failed");
    }
}
BENCHMARK(BM_PaintStrokeUndo)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Each iteration: the press of a smoothing stroke (timed), then its release and undo (not timed).
void BM_SmoothingPressToFirstDab(benchmark::State& state)
{
    auto picture = Photo();
    if (!picture)
        return state.SkipWithError("no picture");
    tooltest::TestView view(picture.get());
    SmoothingBrush tool;
    tool.SetBrush(RoundBrush());
    const uint32_t before = *picture->GetLayer(0)->GetPixels()->GetPixelPtr(kStart.x, kStart.y);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        tool.OnMouseDown(&view, kStart, kStart, ToolMode::LeftButton, ToolMode::ButtonLeft);
        state.SetIterationTime(Seconds(start));
        // The dab really blurred the photo under it.
        if (*picture->GetLayer(0)->GetPixels()->GetPixelPtr(kStart.x, kStart.y) == before)
            state.SkipWithError("the first dab changed nothing");
        tool.OnMouseUp(&view, kStart, kStart, 0, ToolMode::ButtonLeft);
        if (!picture->Undo())
            return state.SkipWithError("undo failed");
    }
}
BENCHMARK(BM_SmoothingPressToFirstDab)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
