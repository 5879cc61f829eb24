// The tone curve on a 6000 x 4000 picture, one thread, beside ImageMagick's -clut with a 256-entry
// table of the same curves (its -fx would be far too slow to be a fair figure). ImageMagick's
// figure includes reading and writing the raw RGBA file in the temporary folder; its plain copy of
// the same file is timed too, so that the table lookup itself can be told apart.
#include "EffectBench.h"
#include "FxToneCurve.h"

#include <cstdio>

namespace
{

using namespace effectbench;

// An S-curve on the master channel and a lifted red, as a user would set them.
void SetCurves(FxToneCurve& effect)
{
    effect.InitParams(false);
    effect.Channels[0].points.assign({GPoint(0, 0), GPoint(64, 40), GPoint(192, 215), GPoint(255, 255)});
    effect.Channels[0].ComputeTable(CurveChannel::ModeSpline);
    effect.Channels[1].points.assign({GPoint(0, 0), GPoint(120, 150), GPoint(255, 255)});
    effect.Channels[1].ComputeTable(CurveChannel::ModeSpline);
}

// The curves as a 256 x 1 RGB table for ImageMagick, written once.
bool WriteClut()
{
    if (Scratch().empty())
        return false;
    FxToneCurve effect;
    SetCurves(effect);
    unsigned char clut[256 * 3];
    const auto& t = effect.Channels;
    for (int v = 0; v < 256; ++v)
    {
        clut[v * 3] = t[0].table[t[1].table[size_t(v)]];
        clut[v * 3 + 1] = t[0].table[t[2].table[size_t(v)]];
        clut[v * 3 + 2] = t[0].table[t[3].table[size_t(v)]];
    }
    FILE* c = std::fopen((Scratch() + "clut.raw").c_str(), "wb");
    if (!c)
        return false;
    const bool ok = std::fwrite(clut, 1, sizeof clut, c) == sizeof clut;
    return std::fclose(c) == 0 && ok;
}

// The effect as the program applies it; the figure includes Apply's copy of the rectangle that
// lets a cancelled render be undone.
void BM_ToneCurve(benchmark::State& state)
{
    FxToneCurve effect;
    SetCurves(effect);
    TimeApply(state, effect);
}
BENCHMARK(BM_ToneCurve)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The render alone, without Apply's copy for undoing a cancelled render.
class CurveRender : public FxToneCurve
{
  public:
    using FxToneCurve::Render;
};

void BM_ToneCurveRender(benchmark::State& state)
{
    Pictures& p = Random();
    CurveRender effect;
    SetCurves(effect);
    for (auto _ : state)
    {
        const int result = effect.Render(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_ToneCurveRender)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_ImageMagickClut(benchmark::State& state)
{
    if (!WriteClut())
    {
        state.SkipWithError("the colour table cannot be written");
        return;
    }
    TimeConvert(state, "-channel RGB \\( -size 256x1 -depth 8 rgb:" + Scratch() + "clut.raw \\) -clut");
}
BENCHMARK(BM_ImageMagickClut)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
