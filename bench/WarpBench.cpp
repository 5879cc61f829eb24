// The liquid-colour warp engine:
// - one Grow dab of radius 200 map pixels. Goal: under 5 ms.
// - one tick of a stroke as the dialog's timer makes it at the dialog's designed size (a 542 x 511
//   preview of a 3000 x 2000 photo fitted into it, brush 50 preview pixels): the point applied and
//   the changed part of the preview rendered. Goal: under 20 ms.
// - the final render of a 6000 x 4000 layer through a map of a few Grow dabs, beside `vips mapim`
//   with the same map as its index image, bilinear, one thread (VIPS_CONCURRENCY=1) as a whole
//   process. Goal: within 1.5 times vips. The last benchmark runs the two in turn and reports the
//   ratio of their medians (ours_per_vips), which a busy machine moves less than separate rows.
#include "BenchScratch.h"
#include "Warp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<uint32_t> Photo(int w, int h)
{
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 28;
            pixels[size_t(y) * w + x] = 0xFF000000u | uint32_t(x * 255 / w) << 16 |
                                        uint32_t(y * 255 / h) << 8 | (((x + y) / 7 + noise) & 0xFF);
        }
    return pixels;
}

void BM_WarpDabRadius200(benchmark::State& state)
{
    const int w = 1200, h = 1000;
    std::vector<uint32_t> pixels = Photo(w, h);
    Warp warp;
    if (!warp.Init(GPoint(w, h), pixels.data(), nullptr, GColor(0u), nullptr))
    {
        state.SkipWithError("no memory");
        return;
    }
    warp.SetView(GPoint(w, h), nullptr);
    warp.SetSize(200);
    warp.BeginStroke(Warp::ModeGrow, GPoint(600, 500));
    int i = 0;
    for (auto _ : state)
    {
        const GRect r = warp.AddPoint(GPoint(400 + (i % 5) * 100, 500));
        benchmark::DoNotOptimize(r);
        ++i;
    }
    warp.EndStroke();
}
BENCHMARK(BM_WarpDabRadius200)->Unit(benchmark::kMillisecond);

void BM_WarpStrokeTickWithPreview(benchmark::State& state)
{
    const int w = 3000, h = 2000;
    const GPoint view(542, 511);
    std::vector<uint32_t> pixels = Photo(w, h);
    std::vector<uint32_t> preview(size_t(view.x) * view.y);
    Warp warp;
    if (!warp.Init(GPoint(w, h), pixels.data(), nullptr, GColor(0u), nullptr))
    {
        state.SkipWithError("no memory");
        return;
    }
    warp.SetView(view, preview.data());
    warp.FitToView();
    warp.Render(true, nullptr, nullptr, nullptr, true);
    warp.SetMode(Warp::ModeRotateRight);
    warp.BeginStroke(warp.GetMode(), GPoint(200, 250));
    int i = 0;
    for (auto _ : state)
    {
        const GRect changed = warp.AddPoint(GPoint(200 + (i % 40) * 3, 250));
        GRect drawn;
        warp.Render(true, nullptr, &changed, &drawn, false);
        benchmark::DoNotOptimize(drawn);
        ++i;
    }
    warp.EndStroke();
}
BENCHMARK(BM_WarpStrokeTickWithPreview)->Unit(benchmark::kMillisecond);

constexpr int kW = 6000;
constexpr int kH = 4000;

struct Final
{
    std::vector<uint32_t> pixels = Photo(kW, kH);
    std::vector<uint32_t> out = std::vector<uint32_t>(size_t(kW) * kH);
    Warp warp;
    bool ready = false;
    bool vipsReady = false;
};

