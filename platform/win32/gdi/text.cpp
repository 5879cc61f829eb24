/*
 * Turns UTF-8 strings into placed glyphs and draws or measures them for a device context. Bytes
 * become characters, characters become a run of glyphs with pen positions, and a painter fills
 * cells, blends glyph coverage and draws lines through a frame that turns text space onto the
 * surface. ExtTextOutA builds its run straight from the characters, while DrawTextA first goes
 * through a layout that handles prefixes, tabs, line breaks, wrapping and ellipses. Both end in
 * the same run painter. The drawing and extent calls realize the font, take the font lock, trim
 * the font and only then collect glyph pointers, holding the lock until they return.
 */
#include "text.h"

#include "error.h"
#include "raster/SurfaceOps.h"
#include "realizedfont.h"
#include "utf8.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

using win32::DCOf;
using win32::DeviceContext;
using win32::Glyph;
using win32::RealizedFont;
using win32::utf8::AppendUtf8;

namespace
{

// ---- Characters ---------------------------------------------------------------------------

struct Char
{
    char32_t cp;
    int byte; // index of its first byte
    int len;  // bytes
};

// UTF-8 to characters; a byte that does not start a valid sequence is the Latin-1 character of
// its value, so no text is lost.
std::vector<Char> DecodeUtf8(const char* text, size_t n)
{
    std::vector<Char> out;
    out.reserve(n);
    const std::string_view s(text, n);
    size_t i = 0;
    while (i < n)
    {
        // The byte's own value is the default, and a decoded length of 0 is raised to 1, so the
        // loop moves on even at a malformed byte. The bytes C3 A9 at index 0 give one character,
        // E9, with byte 0 and len 2.
        char32_t cp = static_cast<unsigned char>(s[i]);
        const size_t len = std::max<size_t>(win32::utf8::DecodeChar(s, i, cp), 1);
        out.push_back(Char{cp, int(i), int(len)});
        i += len;
    }
    return out;
}

// Limits to half the int range, so that two clamped values can still be added in an int without
// overflow. Sums are kept in 64 bits and pass through here only when they are stored.
int ClampInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2));
}

// ---- Runs: glyphs placed along a baseline ---------------------------------------------------

struct RunGlyph
{
    // Borrowed, not owned: it points at what GlyphFor returned or at the static blank in MakeRun.
    // Callers trim the font before they build a run and keep the font lock while they use it.
    const Glyph* glyph;
    int x; // from the run's start
    // Includes the DC's extra spacing, or is the caller's lpDx sum instead, in which case it may
    // be zero or negative.
    int advance;
    bool prefix; // underlined as a '&' prefix
};

struct Run
{
    std::vector<RunGlyph> glyphs;
    // The sum of the advances, not the extent of the inked pixels; a glyph may reach beyond it on
    // either side.
    int width = 0;
};

// Text space: u along the baseline from the run's start, v down from the top of its cell. A
// frame puts it on the surface, turned by the font's escapement.
struct Frame
{
    double ox = 0, oy = 0; // surface point of (0, 0)
    double c = 1, s = 0;   // cosine and sine of the baseline's angle

    // The angle is in radians and counts anticlockwise, although surface y grows downwards; hence
    // the minus sign in Y. At 90 degrees c is 0 and s is 1: the point u = 10, v = 0 lands 10
    // pixels above the origin, and u = 0, v = 10 lands 10 pixels to its right.
    Frame(double x, double y, double angle) : ox(x), oy(y)
    {
        if (angle != 0)
        {
            c = std::cos(angle);
            s = std::sin(angle);
        }
    }
    // The exact comparison works because the constructor leaves c and s at 1 and 0 for a zero
    // angle instead of computing them.
    bool Straight() const { return s == 0 && c == 1; }
    double X(double u, double v) const { return ox + u * c + v * s; }
    double Y(double u, double v) const { return oy - u * s + v * c; }
};

// Tests a coordinate while it still has 64 bits; only after that may it be narrowed to int for the
// raster code.
bool InRange(int64_t v)
{
    return v >= raster::kMinCoord && v <= raster::kMaxCoord;
}

// Writes into the part of a DC's surface that drawing reaches, optionally cut to a rectangle.
class Painter
{
  public:
    // Copies the drawable region, so a painter keeps the clipping that held when it was made. A DC
    // without a surface is accepted here and makes Empty() true, which turns the drawing calls
    // into no-ops.
    Painter(DeviceContext& dc, const std::optional<raster::Rect>& clip) : m_surface(dc.Target())
    {
        const raster::Region& drawable = dc.Drawable();
        m_area = clip ? drawable.Intersect(*clip) : drawable;
    }
    bool Empty() const { return !m_surface || m_surface->IsEmpty() || m_area.IsEmpty(); }

