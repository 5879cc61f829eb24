// Overlays over a picture window, as the window redraws them: a 1920 x 1080 window at 100 % over a
// 6000 x 4000 photo whose composed picture the view keeps in its back buffer.
// - A pointer move with the zoom tool's rubber band: the band's new corner, the area it invalidates
//   (checked to be the union of the old and the new band; its pixels counted) redrawn from the back
//   buffer with the band inverted over it. Goal: under 10 ms per move.
// - The outline of a 200-pixel brush tip at zoom 20 (a 4000-pixel outline, 40 blocks of the window)
//   redrawn over the whole window. Goal: under 16 ms. Beside it, one block drawn by walking the whole
//   scaled tip, as the outline did before it walked only the block's rows and columns.
#include "BrushOutlineOvOb.h"
#include "Layer.h"
#include "MonitorGammaTable.h"
#include "OverlayView.h"
#include "Picture.h"
#include "PictureView.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "RectOvOb.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
const GPoint kClient(1920, 1080);

BV::Picture& Photo()
{
    static std::unique_ptr<BV::Picture> picture;
    if (picture)
        return *picture;
    testenv::UsePixelMemory();
    picture = std::make_unique<BV::Picture>(GPoint(kPictureWidth, kPictureHeight));
    BV::Layer& layer = *picture->GetLayer(0);
    for (int y = 0; y < kPictureHeight; ++y)
    {
        uint32_t* row = layer.GetPixels()->GetPixelPtr(0, y);
        for (int x = 0; x < kPictureWidth; ++x)
        {
            uint32_t noise = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
            noise ^= noise >> 13;
            row[x] = 0xFF000000u | uint32_t((x / 24 + (noise & 15)) & 0xFF) << 16 |
                     uint32_t((y / 12 + (noise >> 4 & 15)) & 0xFF) << 8 | uint32_t((x / 20 + y / 30) & 0xFF);
        }
    }
    return *picture;
}

// The picture window as the overlays see it, gathering what they invalidate as the window does.
class BenchWindow : public OverlayView
{
  public:
    BenchWindow(double zoom, const GPoint& scroll) : m_zoom(zoom), m_scroll(scroll), m_destination(kClient)
    {
        BuildGammaTables(false, 1.0, 1.0, 1.0);
        m_view.ResizeBackBuffer(kClient);
        m_view.SetWorkerPool(nullptr);
        m_request.picture = &Photo();
        m_request.clientSize = kClient;
        m_request.zoom = zoom;
        m_request.scrollOffset = scroll;
        m_request.destinationMap = &m_destination;
        m_request.overlayLists = &m_lists;
        m_lists.push_back(&m_overlays);
        // The composed picture into the back buffer once, as the window's first painting does.
        m_request.clipRect = GRect::FromSize(kClient);
        m_view.RenderFrame(m_request);
    }

    double GetZoom() const override { return m_zoom; }
    GPoint PictureToWindow(const GPoint& p) const override
    {
        return PictureToWindow(double(p.x), double(p.y));
    }
    GPoint PictureToWindow(double x, double y) const override
    {
        return GPoint(int(x * m_zoom - m_scroll.x), int(y * m_zoom - m_scroll.y));
    }
    GRect PictureRectToWindow(const GRect& r, bool widen) const override
    {
        const GPoint a = PictureToWindow(GPoint(r.left, r.top)),
                     b = PictureToWindow(GPoint(r.right, r.bottom));
        if (a == b)
            return GRect(0, 0, 0, 0);
        return widen ? GRect(a.x - 1, a.y - 1, b.x + 2, b.y + 2) : GRect(a.x, a.y, b.x, b.y);
    }
    void InvalidateWindowRect(const GRect& window) override
    {
        const GRect clipped = window.Intersect(GRect::FromSize(kClient));
        m_damaged = m_damaged.IsEmpty() ? clipped : m_damaged.Union(clipped);
    }

    void Show(OverlayObject& overlay)
    {
        overlay.SetView(this);
        m_overlays.push_back(&overlay);
    }
    // The damaged area redrawn from the back buffer with the overlays; its pixel count.
    int64_t Flush()
    {
        const GRect damaged = m_damaged;
        m_damaged = GRect();
        if (damaged.IsEmpty())
            return 0;
        m_request.clipRect = damaged;
        m_view.RenderSelection(m_request);
        return int64_t(damaged.right - damaged.left) * (damaged.bottom - damaged.top);
    }
    void InvalidateAll() { m_damaged = GRect::FromSize(kClient); }
    const GRect& GetDamaged() const { return m_damaged; }

  private:
    double m_zoom;
    GPoint m_scroll;
    PictureView m_view;
    PixMapARGB32 m_destination;
    ViewRequest m_request;
    OverlayObjectVector m_overlays;
    OverlayObjectVectors m_lists;
    GRect m_damaged;
};

