// The text tool on a 4000 x 3000 photo in a 1920 x 1080 window at 100 %, through the tool's own
// handlers as the picture window delivers them, each step followed by the window's repaint of what
// the step changed (the picture's changed area composed anew, with the caret drawn over it):
// - one caret blink: the pixels composed are counted. Goal: no more than the caret's rectangles.
//   Beside it the same blink repainting the whole window, as a blink that adds the whole picture to
//   the changed area does.
// - one keystroke (a character typed, or taken back) into a text of 500 characters in ten lines,
//   with its repaint. Goal: within 30 ms.
//   Beside it ImageMagick drawing the same 500 characters on a canvas in one process.
// - the same with letters beyond ASCII (each typed as its UTF-8 bytes, as the window delivers
//   them), beside ImageMagick drawing that text.
#include "BenchScratch.h"
#include "ClipRect.h"
#include "Core.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "Layer.h"
#include "MemSrv.h"
#include "MonitorGammaTable.h"
#include "Picture.h"
#include "PictureView.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "SessionSrv.h"
#include "ShapeRect.h"
#include "TextObject.h"
#include "TextToolMode.h"
#include "ToolView.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <string>

namespace
{

const GPoint kClient(1920, 1080);
constexpr int kLines = 10;
constexpr int kLineLength = 50;
constexpr int kBackspace = 8;

void UseServices()
{
    static MemSrv srv;
    PixMapARGB32::SetMemSrv(&srv);
    PixChannel::SetMemSrv(&srv);
    // The caret is drawn with the negative effect of the effect service.
    static EffectSrv effects(GetLibraryEffects());
    Core::SetEffectSrv(&effects);
    static BV::SessionSrv sessions;
    Core::SetSessionSrv(&sessions);
}

std::unique_ptr<BV::Picture> Photo()
{
    UseServices();
    auto picture = std::make_unique<BV::Picture>(GPoint(4000, 3000));
    PixMapARGB32& map = *picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < map.GetHeight(); ++y)
    {
        uint32_t* row = map.GetPixelPtr(0, y);
        for (int x = 0; x < map.GetWidth(); ++x)
            row[x] = 0xFF000000u | uint32_t((x / 16 + y / 40) & 0xFF) << 16 | uint32_t((y / 12) & 0xFF) << 8 |
                     uint32_t((x + y) / 30 & 0xFF);
    }
    picture->PushDefaultModalSession();
    return picture;
}