    // Fills the text-space rectangle [u0, u1) × [v0, v1).
    void Fill(const Frame& f, double u0, double v0, double u1, double v1, uint32_t pixel)
    {
        if (Empty() || u1 <= u0 || v1 <= v0)
            return;
        if (f.Straight())
        {
            // Rounds the edges, not the size, so that two rectangles sharing an edge in text space
            // meet on the surface with no gap or overlap. Edges too far out are clamped, which
            // keeps an upright rectangle upright.
            const int64_t l = std::llround(f.ox + u0), t = std::llround(f.oy + v0);
            const int64_t r = std::llround(f.ox + u1), b = std::llround(f.oy + v1);
            const raster::Rect rect = raster::Rect(raster::ClampCoord(l), raster::ClampCoord(t),
                                                   raster::ClampCoord(r), raster::ClampCoord(b));
            raster::FillRegion(*m_surface, m_area.Intersect(rect), pixel);
            return;
        }
        // The corners go round the rectangle in order; any other order would make the polygon
        // cross itself.
        const double us[4] = {u0, u1, u1, u0};
        const double vs[4] = {v0, v0, v1, v1};
        raster::Point pts[4];
        for (int i = 0; i < 4; ++i)
        {
            const int64_t x = std::llround(f.X(us[i], vs[i])), y = std::llround(f.Y(us[i], vs[i]));
            // A turned shape with a corner out of range is dropped whole, since clamping one
            // corner would change its slopes.
            if (!InRange(x) || !InRange(y))
                return;
            pts[i] = raster::Point{int(x), int(y)};
        }
        if (std::optional<raster::Region> shape =
                raster::Region::FromPolygon(pts, raster::FillRule::Alternate))
            raster::FillRegion(*m_surface, shape->Intersect(m_area), pixel);
    }

    // Blends a glyph's coverage in the colour, its top-left pixel at (bx, by).
    void Blend(int64_t bx, int64_t by, const win32::GlyphBitmap& b, uint32_t pixel)
    {
        if (Empty() || !b.coverage || !InRange(bx) || !InRange(by))
            return;
        // The rectangle is the glyph's box cut to the bounds of the drawable area. Within it y -
        // by and x0 - bx cannot be negative or pass the bitmap's size, which the index into the
        // coverage in `span` relies on.
        const raster::Rect r =
            raster::Rect(int(bx), int(by), raster::ClampCoord(bx + b.width), raster::ClampCoord(by + b.rows))
                .Intersect(m_area.Bounds());
        if (r.IsEmpty())
            return;
        const uint32_t sr = (pixel >> 16) & 0xFF, sg = (pixel >> 8) & 0xFF, sb = pixel & 0xFF;
        const auto span = [&](int y, int x0, int x1)
        {
            // Coverage rows lie b.width bytes apart, without padding.
            const uint8_t* cov = b.coverage + size_t(y - by) * size_t(b.width) + size_t(x0 - bx);
            uint32_t* dst = m_surface->Row(y) + x0;
            for (int i = 0, n = x1 - x0; i < n; ++i)
            {
                const uint32_t a = cov[i];
                if (a == 0)
                    continue;
                // Full coverage would give the plain colour through the mix as well; this only
                // spares reading and blending the destination.
                if (a == 255)
                {
                    dst[i] = pixel;
                    continue;
                }
                const uint32_t d = dst[i], na = 255 - a;
                // Weighs one channel by coverage a and the surface by 255 - a. With s = 200, dc =
                // 100 and a = 64, t is 12800 + 19100 + 128 = 32028; adding t >> 8 = 125 and
                // shifting gives 125, the rounded value of 31900 / 255.
                const auto mix = [&](uint32_t s, uint32_t dc)
                {
                    const uint32_t t = s * a + dc * na + 128;
                    return (t + (t >> 8)) >> 8; // t / 255, rounded
                };
                dst[i] = mix(sr, (d >> 16) & 0xFF) << 16 | mix(sg, (d >> 8) & 0xFF) << 8 | mix(sb, d & 0xFF);
            }
        };
        // A plain rectangle equals its bounds, so r is already the exact clip and no spans need to
        // be looked up per row.
        if (m_area.IsRect())
        {
            for (int y = r.top; y < r.bottom; ++y)
                span(y, r.left, r.right);
            return;
        }
        for (int y = r.top; y < r.bottom; ++y)
            for (const raster::Span& s : m_area.SpansAt(y))
            {
                // Spans cover the whole area, so each is cut to the glyph's box before the
                // coverage is indexed.
                const int x0 = std::max(s.left, r.left), x1 = std::min(s.right, r.right);
                if (x0 < x1)
                    span(y, x0, x1);
            }
    }

  private:
    raster::Surface* m_surface;
    raster::Region m_area;
};

// What PaintRun draws of a run. The colours are surface pixels, already converted from the DC's
// colours, and the three switches are independent of each other.
struct PaintStyle
{
    uint32_t text = 0;
    uint32_t bk = 0;
    bool opaque = false;      // fill the cells with the background colour
    bool glyphs = true;       // draw the characters (and the font's lines)
    bool prefixLines = false; // underline the '&'-prefixed characters
};

