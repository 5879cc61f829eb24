// The live preview of an effect: time from a change of Add noise's Amount (the effect tells the
// effect service, which asks the preview for a new pass, as its panel's track bar does) to the
// finished "After" view copied into the preview's image, for a 6000 x 4000 picture in a preview
// of two 400 x 300 views at the zoom that fits the picture; the argument limits the row bands a
// pass renders in at once (0: one per thread of the shared pool, 1: the whole pass on the preview's
// own worker). Beside it, the whole picture rendered by the effect once, which a preview without a
// worker of its own would have to wait for.
#include "EffectProvider.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FxAddNoise.h"
#include "Headless.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "TPreviewBoxEx3.h"
#include "TPreviewBoxEx3Thread.h"
#include "TThread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace
{

constexpr int kW = 6000;
constexpr int kH = 4000;
constexpr int kViewW = 400;
constexpr int kViewH = 300;

struct Setup
{
    MemSrv memory;
    std::unique_ptr<PixMapARGB32> source;
    EffectSrv service{GetLibraryEffects()};
    std::unique_ptr<Effect> effect;
    std::unique_ptr<EffectProvider> provider;
    std::unique_ptr<TPreviewBoxEx3> box;

    Setup()
    {
        display::UseHeadless();
        PixMapARGB32::SetMemSrv(&memory);
        PixChannel::SetMemSrv(&memory);
        source = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        uint32_t s = 1;
        uint32_t* p = reinterpret_cast<uint32_t*>(source->GetBits());
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
        {
            s = s * 1664525u + 1013904223u;
            p[i] = s | 0xFF000000u;
        }
        effect.reset(service.CreateEffect(kEffectIdAddNoise, true, -1));
        provider = std::make_unique<EffectProvider>(effect.get(), &service);
        box = std::make_unique<TPreviewBoxEx3>(nullptr);
        TPreviewBoxEx3::SetSinglePreview(false);
        box->StartEffectPreview(GRect(0, 0, kW, kH), source.get(), nullptr, 0, 0, provider.get(),
                                2 * kViewW + 40, kViewH + 50, 0, 0);
        // The parameter panel's refresh while the preview is open.
        service.SetParameterPanelRefresh([this] { box->RequestPreview(); });
        WaitForView(0);
    }

    // Serves the worker's posted view until more than `shown` views were shown.
    void WaitForView(int shown)
    {
        while (box->GetShownCount() <= shown)
            TThread::CheckSynchronize(1);
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_PreviewAfterSliderChange(benchmark::State& state)
{
    Setup& s = Shared();
    auto* noise = dynamic_cast<FxAddNoise*>(s.effect.get());
    if (!noise || s.box->GetViewWidth() != kViewW || s.box->GetViewHeight() != kViewH)
    {
        state.SkipWithError("no Add noise or a view of another size");
        return;
    }
    // Always a real change, also across the library's repeated runs of this function.
    auto change = [&]
    {
        const int shown = s.box->GetShownCount();
        noise->Amount = noise->Amount == 40 ? 60 : 40;
        noise->NotifyParamsChanged();
        s.WaitForView(shown);
    };
    s.box->SetBandLimit(int(state.range(0)));
    // The first snapshot with more bands makes their copies of the effect: not timed.
    change();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        change();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["zoom"] = s.box->GetZoom();
    state.counters["bands"] = s.box->GetLastPassBands();
}
BENCHMARK(BM_PreviewAfterSliderChange)
    ->ArgName("bands")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

// The whole picture through the effect, as the layer renders it.
void BM_WholePictureAddNoise(benchmark::State& state)
{
    Setup& s = Shared();
    PixMapARGB32 destination(*s.source);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.effect->Apply(GRect(0, 0, kW, kH), destination, *s.source, nullptr));
}
BENCHMARK(BM_WholePictureAddNoise)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