Final& Shared()
{
    static std::unique_ptr<Final> f;
    if (f)
        return *f;
    f = std::make_unique<Final>();
    f->ready = f->warp.Init(GPoint(kW, kH), f->pixels.data(), nullptr, GColor(0u), nullptr);
    if (!f->ready)
        return *f;
    f->warp.SetView(GPoint(kW, kH), nullptr);
    f->warp.SetSize(900);
    f->warp.SetStrength(100);
    for (const GPoint p : {GPoint(1500, 1200), GPoint(4200, 2500), GPoint(3000, 2000)})
    {
        f->warp.BeginStroke(Warp::ModeGrow, p);
        f->warp.AddPoint(p);
        f->warp.EndStroke();
    }
    // The same map and picture for vips.
    const std::string& dir = benchscratch::ScratchFolder("warp-bench");
    if (dir.empty() || !benchscratch::Run("command -v vips >/dev/null 2>&1"))
        return *f;
    std::vector<float> map(size_t(kW) * kH * 2);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const WSP e = f->warp.GetMapEntry(x, y);
            map[(size_t(y) * kW + x) * 2] = e.x;
            map[(size_t(y) * kW + x) * 2 + 1] = e.y;
        }
    auto write = [&](const std::string& name, const void* data, size_t bytes)
    {
        FILE* file = std::fopen((dir + name).c_str(), "wb");
        const bool ok = file && std::fwrite(data, 1, bytes, file) == bytes;
        if (file)
            std::fclose(file);
        return ok;
    };
    const std::string size = std::to_string(kW) + " " + std::to_string(kH);
    f->vipsReady = write("in.raw", f->pixels.data(), f->pixels.size() * 4) &&
                   write("map.raw", map.data(), map.size() * 4) &&
                   benchscratch::Run("cd " + dir + " && vips rawload in.raw in.v " + size +
                                     " 4 >/dev/null 2>&1 && vips rawload map.raw map.v " + size +
                                     " 2 --format float >/dev/null 2>&1");
    return *f;
}

void BM_WarpFinalRender6000x4000(benchmark::State& state)
{
    Final& f = Shared();
    if (!f.ready)
    {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state)
    {
        f.warp.Render(false, f.out.data(), nullptr, nullptr, false);
        benchmark::DoNotOptimize(f.out.data());
    }
}
BENCHMARK(BM_WarpFinalRender6000x4000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_VipsMapim6000x4000(benchmark::State& state)
{
    Final& f = Shared();
    if (!f.vipsReady)
    {
        state.SkipWithError("vips is not available");
        return;
    }
    const std::string dir = benchscratch::ScratchFolder("warp-bench");
    const std::string cmd =
        "cd " + dir + " && VIPS_CONCURRENCY=1 vips mapim in.v out.v map.v --interpolate bilinear";
    for (auto _ : state)
        if (!benchscratch::Run(cmd))
            state.SkipWithError("vips mapim failed");
}
BENCHMARK(BM_VipsMapim6000x4000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Ours and vips in turn, each iteration one of each; the time is ours.
void BM_WarpFinalRenderBesideVips(benchmark::State& state)
{
    Final& f = Shared();
    if (!f.ready || !f.vipsReady)
    {
        state.SkipWithError(f.ready ? "vips is not available" : "no memory");
        return;
    }
    const std::string cmd = "cd " + benchscratch::ScratchFolder("warp-bench") +
                            " && VIPS_CONCURRENCY=1 vips mapim in.v out.v map.v --interpolate bilinear";
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point a, Clock::time_point b)
    { return std::chrono::duration<double>(b - a).count(); };
    std::vector<double> ours, theirs;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        f.warp.Render(false, f.out.data(), nullptr, nullptr, false);
        benchmark::DoNotOptimize(f.out.data());
        const Clock::time_point rendered = Clock::now();
        if (!benchscratch::Run(cmd))
        {
            state.SkipWithError("vips mapim failed");
            return;
        }
        ours.push_back(seconds(start, rendered));
        theirs.push_back(seconds(rendered, Clock::now()));
        state.SetIterationTime(ours.back());
    }
    const auto median = [](std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    state.counters["ours_ms"] = median(ours) * 1000;
    state.counters["vips_ms"] = median(theirs) * 1000;
    state.counters["ours_per_vips"] = median(ours) / median(theirs);
}
BENCHMARK(BM_WarpFinalRenderBesideVips)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