// FontLock held.
void PaintRun(Painter& painter, RealizedFont& font, const Frame& f, const Run& run, const PaintStyle& st)
{
    const TEXTMETRICA& tm = font.Metrics();
    if (st.opaque && run.width > 0)
        painter.Fill(f, 0, 0, run.width, tm.tmHeight, st.bk);
    // In text space v = 0 is the top of the cell, so the baseline lies tmAscent below it, and the
    // line offsets count from there.
    const int base = tm.tmAscent;
    const int ul = base + font.UnderlineOffset(), ulh = font.UnderlineThickness();
    if (st.glyphs)
    {
        std::vector<uint8_t> scratch;
        for (const RunGlyph& g : run.glyphs)
        {
            if (g.glyph->blank)
                continue;
            // The scratch buffer is shared by the glyphs of the run, so each bitmap is blended
            // before the next one is asked for.
            const win32::GlyphBitmap bm = font.BitmapOf(*g.glyph, scratch);
            // Each pen position is computed from the run's start and rounded on its own, so
            // rounding errors do not build up along a turned line. From the pen, bm.left goes
            // right and bm.top goes up to the bitmap's corner.
            const int64_t penX = std::llround(f.X(g.x, base)), penY = std::llround(f.Y(g.x, base));
            painter.Blend(penX + bm.left, penY - bm.top, bm, st.text);
        }
        if (font.Underline())
            painter.Fill(f, 0, ul, run.width, ul + ulh, st.text);
        if (font.StrikeOut())
        {
            const int so = base + font.StrikeOffset();
            painter.Fill(f, 0, so, run.width, so + font.StrikeThickness(), st.text);
        }
    }
    // Stands outside the glyph branch so that DT_PREFIXONLY, which turns the glyphs off, still
    // gets its underlines.
    if (st.prefixLines)
        for (const RunGlyph& g : run.glyphs)
            if (g.prefix)
                painter.Fill(f, g.x, ul, g.x + g.advance, ul + ulh, st.text);
}

// ---- DrawText layout --------------------------------------------------------------------------

struct DChar
{
    char32_t cp;
    bool prefix;
};
using DLine = std::vector<DChar>;

bool IsBlank(char32_t cp)
{
    return cp == ' ' || cp == '\t';
}

// Breaks DrawText's string into lines and turns lines into runs. Breaking, ellipses and runs all
// take their widths from Advance, so a line that was found to fit is also drawn at that width.
class TextLayout
{
  public:
    // FontLock held while the layout lives.
    TextLayout(RealizedFont& font, UINT format, int extra) : m_font(font), m_format(format), m_extra(extra)
    {
        int tabChars = 8;
        if (m_format & DT_TABSTOP)
        {
            // The tab width in characters takes bits 8 … 15 in place of those flags.
            tabChars = int((m_format >> 8) & 0xFF);
            // The flags sharing these bits, DT_NOCLIP up to DT_END_ELLIPSIS, must not be seen as
            // set. Format 0x0480 means tabs of 4 characters, not DT_CALCRECT. Callers therefore
            // have to go on with Format() and not with the value they passed in.
            m_format &= ~UINT(0xFF00);
            if (tabChars == 0)
                tabChars = 8;
        }
        // At least 1 pixel, as Advance divides by it.
        m_tab = tabChars * std::max<int>(1, font.Metrics().tmAveCharWidth);
    }
    UINT Format() const { return m_format; }

    // The advance of a character standing x pixels from the line's start.
    int Advance(const DChar& ch, int64_t x)
    {
        if (ch.cp == '\t' && (m_format & DT_EXPANDTABS))
        {
            const int64_t pos = std::max<int64_t>(0, x);
            // The distance to the next tab stop, never 0. With stops every 56 pixels, a tab at x =
            // 60 advances 52 to reach 112, and a tab standing exactly at 112 advances a full 56.
            // Extra spacing is not added, or the stop would be missed.
            return int(m_tab - pos % m_tab);
        }
        return m_font.GlyphFor(ch.cp).advance + m_extra;
    }
    // Has to walk from the left, because a tab's advance depends on where it stands.
    int64_t Width(const DLine& line)
    {
        int64_t x = 0;
        for (const DChar& ch : line)
            x += Advance(ch, x);
        return x;
    }
    Run MakeRun(const DLine& line)
    {
        Run run;
        run.glyphs.reserve(line.size());
        int64_t x = 0;
        for (const DChar& ch : line)
        {
            const int adv = Advance(ch, x);
            const Glyph* g = &m_font.GlyphFor(ch.cp);
            // Static because the run keeps a pointer to it after this function has returned.
            static const Glyph kBlank = []
            {
                Glyph b;
                b.blank = true;
                return b;
            }();
            // An expanded tab draws nothing.
            if (ch.cp == '\t' && (m_format & DT_EXPANDTABS))
                g = &kBlank;
            run.glyphs.push_back(RunGlyph{g, ClampInt(x), adv, ch.prefix});
            x += adv;
        }
        run.width = ClampInt(x);
        return run;
    }

