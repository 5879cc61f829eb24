// The picture model's hot paths on a 6000 x 4000 map: compose (the live preview of every effect
// and tool), rotation by 7 degrees and the channel blur, with memcpy as the memory-speed yardstick
// and ImageMagick and libvips (one thread) doing the same rotation. The blur beside libvips is in
// SelectionBench.cpp.
#include "BenchScratch.h"
#include "ChannelRoutines.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

// Times in-process pixel operations on shared 6000 x 4000 maps, then two command-line tools
// rotating the same base map. SharedMaps() builds the maps once, after Memory() has installed the
// memory service they need. PrepareInputs() writes the base map to disk for the tools, so base has
// to stay unchanged; the benchmarks write to out or to maps of their own.
constexpr int kW = 6000;
constexpr int kH = 4000;
constexpr double kAngle = 7.0 * 3.14159265358979323846 / 180.0;

// The service is installed once and never deleted, so it still exists when the static maps are
// destroyed at exit.
MemSrv& Memory()
{
    static MemSrv* srv = []
    {
        MemSrv* s = new MemSrv;
        PixMapARGB32::SetMemSrv(s);
        PixChannel::SetMemSrv(s);
        return s;
    }();
    return *srv;
}

void FillNoise(uint8_t* p, size_t n, uint32_t seed)
{
    uint32_t s = seed;
    for (size_t i = 0; i < n; ++i)
    {
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. Seed 1 gives s = 1015568748 and a first byte of 60.
        s = s * 1664525u + 1013904223u;
        p[i] = uint8_t(s >> 24);
    }
}

struct Maps
{
    std::unique_ptr<PixMapARGB32> base, effect, out;
    // Each row of the mask is the same ramp: 0 up to x = 2872, then one step per pixel, reaching
    // 255 at x = 3127.
    std::unique_ptr<PixChannel> mask;
    Maps()
    {
        // Has to come before the first map is constructed.
        Memory();
        base = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        effect = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        out = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        mask = std::make_unique<PixChannel>(GPoint(kW, kH));
        FillNoise(base->GetBits(), size_t(base->GetByteSize()), 1);
        FillNoise(effect->GetBits(), size_t(effect->GetByteSize()), 2);
        // Writing the zeros also touches the memory of out before any timing, so the first timed
        // pass does not pay for its page faults.
        std::memset(out->GetBits(), 0, size_t(out->GetByteSize()));
        // A soft-edged selection: mostly 255 and 0, with a band of partial values.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                mask->GetBits()[size_t(y) * kW + x] = uint8_t(std::clamp(x - kW / 2 + 128, 0, 255));
    }
};

Maps& SharedMaps()
{
    static Maps maps;
    return maps;
}

void SetBytes(benchmark::State& state, int maps)
{
    // `maps` counts the 96 MB maps read or written per iteration: two for a copy, three for a
    // compose, whose mask is left out. The 64-bit casts matter, since 96 MB times 23 iterations
    // already exceeds an int.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kW) * kH * 4 * maps);
}