// The picture window as the tool sees it: its flush composes the picture's changed area anew (the
// caret over it) into the back buffer and the window, and counts the pixels it composed.
class BenchWindow : public ToolView
{
  public:
    explicit BenchWindow(BV::Picture& picture) : m_picture(picture), m_destination(kClient)
    {
        BuildGammaTables(false, 1.0, 1.0, 1.0);
        m_view.ResizeBackBuffer(kClient);
        m_view.SetWorkerPool(nullptr);
        m_request.picture = &picture;
        m_request.clientSize = kClient;
        m_request.zoom = 1.0;
        m_request.destinationMap = &m_destination;
        m_request.clipRect = GRect::FromSize(kClient);
        m_view.RenderFrame(m_request);
        picture.ClearChangedArea();
    }
    BV::Picture* GetPicture() const override { return &m_picture; }
    double GetZoom() const override { return 1.0; }
    GPoint WindowToPicture(const GPoint& w) const override { return w; }
    GPoint PictureToWindow(const GPoint& p) const override { return p; }
    GPoint PictureToWindow(double x, double y) const override { return GPoint(int(x), int(y)); }
    GRect PictureRectToWindow(const GRect& r, bool) const override { return r; }
    void InvalidateWindowRect(const GRect&) override {}
    void InvalidateRect(const GRect&) override {}
    void InvalidateAll() override {}
    void FlushDamagedRect() override
    {
        const GRect changed = GRect(m_picture.GetChangedArea()).Intersect(GRect::FromSize(kClient));
        m_picture.ClearChangedArea();
        if (changed.IsEmpty())
            return;
        m_request.clipRect = changed;
        m_view.RenderFrame(m_request);
        m_request.clipRect = changed;
        m_view.RenderSelection(m_request);
        composed += int64_t(changed.GetWidth()) * changed.GetHeight();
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

    int64_t composed = 0;

  private:
    BV::Picture& m_picture;
    PictureView m_view;
    PixMapARGB32 m_destination;
    ViewRequest m_request;
};

// Letters beyond ASCII, two and three bytes long in UTF-8.
const char* const kWideLetters[] = {"\xC3\xA4", "\xC3\xB6",     "\xC3\xBC", "\xC3\x9F", "\xC3\xA9",
                                    "\xC3\xA8", "\xC3\xA7",     "\xC5\x82", "\xC5\xBC", "\xC4\x87",
                                    "\xC5\x84", "\xE2\x82\xAC", "\xD0\xB6"};

// The character of the text at the line and column (UTF-8).
std::string Letter(int line, int i, bool wide)
{
    const int k = line * 7 + i;
    if (!wide)
        return std::string(1, char('a' + k % 26));
    return kWideLetters[k % int(std::size(kWideLetters))];
}

// A text being edited at (200, 150), with the characters typed; the caret after the last.
void StartText(TextToolMode& tool, BenchWindow& window, int lines, int lineLength, bool wide = false)
{
    const GPoint at(200, 150);
    tool.OnMouseDown(&window, at, at, ToolMode::LeftButton, ToolMode::ButtonLeft);
    tool.OnMouseUp(&window, at, at, 0, ToolMode::ButtonLeft);
    for (int line = 0; line < lines; ++line)
    {
        if (line > 0)
            tool.OnKeyDown(&window, ToolKeyInfo{13, 1, 0});
        for (int i = 0; i < lineLength; ++i)
            for (char byte : Letter(line, i, wide))
                tool.OnKeyPress(&window, byte);
    }
    window.FlushDamagedRect();
    window.composed = 0;
}

int64_t CaretArea(const BV::TextObject& text)
{
    int64_t area = 0;
    for (const ShapeRect* shape : text.GetCaretShapes())
        area += int64_t(shape->second.x) * shape->second.y;
    return area;
}

void BM_CaretBlink(benchmark::State& state)
{
    std::unique_ptr<BV::Picture> picture = Photo();
    BenchWindow window(*picture);
    TextToolMode tool;
    StartText(tool, window, 1, 20);
    const int64_t caret = CaretArea(*tool.GetEditedObject());
    int64_t blinks = 0;
    for (auto _ : state)
    {
        tool.ToggleCaret();
        ++blinks;
        benchmark::ClobberMemory();
    }
    state.counters["composed_px_per_blink"] = double(window.composed) / double(blinks);
    state.counters["caret_px"] = double(caret);
    picture->PopModalSession(BV::Picture::PopCancel);
}
BENCHMARK(BM_CaretBlink)->Unit(benchmark::kMicrosecond);

// The same blink when it adds the whole picture to the changed area.
void BM_CaretBlinkWholeWindow(benchmark::State& state)
{
    std::unique_ptr<BV::Picture> picture = Photo();
    BenchWindow window(*picture);
    TextToolMode tool;
    StartText(tool, window, 1, 20);
    int64_t blinks = 0;
    for (auto _ : state)
    {
        picture->AddChangedRect(ClipRect(picture->GetRect()));
        tool.ToggleCaret();
        ++blinks;
        benchmark::ClobberMemory();
    }
    state.counters["composed_px_per_blink"] = double(window.composed) / double(blinks);
    picture->PopModalSession(BV::Picture::PopCancel);
}
BENCHMARK(BM_CaretBlinkWholeWindow)->Unit(benchmark::kMillisecond);

void KeystrokeInto500Characters(benchmark::State& state, bool wide)
{
    std::unique_ptr<BV::Picture> picture = Photo();
    BenchWindow window(*picture);
    TextToolMode tool;
    StartText(tool, window, kLines, kLineLength, wide);
    int64_t keys = 0;
    for (auto _ : state)
    {
        // A character typed, then taken back: the text stays at 500 and 501 characters.
        if (keys % 2 == 0)
        {
            if (wide)
            {
                tool.OnKeyPress(&window, '\xC3');
                tool.OnKeyPress(&window, '\xA9');
            }
            else
                tool.OnKeyPress(&window, 'x');
        }
        else
            tool.OnKeyDown(&window, ToolKeyInfo{kBackspace, 1, 0});
        // The picture window repaints after the key as after every event.
        window.FlushDamagedRect();
        ++keys;
        benchmark::ClobberMemory();
    }
    state.counters["composed_px_per_key"] = double(window.composed) / double(keys);
    picture->PopModalSession(BV::Picture::PopCancel);
}

void BM_KeystrokeInto500Characters(benchmark::State& state)
{
    KeystrokeInto500Characters(state, false);
}
BENCHMARK(BM_KeystrokeInto500Characters)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInto500CharactersBeyondAscii(benchmark::State& state)
{
    KeystrokeInto500Characters(state, true);
}
BENCHMARK(BM_KeystrokeInto500CharactersBeyondAscii)->Unit(benchmark::kMillisecond);

// ImageMagick drawing the same ten lines of 50 characters, Liberation Sans at 36 points.
void ImageMagickText500(benchmark::State& state, bool wide)
{
    const std::string& dir = benchscratch::ScratchFolder("text-bench");
    if (dir.empty() || !benchscratch::Run("command -v convert-im6.q16 >/dev/null 2>&1"))
        return state.SkipWithError("convert-im6.q16 is not available");
    // The lines given inline: ImageMagick's policy may refuse to read a text file.
    std::string text;
    for (int line = 0; line < kLines; ++line)
    {
        if (line > 0)
            text += "\\n";
        for (int i = 0; i < kLineLength; ++i)
            text += Letter(line, i, wide);
    }
    // Drawn on a transparent canvas: its label reader refuses a text this long.
    const std::string cmd = "convert-im6.q16 -limit thread 1 -size 1000x460 xc:none -fill '#D11D35' -font "
                            "Liberation-Sans -pointsize 36 -annotate +0+36 '" +
                            text + "' -depth 8 bgra:" + dir + "out.bgra";
    for (auto _ : state)
        if (!benchscratch::Run(cmd))
            return state.SkipWithError("convert-im6.q16 failed");
}

void BM_ImageMagickText500(benchmark::State& state)
{
    ImageMagickText500(state, false);
}
BENCHMARK(BM_ImageMagickText500)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ImageMagickText500BeyondAscii(benchmark::State& state)
{
    ImageMagickText500(state, true);
}
BENCHMARK(BM_ImageMagickText500BeyondAscii)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