    // Works in stages: prefixes are resolved, the text is split at line breaks, paragraphs are
    // wrapped to `width`, and lines that are still too wide get an ellipsis if asked for. Prefixes
    // go first so that a '&' takes up no width. The result has at least one line, which is empty
    // for empty text.
    std::vector<DLine> Lines(const char* text, size_t len, int64_t width, bool ellipsize)
    {
        const std::vector<Char> chars = DecodeUtf8(text, len);
        DLine items;
        items.reserve(chars.size());
        const bool prefixes = !(m_format & DT_NOPREFIX);
        for (size_t i = 0; i < chars.size(); ++i)
        {
            if (prefixes && chars[i].cp == '&')
            {
                if (i + 1 >= chars.size())
                    break; // a lone '&' at the end shows nothing
                ++i;
                // "&File" yields a marked 'F', and "&&" yields one unmarked '&'. The mark is set
                // even under DT_HIDEPREFIX, which only suppresses the line when painting.
                items.push_back(DChar{chars[i].cp, chars[i].cp != '&'});
                continue;
            }
            items.push_back(DChar{chars[i].cp, false});
        }

        std::vector<DLine> paragraphs;
        // Here CR and LF stay in the line as ordinary characters.
        if (m_format & DT_SINGLELINE)
            paragraphs.push_back(std::move(items));
        else
        {
            DLine cur;
            bool broke = false;
            for (size_t i = 0; i < items.size(); ++i)
            {
                const char32_t cp = items[i].cp;
                if (cp == '\r' || cp == '\n')
                {
                    // CR LF is one break.
                    if (cp == '\r' && i + 1 < items.size() && items[i + 1].cp == '\n')
                        ++i;
                    paragraphs.push_back(std::move(cur));
                    cur.clear();
                    broke = true;
                    continue;
                }
                broke = false;
                cur.push_back(items[i]);
            }
            // A break at the very end starts no further line.
            if (!broke || paragraphs.empty())
                paragraphs.push_back(std::move(cur));
        }

        std::vector<DLine> lines;
        for (DLine& p : paragraphs)
        {
            if ((m_format & DT_WORDBREAK) && !(m_format & DT_SINGLELINE))
                Wrap(p, width, lines);
            else
                lines.push_back(std::move(p));
        }
        if (ellipsize && (m_format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)))
            for (DLine& line : lines)
                if (Width(line) > width)
                    Ellipsize(line, width);
        return lines;
    }

  private:
    // Greedy word wrap: lines break at blanks, which then vanish; a word wider than the line
    // stays whole (and overflows) unless DT_EDITCONTROL breaks it.
    void Wrap(const DLine& p, int64_t width, std::vector<DLine>& lines)
    {
        size_t start = 0;
        const size_t n = p.size();
        // The body runs once even for an empty paragraph, so that a blank line in the text keeps
        // its place.
        do
        {
            int64_t x = 0;
            size_t breakAt = start; // the start of the last blank run after a word
            size_t i = start;
            size_t end = n, next = n;
            while (i < n)
            {
                const int adv = Advance(p[i], x);
                if (IsBlank(p[i].cp))
                {
                    // Only a blank directly after a word of this line counts, so leading blanks
                    // never offer a break that would leave an empty line.
                    if (i > start && !IsBlank(p[i - 1].cp))
                        breakAt = i;
                    // Blanks are not tested against the width, so trailing ones may stick out
                    // without causing a wrap.
                    x += adv;
                    ++i;
                    continue;
                }
                // The test i > start lets each line take at least one character however narrow the
                // rectangle is; without it DT_EDITCONTROL could loop for ever.
                if (x + adv > width && i > start)
                {
                    if (breakAt > start)
                    {
                        // With 10 pixels a character and width 55, "aa bb cc" overflows at the
                        // first 'c'. The last break is at index 5, so the line is "aa bb" and the
                        // next one starts at index 6, past the blank.
                        end = breakAt;
                        next = breakAt;
                        while (next < n && IsBlank(p[next].cp))
                            ++next;
                        break;
                    }
                    if (m_format & DT_EDITCONTROL)
                    {
                        end = next = i;
                        break;
                    }
                }
                // Also reached by an overlong word with nowhere to break: it runs on, and the line
                // ends at the blank after it once another word follows.
                x += adv;
                ++i;
            }
            lines.emplace_back(p.begin() + ptrdiff_t(start), p.begin() + ptrdiff_t(end));
            start = next;
        } while (start < n);
    }

    // How many leading characters of `line` fit in `avail` pixels.
    size_t FitPrefix(const DLine& line, int64_t avail)
    {
        int64_t x = 0;
        size_t k = 0;
        while (k < line.size())
        {
            const int adv = Advance(line[k], x);
            if (x + adv > avail)
                break;
            x += adv;
            ++k;
        }
        return k;
    }

    // Called for lines wider than `width`. The path form comes first, then the word form, then the
    // plain cut at the end; a line without a separator falls through from the first. The dots are
    // added even where they do not fit themselves.
    void Ellipsize(DLine& line, int64_t width)
    {
        const DLine dots(3, DChar{'.', false});
        const int64_t dotsWidth = Width(dots);
        const auto endEllipsis = [&](DLine& l)
        {
            const size_t k = FitPrefix(l, width - dotsWidth);
            l.resize(k);
            l.insert(l.end(), dots.begin(), dots.end());
        };
        if (m_format & DT_PATH_ELLIPSIS)
        {
            // Keep as much as possible of the last path part: cut the middle.
            size_t sep = line.size();
            for (size_t i = line.size(); i-- > 0;)
                if (line[i].cp == '/' || line[i].cp == '\\')
                {
                    sep = i;
                    break;
                }
            if (sep < line.size())
            {
                DLine head(line.begin(), line.begin() + ptrdiff_t(sep));
                const DLine tail(line.begin() + ptrdiff_t(sep), line.end());
                // The tail keeps its separator. At 10 pixels a character and width 140,
                // "C:\dir\file.txt" has a tail of 90 and dots of 30, which leaves 20 for the head:
                // "C:...\file.txt".
                head.resize(FitPrefix(head, width - dotsWidth - Width(tail)));
                head.insert(head.end(), dots.begin(), dots.end());
                head.insert(head.end(), tail.begin(), tail.end());
                line = std::move(head);
                // If the last part alone is too wide, the head is already empty and only cutting
                // the end can help.
                if ((m_format & DT_END_ELLIPSIS) && Width(line) > width)
                    endEllipsis(line);
                return;
            }
        }
        if (m_format & DT_WORD_ELLIPSIS)
        {
            // Cut at the end of the last whole word that fits; a first word too wide is cut inside.
            size_t k = FitPrefix(line, width - dotsWidth);
            // If 7 characters of "open file now" fit, the cut falls inside "file": j steps back to
            // 5, then over the blank to 4, giving "open...". When the cut lands on a blank, the
            // word before it is complete and stays.
            size_t j = k;
            if (j < line.size() && !IsBlank(line[j].cp))
                while (j > 0 && !IsBlank(line[j - 1].cp))
                    --j;
            while (j > 0 && IsBlank(line[j - 1].cp))
                --j;
            line.resize(j > 0 ? j : k);
            line.insert(line.end(), dots.begin(), dots.end());
            return;
        }
        endEllipsis(line);
    }

    RealizedFont& m_font;
    UINT m_format;
    int m_extra;
    int m_tab = 8;
};

