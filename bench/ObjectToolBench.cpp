// The object tool on a 4000 x 3000 photo in a 1920 x 1080 window at 100 %, through the tool's own
// handlers as the picture window delivers them, each step followed by the window's repaint of what
// the step changed (the picture's changed area composed anew, the frame drawn over it):
// - moving a 2000 x 2000 object: one pointer move and its repaint. Goal: under 16 ms per move.
// - scaling it by a corner: one move re-renders the object through the new shape and repaints.
//   Goal: under 50 ms per move.
// - the drag-out's two blocks (the layer block and the bitmap) of a 4000 x 3000 object. Goal: under
//   100 ms.
#include "DeformationToolMode.h"
#include "DropSourceBVLayer1Handler.h"
#include "DropSourceDIBHandler.h"
#include "Layer.h"
#include "MonitorGammaTable.h"
#include "Object.h"
#include "Picture.h"
#include "PictureView.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "ToolView.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

const GPoint kClient(1920, 1080);

void Pattern(PixMapARGB32& map, uint32_t seed)
{
    for (int y = 0; y < map.GetHeight(); ++y)
    {
        uint32_t* row = map.GetPixelPtr(0, y);
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) + seed;
            noise ^= noise >> 13;
            row[x] = 0xFF000000u | uint32_t((x / 24 + (noise & 15)) & 0xFF) << 16 |
                     uint32_t((y / 12 + (noise >> 4 & 15)) & 0xFF) << 8 | uint32_t((x / 20 + y / 30) & 0xFF);
        }
    }
}

// A photo with one object of the size at (100, 100), current.
std::unique_ptr<BV::Picture> Photo(const GPoint& objectSize)
{
    testenv::UsePixelMemory();
    auto picture = std::make_unique<BV::Picture>(GPoint(4000, 3000));
    Pattern(*picture->GetLayer(0)->GetPixels(), 1);
    auto* object = new BV::Object(GPoint(100, 100), objectSize, picture.get());
    Pattern(*object->GetPixels(), 2);
    picture->InsertLayer(object, 1);
    picture->SetCurrentLayer(1);
    picture->PushDefaultModalSession();
    return picture;
}

// The picture window as the tool sees it: its flush composes the picture's changed area anew and
// draws the tool's overlays over it, as the window's repaint does.
class BenchWindow : public ToolView
{
  public:
    BenchWindow(BV::Picture& picture, OverlayObjectVector& overlays)
        : m_picture(picture), m_destination(kClient)
    {
        BuildGammaTables(false, 1.0, 1.0, 1.0);
        m_view.ResizeBackBuffer(kClient);
        m_view.SetWorkerPool(nullptr);
        m_request.picture = &picture;
        m_request.clientSize = kClient;
        m_request.zoom = 1.0;
        m_request.destinationMap = &m_destination;
        m_request.overlayLists = &m_lists;
        m_lists.push_back(&overlays);
        m_request.clipRect = GRect::FromSize(kClient);
        m_view.RenderFrame(m_request);
        picture.ClearChangedArea();
    }
    BV::Picture* GetPicture() const override { return &m_picture; }
    double GetZoom() const override { return 1.0; }
    GPoint WindowToPicture(const GPoint& w) const override { return w; }
    GPoint PictureToWindow(const GPoint& p) const override { return p; }
    GPoint PictureToWindow(double x, double y) const override { return GPoint(int(x), int(y)); }
    GRect PictureRectToWindow(const GRect& r, bool widen) const override
    {
        return widen ? GRect(r.left - 1, r.top - 1, r.right + 2, r.bottom + 2) : r;
    }
    void InvalidateWindowRect(const GRect& window) override { Damage(window); }
    void InvalidateRect(const GRect& window) override { Damage(window); }
    void InvalidateAll() override { Damage(GRect::FromSize(kClient)); }
    void FlushDamagedRect() override
    {
        const GRect changed = m_picture.GetChangedArea();
        m_picture.ClearChangedArea();
        if (!changed.IsEmpty())
        {
            // The composed picture of the changed area, then the overlays over the damaged area.
            m_request.clipRect = changed.Intersect(GRect::FromSize(kClient));
            if (!m_request.clipRect.IsEmpty())
                m_view.RenderFrame(m_request);
        }
        if (!m_damaged.IsEmpty())
        {
            m_request.clipRect = m_damaged;
            m_view.RenderSelection(m_request);
            m_damaged = GRect();
        }
    }
    void DrawOverlays() override {}
    void SimulateMouseMove(bool) override {}
    void SetSprayRepeat(bool) override {}
    void ShowLayerMenu(const GPoint&, bool) override {}
    void ShowViewMenu(const GPoint&) override {}
    void SetZoom(double, const GPoint&, bool) override {}
    GPoint GetSkinClientSize() const override { return kClient; }
    GPoint GetScrollPositions() const override { return GPoint(); }
    void ScrollTo(const GPoint&) override {}