void BM_ZoomRubberBandMove(benchmark::State& state)
{
    Photo();
    BenchWindow window(1.0, GPoint(2000, 1500));
    RectOvOb band;
    window.Show(band);
    // Pressed at picture (2100, 1600), window (100, 100); the pointer sways around window (1500, 800).
    band.SetRect(GRect::FromPoint(GPoint(2100, 1600)));
    window.Flush();
    int64_t pixels = 0;
    int step = 0;
    for (auto _ : state)
    {
        const GRect before = band.GetBounds();
        const int dx = step % 2 ? 7 : -7, dy = step % 3 ? 4 : -5;
        ++step;
        const GPoint corner(3500 + dx, 2300 + dy);
        GRect rect = band.GetRect();
        rect.right = corner.x + 1;
        rect.bottom = corner.y + 1;
        band.SetRect(rect);
        const GRect expected = before.IsEmpty() ? band.GetBounds() : before.Union(band.GetBounds());
        if (!(window.GetDamaged() == expected.Intersect(GRect::FromSize(kClient))))
        {
            state.SkipWithError("the move invalidated more or less than the old and new band");
            break;
        }
        pixels += window.Flush();
        benchmark::ClobberMemory();
    }
    state.counters["pixels per move"] =
        benchmark::Counter(double(pixels) / double(std::max<int64_t>(1, step)));
    state.counters["window pixels"] = double(kClient.x) * kClient.y;
}
BENCHMARK(BM_ZoomRubberBandMove)->Unit(benchmark::kMillisecond);

// A round tip of 200 pixels.
const BrushOutlineOvOb::Tip& DiscTip()
{
    static std::vector<uint8_t> bits;
    static BrushOutlineOvOb::Tip tip;
    if (bits.empty())
    {
        constexpr int n = 200;
        bits.resize(size_t(n) * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                bits[size_t(y) * n + x] =
                    (2 * x - n + 1) * (2 * x - n + 1) + (2 * y - n + 1) * (2 * y - n + 1) <= n * n ? 255 : 0;
        tip = BrushOutlineOvOb::Tip{n, bits.data()};
    }
    return tip;
}

BrushOutlineOvOb::Tip CurrentTip()
{
    return DiscTip();
}

void BM_BrushOutline200AtZoom20(benchmark::State& state)
{
    Photo();
    BrushOutlineOvOb::SetToolTipHook(&CurrentTip);
    // The outline's centre at the window's middle: the window shows its left part and crosses
    // every block of the window.
    BenchWindow window(20.0, GPoint(20 * 3000 - 960, 20 * 2000 - 540));
    BrushOutlineOvOb outline;
    window.Show(outline);
    outline.SetPosition(P2D(3000 + 90, 2000));
    window.Flush();
    for (auto _ : state)
    {
        window.InvalidateAll();
        window.Flush();
        benchmark::ClobberMemory();
    }
    BrushOutlineOvOb::SetToolTipHook(nullptr);
    state.SetItemsProcessed(state.iterations() * int64_t(kClient.x) * kClient.y);
}
BENCHMARK(BM_BrushOutline200AtZoom20)->Unit(benchmark::kMillisecond);

// One 256 x 256 block of that outline drawn by walking every row and column of the scaled tip and
// leaving the drawing primitive to skip what lies outside: what each block cost before.
void BM_BrushOutlineWholeTipWalkOneBlock(benchmark::State& state)
{
    testenv::UsePixelMemory();
    const BrushOutlineOvOb::Tip tip = DiscTip();
    PixMapARGB32 block(GPoint(256, 256));
    const int n = tip.size;
    const double zoom = 20;
    const auto T = [&](int64_t r, int64_t c) { return tip.bits[r * n + c] != 0; };
    for (auto _ : state)
    {
        const int64_t step = int64_t(65536 / zoom), S = int64_t(n * zoom), H = int64_t((n & ~1) * zoom * 0.5);
        const int cx = 960 - 1024, cy = 540 - 768;
        for (int64_t k = 0; k < S; ++k)
        {
            const int64_t fy = k * step, r = fy >> 16;
            const int y = int(cy - H + k);
            bool inside = false;
            for (int64_t j = 0; j < S; ++j)
            {
                const int x = int(cx - H + j);
                const int64_t fx = j * step, c = fx >> 16;
                if (!inside)
                {
                    if (T(r, c))
                    {
                        if (j == 0 || !T(r, (fx - step) >> 16))
                            block.InvertPixel(x, y);
                        inside = true;
                    }
                    continue;
                }
                const int64_t c2 = (fx + step) >> 16;
                if (j == S - 1 || k == S - 1)
                {
                    block.InvertPixel(x, y);
                    if (c2 < n && !T(r, c2))
                        inside = false;
                }
                else if (c2 >= n)
                    block.InvertPixel(x, y);
                else if (!T(r, c2))
                {
                    block.InvertPixel(x, y);
                    inside = false;
                }
                else if (fy - step < 0 || ((fy + step) >> 16) >= n || !T((fy - step) >> 16, c) ||
                         !T((fy + step) >> 16, c))
                    block.InvertPixel(x, y);
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BrushOutlineWholeTipWalkOneBlock)->Unit(benchmark::kMillisecond);

// The same block drawn by the outline as it is now.
void BM_BrushOutlineOneBlock(benchmark::State& state)
{
    testenv::UsePixelMemory();
    PixMapARGB32 block(GPoint(256, 256));
    for (auto _ : state)
    {
        BrushOutlineOvOb::DrawOutline(DiscTip(), 20, GPoint(960, 540), block, GPoint(1024, 768));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BrushOutlineOneBlock)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
