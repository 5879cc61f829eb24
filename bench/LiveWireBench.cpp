// The edge-following lasso's path search on a 4000 x 3000 photo (ImageMagick's rose enlarged, or a
// made-up picture with edges where ImageMagick is missing).
// - FindPath between points 3000 pixels apart: binding the picture (a 108,000,000-byte map), the
//   search and freeing the map as the lasso does when it ends. Goal: under 1.5 s.
// - PathTo while input arrives: input waits from the second poll on, so each call finalises at most
//   one poll interval of pixels and gives way. Goal: under 30 ms per call (the slowest is reported).
#include "BenchScratch.h"
#include "Layer.h"
#include "LiveWire.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

BV::Picture& Photo()
{
    static std::unique_ptr<BV::Picture> picture;
    if (picture)
        return *picture;
    testenv::UsePixelMemory();
    picture = std::make_unique<BV::Picture>(GPoint(kWidth, kHeight));
    PixMapARGB32& pixels = *picture->GetLayer(0)->GetPixels();
    const std::string& dir = benchscratch::ScratchFolder("livewire-bench");
    const std::string file = dir + "rose.rgb";
    std::string rgb;
    if (!dir.empty() &&
        benchscratch::Run("convert rose: -resize " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                          "! -depth 8 rgb:'" + file + "' 2>/dev/null"))
    {
        std::ifstream in(file, std::ios::binary);
        rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const bool photo = rgb.size() == size_t(kWidth) * kHeight * 3;
    for (int y = 0; y < kHeight; ++y)
    {
        uint32_t* row = pixels.GetPixelPtr(0, y);
        for (int x = 0; x < kWidth; ++x)
        {
            if (photo)
            {
                const unsigned char* p =
                    reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * kWidth + x) * 3;
                row[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
            else
            {
                const int dx = x % 500 - 250, dy = y % 400 - 200;
                const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 27;
                row[x] = 0xFF000000u | ((dx * dx + dy * dy < 150 * 150 ? 0xC04030u : 0x3060A0u) + noise);
            }
        }
    }
    return *picture;
}

void BM_LiveWireFindPath3000(benchmark::State& state)
{
    BV::Picture& picture = Photo();
    size_t found = 0;
    for (auto _ : state)
    {
        LiveWire wire;
        if (!wire.SetPicture(&picture))
        {
            state.SkipWithError("no map");
            return;
        }
        auto result = wire.FindPath(GPoint(500, 1500), GPoint(3500, 1500));
        found = result ? result->path->size() : 0;
        wire.Reset();
        benchmark::DoNotOptimize(found);
    }
    state.counters["path_points"] = double(found);
    state.counters["map_MB"] = double(kWidth) * kHeight * LiveWire::kRecordSize / 1e6;
}
BENCHMARK(BM_LiveWireFindPath3000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LiveWirePathToWithInputPending(benchmark::State& state)
{
    BV::Picture& picture = Photo();
    LiveWire wire;
    if (!wire.SetPicture(&picture))
    {
        state.SkipWithError("no map");
        return;
    }
    int polls = 0;
    wire.SetInputProbe([&] { return ++polls > 1; });
    wire.StartAt(GPoint(500, 1500));
    double slowest = 0;
    int answered = 0;
    for (auto _ : state)
    {
        polls = 0;
        const auto start = std::chrono::steady_clock::now();
        auto result = wire.PathTo(GPoint(3500, 1500));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, ms);
        answered += result != nullptr;
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["answered"] = answered;
}
BENCHMARK(BM_LiveWirePathToWithInputPending)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

BENCHMARK_MAIN();