void BM_Memcpy(benchmark::State& state)
{
    Maps& m = SharedMaps();
    for (auto _ : state)
    {
        std::memcpy(m.out->GetBits(), m.effect->GetBits(), size_t(m.out->GetByteSize()));
        // Makes the compiler treat the copied bytes as used, so the copy cannot be dropped.
        benchmark::ClobberMemory();
    }
    SetBytes(state, 2);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// Arguments: mix operation, transparency, mask (0 or 1).
void BM_Compose(benchmark::State& state)
{
    Maps& m = SharedMaps();
    const auto op = static_cast<signed char>(state.range(0));
    const int t = int(state.range(1));
    const PixChannel* mask = state.range(2) ? m.mask.get() : nullptr;
    for (auto _ : state)
    {
        m.out->Compose(*m.base, *m.effect, mask, t, op, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    SetBytes(state, 3);
}
// The second and third rows differ in the mask alone, so their gap is the cost of masking.
BENCHMARK(BM_Compose)
    ->Args({0, 0, 0})
    ->Args({0, 30, 0})
    ->Args({0, 30, 1})
    ->Args({1, 30, 0})
    ->Args({3, 30, 0})
    ->Args({6, 30, 0})
    ->Args({9, 30, 0})
    ->ArgNames({"op", "t", "mask"})
    ->Unit(benchmark::kMillisecond);

void BM_Rotate7(benchmark::State& state)
{
    Maps& m = SharedMaps();
    PixMapARGB32 map(GPoint(kW, kH));
    for (auto _ : state)
    {
        state.PauseTiming();
        // Rotate changes the map itself, so each iteration starts from a fresh copy of base; the
        // copy is kept out of the time.
        map.Assign(m.base.get());
        state.ResumeTiming();
        map.Rotate(false, kAngle, 0, 100, GColor(0, 0, 0, 0), nullptr);
    }
}
BENCHMARK(BM_Rotate7)->Unit(benchmark::kMillisecond);

void BM_BlurChannel20(benchmark::State& state)
{
    // This benchmark does not go through SharedMaps, so it installs the service itself before
    // creating the channel.
    Memory();
    PixChannel channel(GPoint(kW, kH));
    for (auto _ : state)
    {
        state.PauseTiming();
        // The blur overwrites its input; refilling with the same seed gives each iteration
        // identical noise instead of an already blurred channel.
        FillNoise(channel.GetBits(), size_t(kW) * kH, 3);
        state.ResumeTiming();
        BlurChannel(20, false, channel.GetBits(), channel.GetSize(), 1, 0);
    }
}
BENCHMARK(BM_BlurChannel20)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// The outside tools, timed around the whole command (reading and writing uncompressed files in
// the temporary folder is part of their figure).

const std::string& ScratchFolder()
{
    return benchscratch::ScratchFolder("picture-bench");
}

using benchscratch::Run;

bool HaveTool(const char* name)
{
    return Run(std::string("command -v ") + name + " >/dev/null 2>&1");
}

// The base map as raw RGBA and as a libvips image, made once.
bool PrepareInputs()
{
    // -1 is not tried yet, 0 failed, 1 ready. A failed write or conversion is remembered, while a
    // missing scratch folder returns early and leaves -1, so the next call tries again.
    static int done = -1;
    if (done >= 0)
        return done == 1;
    Maps& m = SharedMaps();
    if (ScratchFolder().empty())
        return false;
    const std::string raw = ScratchFolder() + "in.raw";
    FILE* f = std::fopen(raw.c_str(), "wb");
    bool ok = f && std::fwrite(m.base->GetBits(), 1, size_t(m.base->GetByteSize()), f) ==
                       size_t(m.base->GetByteSize());
    if (f)
        std::fclose(f);
    // Without vips the raw file alone is enough, which lets the ImageMagick rotation run on such a
    // machine.
    if (ok && HaveTool("vips"))
        ok = Run("vips rawload " + raw + " " + ScratchFolder() + "in.v " + std::to_string(kW) + " " +
                 std::to_string(kH) + " 4 >/dev/null 2>&1");
    done = ok ? 1 : 0;
    return ok;
}

void BM_ImageMagickRotate7(benchmark::State& state)
{
    // The tool is looked up first, so no 96 MB input is written for a tool that is not installed.
    if (!HaveTool("convert-im6.q16") || !PrepareInputs())
    {
        state.SkipWithError("convert-im6.q16 is not available");
        return;
    }
    const std::string dir = ScratchFolder();
    // Raw pixels carry no header, so the size and depth must be given before the input name.
    const std::string cmd = "convert-im6.q16 -size " + std::to_string(kW) + "x" + std::to_string(kH) +
                            " -depth 8 rgba:" + dir +
                            "in.raw -background none -rotate 7 -depth 8 rgba:" + dir + "im.raw";
    for (auto _ : state)
        if (!Run(cmd))
            state.SkipWithError("convert-im6.q16 failed");
}
// The work happens in a child process, so wall-clock time is measured; the fixed count keeps the
// slow command from being repeated many times.
BENCHMARK(BM_ImageMagickRotate7)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_VipsRotate7(benchmark::State& state)
{
    if (!HaveTool("vips") || !PrepareInputs())
    {
        state.SkipWithError("vips is not available");
        return;
    }
    const std::string dir = ScratchFolder();
    // The variable limits libvips to one worker thread, and in.v exists because PrepareInputs()
    // found vips and converted the raw file.
    const std::string cmd = "VIPS_CONCURRENCY=1 vips rotate " + dir + "in.v " + dir + "rot.v 7";
    for (auto _ : state)
        if (!Run(cmd))
            state.SkipWithError("vips rotate failed");
}
BENCHMARK(BM_VipsRotate7)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
