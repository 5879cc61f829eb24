// A picture window's repaints through the picture view: a 1920 x 1080 window over a 3-layer 6000 x 4000
// picture at 100 %, fitted to the window with high quality, and a scroll by 100 pixels that renders only
// the uncovered band; beside a memcpy of the window's bytes as the floor. The view renders into its back
// buffer, the pixel map the window blits from. Each repaint runs on the shared worker pool (argument 0) and
// on the calling thread alone (argument 1).
#include "Layer.h"
#include "MonitorGammaTable.h"
#include "Object.h"
#include "Picture.h"
#include "PictureView.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "WorkerPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
const GPoint kClient(1920, 1080);

// Photo-like content, so that neither the blend's branches nor the filter see one constant value.
uint32_t PhotoPixel(int x, int y, unsigned seed)
{
    uint32_t noise = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ seed * 97u;
    noise ^= noise >> 13;
    return uint32_t((x / 24 + y / 16 + (noise & 15)) & 0xFF) << 16 |
           uint32_t((x / 12 + seed * 40 + (noise >> 4 & 15)) & 0xFF) << 8 |
           uint32_t((y / 20 + (noise >> 8 & 15)) & 0xFF);
}

// An opaque background, a half-transparent object over all of it, and an object with opaque, partly and
// fully transparent areas: every path of the layer drawing is taken.
BV::Picture& ThreeLayerPicture()
{
    static std::unique_ptr<BV::Picture> picture;
    if (picture)
        return *picture;
    testenv::UsePixelMemory();
    picture = std::make_unique<BV::Picture>(GPoint(kPictureWidth, kPictureHeight));
    const auto fill = [](BV::Layer& layer, uint32_t (*alpha)(int x, int y), unsigned seed)
    {
        for (int y = 0; y < layer.GetHeight(); ++y)
        {
            uint32_t* row = layer.GetPixels()->GetPixelPtr(0, y);
            for (int x = 0; x < layer.GetWidth(); ++x)
                row[x] = alpha(x, y) << 24 | PhotoPixel(x, y, seed);
        }
    };
    fill(
        *picture->GetLayer(0), [](int, int) { return 0xFFu; }, 1);
    auto* veil = new BV::Object(GPoint(0, 0), GPoint(kPictureWidth, kPictureHeight), picture.get());
    fill(
        *veil, [](int, int) { return 0x80u; }, 2);
    picture->InsertLayer(veil, -1);
    auto* patches = new BV::Object(GPoint(0, 0), GPoint(kPictureWidth, kPictureHeight), picture.get());
    fill(
        *patches,
        [](int x, int y) {
            return uint32_t((x / 300 + y / 200) % 3 == 0 ? 0xFF : (x / 300) % 3 == 1 ? 0x40 : 0);
        },
        3);
    picture->InsertLayer(patches, -1);
    return *picture;
}

struct Window
{
    PictureView view;
    ViewRequest request;

    Window(double zoom, bool highQuality, const GPoint& scroll, const benchmark::State& state)
    {
        if (state.range(0) == 1)
            view.SetWorkerPool(nullptr);
        BuildGammaTables(false, 1.0, 1.0, 1.0);
        view.ResizeBackBuffer(kClient);
        request.picture = &ThreeLayerPicture();
        request.clipRect = GRect::FromSize(kClient);
        request.clientSize = kClient;
        request.zoom = zoom;
        request.highQuality = highQuality;
        request.scrollOffset = scroll;
    }
};

double FitZoom()
{
    return std::min(double(kClient.x) / kPictureWidth, double(kClient.y) / kPictureHeight);
}

// The floor: copying the window's bytes once.
void BM_ViewMemcpyWindow(benchmark::State& state)
{
    const size_t bytes = size_t(kClient.x) * size_t(kClient.y) * 4;
    std::vector<unsigned char> from(bytes, 0x5A), to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_ViewMemcpyWindow)->Unit(benchmark::kMillisecond);