  private:
    void Damage(const GRect& r)
    {
        const GRect clipped = r.Intersect(GRect::FromSize(kClient));
        m_damaged = m_damaged.IsEmpty() ? clipped : m_damaged.Union(clipped);
    }

    BV::Picture& m_picture;
    PictureView m_view;
    PixMapARGB32 m_destination;
    ViewRequest m_request;
    OverlayObjectVectors m_lists;
    GRect m_damaged;
};

void BM_MoveObject2000(benchmark::State& state)
{
    std::unique_ptr<BV::Picture> picture = Photo(GPoint(2000, 2000));
    DeformationToolMode tool;
    BenchWindow window(*picture, tool.GetOverlays());
    tool.GetOverlay().SetView(&window);
    tool.Activate(&window);
    tool.OnMouseDown(&window, GPoint(600, 600), GPoint(600, 600), ToolMode::LeftButton, ToolMode::ButtonLeft);
    window.FlushDamagedRect();
    int step = 0;
    for (auto _ : state)
    {
        // The pointer sways a few pixels, as a hand does.
        const GPoint p(600 + (step % 2 ? 6 : -6), 600 + (step % 3 ? 4 : -3));
        ++step;
        tool.OnMouseMove(&window, p, p, ToolMode::LeftButton);
        window.FlushDamagedRect();
        benchmark::ClobberMemory();
    }
    tool.OnMouseUp(&window, GPoint(600, 600), GPoint(600, 600), 0, ToolMode::ButtonLeft);
}
BENCHMARK(BM_MoveObject2000)->Unit(benchmark::kMillisecond);

void BM_ScaleObject2000(benchmark::State& state)
{
    std::unique_ptr<BV::Picture> picture = Photo(GPoint(2000, 2000));
    DeformationToolMode tool;
    BenchWindow window(*picture, tool.GetOverlays());
    tool.GetOverlay().SetView(&window);
    tool.Activate(&window);
    // The bottom-right corner at (2100, 2100) is outside the window: the top-left one is grabbed.
    tool.OnMouseDown(&window, GPoint(100, 100), GPoint(100, 100), ToolMode::LeftButton, ToolMode::ButtonLeft);
    int step = 0;
    for (auto _ : state)
    {
        const GPoint p(100 + 10 * (step % 5), 100 + 8 * (step % 7));
        ++step;
        tool.OnMouseMove(&window, p, p, ToolMode::LeftButton);
        window.FlushDamagedRect();
        benchmark::ClobberMemory();
    }
    tool.OnMouseUp(&window, GPoint(100, 100), GPoint(100, 100), 0, ToolMode::ButtonLeft);
}
BENCHMARK(BM_ScaleObject2000)->Unit(benchmark::kMillisecond);

void BM_DragOutBlocks4000x3000(benchmark::State& state)
{
    std::unique_ptr<BV::Picture> picture = Photo(GPoint(4000, 3000));
    for (auto _ : state)
    {
        bool layerOk = false, dibOk = false;
        DropSourceBVLayer1Handler layer(picture.get(), layerOk);
        DropSourceDIBHandler dib(picture->GetCurrentObject(), dibOk);
        if (!layerOk || !dibOk)
        {
            state.SkipWithError("a block could not be made");
            break;
        }
        benchmark::DoNotOptimize(layer.GetData());
        benchmark::DoNotOptimize(dib.GetData());
    }
}
BENCHMARK(BM_DragOutBlocks4000x3000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
