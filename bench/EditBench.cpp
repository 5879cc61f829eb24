// Whole-picture edits on a 6000 x 4000 picture: flattening three layers, a turn by an angle with
// its peak memory, and a horizontal flip of the background run as an undoable action, then undone
// (backup to a temporary file and back).
#include "BackupLayerPicOp.h"
#include "CompoundPictureAction.h"
#include "Layer.h"
#include "MemSrv.h"
#include "Object.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <sys/resource.h>

namespace
{

constexpr int kW = 6000;
constexpr int kH = 4000;

void UseMemory()
{
    static MemSrv srv;
    PixMapARGB32::SetMemSrv(&srv);
    PixChannel::SetMemSrv(&srv);
}

void Paint(PixMapARGB32& map, uint32_t seed)
{
    uint32_t s = seed;
    const GPoint size = map.GetSize();
    for (int y = 0; y < size.y; ++y)
    {
        uint32_t* row = map.GetPixelPtr(0, y);
        for (int x = 0; x < size.x; ++x)
        {
            s = s * 1664525u + 1013904223u;
            row[x] = s | 0xff000000u;
        }
    }
}

std::unique_ptr<BV::Picture> ThreeLayers()
{
    auto picture = std::make_unique<BV::Picture>(GPoint(kW, kH));
    Paint(*picture->GetLayer(0)->GetPixels(), 1);
    for (int i = 0; i < 2; ++i)
    {
        auto* object = new BV::Object(GPoint(0, 0), GPoint(kW, kH), picture.get());
        Paint(*object->GetPixels(), 7 + i);
        object->SetTransparency(50);
        picture->InsertLayer(object, -1);
    }
    return picture;
}

void BM_Flatten3Layers(benchmark::State& state)
{
    UseMemory();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto picture = ThreeLayers();
        state.ResumeTiming();
        benchmark::DoNotOptimize(picture->FlattenLayers());
    }
}
BENCHMARK(BM_Flatten3Layers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A turn by about 17 degrees, the selection turning along. The peak resident set of the process,
// as a multiple of the raw picture, is meaningful when this benchmark runs alone.
void BM_RotateByAngle(benchmark::State& state)
{
    UseMemory();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto picture = std::make_unique<BV::Picture>(GPoint(kW, kH));
        Paint(*picture->GetLayer(0)->GetPixels(), 1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(picture->ApplyRotation(false, 0.3));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_x_raw"] = double(usage.ru_maxrss) * 1024 / (double(kW) * kH * 4);
}
BENCHMARK(BM_RotateByAngle)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Flips the background in place; its backup is the whole layer.
class FlipOp : public BackupLayerPicOp
{
  public:
    explicit FlipOp(BV::Picture* picture) : BackupLayerPicOp(picture, 0) {}
    bool ChangesPixels() const override { return true; }
    ClipRect GetChangedRect() const override { return GRect(0, 0, kW, kH); }
    bool Execute() override { return m_picture->GetLayer(0)->GetPixels()->FlipHorizontal(); }
};

class FlipAction : public CompoundPictureAction
{
  public:
    explicit FlipAction(BV::Picture* picture) : CompoundPictureAction(picture) {}
    GString GetName() const override { return GString("Flip"); }
    bool CreateSubActions() override { return AddPicOp(new FlipOp(m_picture)); }
};

void BM_FlipThenUndo(benchmark::State& state)
{
    UseMemory();
    auto picture = std::make_unique<BV::Picture>(GPoint(kW, kH));
    Paint(*picture->GetLayer(0)->GetPixels(), 3);
    if (!picture->PushDefaultModalSession())
        state.SkipWithError("no modal session");
    for (auto _ : state)
    {
        if (!picture->Execute(new FlipAction(picture.get())) || !picture->Undo())
            state.SkipWithError("flip or undo failed");
    }
}
BENCHMARK(BM_FlipThenUndo)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
