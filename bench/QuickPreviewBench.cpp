// A slider move of a live effect to the first updated picture window, on a 6000 x 4000 photo
// fitted to a 1920 x 1080 window: 50 moves of Add noise's Amount, median and worst. Beside it the
// path without the quick preview, as the window updated before it: the parameter timer's 350 ms
// (added, not waited), then the whole layer rendered through the effect and the window repainted.
#include "EffectQuickPreview.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FxAddNoise.h"
#include "GParamSet.h"
#include "Headless.h"
#include "Layer.h"
#include "MonitorGammaTable.h"
#include "Picture.h"
#include "PictureView.h"
#include "PixelMemory.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

constexpr int kW = 6000;
constexpr int kH = 4000;
const GPoint kClient(1920, 1080);
constexpr int kMoves = 50;
constexpr double kParamsTimerMs = 350;

void Report(const char* name, std::vector<double> ms, double added)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-46s median %8.1f ms   90 %% %8.1f ms   worst %8.1f ms   (%zu moves)\n", name,
                ms[ms.size() / 2] + added, ms[ms.size() * 9 / 10] + added, ms.back() + added, ms.size());
}

std::vector<double> Time(const std::function<void(int)>& move)
{
    std::vector<double> ms;
    for (int i = 0; i < kMoves; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        move(i);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return ms;
}

} // namespace

int main()
{
    display::UseHeadless();
    testenv::UsePixelMemory();
    BuildGammaTables(false, 1.0, 1.0, 1.0);
    BV::Picture picture(GPoint(kW, kH));
    BV::Layer& layer = *picture.GetLayer(0);
    for (int y = 0; y < kH; ++y)
    {
        uint32_t* row = layer.GetPixels()->GetPixelPtr(0, y);
        for (int x = 0; x < kW; ++x)
            row[x] = 0xFF000000u | uint32_t((x / 24 + y / 16) & 0xFF) << 16 | uint32_t(x / 12 & 0xFF) << 8 |
                     uint32_t(y / 20 & 0xFF);
    }
    EffectSrv service(GetLibraryEffects());
    auto* noise = dynamic_cast<FxAddNoise*>(service.CreateEffect(kEffectIdAddNoise, true, -1));
    if (!noise || !layer.AttachEffect(noise, 0))
    {
        std::printf("no Add noise\n");
        return 1;
    }
    layer.ApplyEffectToAll();

    const double zoom = std::min(double(kClient.x) / kW, double(kClient.y) / kH);
    PictureView view;
    view.ResizeBackBuffer(kClient);
    ViewRequest request;
    request.picture = &picture;
    request.clientSize = kClient;
    request.zoom = zoom;
    request.clipRect = GRect::FromSize(kClient);
    view.RenderFrame(request);
    const PictureView::Mapping mapping = PictureView::MakeMapping(zoom, request.scrollOffset);
    std::printf("%d x %d photo, %d x %d window, zoom %.3f\n", kW, kH, kClient.x, kClient.y, zoom);

    // With the quick preview: the sampled pixels through the effect, the changed window area
    // repainted. Once as the program does it, the preview's maps readied as the session starts,
    // once without that, the first move taking fresh memory.
    const auto previewMoves = [&](bool prepared)
    {
        EffectQuickPreview preview(nullptr);
        if (prepared)
            preview.Prepare(layer, mapping, kClient);
        return Time(
            [&](int i)
            {
                noise->Amount = 30 + i % 2 * 40;
                const GRect changed = preview.Render(layer, mapping, kClient);
                request.clipRect = PictureView::PictureToWindow(mapping, changed);
                view.RenderFrame(request);
            });
    };
    const std::vector<double> cold = previewMoves(false);
    const std::vector<double> quick = previewMoves(true);
    // Before it: the undo step's render of the whole layer, then the window repainted.
    const std::vector<double> whole = Time(
        [&](int i)
        {
            noise->Amount = 30 + i % 2 * 40;
            GParamSet params;
            noise->SaveParamsToSet(params);
            layer.SetEffectParams(params);
            request.clipRect = GRect::FromSize(kClient);
            view.RenderFrame(request);
        });
    Report("quick preview: move to updated window", quick, 0);
    Report("  the same without the maps readied", cold, 0);
    std::printf("  first move: %.1f ms readied, %.1f ms without\n", quick.front(), cold.front());
    Report("before (350 ms timer + whole-layer render)", whole, kParamsTimerMs);
    Report("  of which the whole-layer render and repaint", whole, 0);
    layer.DetachEffect(false, false, true);
    return 0;
}
