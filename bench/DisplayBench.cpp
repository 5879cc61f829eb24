// Presenting a full-HD window on the x11 display (a private Xvfb): through shared memory and
// through XPutImage, the whole window and a small dirty part. Each present waits until the X
// server has the pixels, so the figure is the whole cost of one frame.
#include "X11.h"
#include "XvfbServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace
{

constexpr int kWidth = 1920, kHeight = 1080;

testenv::XvfbServer& Server()
{
    static testenv::XvfbServer server("1920x1080x24");
    return server;
}

struct Screen
{
    std::unique_ptr<display::X11> driver;
    display::NativeId window = 0;
    raster::OwnedSurface frame;
};

// A mapped, exposed window of the full size, on a connection with or without shared memory.
std::unique_ptr<Screen> OpenScreen(bool shm)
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
    s->frame.Resize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            s->frame.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 0x010203 + y * 0x030201);
    return s;
}

void Present(benchmark::State& state, bool shm, display::Rect dirty)
{
    std::unique_ptr<Screen> s = OpenScreen(shm);
    if (!s)
    {
        state.SkipWithError(shm ? "no X server with shared memory (Xvfb missing?)"
                                : "no X server (Xvfb missing?)");
        return;
    }
    for (auto _ : state)
    {
        s->driver->Present(s->window, s->frame, dirty);
        s->driver->Sync();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(dirty.Width()) * dirty.Height() * 4);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PresentFullHdShm(benchmark::State& state)
{
    Present(state, true, {0, 0, kWidth, kHeight});
}
void BM_PresentFullHdPutImage(benchmark::State& state)
{
    Present(state, false, {0, 0, kWidth, kHeight});
}
void BM_PresentDirty256Shm(benchmark::State& state)
{
    Present(state, true, {800, 400, 1056, 656});
}
void BM_PresentDirty256PutImage(benchmark::State& state)
{
    Present(state, false, {800, 400, 1056, 656});
}

} // namespace

BENCHMARK(BM_PresentFullHdShm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresentFullHdPutImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresentDirty256Shm)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentDirty256PutImage)->Unit(benchmark::kMicrosecond)->UseRealTime();