// The byte count of a string argument, where -1 means NUL-terminated. Null text is accepted as
// empty with a count of 0 or -1; a null with a positive count, or any other negative count, gives
// nullopt.
std::optional<size_t> TextLength(LPCSTR text, int count)
{
    if (count == -1)
        return text ? std::strlen(text) : 0;
    if (count < 0 || (count > 0 && !text))
        return std::nullopt;
    return size_t(count);
}

// The glyph run of a plain string, FontLock held. lpDx (stride entries a byte) replaces the
// advances when given.
Run PlainRun(RealizedFont& font, const std::vector<Char>& chars, const INT* lpDx, int stride, int extra)
{
    Run run;
    run.glyphs.reserve(chars.size());
    int64_t x = 0;
    for (const Char& ch : chars)
    {
        const Glyph& g = font.GlyphFor(ch.cp);
        int64_t adv = g.advance + extra;
        if (lpDx)
        {
            adv = 0;
            // The caller's entries replace both the glyph's advance and the extra spacing. A
            // two-byte character with entries 4 and 5 advances 9. With a stride of 2 the
            // horizontal entry of each pair is the one read.
            for (int b = 0; b < ch.len; ++b)
                adv += lpDx[size_t(ch.byte + b) * size_t(stride)];
        }
        run.glyphs.push_back(RunGlyph{&g, ClampInt(x), ClampInt(adv), false});
        x += adv;
    }
    run.width = ClampInt(x);
    return run;
}

