// Whole-picture edits on a 6000 x 4000 picture: flattening three layers, a turn by an angle with
// its peak memory, and a horizontal flip of the background run as an undoable action, then undone
// (backup to a temporary file and back); the flip command of the picture with its undo and redo
// timed apart, beside libvips flipping the same picture and beside writing and reading the
// picture's bytes through a file in the temporary folder.
#include "BackupLayerPicOp.h"
#include "BenchScratch.h"
#include "CompoundPictureAction.h"
#include "Layer.h"
#include "MemSrv.h"
#include "Object.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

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

// The flip command on the picture: done, undone and redone, each timed on its own (milliseconds
// per step in the counters); the iteration time is the sum of the three.
void BM_FlipCommandUndoRedo(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    UseMemory();
    auto picture = std::make_unique<BV::Picture>(GPoint(kW, kH));
    Paint(*picture->GetLayer(0)->GetPixels(), 3);
    if (!picture->PushDefaultModalSession())
        state.SkipWithError("no modal session");
    double flip = 0, undo = 0, redo = 0;
    const auto ms = [](Clock::time_point a, Clock::time_point b)
    { return std::chrono::duration<double, std::milli>(b - a).count(); };
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        const bool flipped = PictureCommands::FlipHorizontal(*picture);
        const auto t1 = Clock::now();
        const bool undone = flipped && picture->Undo();
        const auto t2 = Clock::now();
        const bool redone = undone && picture->Redo();
        const auto t3 = Clock::now();
        if (!redone)
            state.SkipWithError("flip, undo or redo failed");
        flip += ms(t0, t1);
        undo += ms(t1, t2);
        redo += ms(t2, t3);
    }
    const double n = double(state.iterations());
    state.counters["flip_ms"] = flip / n;
    state.counters["undo_ms"] = undo / n;
    state.counters["redo_ms"] = redo / n;
}
BENCHMARK(BM_FlipCommandUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

const std::string& ScratchFolder()
{
    return benchscratch::ScratchFolder("edit-bench");
}

using benchscratch::Run;

// The same picture for libvips, in its own format, made once.
bool PrepareVipsInput()
{
    static int done = -1;
    if (done >= 0)
        return done == 1;
    done = 0;
    if (ScratchFolder().empty() || !Run("command -v vips >/dev/null 2>&1"))
        return false;
    PixMapARGB32 map(GPoint(kW, kH));
    Paint(map, 3);
    const std::string raw = ScratchFolder() + "in.raw";
    FILE* f = std::fopen(raw.c_str(), "wb");
    const size_t bytes = size_t(map.GetByteSize());
    const bool ok = f && std::fwrite(map.GetBits(), 1, bytes, f) == bytes;
    if (f)
        std::fclose(f);
    if (ok && Run("vips rawload " + raw + " " + ScratchFolder() + "in.v " + std::to_string(kW) + " " +
                  std::to_string(kH) + " 4 >/dev/null 2>&1"))
        done = 1;
    return done == 1;
}

// Reference: libvips (one thread) mirroring the picture left to right, file to file, as a process.
void BM_VipsFlip(benchmark::State& state)
{
    if (!PrepareVipsInput())
    {
        state.SkipWithError("vips is not available");
        return;
    }
    const std::string dir = ScratchFolder();
    const std::string cmd = "VIPS_CONCURRENCY=1 vips flip " + dir + "in.v " + dir + "flip.v horizontal";
    for (auto _ : state)
        if (!Run(cmd))
            state.SkipWithError("vips flip failed");
}
BENCHMARK(BM_VipsFlip)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Baseline of a backup: the picture's 96 MB written to a file in the temporary folder and read
// back, in blocks of 1 MB.
void BM_WriteAndReadPictureBytes(benchmark::State& state)
{
    if (ScratchFolder().empty())
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const size_t bytes = size_t(kW) * kH * 4;
    const size_t block = 1 << 20;
    std::vector<unsigned char> data(bytes, 0x5a), back(bytes);
    const std::string path = ScratchFolder() + "backup.bin";
    for (auto _ : state)
    {
        FILE* f = std::fopen(path.c_str(), "w+b");
        bool ok = f != nullptr;
        for (size_t at = 0; ok && at < bytes; at += block)
            ok = std::fwrite(data.data() + at, 1, std::min(block, bytes - at), f) ==
                 std::min(block, bytes - at);
        ok = ok && std::fflush(f) == 0 && std::fseek(f, 0, SEEK_SET) == 0;
        for (size_t at = 0; ok && at < bytes; at += block)
            ok = std::fread(back.data() + at, 1, std::min(block, bytes - at), f) ==
                 std::min(block, bytes - at);
        if (f)
            std::fclose(f);
        std::remove(path.c_str());
        if (!ok)
            state.SkipWithError("write or read failed");
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_WriteAndReadPictureBytes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
