// Channel and selection operations on a photo-sized (6000 x 4000) channel. The blur at radius
// 20 compares with `vips gaussblur` on one thread with the same 41-tap window: our kernel spans
// 2r + 1 taps over 6.6 standard deviations (sigma 41 / 6.6) and ends at e^(-3.3^2 / 2), which is
// vips' min-ampl 0.0043.
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "Selection.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace
{

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

void UseMemory()
{
    static MemSrv srv;
    PixChannel::SetMemSrv(&srv);
    PixMapARGB32::SetMemSrv(&srv);
}

// A selection-like mask: a few hundred soft-edged blobs on zero.
void FillMask(PixChannel& c)
{
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> px(0, kWidth - 1), py(0, kHeight - 1), size(20, 300);
    Selection blobs(c.GetSize());
    for (int i = 0; i < 300; ++i)
    {
        const int x = px(rng), y = py(rng), s = size(rng);
        blobs.SelectEllipse(Selection::ModeAdd, GRect(x, y, x + s, y + s * 2 / 3), 0);
    }
    std::memcpy(c.GetBits(), blobs.GetBits(), size_t(kWidth) * kHeight);
}

void BM_SelectionBlur20(benchmark::State& state)
{
    UseMemory();
    PixChannel source(GPoint(kWidth, kHeight));
    FillMask(source);
    PixChannel c(GPoint(kWidth, kHeight));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy(c.GetBits(), source.GetBits(), size_t(kWidth) * kHeight);
        state.ResumeTiming();
        benchmark::DoNotOptimize(c.Blur(20, false));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_SelectionBlur20)->Unit(benchmark::kMillisecond)->UseRealTime();

// A private folder for the outside tool's files, removed when the program ends.
class ToolFolder
{
  public:
    ToolFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/selection-bench-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern + "/";
    }
    ~ToolFolder()
    {
        if (!m_path.empty())
        {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    }
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// The same mask as the channel benchmarks, as a one-band libvips image; empty when vips is missing.
std::string VipsInput()
{
    static ToolFolder folder;
    static std::string input = []
    {
        if (folder.Path().empty() || !Run("command -v vips >/dev/null 2>&1"))
            return std::string();
        UseMemory();
        PixChannel c(GPoint(kWidth, kHeight));
        FillMask(c);
        const std::string raw = folder.Path() + "mask.raw";
        FILE* f = std::fopen(raw.c_str(), "wb");
        const bool written =
            f && std::fwrite(c.GetBits(), 1, size_t(kWidth) * kHeight, f) == size_t(kWidth) * kHeight;
        if (f)
            std::fclose(f);
        const std::string v = folder.Path() + "mask.v";
        if (!written || !Run("vips rawload " + raw + " " + v + " " + std::to_string(kWidth) + " " +
                             std::to_string(kHeight) + " 1 >/dev/null 2>&1"))
            return std::string();
        return v;
    }();
    return input;
}

// Timed around the whole command: reading and writing the uncompressed files is part of it.
void BM_VipsGaussblur41Taps(benchmark::State& state)
{
    const std::string input = VipsInput();
    if (input.empty())
    {
        state.SkipWithError("vips is not available");
        return;
    }
    const std::string precision = state.range(0) ? "float" : "integer";
    const std::string cmd = "VIPS_CONCURRENCY=1 vips gaussblur " + input + " " + input + ".blur.v " +
                            std::to_string(41 / 6.6) + " --min-ampl 0.0043 --precision " + precision;
    for (auto _ : state)
        if (!Run(cmd))
            state.SkipWithError("vips gaussblur failed");
    state.SetLabel(precision);
}
BENCHMARK(BM_VipsGaussblur41Taps)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_Grow(benchmark::State& state)
{
    UseMemory();
    PixChannel source(GPoint(kWidth, kHeight));
    FillMask(source);
    PixChannel c(GPoint(kWidth, kHeight));
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy(c.GetBits(), source.GetBits(), size_t(kWidth) * kHeight);
        state.ResumeTiming();
        benchmark::DoNotOptimize(c.Grow(n));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_Grow)->Arg(1)->Arg(20)->Arg(-20)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoftEllipse(benchmark::State& state)
{
    UseMemory();
    Selection s(GPoint(kWidth, kHeight));
    const int feather = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.SelectEllipse(Selection::ModeNew, GRect(500, 400, 5500, 3600), feather));
}
BENCHMARK(BM_SoftEllipse)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Polygon(benchmark::State& state)
{
    UseMemory();
    Selection s(GPoint(kWidth, kHeight));
    // A lasso of 2000 points around a wobbly circle.
    GPolygon lasso;
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> wobble(0.9, 1.1);
    for (int i = 0; i < 2000; ++i)
    {
        const double a = i * 6.283185307179586 / 2000, r = 1800 * wobble(rng);
        lasso.push_back(GPoint(3000 + int(r * std::cos(a)), 2000 + int(r * std::sin(a))));
    }
    for (auto _ : state)
    {
        GPolygon points = lasso;
        benchmark::DoNotOptimize(s.SelectPolygon(Selection::ModeNew, points));
    }
}
BENCHMARK(BM_Polygon)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagicWand(benchmark::State& state)
{
    UseMemory();
    // A card of large flat areas with noise-free borders: the wand fills most of the map.
    PixMapARGB32 map(GPoint(kWidth, kHeight));
    uint32_t* p = reinterpret_cast<uint32_t*>(map.GetBits());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p[size_t(y) * kWidth + x] = ((x / 700 + y / 500) % 7 == 0) ? 0xFF204080u : 0xFF808080u;
    Selection s(GPoint(kWidth, kHeight));
    MagicWandParams params;
    params.hsb = state.range(0) != 0;
    params.tolerance1 = params.tolerance2 = params.tolerance3 = 4;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.SelectByColor(map, false, GPoint(100, 100), params));
}
BENCHMARK(BM_MagicWand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