// The font ExtTextOut draws with: under a mapping that scales, the selected font's height and
// width are logical units, as Windows realizes them, so the font is made at their device size.
std::shared_ptr<RealizedFont> RealizeForOutput(const DeviceContext& dc)
{
    HGDIOBJ selected = dc.State().font.Get();
    const win32::FontObject* object = selected ? win32::FontOf(static_cast<HFONT>(selected)) : nullptr;
    if (!dc.IsScaled() || !object)
        return win32::RealizeDCFont(selected);
    LOGFONTA lf = object->Description();
    const LONG height = lf.lfHeight;
    const LONG device = dc.LengthToDeviceY(height < 0 ? -height : height);
    // The sign is kept because it tells character height (negative) from cell height (positive). A
    // height of 0 asks for the default size, so a small font that scales down to nothing is held
    // at 1 instead.
    lf.lfHeight = height < 0 ? -std::max<LONG>(1, device) : (height > 0 ? std::max<LONG>(1, device) : 0);
    // A width of 0 asks for the font's natural proportions, so it is passed on, and other widths
    // are kept from rounding to it.
    lf.lfWidth = lf.lfWidth ? std::max<LONG>(1, dc.LengthToDeviceX(lf.lfWidth)) : 0;
    return RealizedFont::Get(lf);
}

// Logical advances in device pixels: each character's end is mapped, so the rounding of the
// advances never adds up along the line.
std::vector<INT> AdvancesToDevice(const DeviceContext& dc, const INT* lpDx, UINT count, int stride)
{
    std::vector<INT> out(size_t(count) * size_t(stride), 0);
    const int64_t vx = dc.State().viewportExt.cx;
    const int64_t wx = dc.State().windowExt.cx;
    const int64_t vy = dc.State().viewportExt.cy;
    const int64_t wy = dc.State().windowExt.cy;
    const auto map = [](int64_t v, int64_t num, int64_t den)
    {
        if (den == 0)
            return int64_t(0);
        // Signs of the extents are dropped: an axis that the mapping flips must not turn the
        // advances round. Halves round away from zero, and a zero extent maps everything to 0.
        const int64_t p = v * (num < 0 ? -num : num);
        const int64_t q = den < 0 ? -den : den;
        return p >= 0 ? (p + q / 2) / q : -((-p + q / 2) / q);
    };
    // Horizontal entries (k = 0) use the x extents, and the vertical ones of ETO_PDY pairs use the
    // y extents, each with its own running sum.
    for (int k = 0; k < stride; ++k)
    {
        int64_t logical = 0;
        int64_t previous = 0;
        for (UINT i = 0; i < count; ++i)
        {
            logical += lpDx[size_t(i) * size_t(stride) + size_t(k)];
            const int64_t device = k == 0 ? map(logical, vx, wx) : map(logical, vy, wy);
            out[size_t(i) * size_t(stride) + size_t(k)] = ClampInt(device - previous);
            previous = device;
        }
    }
    return out;
}

} // namespace

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                 const INT* lpDx)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    // Characters store their byte index as an int, hence the upper limit on the count.
    if ((c > 0 && !lpString) || c > UINT(INT_MAX))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    win32::DCState& state = dc->State();
    const std::shared_ptr<RealizedFont> font = RealizeForOutput(*dc);
    // Held until the function returns, since the run points at the font's glyphs up to the last
    // PaintRun step.
    std::lock_guard<std::recursive_mutex> guard(win32::FontLock());
    font->Trim();

    const int stride = (options & ETO_PDY) ? 2 : 1;
    std::vector<INT> deviceDx;
    if (lpDx && dc->IsScaled())
    {
        deviceDx = AdvancesToDevice(*dc, lpDx, c, stride);
        // From here on lpDx points into deviceDx, which must outlive the building of the run.
        lpDx = deviceDx.data();
    }
    const std::vector<Char> chars = DecodeUtf8(lpString, c);
    const Run run = PlainRun(*font, chars, lpDx, stride, state.textCharacterExtra);
    const TEXTMETRICA& tm = font->Metrics();

    std::optional<raster::Rect> clip;
    if (lprect && (options & (ETO_OPAQUE | ETO_CLIPPED)))
    {
        const raster::Rect r = dc->LogicalToSurface(*lprect).Normalized();
        // Painted before the text and whatever the background mode is. The rectangle is already in
        // surface coordinates, so the frame is the identity.
        if (options & ETO_OPAQUE)
            Painter(*dc, r).Fill(Frame(0, 0, 0), r.left, r.top, r.right, r.bottom,
                                 win32::PixelOf(state.bkColor));
        if (options & ETO_CLIPPED)
            clip = r;
    }

    const UINT align = state.textAlign;
    const POINT ref = (align & TA_UPDATECP) ? state.currentPosition : POINT{x, y};
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. The wider values
    // are therefore compared in full and first; a plain bit test would take centred text for
    // right-aligned.
    int u0 = 0, v0 = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        u0 = -(run.width / 2);
    else if (align & TA_RIGHT)
        u0 = -run.width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        v0 = -tm.tmAscent;
    else if (align & TA_BOTTOM)
        v0 = -tm.tmHeight;

    const POINT at0 = dc->DeviceToSurface(dc->LogicalToDevice(ref));
    const Frame at(at0.x, at0.y, font->Angle());
    // The alignment offset is applied in text space, so it turns with the text: right-aligned text
    // at 90 degrees ends at the reference point, instead of being shifted sideways.
    const Frame f(at.X(u0, v0), at.Y(u0, v0), font->Angle());

    PaintStyle style;
    style.text = win32::PixelOf(state.textColor);
    style.bk = win32::PixelOf(state.bkColor);
    style.opaque = state.bkMode == OPAQUE;
    Painter painter(*dc, clip);
    PaintRun(painter, *font, f, run, style);

    if (align & TA_UPDATECP)
    {
        // The current position moves to the end the text grew towards.
        const int du = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -run.width : run.width;
        state.currentPosition.x = ClampInt(int64_t(ref.x) + std::llround(du * f.c));
        state.currentPosition.y = ClampInt(int64_t(ref.y) - std::llround(du * f.s));
    }
    return TRUE;
}

