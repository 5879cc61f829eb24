// Text: TextOut of a 60-character line in the usual dialog sizes, plain and antialiased, and
// the measuring calls the toolkit makes for every label.
#include "windows.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{

// Times single text calls, each repeated on a TextTarget that is set up before the timed loop, so
// making the surface, device context and font isn't measured. The drawing benchmarks write to the
// same spot of that surface again and again.
const char kLine[] = "Brovista renders this sixty-character line of text: 01234567";
// The calls below pass the length as a literal 60, so a changed text must keep it; the subtracted
// 1 is the terminating null.
static_assert(sizeof(kLine) - 1 == 60);

class TextTarget
{
  public:
    TextTarget(LONG height, BYTE quality) : m_surface(800, 80, 0x00FFFFFF)
    {
        m_dc = win32::CreateSurfaceDC(&m_surface, POINT{0, 0}, raster::Region(raster::Rect(0, 0, 800, 80)));
        LOGFONTA lf{};
        // A negative height asks for the character height, a positive one for the whole cell;
        // BM_TextOut60 therefore turns 11 into -11.
        lf.lfHeight = height;
        lf.lfWeight = FW_NORMAL;
        lf.lfQuality = quality;
        std::strcpy(lf.lfFaceName, "Tahoma");
        m_font = CreateFontIndirectA(&lf);
        SelectObject(m_dc, m_font);
        SetBkMode(m_dc, TRANSPARENT);
    }
    ~TextTarget()
    {
        // The context goes first: the font is still selected into it, and GDI doesn't delete a
        // selected object. The surface, a member, outlives both.
        win32::DestroySurfaceDC(m_dc);
        DeleteObject(m_font);
    }
    HDC Dc() const { return m_dc; }

  private:
    raster::OwnedSurface m_surface;
    HDC m_dc;
    HFONT m_font;
};

void BM_TextOut60(benchmark::State& state)
{
    TextTarget t(LONG(-state.range(0)), BYTE(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextOutA(t.Dc(), 4, 4, kLine, 60));
    // Items are characters, so the rate reads as characters per second.
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_TextOut60)
    ->ArgNames({"px", "quality"})
    ->Args({11, ANTIALIASED_QUALITY})
    ->Args({11, NONANTIALIASED_QUALITY})
    ->Args({16, ANTIALIASED_QUALITY})
    ->Args({48, ANTIALIASED_QUALITY});

void BM_OpaqueTextOut60(benchmark::State& state)
{
    TextTarget t(-11, ANTIALIASED_QUALITY);
    SetBkMode(t.Dc(), OPAQUE);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextOutA(t.Dc(), 4, 4, kLine, 60));
}
BENCHMARK(BM_OpaqueTextOut60);

void BM_DrawTextEllipsis60(benchmark::State& state)
{
    TextTarget t(-11, ANTIALIASED_QUALITY);
    for (auto _ : state)
    {
        // The rectangle is 196 pixels wide, about 3.3 for each character, which makes the ellipsis
        // path run.
        RECT r{4, 4, 200, 24};
        benchmark::DoNotOptimize(
            DrawTextA(t.Dc(), kLine, 60, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS));
    }
}
BENCHMARK(BM_DrawTextEllipsis60);

void BM_GetTextExtent60(benchmark::State& state)
{
    TextTarget t(-11, ANTIALIASED_QUALITY);
    SIZE size;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTextExtentPoint32A(t.Dc(), kLine, 60, &size));
}
BENCHMARK(BM_GetTextExtent60);

} // namespace
