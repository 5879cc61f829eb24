// The gradient and flood-fill tools on a 6000 x 4000 photo, one thread, beside ImageMagick with one
// thread:
// - the gradient tool's release, from the button going up to the committed undo step of a linear
//   black-to-white fill across the whole picture (the step is undone untimed), beside
//   "convert -size 6000x4000 gradient:" written as raw BGRA;
// - the flood-fill tool's click filling the left half of the photo (a sky of one colour with noise
//   of up to 8 per channel; tolerance 10 in every channel takes exactly that half) with the drawing
//   colour, beside "-fuzz 10% -floodfill" on the same pixels read from a raw BGRA file, and beside
//   ImageMagick's plain copy of that file, which tells the share of reading and writing apart.
#include "BenchScratch.h"
#include "Core.h"
#include "CorePictureHost.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FloodFillToolMode.h"
#include "GradientToolMode.h"
#include "Layer.h"
#include "MemSrv.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "SessionSrv.h"
#include "ToolModeTestView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

constexpr int kW = 6000;
constexpr int kH = 4000;
const GPoint kSeed(1000, 2000);
constexpr uint32_t kFillColour = 0xff00ff00u;

void UseServices()
{
    static MemSrv srv;
    PixMapARGB32::SetMemSrv(&srv);
    PixChannel::SetMemSrv(&srv);
    static EffectSrv effects(GetLibraryEffects());
    Core::SetEffectSrv(&effects);
    static BV::SessionSrv sessions;
    Core::SetSessionSrv(&sessions);
    // The picture makes its fill's paint effect through the core, as in the program.
    InstallCorePictureHost();
    g_pictureHost.paintColor = [] { return GColor(0, 255, 0, 255); };
}

void FillPhoto(PixMapARGB32& pixels)
{
    uint32_t s = 7;
    for (int y = 0; y < kH; ++y)
    {
        uint32_t* row = pixels.GetPixelPtr(0, y);
        for (int x = 0; x < kW; ++x)
        {
            s = s * 1664525u + 1013904223u;
            const int n = int(s >> 28) - 8; // -8 .. 7
            if (x < kW / 2)
                row[x] = 0xff000000u | uint32_t(100 + n) << 16 | uint32_t(150 - n) << 8 | uint32_t(220 + n);
            else
                row[x] = 0xff000000u | uint32_t((x / 16 + (s >> 26)) & 127) << 16 |
                         uint32_t(60 + ((y / 12) & 63)) << 8 | uint32_t((x + y) / 40 & 63);
        }
    }
}

std::unique_ptr<BV::Picture> Photo()
{
    UseServices();
    auto picture = std::make_unique<BV::Picture>(GPoint(kW, kH));
    FillPhoto(*picture->GetLayer(0)->GetPixels());
    if (!picture->PushDefaultModalSession())
        return nullptr;
    return picture;
}

// Opaque black to white, every colour of the fill's table distinct.
class RampPanel : public GradientPanel
{
  public:
    ToolParamsDlg* GetDialog() override { return nullptr; }
    GradientFill GetFill() const override
    {
        GradientFill fill;
        fill.colorAt = [](uint32_t last, uint32_t value)
        {
            const uint32_t g = last ? value * 255u / last : 0;
            return g | g << 8 | g << 16;
        };
        return fill;
    }
    int GetMixOp() const override { return 0; }
    int GetMixTransp() const override { return 100; }
};

class TolerancePanel : public FloodFillPanel
{
  public:
    ToolParamsDlg* GetDialog() override { return nullptr; }
    MagicWandParams GetParams() const override
    {
        MagicWandParams params;
        params.tolerance1 = params.tolerance2 = params.tolerance3 = 10;
        return params;
    }
    int GetMixOp() const override { return 0; }
    int GetMixTransp() const override { return 100; }
};