// ExtTextOut without options, rectangle or advances. The count must be exact: -1 does not stand
// for a terminated string here, as it does in DrawText.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    if (c < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}

namespace win32
{

// Runs the same layout as DrawTextA with the same ellipsis rule, but draws nothing. A bad length
// also gives an empty result, and no error code is set.
std::vector<std::string> DrawTextLines(HDC hdc, LPCSTR text, int count, const RECT& rect, UINT format)
{
    std::vector<std::string> out;
    DeviceContext* dc = DCOf(hdc);
    const std::optional<size_t> len = TextLength(text, count);
    if (!dc || !len)
        return out;
    const std::shared_ptr<RealizedFont> font = RealizeDCFont(dc->State().font.Get());
    std::lock_guard<std::recursive_mutex> guard(FontLock());
    font->Trim();
    TextLayout layout(*font, format, dc->State().textCharacterExtra);
    for (const DLine& line :
         layout.Lines(text, *len, int64_t(rect.right) - rect.left, !(layout.Format() & DT_CALCRECT)))
    {
        std::string s;
        for (const DChar& ch : line)
            AppendUtf8(s, ch.cp);
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace win32

// Lays out first and paints afterwards, as the vertical placement and DT_CALCRECT need the
// finished lines. The DC's text alignment and current position play no part; the format flags
// alone place the text.
int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return 0;
    const std::optional<size_t> len = TextLength(lpchText, cchText);
    if (!lprc || !len)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    win32::DCState& state = dc->State();
    const std::shared_ptr<RealizedFont> font = win32::RealizeDCFont(state.font.Get());
    std::lock_guard<std::recursive_mutex> guard(win32::FontLock());
    font->Trim();

    TextLayout layout(*font, format, state.textCharacterExtra);
    // Takes the format back from the layout, which has removed the tab width that DT_TABSTOP packs
    // into the flag bits.
    format = layout.Format();
    const RECT r = *lprc;
    const int64_t width = int64_t(r.right) - r.left;
    const std::vector<DLine> lines = layout.Lines(lpchText, *len, width, !(format & DT_CALCRECT));
    const TEXTMETRICA& tm = font->Metrics();
    // The external leading counts for the last line too, and so is part of the returned height.
    const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    std::vector<Run> runs;
    runs.reserve(lines.size());
    int maxWidth = 0;
    for (const DLine& line : lines)
    {
        runs.push_back(layout.MakeRun(line));
        maxWidth = std::max(maxWidth, runs.back().width);
    }
    const int total = ClampInt(int64_t(lineHeight) * int64_t(runs.size()));

    if (format & DT_CALCRECT)
    {
        // Left and top stay. Two lines of height 16, the wider one 70 pixels, measured from (10,
        // 10) give right 80 and bottom 42, and the call returns 32.
        lprc->right = ClampInt(int64_t(r.left) + maxWidth);
        lprc->bottom = ClampInt(int64_t(r.top) + total);
        return total;
    }

    int64_t top = r.top;
    const bool single = format & DT_SINGLELINE;
    // Vertical placement applies to single lines only. In a rectangle from 0 to 100 a line of
    // height 16 starts at 42, and the call returns 58. A line taller than the rectangle starts
    // above its top.
    if (single && (format & DT_VCENTER))
        top = r.top + (int64_t(r.bottom) - r.top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = int64_t(r.bottom) - lineHeight;

    std::optional<raster::Rect> clip;
    if (!(format & DT_NOCLIP))
        clip = dc->LogicalToSurface(r).Normalized();
    Painter painter(*dc, clip);
    PaintStyle style;
    style.text = win32::PixelOf(state.textColor);
    style.bk = win32::PixelOf(state.bkColor);
    style.glyphs = !(format & DT_PREFIXONLY);
    // DT_PREFIXONLY draws over text that is already there, so it must not fill the cells.
    style.opaque = state.bkMode == OPAQUE && style.glyphs;
    style.prefixLines = !(format & (DT_NOPREFIX | DT_HIDEPREFIX));
    for (size_t i = 0; i < runs.size(); ++i)
    {
        const int64_t y = top + int64_t(i) * lineHeight;
        // An edit control shows no line that is only partly visible.
        if ((format & DT_EDITCONTROL) && i > 0 && y + lineHeight > r.bottom)
            break;
        int64_t x = r.left;
        // For a run wider than the rectangle the offset is negative: it sticks out on both sides
        // when centred, and on the left when right-aligned.
        if (format & DT_CENTER)
            x = r.left + (width - runs[i].width) / 2;
        else if (format & DT_RIGHT)
            x = int64_t(r.right) - runs[i].width;
        const POINT at = dc->DeviceToSurface(dc->LogicalToDevice(POINT{ClampInt(x), ClampInt(y)}));
        // Each line turns about its own start point, while the start points themselves keep
        // stepping straight down the rectangle.
        PaintRun(painter, *font, Frame(at.x, at.y, font->Angle()), runs[i], style);
    }
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return ClampInt(top + lineHeight - r.top);
    return total;
}

// Measures with the same run that ExtTextOutA draws when it has no lpDx and no scaling. The extra
// spacing counts after the last character as well. With two characters of 10 pixels in "aé", lpnDx
// receives 10, 20, 20, and a limit of 19 fits 1 byte while 20 fits 3.
BOOL GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent, INT* lpnFit, INT* lpnDx,
                           LPSIZE lpSize)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (cchString < 0 || (cchString > 0 && !lpszString) || !lpSize)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::shared_ptr<RealizedFont> font = win32::RealizeDCFont(dc->State().font.Get());
    std::lock_guard<std::recursive_mutex> guard(win32::FontLock());
    font->Trim();
    const std::vector<Char> chars = DecodeUtf8(lpszString, size_t(cchString));
    const Run run = PlainRun(*font, chars, nullptr, 1, dc->State().textCharacterExtra);
    int fit = 0;
    for (size_t i = 0; i < chars.size(); ++i)
    {
        const int end = ClampInt(int64_t(run.glyphs[i].x) + run.glyphs[i].advance);
        if (lpnDx)
            for (int b = 0; b < chars[i].len; ++b)
                lpnDx[chars[i].byte + b] = end;
        // The second test keeps the fit contiguous: after one character fails, a later one cannot
        // count, even if a negative extra brings its end back under the limit. lpnDx is still
        // filled to the end of the string.
        if (end <= nMaxExtent && fit == chars[i].byte)
            fit = chars[i].byte + chars[i].len;
    }
    if (lpnFit)
        *lpnFit = fit;
    lpSize->cx = run.width;
    lpSize->cy = font->Metrics().tmHeight;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    // The limit of 0 has no effect, because no fit is asked for.
    return GetTextExtentExPointA(hdc, lpString, c, 0, nullptr, nullptr, psizl);
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    return GetTextExtentPoint32A(hdc, lpString, c, psizl);
}

// Reports the selected font at its unscaled size, the one DrawText uses, even where ExtTextOut
// would realize a scaled one. A null lptm fails without an error code.
BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !lptm)
        return FALSE;
    *lptm = win32::RealizeDCFont(dc->State().font.Get())->Metrics();
    return TRUE;
}

