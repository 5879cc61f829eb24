// Presenting a full-HD window on the x11 display (a private Xvfb): drawn in the driver's shared
// memory, copied from memory of the caller's into the shared image, and through XPutImage; the
// whole window and small dirty parts. Each present waits until the X server has the pixels, so
// the figure is the whole cost of one frame. "memcpy%" is the present's speed as a percentage of
// memcpy's speed on the same bytes, measured in the same run.
#include "X11.h"
#include "XvfbServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kWidth = 1920, kHeight = 1080;

testenv::XvfbServer& Server()
{
    static testenv::XvfbServer server("1920x1080x24");
    return server;
}

// memcpy of a full-HD frame's bytes, in bytes per second: the median of a few rounds, taken
// beside each benchmark, as the machine's speed drifts.
double MemcpyBytesPerSecond()
{
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * 4;
    static std::vector<uint8_t> from(bytes, 0x5A), to(bytes, 0);
    std::vector<double> rounds;
    for (int round = 0; round < 15; ++round)
    {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        rounds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(rounds.begin(), rounds.begin() + rounds.size() / 2, rounds.end());
    return static_cast<double>(bytes) / rounds[rounds.size() / 2];
}

enum class Memory
{
    Driver, // drawn in the driver's shared memory
    Own,    // drawn in memory of the caller's
};

struct Screen
{
    std::unique_ptr<display::X11> driver;
    display::NativeId window = 0;
    std::unique_ptr<display::SurfaceMemory> shared;
    raster::OwnedSurface own;
    raster::Surface frame;
};

// A mapped, exposed window of the full size, on a connection with or without shared memory.
std::unique_ptr<Screen> OpenScreen(bool shm, Memory memory)
{
    if (!Server().Running())
        return nullptr;
    if (shm)
        unsetenv("BROVISTA_NO_SHM");
    else
        setenv("BROVISTA_NO_SHM", "1", 1);
    auto s = std::make_unique<Screen>();
    s->driver = display::X11::Open(Server().Name().c_str());
    unsetenv("BROVISTA_NO_SHM");
    if (!s->driver || s->driver->UsesShm() != shm)
        return nullptr;
    s->window = s->driver->Create({0, 0, kWidth, kHeight}, {}, "bench");
    s->driver->SetVisible(s->window, true);
    auto start = std::chrono::steady_clock::now();
    for (bool exposed = false;
         !exposed && std::chrono::steady_clock::now() - start < std::chrono::seconds(5);)
    {
        display::Event e;
        while (s->driver->Poll(e))
            exposed |= e.kind == display::Event::Kind::Expose;
        if (!exposed)
            s->driver->Wait(20);
    }
    if (memory == Memory::Driver)
    {
        s->shared = s->driver->AllocSurface(s->window, kWidth, kHeight);
        if (!s->shared)
            return nullptr;
        s->frame = s->shared->Pixels();
    }
    else
    {
        s->own.Resize(kWidth, kHeight);
        s->frame = s->own;
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            s->frame.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 0x010203 + y * 0x030201);
    return s;
}

void Present(benchmark::State& state, bool shm, Memory memory, display::Rect dirty)
{
    std::unique_ptr<Screen> s = OpenScreen(shm, memory);
    if (!s)
    {
        state.SkipWithError(shm ? "no X server with shared memory (Xvfb missing?)"
                                : "no X server (Xvfb missing?)");
        return;
    }
    const int64_t bytes = static_cast<int64_t>(dirty.Width()) * dirty.Height() * 4;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        s->driver->Present(s->window, s->frame, dirty);
        s->driver->Sync();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double memcpySpeed = MemcpyBytesPerSecond();
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["memcpy%"] =
        100.0 * static_cast<double>(state.iterations() * bytes) / seconds / memcpySpeed;
}

constexpr display::Rect kFullHd{0, 0, kWidth, kHeight};
// Small dirty parts, as a caret, a button or a brush stroke make them.
display::Rect Dirty(int side)
{
    return {800, 400, 800 + side, 400 + side};
}

void BM_PresentFullHdShm(benchmark::State& state)
{
    Present(state, true, Memory::Driver, kFullHd);
}
void BM_PresentFullHdShmCopied(benchmark::State& state)
{
    Present(state, true, Memory::Own, kFullHd);
}
void BM_PresentFullHdPutImage(benchmark::State& state)
{
    Present(state, false, Memory::Own, kFullHd);
}
void BM_PresentDirtyShm(benchmark::State& state)
{
    Present(state, true, Memory::Driver, Dirty(static_cast<int>(state.range(0))));
}
void BM_PresentDirtyShmCopied(benchmark::State& state)
{
    Present(state, true, Memory::Own, Dirty(static_cast<int>(state.range(0))));
}
void BM_PresentDirtyPutImage(benchmark::State& state)
{
    Present(state, false, Memory::Own, Dirty(static_cast<int>(state.range(0))));
}

} // namespace

BENCHMARK(BM_PresentFullHdShm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresentFullHdShmCopied)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresentFullHdPutImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresentDirtyShm)
    ->Arg(32)
    ->Arg(64)
    ->Arg(96)
    ->Arg(128)
    ->Arg(192)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_PresentDirtyShmCopied)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentDirtyPutImage)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();
