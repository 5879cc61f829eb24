// Undo and redo of cutting a 3000 x 2000 area out of a 6000 x 4000 picture's background (the cut
// fills the selected area with black, its backup kept for undo), each timed on its own, beside a
// memcpy of the area's bytes as the floor.
#include "Core.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "Layer.h"
#include "MemSrv.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "Selection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kW = 6000;
constexpr int kH = 4000;
const GRect kArea(1500, 1000, 4500, 3000);

// The program's memory and effect services: the cut fills through the paint effect.
void UseServices()
{
    static MemSrv srv;
    PixMapARGB32::SetMemSrv(&srv);
    PixChannel::SetMemSrv(&srv);
    static EffectSrv effects(GetLibraryEffects());
    Core::SetEffectSrv(&effects);
}

// A picture with the area selected and cut; null when a step failed.
std::unique_ptr<BV::Picture> CutPicture()
{
    UseServices();
    auto picture = std::make_unique<BV::Picture>(GPoint(kW, kH));
    uint32_t s = 5;
    for (int y = 0; y < kH; ++y)
    {
        uint32_t* row = picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, y);
        for (int x = 0; x < kW; ++x)
        {
            s = s * 1664525u + 1013904223u;
            row[x] = s | 0xff000000u;
        }
    }
    if (!picture->PushDefaultModalSession() || !PictureCommands::SelectRectangle(*picture, 0, kArea, 0) ||
        !PictureCommands::Cut(*picture))
        return nullptr;
    return picture;
}

// Each iteration undoes the cut (timed) and redoes it (not timed).
void BM_UndoCut(benchmark::State& state)
{
    auto picture = CutPicture();
    if (!picture)
    {
        state.SkipWithError("the cut failed");
        return;
    }
    for (auto _ : state)
    {
        if (!picture->Undo())
            state.SkipWithError("undo failed");
        state.PauseTiming();
        if (!picture->Redo())
            state.SkipWithError("redo failed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoCut)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Each iteration redoes the cut (timed) after undoing it (not timed).
void BM_RedoCut(benchmark::State& state)
{
    auto picture = CutPicture();
    if (!picture)
    {
        state.SkipWithError("the cut failed");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!picture->Undo())
            state.SkipWithError("undo failed");
        state.ResumeTiming();
        if (!picture->Redo())
            state.SkipWithError("redo failed");
    }
}
BENCHMARK(BM_RedoCut)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The floor: the area's 24 MB copied once.
void BM_MemcpyCutArea(benchmark::State& state)
{
    const size_t bytes = size_t(kArea.GetWidth()) * size_t(kArea.GetHeight()) * 4;
    std::vector<unsigned char> from(bytes, 0x5a), to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyCutArea)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