int GetTextFaceA(HDC hdc, int c, LPSTR lpName)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return 0;
    const std::shared_ptr<RealizedFont> font = win32::RealizeDCFont(dc->State().font.Get());
    const LOGFONTA& lf = font->Description();
    // The name field may be full to its last byte with no terminator, so the length is bounded by
    // the field.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    if (face.empty())
        face = font->Family();
    if (!lpName)
        return int(face.size()) + 1;
    if (c <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // c counts the terminator, so one byte is kept back for it; the check above keeps c - 1 from
    // wrapping. "Arial" with c = 4 is copied as "Ari" and returns 4.
    const size_t n = std::min(face.size(), size_t(c) - 1);
    std::memcpy(lpName, face.data(), n);
    lpName[n] = 0;
    return int(n) + 1;
}

// Stores the flags as given, without checking them. They take effect in ExtTextOutA, where
// TA_UPDATECP also makes the current position replace x and y.
UINT SetTextAlign(HDC hdc, UINT align)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return UINT(GDI_ERROR);
    const UINT old = dc->State().textAlign;
    dc->State().textAlign = align;
    return old;
}

UINT GetTextAlign(HDC hdc)
{
    DeviceContext* dc = DCOf(hdc);
    return dc ? dc->State().textAlign : UINT(GDI_ERROR);
}

// The value is added to each glyph's advance in pixels, unscaled, and may be negative to tighten
// the text. It does not apply to expanded tabs or where lpDx gives the advances.
int SetTextCharacterExtra(HDC hdc, int extra)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return int(0x80000000);
    const int old = dc->State().textCharacterExtra;
    dc->State().textCharacterExtra = extra;
    return old;
}

int GetTextCharacterExtra(HDC hdc)
{
    DeviceContext* dc = DCOf(hdc);
    return dc ? dc->State().textCharacterExtra : int(0x80000000);
}