// Each iteration: the press and the drag (not timed), the release (timed), then the undo (not
// timed).
void BM_GradientToolRelease(benchmark::State& state)
{
    auto picture = Photo();
    if (!picture)
        return state.SkipWithError("no picture");
    GradientToolMode::SetPanelFactory([](GradientToolMode*) -> GradientPanel* { return new RampPanel(); });
    GradientToolMode tool;
    tooltest::TestView view(picture.get());
    const GPoint start(0, kH / 2), end(kW - 1, kH / 2);
    for (auto _ : state)
    {
        tool.OnMouseDown(&view, start, start, ToolMode::LeftButton, ToolMode::ButtonLeft);
        tool.OnMouseMove(&view, end, end, ToolMode::LeftButton);
        const auto begin = std::chrono::steady_clock::now();
        tool.OnMouseUp(&view, end, end, 0, ToolMode::ButtonLeft);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        const PixMapARGB32& pixels = *picture->GetLayer(0)->GetPixels();
        if ((*pixels.GetPixelPtr(0, 0) & 0xffffffu) != 0 ||
            (*pixels.GetPixelPtr(kW - 1, kH - 1) & 0xffffffu) != 0xffffffu)
            return state.SkipWithError("the gradient did not cover the picture");
        if (!picture->Undo())
            return state.SkipWithError("the release left no undo step");
    }
    GradientToolMode::SetPanelFactory(nullptr);
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_GradientToolRelease)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int64_t Filled(const PixMapARGB32& pixels)
{
    int64_t n = 0;
    for (int y = 0; y < kH; ++y)
    {
        const uint32_t* row = pixels.GetPixelPtr(0, y);
        for (int x = 0; x < kW; ++x)
            n += row[x] == kFillColour;
    }
    return n;
}

// Each iteration: the click (timed), then its undo (not timed).
void BM_FloodFillToolClick(benchmark::State& state)
{
    auto picture = Photo();
    if (!picture)
        return state.SkipWithError("no picture");
    FloodFillToolMode::SetPanelFactory([](FloodFillToolMode*) -> FloodFillPanel*
                                       { return new TolerancePanel(); });
    FloodFillToolMode tool;
    tooltest::TestView view(picture.get());
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        tool.OnMouseDown(&view, kSeed, kSeed, ToolMode::LeftButton, ToolMode::ButtonLeft);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        if (Filled(*picture->GetLayer(0)->GetPixels()) != int64_t(kW / 2) * kH)
            return state.SkipWithError("the fill did not take the left half");
        if (!picture->Undo())
            return state.SkipWithError("the click left no undo step");
    }
    FloodFillToolMode::SetPanelFactory(nullptr);
    state.SetItemsProcessed(state.iterations() * int64_t(kW / 2) * kH);
}
BENCHMARK(BM_FloodFillToolClick)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The photo as raw BGRA in the scratch folder, written once; empty without ImageMagick.
std::string RawPhoto()
{
    static const std::string path = []
    {
        const std::string& dir = benchscratch::ScratchFolder("fill-bench");
        if (dir.empty() || !benchscratch::Run("command -v convert-im6.q16 >/dev/null 2>&1"))
            return std::string();
        UseServices();
        PixMapARGB32 pixels(GPoint(kW, kH));
        FillPhoto(pixels);
        const std::string file = dir + "photo.bgra";
        FILE* f = std::fopen(file.c_str(), "wb");
        const size_t size = size_t(pixels.GetByteSize());
        const bool ok = f && std::fwrite(pixels.GetBits(), 1, size, f) == size;
        if (f && std::fclose(f) != 0)
            return std::string();
        return ok ? file : std::string();
    }();
    return path;
}

void TimeConvert(benchmark::State& state, const std::string& input, const std::string& operation)
{
    const std::string& dir = benchscratch::ScratchFolder("fill-bench");
    if (dir.empty() || !benchscratch::Run("command -v convert-im6.q16 >/dev/null 2>&1"))
        return state.SkipWithError("convert-im6.q16 is not available");
    const std::string cmd = "convert-im6.q16 -limit thread 1 -size " + std::to_string(kW) + "x" +
                            std::to_string(kH) + " " + input + " " + operation + " -depth 8 bgra:" + dir +
                            "out.bgra";
    for (auto _ : state)
        if (!benchscratch::Run(cmd))
            return state.SkipWithError("convert-im6.q16 failed");
}

void BM_ImageMagickGradient(benchmark::State& state)
{
    TimeConvert(state, "gradient:", "");
}
BENCHMARK(BM_ImageMagickGradient)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickFloodfill(benchmark::State& state)
{
    const std::string in = RawPhoto();
    if (in.empty())
        return state.SkipWithError("no raw photo");
    TimeConvert(state, "-depth 8 bgra:" + in,
                "-fuzz 10% -fill lime -floodfill +" + std::to_string(kSeed.x) + "+" +
                    std::to_string(kSeed.y) + " 'rgb(100,150,220)'");
}
BENCHMARK(BM_ImageMagickFloodfill)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickCopy(benchmark::State& state)
{
    const std::string in = RawPhoto();
    if (in.empty())
        return state.SkipWithError("no raw photo");
    TimeConvert(state, "-depth 8 bgra:" + in, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
