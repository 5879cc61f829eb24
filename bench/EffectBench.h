// What the effect benchmarks share: 6000 x 4000 pictures made once per program, timing an
// effect's Apply on the whole of one, and ImageMagick (one thread) on the same pixels as a raw
// RGBA file in the scratch folder (and vips on its own format). ImageMagick's figures include reading and
// writing that file; timing the operation "" (a plain copy) tells that share apart.
#pragma once
#include "BenchScratch.h"
#include "Effect.h"
#include "GRect.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace effectbench
{

constexpr int kW = 6000;
constexpr int kH = 4000;

// One memory service for every picture of the program.
inline MemSrv& Memory()
{
    static MemSrv memory;
    PixMapARGB32::SetMemSrv(&memory);
    PixChannel::SetMemSrv(&memory);
    return memory;
}

struct Pictures
{
    std::unique_ptr<PixMapARGB32> source, destination;
    // fill writes the source's kW x kH pixels; none: random opaque colours.
    explicit Pictures(const std::function<void(uint32_t* pixels)>& fill = nullptr)
    {
        Memory();
        source = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        destination = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        // Touched once here, so that the first timed render does not pay for fresh pages.
        std::memset(destination->GetBits(), 0xFF, size_t(destination->GetByteSize()));
        uint32_t* p = reinterpret_cast<uint32_t*>(source->GetBits());
        if (fill)
        {
            fill(p);
            return;
        }
        uint32_t s = 1;
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
        {
            s = s * 1664525u + 1013904223u;
            p[i] = s | 0xFF000000u;
        }
    }
};

// The random picture, shared by the program's benchmarks.
inline Pictures& Random()
{
    static Pictures pictures;
    return pictures;
}

// The effect applied to the whole picture as the program applies it (with Apply's copy of the
// rectangle that lets a cancelled render be undone).
inline void TimeApply(benchmark::State& state, Effect& effect, Pictures& p = Random())
{
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

// The effect's render alone, without Apply's copy for undoing a cancel: Apply's share beyond it is
// the difference of the two figures.
template <class Fx> class BareRender : public Fx
{
  public:
    int RenderWhole(PixMapARGB32& destination, const PixMapARGB32& source)
    {
        return this->Render(GRect(0, 0, kW, kH), destination, source, nullptr);
    }
};

template <class Fx> void TimeRender(benchmark::State& state, BareRender<Fx>& effect, Pictures& p = Random())
{
    for (auto _ : state)
    {
        const int result = effect.RenderWhole(*p.destination, *p.source);
        effect.ProgressEnd();
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

// The program's scratch folder, with a "/" at its end; empty when it cannot be made.
inline const std::string& Scratch()
{
    return benchscratch::ScratchFolder("effect-bench");
}

// The picture's source as raw RGBA in the scratch folder under the name, written once; false when
// it cannot be written.
inline bool WriteRawFile(const Pictures& p, const std::string& name)
{
    if (Scratch().empty())
        return false;
    const std::string path = Scratch() + name;
    if (FILE* existing = std::fopen(path.c_str(), "rb"))
    {
        std::fclose(existing);
        return true;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const size_t size = size_t(p.source->GetByteSize());
    const bool ok = std::fwrite(p.source->GetBits(), 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The same for ImageMagick: false without it.
inline bool WriteRaw(const Pictures& p, const std::string& name)
{
    return benchscratch::Run("command -v convert-im6.q16 >/dev/null 2>&1") && WriteRawFile(p, name);
}

// The picture's source in vips' own format ("<name>.v" beside "<name>.raw"), made once; false
// without vips.
inline bool WriteVips(const Pictures& p, const std::string& name)
{
    if (!benchscratch::Run("command -v vips >/dev/null 2>&1") || !WriteRawFile(p, name + ".raw"))
        return false;
    const std::string v = Scratch() + name + ".v";
    if (FILE* existing = std::fopen(v.c_str(), "rb"))
    {
        std::fclose(existing);
        return true;
    }
    return benchscratch::Run("vips rawload " + Scratch() + name + ".raw " + v + " " + std::to_string(kW) +
                             " " + std::to_string(kH) + " 4 >/dev/null 2>&1");
}

// vips on one thread: "vips <operation> <in.v> <out.v> <arguments>" on the picture.
inline void TimeVips(benchmark::State& state, const std::string& operation, const std::string& arguments = "",
                     const Pictures& p = Random(), const std::string& name = "in")
{
    if (!WriteVips(p, name))
    {
        state.SkipWithError("vips is not available");
        return;
    }
    const std::string dir = Scratch();
    const std::string cmd =
        "VIPS_CONCURRENCY=1 vips " + operation + " " + dir + name + ".v " + dir + "out.v " + arguments;
    for (auto _ : state)
        if (!benchscratch::Run(cmd))
            state.SkipWithError("vips failed");
}

// convert-im6.q16 with one thread on the raw picture of the name: the operation between reading
// and writing.
inline void TimeConvert(benchmark::State& state, const std::string& operation, const Pictures& p = Random(),
                        const std::string& name = "in.raw")
{
    if (!WriteRaw(p, name))
    {
        state.SkipWithError("convert-im6.q16 is not available");
        return;
    }
    const std::string dir = Scratch();
    const std::string cmd = "convert-im6.q16 -limit thread 1 -size " + std::to_string(kW) + "x" +
                            std::to_string(kH) + " -depth 8 rgba:" + dir + name + " " + operation +
                            " -depth 8 rgba:" + dir + "out.raw";
    for (auto _ : state)
        if (!benchscratch::Run(cmd))
            state.SkipWithError("convert-im6.q16 failed");
}

} // namespace effectbench