// The floor of a fitted repaint with the box filter, which reads every pixel of every layer: one pass
// over the layers' bytes.
void BM_ViewReadAllLayers(benchmark::State& state)
{
    BV::Picture& picture = ThreeLayerPicture();
    for (auto _ : state)
    {
        uint32_t mix = 0;
        for (int i = 0; i < picture.GetLayerCount(); ++i)
        {
            const PixMapARGB32& pixels = *picture.GetLayer(i)->GetPixels(false);
            const uint32_t* p = pixels.GetPixelPtr(0, 0);
            const size_t count = size_t(pixels.GetWidth()) * size_t(pixels.GetSize().y);
            for (size_t j = 0; j < count; ++j)
                mix ^= p[j];
        }
        benchmark::DoNotOptimize(mix);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(picture.GetLayerCount()) * kPictureWidth *
                            kPictureHeight * 4);
}
BENCHMARK(BM_ViewReadAllLayers)->Unit(benchmark::kMillisecond);

// The same pass shared by the worker pool's threads in bands of rows: the floor of a threaded fitted repaint.
void BM_ViewReadAllLayersThreaded(benchmark::State& state)
{
    BV::Picture& picture = ThreeLayerPicture();
    WorkerPool& pool = WorkerPool::Shared();
    constexpr int kBands = 64;
    for (auto _ : state)
    {
        std::vector<uint32_t> mixes(size_t(picture.GetLayerCount()) * kBands);
        pool.Run(mixes.size(),
                 [&](size_t index, unsigned)
                 {
                     const PixMapARGB32& pixels = *picture.GetLayer(int(index / kBands))->GetPixels(false);
                     const int band = int(index % kBands);
                     const int top = pixels.GetSize().y * band / kBands;
                     const int bottom = pixels.GetSize().y * (band + 1) / kBands;
                     const uint32_t* p = pixels.GetPixelPtr(0, top);
                     const size_t count = size_t(pixels.GetWidth()) * size_t(bottom - top);
                     uint32_t mix = 0;
                     for (size_t j = 0; j < count; ++j)
                         mix ^= p[j];
                     mixes[index] = mix;
                 });
        benchmark::DoNotOptimize(mixes.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(picture.GetLayerCount()) * kPictureWidth *
                            kPictureHeight * 4);
}
BENCHMARK(BM_ViewReadAllLayersThreaded)->Unit(benchmark::kMillisecond);

// A full repaint at 100 %, scrolled into the middle of the picture.
void BM_ViewRepaintZoom100(benchmark::State& state)
{
    ThreeLayerPicture();
    Window window(1.0, false, GPoint(2000, 1500), state);
    for (auto _ : state)
    {
        window.view.RenderFrame(window.request);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kClient.x) * kClient.y);
}
BENCHMARK(BM_ViewRepaintZoom100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A full repaint of the whole picture fitted to the window, box-filtered.
void BM_ViewRepaintFitHighQuality(benchmark::State& state)
{
    ThreeLayerPicture();
    Window window(FitZoom(), true, GPoint(0, 0), state);
    for (auto _ : state)
    {
        window.view.RenderFrame(window.request);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kClient.x) * kClient.y);
}
BENCHMARK(BM_ViewRepaintFitHighQuality)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Scrolling by 100 pixels at 100 %, down and back up in turn: the back buffer moves and only the band that
// comes into view is rendered.
void BM_ViewScroll100(benchmark::State& state)
{
    ThreeLayerPicture();
    Window window(1.0, false, GPoint(2000, 1500), state);
    window.view.RenderFrame(window.request);
    int direction = 1;
    for (auto _ : state)
    {
        const int dy = 100 * direction;
        window.request.scrollOffset.y += dy;
        window.view.ScrollBackBuffer(0, -dy);
        window.request.clipRect =
            dy > 0 ? GRect(0, kClient.y - dy, kClient.x, kClient.y) : GRect(0, 0, kClient.x, -dy);
        window.view.RenderFrame(window.request);
        benchmark::ClobberMemory();
        direction = -direction;
    }
}
BENCHMARK(BM_ViewScroll100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
