// The magic wand selecting half of a 6000 x 4000 photo, one thread, beside ImageMagick's flood
// fill with one thread on the same pixels:
// - the wand's click through the tool's own handler, which runs the fill as one undoable action
//   (the step is undone untimed);
// - the fill alone, into a selection of the picture's size;
// - ImageMagick's "-fuzz 10% -floodfill" on the raw RGBA file, and its plain copy of that file,
//   which tells the share of reading and writing apart.
// The left half is a sky of one colour with noise of up to 8 per channel, the right half a
// pattern far from it: a tolerance of 10 in every channel, or ImageMagick's 10 % fuzz, takes
// exactly the left half.
#include "BenchScratch.h"
#include "Core.h"
#include "Layer.h"
#include "MagicWandParams.h"
#include "MemSrv.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "SelMagicWandToolMode.h"
#include "Selection.h"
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

void UseServices()
{
    static MemSrv srv;
    PixMapARGB32::SetMemSrv(&srv);
    PixChannel::SetMemSrv(&srv);
    static BV::SessionSrv sessions;
    Core::SetSessionSrv(&sessions);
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

MagicWandParams Tolerance10()
{
    MagicWandParams params;
    params.tolerance1 = params.tolerance2 = params.tolerance3 = 10;
    return params;
}

class WandPanel : public MagicWandPanel
{
  public:
    ToolParamsDlg* GetDialog() override { return nullptr; }
    int GetCombineMode() const override { return 0; }
    MagicWandParams GetParams() const override { return Tolerance10(); }
};

int64_t Selected(const Selection& selection)
{
    int64_t n = 0;
    const unsigned char* bits = selection.GetBits();
    for (size_t i = 0; i < size_t(kW) * kH; ++i)
        n += bits[i] != 0;
    return n;
}

// Each iteration: the click (timed), then its undo (not timed).
void BM_MagicWandClick(benchmark::State& state)
{
    auto picture = Photo();
    if (!picture)
        return state.SkipWithError("no picture");
    SelMagicWandToolMode::SetPanelFactory([](SelMagicWandToolMode*) -> MagicWandPanel*
                                          { return new WandPanel(); });
    SelMagicWandToolMode tool;
    tooltest::TestView view(picture.get());
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        tool.OnMouseDown(&view, kSeed, kSeed, ToolMode::LeftButton, ToolMode::ButtonLeft);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (Selected(*picture->GetSelection()) != int64_t(kW / 2) * kH)
            return state.SkipWithError("the wand did not take the left half");
        if (!picture->Undo())
            return state.SkipWithError("the click left no undo step");
    }
    SelMagicWandToolMode::SetPanelFactory(nullptr);
    state.SetItemsProcessed(state.iterations() * int64_t(kW / 2) * kH);
}
BENCHMARK(BM_MagicWandClick)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_MagicWandFill(benchmark::State& state)
{
    UseServices();
    PixMapARGB32 pixels(GPoint(kW, kH));
    FillPhoto(pixels);
    Selection selection(GPoint(kW, kH));
    for (auto _ : state)
        benchmark::DoNotOptimize(selection.SelectByColor(pixels, false, kSeed, Tolerance10()));
    if (Selected(selection) != int64_t(kW / 2) * kH)
        state.SkipWithError("the fill did not take the left half");
    state.SetItemsProcessed(state.iterations() * int64_t(kW / 2) * kH);
}
BENCHMARK(BM_MagicWandFill)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The photo as raw RGBA in the scratch folder, written once; empty without ImageMagick.
std::string RawPhoto()
{
    static const std::string path = []
    {
        const std::string& dir = benchscratch::ScratchFolder("wand-bench");
        if (dir.empty() || !benchscratch::Run("command -v convert-im6.q16 >/dev/null 2>&1"))
            return std::string();
        UseServices();
        PixMapARGB32 pixels(GPoint(kW, kH));
        FillPhoto(pixels);
        // The map keeps blue, green, red, alpha in memory; ImageMagick reads "bgra".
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

void TimeConvert(benchmark::State& state, const std::string& operation)
{
    const std::string in = RawPhoto();
    if (in.empty())
        return state.SkipWithError("convert-im6.q16 is not available");
    const std::string out = benchscratch::ScratchFolder("wand-bench") + "out.bgra";
    const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
    const std::string cmd = "convert-im6.q16 -limit thread 1 -size " + size + " -depth 8 bgra:" + in + " " +
                            operation + " -depth 8 bgra:" + out;
    for (auto _ : state)
        if (!benchscratch::Run(cmd))
            return state.SkipWithError("convert-im6.q16 failed");
}

void BM_ImageMagickFloodfill(benchmark::State& state)
{
    TimeConvert(state, "-fuzz 10% -fill black -floodfill +" + std::to_string(kSeed.x) + "+" +
                           std::to_string(kSeed.y) + " 'rgb(100,150,220)'");
}
BENCHMARK(BM_ImageMagickFloodfill)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickCopy(benchmark::State& state)
{
    TimeConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
