// Text output and measurement: extents against the substitute face's own advances (read with
// FreeType here), DrawText's line breaks, ellipses, prefixes, alignment and tabs, the background
// modes, plain and antialiased glyphs and clipping.
#include "text.h"
#include "bitmap.h"
#include "dc.h"
#include "draw.h"
#include "error.h"
#include "font.h"

#include "TestEnv.h"
#include "raster/SurfaceOps.h"
#include "realizedfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

// Stored as a surface pixel with a zero top byte, because Pixel masks that byte away before
// comparing. The fixture fills the surface with this colour, and Ink counts whatever differs from
// it.
constexpr uint32_t kBackground = 0x00E0E8F0;
// A COLORREF, whose red sits in the low byte, so it goes through win32::PixelOf before it is
// compared with surface pixels.
constexpr COLORREF kInk = RGB(20, 40, 160);

// Bounding box that starts inside out, so the first pixel found sets all four edges without a
// special case. A lone pixel at (5, 7) gives left 5, top 7, right 6, bottom 8; with no pixel at
// all left stays above right, which is what Empty tests.
struct Box
{
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN; // right/bottom exclusive
    bool Empty() const { return left > right; }
};

// The advances FreeType gives for the characters of a file at a pixel size, with the hinting
// GDI's antialiased text uses.
int FreeTypeWidth(const std::string& file, int ppem, const std::u32string& text)
{
    FT_Library lib = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
    // A width of 0 tells FreeType to use the height for both directions.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
    int width = 0;
    for (char32_t c : text)
    {
        EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_DEFAULT), 0);
        // Advances are in 26.6 fixed point, so adding 32 and shifting by 6 rounds to the nearest
        // pixel: 736 (11.5 pixels) becomes 768 >> 6 = 12. The rounding is done per character
        // before summing, so the total is a sum of whole pixel steps.
        width += int((face->glyph->advance.x + 32) >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return width;
}

std::string FcMatchFile(const std::string& pattern)
{
    // The single quotes keep a pattern with a blank, such as Liberation Sans:regular, in one
    // argument, so a pattern must not contain a quote itself. The format prints the path of the
    // matched file and nothing else.
    return testenv::RunCommand("fc-match -f '%{file}' '" + pattern + "'");
}

// Fixture that draws into a 400 by 120 memory surface through a device context and then reads the
// pixels back. Most tests draw one text in two ways, with Clear in between, and compare the two
// Pixels snapshots, so they need no stored reference images. Clear resets the surface only: font,
// alignment, colours, mapping and current position stay in the device context until a test changes
// them.
class TextApi : public ::testing::Test
{
  protected:
    // The clip region covers the whole surface, so drawing is cut only at its edges until a test
    // narrows it.
    TextApi() : m_surface(400, 120, kBackground)
    {
        m_dc = win32::CreateSurfaceDC(&m_surface, POINT{0, 0}, raster::Region(raster::Rect(0, 0, 400, 120)));
        SetTextColor(m_dc, kInk);
        // A fresh GDI device context is opaque. Transparent mode leaves the background between the
        // glyphs alone, and Ink needs that to report the glyphs and not the cell.
        SetBkMode(m_dc, TRANSPARENT);
    }
    ~TextApi() override
    {
        // The device context goes first, so that no font is still selected into it when the fonts
        // are deleted. It also has to go before m_surface, which it draws on; members are
        // destroyed only after this body has run.
        win32::DestroySurfaceDC(m_dc);
        for (HGDIOBJ o : m_objects)
            DeleteObject(o);
    }

    // Creates a font and records it for deletion at the end of the test, but does not select it;
    // Use does both. The tests pass negative heights, which GDI takes as the em height, so -20
    // means 20 pixels per em under MM_TEXT.
    HFONT Font(const char* face, LONG height, BYTE quality = ANTIALIASED_QUALITY, LONG weight = FW_NORMAL,
               bool italic = false, bool underline = false, bool strike = false)
    {
        LOGFONTA lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        lf.lfItalic = italic;
        lf.lfUnderline = underline;
        lf.lfStrikeOut = strike;
        lf.lfQuality = quality;
        // Copies at most 31 characters; the structure was zeroed above, so the name keeps its
        // terminator even when it fills the array.
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        HFONT f = CreateFontIndirectA(&lf);
        EXPECT_NE(f, nullptr);
        m_objects.push_back(f);
        return f;
    }
    HFONT Use(const char* face, LONG height, BYTE quality = ANTIALIASED_QUALITY)
    {
        HFONT f = Font(face, height, quality);
        SelectObject(m_dc, f);
        return f;
    }
    SIZE Extent(const std::string& s)
    {
        // Starts at -1 because 0 is a valid width for empty text; a call that reports success
        // without writing the size would otherwise go unnoticed.
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32A(m_dc, s.data(), int(s.size()), &size));
        return size;
    }
    TEXTMETRICA Metrics()
    {
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(m_dc, &tm));
        return tm;
    }
    // Takes surface coordinates, which no mapping or viewport origin shifts, and does no range
    // check: the caller keeps x and y inside the surface.
    uint32_t Pixel(int x, int y) const { return m_surface.Row(y)[x] & 0xFFFFFF; }
    // The bounds of every pixel that is not the background.
    Box Ink() const
    {
        // The + 1 on right and bottom makes them exclusive, so they compare directly with the
        // edges of a RECT.
        Box b;
        for (int y = 0; y < m_surface.height; ++y)
            for (int x = 0; x < m_surface.width; ++x)
                if (Pixel(x, y) != kBackground)
                {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x + 1);
                    b.bottom = std::max(b.bottom, y + 1);
                }
        return b;
    }
    // Snapshot in row order: pixel (x, y) is at index y * width + x, which the tests that look at
    // single pixels of a snapshot rely on.
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < m_surface.height; ++y)
            for (int x = 0; x < m_surface.width; ++x)
                out.push_back(Pixel(x, y));
        return out;
    }
    void Clear() { raster::FillRect(m_surface, raster::Bounds(m_surface), kBackground); }
    std::set<uint32_t> Colours() const
    {
        const std::vector<uint32_t> p = Pixels();
        return std::set<uint32_t>(p.begin(), p.end());
    }
    // Asks the layout step behind DrawText for its lines as strings, so breaks and ellipses can be
    // checked without reading pixels. The rectangle is passed by value, so the caller's copy keeps
    // its size.
    std::vector<std::string> Lines(const std::string& text, RECT r, UINT format)
    {
        return win32::DrawTextLines(m_dc, text.c_str(), int(text.size()), r, format);
    }

    // Must outlive m_dc, which holds its address.
    raster::OwnedSurface m_surface;
    HDC m_dc = nullptr;
    // Handles deleted by the destructor. Font adds its own; a test that creates a font directly
    // has to add it here.
    std::vector<HGDIOBJ> m_objects;
};

// ---- Measuring -----------------------------------------------------------------------------

TEST_F(TextApi, ExtentIsTheSumOfTheSubstituteFacesAdvances)
{
    // Each case gives a requested face, the fontconfig pattern of the face expected to stand in
    // for it, and the same text twice: as the bytes handed to GDI and as the code points handed to
    // FreeType.
    struct Case
    {
        const char* face;
        const char* pattern;
        int ppem;
        std::string text;
        std::u32string chars;
    };
    // The UTF-8 literal is split before its "e" because a hex escape takes in as many hex digits
    // as follow: \x9F followed by e would be read as one escape, \x9Fe.
    const Case cases[] = {
        {"Arial", "Liberation Sans:regular", 20, "Hello, World!", U"Hello, World!"},
        {"Arial", "Liberation Sans:regular", 11, "The quick brown fox", U"The quick brown fox"},
        {"Times New Roman", "Liberation Serif:regular", 17, "Brovista 5.1", U"Brovista 5.1"},
        {"Courier New", "Liberation Mono:regular", 13, "mono  spaced", U"mono  spaced"},
        {"Tahoma", "DejaVu Sans:book", 15,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         U"Gr\u00FC\u00DFe \u20AC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Use(c.face, -c.ppem);
        const SIZE s = Extent(c.text);
        // Equality holds only if GDI picked the expected file, decoded the bytes to the same
        // characters and added nothing between them, such as kerning.
        EXPECT_EQ(s.cx, FreeTypeWidth(FcMatchFile(c.pattern), c.ppem, c.chars));
        EXPECT_EQ(s.cy, Metrics().tmHeight);
    }
}

// Liberation Sans keeps Arial's advance widths: at one pixel a font unit they show as they are.
TEST_F(TextApi, ArialAdvancesAtOneUnitAPixel)
{
    // The face has 2048 units to the em, so at 2048 pixels per em a width in font units is the
    // width in pixels. The last case below is the plain sum of its five characters, 5575.
    Use("Arial", -2048);
    struct Case
    {
        const char* text;
        LONG width;
    };
    for (const Case& c : {Case{"a", 1139}, Case{"i", 455}, Case{"W", 1933}, Case{"H", 1479}, Case{" ", 569},
                          Case{"aiW H", 1139 + 455 + 1933 + 569 + 1479}})
        EXPECT_EQ(Extent(c.text).cx, c.width) << c.text;
}

TEST_F(TextApi, ExtentsAddUpAndCharacterExtraAddsToEachCharacter)
{
    Use("Arial", -14);
    // All 25 ordered pairs are joined and measured, including a part with itself and with the
    // empty string. The sums hold only if nothing is adjusted where two parts meet.
    const std::string parts[] = {"Layer", " 12", "\xC3\xA9t\xC3\xA9", "WAV", ""};
    for (const std::string& a : parts)
        for (const std::string& b : parts)
            EXPECT_EQ(Extent(a + b).cx, Extent(a).cx + Extent(b).cx) << a << "|" << b;
    EXPECT_EQ(Extent("").cx, 0);
    // Empty text has no width but still has the height of a line.
    EXPECT_EQ(Extent("").cy, Metrics().tmHeight);

    const LONG plain = Extent("abc\xC3\xA9").cx;
    // The setter returns the previous value, 0 in a fresh device context.
    EXPECT_EQ(SetTextCharacterExtra(m_dc, 3), 0);
    EXPECT_EQ(Extent("abc\xC3\xA9").cx, plain + 4 * 3); // four characters, five bytes
    EXPECT_EQ(GetTextCharacterExtra(m_dc), 3);
    SetTextCharacterExtra(m_dc, 0);
}

TEST_F(TextApi, Utf8IsDecodedAndStrayBytesAreLatin1)
{
    Use("Arial", -30);
    // "é" in UTF-8 and the lone byte 0xE9 (not valid UTF-8) are the same character.
    EXPECT_EQ(Extent("\xC3\xA9").cx, Extent("\xE9").cx);
    // Rules out the other way both sides above could agree: the two bytes being measured as two
    // Latin-1 characters.
    EXPECT_NE(Extent("\xC3\xA9").cx, Extent("\xC3").cx + Extent("\xA9").cx);
    // A sequence cut short, an overlong form and a surrogate fall back byte by byte.
    EXPECT_EQ(Extent("\xE2\x82").cx, Extent("\xE2").cx + Extent("\x82").cx);
    // Read as plain bit patterns, C0 AF would give 0x2F, a slash in two bytes, and ED A0 80 would
    // give 0xD800, a surrogate. UTF-8 forbids both, so each byte counts as a character of its own
    // and the widths add up.
    EXPECT_EQ(Extent("\xC0\xAF").cx, Extent("\xC0").cx + Extent("\xAF").cx);
    EXPECT_EQ(Extent("\xED\xA0\x80").cx, Extent("\xED").cx + Extent("\xA0").cx + Extent("\x80").cx);
    // Characters beyond the face come from the fallback face, not as empty boxes of the same width.
    EXPECT_GT(Extent("\xE2\x86\x92").cx, 0); // →

    // Drawn, the stray byte is the very same character.
    for (const char* pair : {"\xE9|\xC3\xA9", "\xA9|\xC2\xA9", "\xFF|\xC3\xBF"})
    {
        const std::string both = pair;
        // The part before the bar is the lone byte, the part after it the UTF-8 form. The bar also
        // ends the hex escape in the literal.
        const std::string stray = both.substr(0, both.find('|')), utf8 = both.substr(both.find('|') + 1);
        Clear();
        TextOutA(m_dc, 10, 10, utf8.c_str(), int(utf8.size()));
        const std::vector<uint32_t> expected = Pixels();
        // Without this, two blank surfaces would pass the comparison below.
        EXPECT_FALSE(Ink().Empty());
        Clear();
        TextOutA(m_dc, 10, 10, stray.c_str(), int(stray.size()));
        EXPECT_EQ(Pixels(), expected) << utf8;
    }
}

TEST_F(TextApi, ExtentExPointGoesByBytes)
{
    Use("Arial", -20);
    // Split before the "b", which is a hex digit and would otherwise join the escape \xA9.
    const std::string s = "a\xC3\xA9"
                          "b"; // a é b: four bytes, three characters
    const LONG a = Extent("a").cx, e = Extent("\xC3\xA9").cx, b = Extent("b").cx;
    // Filled with -1, so an entry the call leaves unwritten fails the checks.
    INT dx[4] = {-1, -1, -1, -1};
    INT fit = -1;
    SIZE size{};
    // The limit equals the width of the first two characters exactly, which tests that the limit
    // itself still fits.
    ASSERT_TRUE(GetTextExtentExPointA(m_dc, s.data(), 4, a + e, &fit, dx, &size));
    // Each entry is the running width up to the end of the character that its byte belongs to.
    // Both bytes of the accented letter therefore hold a + e, and an array sized by bytes is
    // filled completely.
    EXPECT_EQ(dx[0], a);
    EXPECT_EQ(dx[1], a + e);
    EXPECT_EQ(dx[2], a + e);
    EXPECT_EQ(dx[3], a + e + b);
    // The fit is counted in bytes: one for "a" and two for the accented letter.
    EXPECT_EQ(fit, 3);
    // The size covers the whole string whatever the limit was.
    EXPECT_EQ(size.cx, a + e + b);
    ASSERT_TRUE(GetTextExtentExPointA(m_dc, s.data(), 4, a + e - 1, &fit, nullptr, &size));
    // One pixel less drops the accented letter as a whole. The count falls from 3 to 1, never to
    // 2, which would split the character.
    EXPECT_EQ(fit, 1);
    ASSERT_TRUE(GetTextExtentExPointA(m_dc, s.data(), 4, -5, &fit, nullptr, &size));
    EXPECT_EQ(fit, 0);
    EXPECT_FALSE(GetTextExtentExPointA(m_dc, s.data(), 4, 10, &fit, nullptr, nullptr));
}

TEST_F(TextApi, BadInputIsRefused)
{
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32A(m_dc, nullptr, 3, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(m_dc, "abc", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "abc", 3, &size));
    EXPECT_FALSE(TextOutA(m_dc, 0, 0, nullptr, 2));
    EXPECT_FALSE(TextOutA(m_dc, 0, 0, "ab", -2));
    // A null text is refused only when the length says there is something to read; with length 0
    // the call succeeds and draws nothing.
    EXPECT_TRUE(TextOutA(m_dc, 0, 0, nullptr, 0));
    RECT r{0, 0, 100, 20};
    EXPECT_EQ(DrawTextA(m_dc, "abc", 3, nullptr, 0), 0);
    EXPECT_EQ(DrawTextA(m_dc, nullptr, 3, &r, 0), 0);
    EXPECT_EQ(DrawTextA(m_dc, "abc", -2, &r, 0), 0);
    EXPECT_EQ(DrawTextA(nullptr, "abc", 3, &r, 0), 0);
    EXPECT_EQ(SetTextAlign(nullptr, TA_RIGHT), UINT(GDI_ERROR));
    // The refused calls above must not have left any pixels behind.
    EXPECT_EQ(Ink().Empty(), true);
    // Far away positions draw nothing and harm nothing.
    EXPECT_TRUE(TextOutA(m_dc, INT32_MAX - 5, INT32_MIN + 5, "far", 3));
    EXPECT_TRUE(TextOutA(m_dc, INT32_MIN, INT32_MAX, "far", 3));
    EXPECT_TRUE(Ink().Empty());
}

// ---- DrawText ------------------------------------------------------------------------------

// The lines a plain greedy packing of whole words makes, measured word group by word group.
std::vector<std::string> GreedyLines(const std::vector<std::string>& words, LONG width,
                                     const std::function<LONG(const std::string&)>& extent)
{
    // Reference for the line breaks, kept independent of DrawText. A word joins the current line
    // if the joined text, measured whole, is no wider than the limit; otherwise the line is closed
    // and the word opens the next one. The test for an empty line lets a word wider than the limit
    // stand alone and keeps an empty line from being pushed ahead of it.
    std::vector<std::string> lines;
    std::string cur;
    for (const std::string& w : words)
    {
        const std::string candidate = cur.empty() ? w : cur + " " + w;
        if (!cur.empty() && extent(candidate) > width)
        {
            lines.push_back(cur);
            cur = w;
        }
        else
            cur = candidate;
    }
    // The last line is still open when the words run out. An empty word list gives one empty line,
    // as DrawText does for empty text.
    lines.push_back(cur);
    return lines;
}

TEST_F(TextApi, WordBreakMakesTheLinesOfAGreedyPacking)
{
    Use("Arial", -14);
    const std::vector<std::string> words = {"The",  "quick", "brown", "fox", "jumps",
                                            "over", "the",   "lazy",  "dog"};
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const LONG widest = Extent("quick").cx;
    // The widths include an exact fit for "The quick" and one pixel less, where "quick" has to
    // move to the next line, so an off-by-one in the comparison shows. At 1000 the text stays on
    // one line.
    for (LONG width : {widest, Extent("The quick").cx, Extent("The quick").cx - 1, LONG(150), LONG(1000)})
    {
        SCOPED_TRACE(width);
        const std::vector<std::string> expected =
            GreedyLines(words, width, [this](const std::string& s) { return Extent(s).cx; });
        // Only the left, top and right edges matter here: DT_CALCRECT works out the bottom, so a
        // height of 0 is a valid start.
        RECT r{10, 5, 10 + width, 5};
        EXPECT_EQ(Lines(text, r, DT_WORDBREAK | DT_CALCRECT), expected);
        // The result is the line count times the line height. The call also writes the rectangle:
        // left and top stay, the bottom becomes top plus that height, and the right edge moves to
        // the widest line, inwards or outwards.
        const int h = DrawTextA(m_dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT);
        EXPECT_EQ(h, int(expected.size()) * Metrics().tmHeight);
        EXPECT_EQ(r.top, 5);
        EXPECT_EQ(r.bottom, 5 + h);
        LONG maxWidth = 0;
        for (const std::string& line : expected)
            maxWidth = std::max(maxWidth, Extent(line).cx);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right, 10 + maxWidth);
    }
    EXPECT_TRUE(Ink().Empty()); // measuring draws nothing
}

TEST_F(TextApi, WordBreakKeepsLongWordsAndLineBreaks)
{
    Use("Arial", -14);
    const LONG narrow = Extent("ab").cx;
    RECT r{0, 0, narrow, 0};
    // A word wider than the rectangle stays whole and widens the measured rectangle.
    EXPECT_EQ(Lines("ab Brovista cd", r, DT_WORDBREAK | DT_CALCRECT),
              (std::vector<std::string>{"ab", "Brovista", "cd"}));
    DrawTextA(m_dc, "ab Brovista cd", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(r.right, Extent("Brovista").cx);
    // An edit control breaks it.
    const std::vector<std::string> edit =
        Lines("ab Brovista", RECT{0, 0, narrow, 0}, DT_WORDBREAK | DT_EDITCONTROL);
    // "ab" takes the first line and "Brovista", too wide for the rectangle, at least two more. The
    // loop below skips the first line and joins the rest.
    ASSERT_GE(edit.size(), 3u);
    std::string joined;
    for (size_t i = 1; i < edit.size(); ++i)
    {
        EXPECT_LE(Extent(edit[i]).cx, narrow) << edit[i];
        joined += edit[i];
    }
    // The pieces must give back the word exactly, with no character lost, repeated or added at a
    // break.
    EXPECT_EQ(joined, "Brovista");
    // Hard breaks: CR LF, LF and CR each end a line; a break at the very end adds none.
    EXPECT_EQ(Lines("one\r\ntwo\nthree\rfour\n", RECT{0, 0, 500, 0}, DT_CALCRECT),
              (std::vector<std::string>{"one", "two", "three", "four"}));
    // Empty text makes one empty line, not an empty list.
    EXPECT_EQ(Lines("", RECT{0, 0, 500, 0}, DT_CALCRECT), std::vector<std::string>{""});
    // Single line ignores them.
    EXPECT_EQ(Lines("one\ntwo", RECT{0, 0, 500, 0}, DT_SINGLELINE).size(), 1u);
    // Several blanks at a break vanish; blanks that start a paragraph stay.
    EXPECT_EQ(Lines("  aa   bb", RECT{0, 0, Extent("  aa").cx, 0}, DT_WORDBREAK),
              (std::vector<std::string>{"  aa", "bb"}));
}

TEST_F(TextApi, EndEllipsisFitsItsRectangle)
{
    Use("Arial", -16);
    const std::string text = "Brovista edits photographs";
    for (LONG width : {LONG(40), LONG(77), LONG(120), LONG(180)})
    {
        SCOPED_TRACE(width);
        const RECT r{20, 10, 20 + width, 40};
        const std::vector<std::string> lines = Lines(text, r, DT_SINGLELINE | DT_END_ELLIPSIS);
        ASSERT_EQ(lines.size(), 1u);
        const std::string& shown = lines[0];
        // Guards the subtraction below: size() is unsigned, so size() - 3 would wrap for a shorter
        // string.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        const std::string kept = shown.substr(0, shown.size() - 3);
        // What precedes the dots must be an unchanged beginning of the text.
        EXPECT_EQ(text.compare(0, kept.size(), kept), 0);
        EXPECT_LE(Extent(shown).cx, width);
        // The longest such prefix.
        EXPECT_GT(Extent(text.substr(0, kept.size() + 1) + "...").cx, width);

        // Drawn without clipping, the text still stays inside, and looks like the shortened text.
        Clear();
        // A fresh copy, since DrawText takes a rectangle it may write to and r is still needed for
        // the checks.
        RECT rr = r;
        DrawTextA(m_dc, text.c_str(), -1, &rr, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
        const Box ink = Ink();
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.left, r.left);
        EXPECT_LE(ink.right, r.right);
        const std::vector<uint32_t> drawn = Pixels();
        Clear();
        // Drawing the string that Lines returned must give the same picture, which ties the layout
        // result to what DrawText really paints.
        TextOutA(m_dc, r.left, r.top, shown.c_str(), int(shown.size()));
        EXPECT_EQ(Pixels(), drawn);
    }
    // Text that fits is left alone.
    EXPECT_EQ(Lines("short", RECT{0, 0, 300, 20}, DT_SINGLELINE | DT_END_ELLIPSIS),
              std::vector<std::string>{"short"});
    // Measuring keeps the whole text, so callers can see that it overflows.
    RECT calc{0, 0, 40, 20};
    DrawTextA(m_dc, text.c_str(), -1, &calc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(calc.right, Extent(text).cx);
}

TEST_F(TextApi, PathAndWordEllipses)
{
    Use("Arial", -14);
    const std::string path = "/home/user/pictures/holiday/beach.jpg";
    // Room for the first folder, the dots and the file name, with two pixels to spare. The checks
    // below fix only the two ends and the presence of dots, so how much of the middle is dropped
    // stays open.
    const LONG width = Extent("/home/.../beach.jpg").cx + 2;
    const std::vector<std::string> p = Lines(path, RECT{0, 0, width, 20}, DT_SINGLELINE | DT_PATH_ELLIPSIS);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_LE(Extent(p[0]).cx, width);
    // Ten characters, the file name with its slash: the end of the path has to survive.
    EXPECT_EQ(p[0].substr(p[0].size() - 10), "/beach.jpg");
    EXPECT_NE(p[0].find("..."), std::string::npos);
    EXPECT_EQ(p[0].compare(0, 5, "/home"), 0);

    // The word ellipsis cuts after a whole word, the end ellipsis inside one.
    const std::string words = "Adjust colours and levels";
    // Exactly the width that holds part of "levels" and the dots. The end ellipsis can use all of
    // it, while the word ellipsis has to step back to the end of "and", so one width tells the two
    // flags apart.
    const LONG w2 = Extent("Adjust colours and lev...").cx;
    EXPECT_EQ(Lines(words, RECT{0, 0, w2, 20}, DT_SINGLELINE | DT_WORD_ELLIPSIS),
              std::vector<std::string>{"Adjust colours and..."});
    EXPECT_EQ(Lines(words, RECT{0, 0, w2, 20}, DT_SINGLELINE | DT_END_ELLIPSIS),
              std::vector<std::string>{"Adjust colours and lev..."});
    // A first word too wide for the word ellipsis is cut inside.
    const LONG w3 = Extent("Adj...").cx;
    EXPECT_EQ(Lines(words, RECT{0, 0, w3, 20}, DT_SINGLELINE | DT_WORD_ELLIPSIS),
              std::vector<std::string>{"Adj..."});
}

TEST_F(TextApi, PrefixesUnderlineUnlessNoPrefix)
{
    Use("Arial", -20);
    const TEXTMETRICA tm = Metrics();
    RECT r{0, 0, 300, 40};
    EXPECT_EQ(Lines("&File", r, 0), std::vector<std::string>{"File"});
    // Covers three rules at once: a doubled ampersand shows as one, a single one marks the next
    // character and vanishes, and one at the very end vanishes with nothing to mark.
    EXPECT_EQ(Lines("Save && &Quit&", r, 0), std::vector<std::string>{"Save & Quit"});
    EXPECT_EQ(Lines("&File", r, DT_NOPREFIX), std::vector<std::string>{"&File"});
    RECT calc = r;
    DrawTextA(m_dc, "&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, Extent("File").cx);
    calc = r;
    DrawTextA(m_dc, "&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, Extent("&File").cx);

    // The prefixed drawing is the plain one plus a line under the F only.
    DrawTextA(m_dc, "File", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    const std::vector<uint32_t> plain = Pixels();
    Clear();
    DrawTextA(m_dc, "&File", -1, &r, DT_SINGLELINE);
    const std::vector<uint32_t> prefixed = Pixels();
    // The underline may reach only as far as the advance of the marked character.
    const LONG f = Extent("F").cx;
    int changed = 0;
    for (int y = 0; y < m_surface.height; ++y)
        for (int x = 0; x < m_surface.width; ++x)
        {
            const size_t i = size_t(y) * size_t(m_surface.width) + size_t(x);
            if (plain[i] == prefixed[i])
                continue;
            ++changed;
            // The changed pixels have the full text colour, not a blend, so the underline is a
            // solid line.
            EXPECT_EQ(prefixed[i], win32::PixelOf(kInk));
            EXPECT_LT(x, f);
            // The text starts at the origin, so rows compare directly with the metrics: the line
            // lies from row tmAscent to row tmHeight - 1, below the baseline and inside the cell.
            EXPECT_GT(y, tm.tmAscent - 1);
            EXPECT_LT(y, tm.tmHeight);
        }
    // Without this the loop would also pass if no underline were drawn.
    EXPECT_GT(changed, 0);
    // Hidden prefixes draw like plain text.
    Clear();
    DrawTextA(m_dc, "&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(Pixels(), plain);
}

TEST_F(TextApi, DrawTextPlacesLinesLikeTextOut)
{
    Use("Arial", -16);
    const TEXTMETRICA tm = Metrics();
    const std::string text = "Level";
    const LONG w = Extent(text).cx;
    const RECT r{30, 10, 230, 90};
    // x and y say where TextOut has to put the text to match the format; result is the height
    // DrawText must return.
    struct Case
    {
        UINT format;
        LONG x, y;
        int result;
    };
    // The free height is split evenly. With a line height of 18 in this 80 pixel rectangle the
    // text starts at 10 + (80 - 18) / 2 = 41.
    const LONG cy = r.top + (r.bottom - r.top - tm.tmHeight) / 2;
    // The result runs from the top of the rectangle to the bottom of the text, not just over the
    // text: for a line height of 18, centring returns 41 + 18 - 10 = 49 and DT_BOTTOM the full 80.
    // The 200 is the width of the rectangle.
    const Case cases[] = {
        {DT_SINGLELINE, r.left, r.top, tm.tmHeight},
        {DT_SINGLELINE | DT_RIGHT, r.right - w, r.top, tm.tmHeight},
        {DT_SINGLELINE | DT_CENTER, r.left + (200 - w) / 2, r.top, tm.tmHeight},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, r.left + (200 - w) / 2, cy, int(cy + tm.tmHeight - r.top)},
        {DT_SINGLELINE | DT_BOTTOM, r.left, r.bottom - tm.tmHeight, int(r.bottom - r.top)},
        // Vertical placement needs a single line.
        {DT_VCENTER | DT_BOTTOM, r.left, r.top, tm.tmHeight},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Clear();
        TextOutA(m_dc, c.x, c.y, text.c_str(), int(text.size()));
        const std::vector<uint32_t> expected = Pixels();
        Clear();
        RECT rr = r;
        EXPECT_EQ(DrawTextA(m_dc, text.c_str(), -1, &rr, c.format), c.result);
        EXPECT_EQ(Pixels(), expected);
    }
}

TEST_F(TextApi, DrawTextClipsToItsRectangleUnlessNoClip)
{
    Use("Arial", -30);
    // 30 by 15 pixels, too small for a 30 pixel font in both directions, so clipping is needed on
    // the right and at the bottom.
    const RECT r{10, 10, 40, 25};
    RECT rr = r;
    DrawTextA(m_dc, "Clipped text", -1, &rr, DT_SINGLELINE);
    const Box clipped = Ink();
    ASSERT_FALSE(clipped.Empty());
    EXPECT_GE(clipped.left, r.left);
    EXPECT_GE(clipped.top, r.top);
    EXPECT_LE(clipped.right, r.right);
    EXPECT_LE(clipped.bottom, r.bottom);
    Clear();
    DrawTextA(m_dc, "Clipped text", -1, &rr, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(Ink().right, r.right);
    EXPECT_GT(Ink().bottom, r.bottom);
}

TEST_F(TextApi, TabsExpandToEightAverageCharacters)
{
    Use("Arial", -14);
    const TEXTMETRICA tm = Metrics();
    // "ab" ends before this first stop, so the next character begins exactly on it, whatever the
    // width of the text in front.
    const LONG stop = 8 * tm.tmAveCharWidth;
    RECT r{0, 0, 400, 40};
    RECT calc = r;
    DrawTextA(m_dc, "ab\tc", -1, &calc, DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(calc.right, stop + Extent("c").cx);

    DrawTextA(m_dc, "ab\tc", -1, &r, DT_EXPANDTABS);
    const std::vector<uint32_t> drawn = Pixels();
    Clear();
    TextOutA(m_dc, 0, 0, "ab", 2);
    TextOutA(m_dc, stop, 0, "c", 1);
    EXPECT_EQ(Pixels(), drawn);

    // DT_TABSTOP takes the tab width in characters from bits 8 to 15 (which then are no flags:
    // 4 << 8 would otherwise be DT_CALCRECT).
    Clear();
    DrawTextA(m_dc, "ab\tc", -1, &r, DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
    // If bits 8 to 15 were still read as flags, the call would only measure, and this snapshot
    // would be blank and differ from the one below.
    const std::vector<uint32_t> four = Pixels();
    Clear();
    TextOutA(m_dc, 0, 0, "ab", 2);
    TextOutA(m_dc, 4 * tm.tmAveCharWidth, 0, "c", 1);
    EXPECT_EQ(Pixels(), four);
}

// ---- TextOut -------------------------------------------------------------------------------

TEST_F(TextApi, TransparentLeavesTheBackgroundOpaqueFillsTheCell)
{
    Use("Arial", -24);
    const TEXTMETRICA tm = Metrics();
    // The blank gives the cell a stretch with no glyph in it, which opaque mode still has to fill.
    const std::string s = "a i";
    const LONG w = Extent(s).cx;
    const int x0 = 10, y0 = 20;
    const uint32_t bk = win32::PixelOf(RGB(250, 200, 0));
    // Set before the transparent pass on purpose: the first loop checks that this colour turns up
    // nowhere while the mode is transparent.
    SetBkColor(m_dc, RGB(250, 200, 0));

    SetBkMode(m_dc, TRANSPARENT);
    TextOutA(m_dc, x0, y0, s.c_str(), 3);
    int untouchedInCell = 0, ink = 0;
    for (int y = 0; y < m_surface.height; ++y)
        for (int x = 0; x < m_surface.width; ++x)
        {
            // The cell is the text's advance width by the line height, with exclusive right and
            // bottom edges.
            const bool inCell = x >= x0 && x < x0 + w && y >= y0 && y < y0 + tm.tmHeight;
            EXPECT_NE(Pixel(x, y), bk);
            if (!inCell)
                EXPECT_EQ(Pixel(x, y), kBackground) << x << "," << y;
            else if (Pixel(x, y) == kBackground)
                ++untouchedInCell;
            else
                ++ink;
        }
    EXPECT_GT(ink, 0);
    EXPECT_GT(untouchedInCell, w * tm.tmHeight / 2); // most of the cell is the gaps

    Clear();
    SetBkMode(m_dc, OPAQUE);
    TextOutA(m_dc, x0, y0, s.c_str(), 3);
    for (int y = 0; y < m_surface.height; ++y)
        for (int x = 0; x < m_surface.width; ++x)
        {
            const bool inCell = x >= x0 && x < x0 + w && y >= y0 && y < y0 + tm.tmHeight;
            if (inCell)
                EXPECT_NE(Pixel(x, y), kBackground) << x << "," << y;
            else
                EXPECT_EQ(Pixel(x, y), kBackground) << x << "," << y;
        }
    // Opposite corners of the cell, both without ink, show that the fill reaches its first and
    // last pixel.
    EXPECT_EQ(Pixel(x0, y0), bk);
    EXPECT_EQ(Pixel(x0 + w - 1, y0 + tm.tmHeight - 1), bk);
}

TEST_F(TextApi, NonAntialiasedGivesTwoColoursAntialiasedBlends)
{
    Use("Times New Roman", -22, NONANTIALIASED_QUALITY);
    TextOutA(m_dc, 5, 5, "Sharp & round: Qg@", 18);
    // Exactly two colours: each pixel is either untouched or fully in the text colour, with no
    // blend between.
    EXPECT_EQ(Colours(), (std::set<uint32_t>{kBackground, win32::PixelOf(kInk)}));

    for (BYTE q : {BYTE(ANTIALIASED_QUALITY), BYTE(CLEARTYPE_QUALITY), BYTE(DEFAULT_QUALITY)})
    {
        Clear();
        Use("Times New Roman", -22, q);
        TextOutA(m_dc, 5, 5, "Sharp & round: Qg@", 18);
        const std::set<uint32_t> colours = Colours();
        EXPECT_GT(colours.size(), 10u) << int(q);
        // Blends lie between the background and the text colour in every channel.
        for (uint32_t c : colours)
            for (int shift : {0, 8, 16})
            {
                // The three bytes of the pixel are checked one at a time, since each may run up or
                // down from background to text colour.
                const int v = int((c >> shift) & 0xFF);
                const int a = int((kBackground >> shift) & 0xFF),
                          b = int((win32::PixelOf(kInk) >> shift) & 0xFF);
                EXPECT_GE(v, std::min(a, b));
                EXPECT_LE(v, std::max(a, b));
            }
    }
}

TEST_F(TextApi, AlignmentPlacesTheReferencePoint)
{
    Use("Arial", -30);
    const TEXTMETRICA tm = Metrics();
    const LONG w = Extent("HH").cx;
    // TA_BASELINE: "H" stands on the baseline, so its ink ends on the row above y.
    SetTextAlign(m_dc, TA_BASELINE | TA_LEFT);
    // This drawing is the reference that the cases below have to reproduce.
    TextOutA(m_dc, 100, 60, "HH", 2);
    EXPECT_EQ(Ink().bottom, 60);
    const std::vector<uint32_t> base = Pixels();

    struct Case
    {
        UINT align;
        int x, y; // where the same text lands with TA_BASELINE | TA_LEFT at (100, 60)
    };
    // Each reference point is moved by what its alignment takes away again. TA_TOP names the top
    // of the cell, tmAscent above the baseline; TA_BOTTOM its bottom, tmDescent below; right and
    // centre add the whole or half the width to x.
    const Case cases[] = {
        {TA_TOP | TA_LEFT, 100, 60 - tm.tmAscent},
        {TA_BOTTOM | TA_LEFT, 100, 60 + tm.tmDescent},
        {TA_BASELINE | TA_RIGHT, 100 + w, 60},
        {TA_BASELINE | TA_CENTER, 100 + w / 2, 60},
        {TA_BOTTOM | TA_RIGHT, 100 + w, 60 + tm.tmDescent},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.align);
        Clear();
        SetTextAlign(m_dc, c.align);
        EXPECT_EQ(GetTextAlign(m_dc), c.align);
        TextOutA(m_dc, c.x, c.y, "HH", 2);
        EXPECT_EQ(Pixels(), base);
    }
}

TEST_F(TextApi, UpdateCpContinuesWhereTheTextEnded)
{
    Use("Arial", -20);
    TextOutA(m_dc, 10, 10, "Hello, world", 12);
    const std::vector<uint32_t> whole = Pixels();
    Clear();
    // With TA_UPDATECP the text starts at the current position, so that has to be set first to
    // where the whole string was drawn.
    MoveToEx(m_dc, 10, 10, nullptr);
    SetTextAlign(m_dc, TA_UPDATECP);
    TextOutA(m_dc, 999, 999, "Hello, ", 7); // the position given is not used
    TextOutA(m_dc, 999, 999, "world", 5);
    EXPECT_EQ(Pixels(), whole);
    POINT cp{};
    GetCurrentPositionEx(m_dc, &cp);
    // Each call moves the position on by the advance of its text, the blank after the comma
    // included, and leaves y as it was.
    EXPECT_EQ(cp.x, 10 + Extent("Hello, world").cx);
    EXPECT_EQ(cp.y, 10);
}

TEST_F(TextApi, ExtTextOutOpaqueClippedAndAdvances)
{
    Use("Arial", -20);
    SetBkColor(m_dc, RGB(0, 128, 0));
    // ETO_OPAQUE with no text fills the rectangle.
    RECT r{5, 6, 25, 16};
    // The fill follows RECT rules: with right 25 and bottom 16, the last column is 24 and the last
    // row 15. The loops look past each edge.
    EXPECT_TRUE(ExtTextOutA(m_dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(Pixel(x, y),
                      x >= 5 && x < 25 && y >= 6 && y < 16 ? win32::PixelOf(RGB(0, 128, 0)) : kBackground);

    // ETO_CLIPPED keeps the glyphs inside the rectangle.
    Clear();
    RECT c{10, 10, 30, 20};
    // The text starts above and to the left of the rectangle, so the clip has to cut there too.
    ExtTextOutA(m_dc, 5, 5, ETO_CLIPPED, &c, "WWW", 3, nullptr);
    const Box ink = Ink();
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 30);
    EXPECT_LE(ink.bottom, 20);

    // lpDx places each character; the two bytes of "é" share its advance.
    Clear();
    // One entry per byte. "a" advances 40, from x = 10 to 50; the two bytes of the accented letter
    // advance 25 + 5 = 30 together, to 80, where "b" starts. The last entry moves nothing that is
    // drawn.
    const INT dx[4] = {40, 25, 5, 0};
    ExtTextOutA(m_dc, 10, 10, 0, nullptr,
                "a\xC3\xA9"
                "b",
                4, dx);
    const std::vector<uint32_t> spaced = Pixels();
    Clear();
    TextOutA(m_dc, 10, 10, "a", 1);
    TextOutA(m_dc, 50, 10, "\xC3\xA9", 2);
    TextOutA(m_dc, 80, 10, "b", 1);
    EXPECT_EQ(Pixels(), spaced);
}

TEST_F(TextApi, ClipRegionsAndOriginsApply)
{
    Use("Arial", -30);
    HRGN clip = CreateRectRgn(0, 0, 30, 120);
    SelectClipRgn(m_dc, clip);
    // SelectClipRgn works on a copy, so the region can be deleted while its clip is in force.
    DeleteObject(clip);
    TextOutA(m_dc, 10, 10, "WWWW", 4);
    EXPECT_LE(Ink().right, 30);
    // A null region removes the clip; left in place, it would cut the drawings that follow at x =
    // 30.
    SelectClipRgn(m_dc, nullptr);

    Clear();
    TextOutA(m_dc, 50, 40, "Wo", 2);
    const std::vector<uint32_t> plain = Pixels();
    Clear();
    // Logical (30, 30) plus the origin (20, 10) is device (50, 40), where the text was drawn
    // before.
    SetViewportOrgEx(m_dc, 20, 10, nullptr);
    TextOutA(m_dc, 30, 30, "Wo", 2);
    SetViewportOrgEx(m_dc, 0, 0, nullptr);
    EXPECT_EQ(Pixels(), plain);
}

TEST_F(TextApi, UnderlineAndStrikeOutAddTheirLines)
{
    HFONT plain = Font("Arial", -24);
    HFONT under = Font("Arial", -24, ANTIALIASED_QUALITY, FW_NORMAL, false, true, false);
    HFONT strike = Font("Arial", -24, ANTIALIASED_QUALITY, FW_NORMAL, false, false, true);
    SelectObject(m_dc, plain);
    const TEXTMETRICA tm = Metrics();
    const LONG w = Extent("mm").cx;
    TextOutA(m_dc, 10, 10, "mm", 2);
    const std::vector<uint32_t> base = Pixels();
    // Rows in which every pixel of the text's width is the text colour.
    const auto fullRows = [&](const std::vector<uint32_t>& px)
    {
        std::vector<int> rows;
        for (int y = 0; y < m_surface.height; ++y)
        {
            bool full = true;
            for (int x = 10; x < 10 + w && full; ++x)
                full = px[size_t(y) * size_t(m_surface.width) + size_t(x)] == win32::PixelOf(kInk);
            if (full)
                rows.push_back(y);
        }
        return rows;
    };
    // The plain glyphs have no such row, so one found below can only come from the underline or
    // the strike-out.
    EXPECT_TRUE(fullRows(base).empty());
    for (HFONT f : {under, strike})
    {
        Clear();
        SelectObject(m_dc, f);
        TextOutA(m_dc, 10, 10, "mm", 2);
        const std::vector<int> rows = fullRows(Pixels());
        ASSERT_FALSE(rows.empty());
        for (int y : rows)
        {
            if (f == under)
                EXPECT_GE(y, 10 + tm.tmAscent); // below the baseline
            else
            {
                EXPECT_LT(y, 10 + tm.tmAscent); // above it, within the x-height
                // 24 * 2 / 3 is 16, so the strike-out lies fewer than 16 rows above the baseline
                // of the 24 pixel font.
                EXPECT_GT(y, 10 + tm.tmAscent - 24 * 2 / 3);
            }
            EXPECT_LT(y, 10 + tm.tmHeight);
        }
    }
    SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(TextApi, EscapementTurnsTheBaseline)
{
    LOGFONTA lf{};
    lf.lfHeight = -20;
    // In tenths of a degree, anticlockwise: 900 is a quarter turn.
    lf.lfEscapement = 900; // upwards
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT up = CreateFontIndirectA(&lf);
    // Font has no parameter for the escapement, so this font is created here and has to be
    // registered for deletion by hand.
    m_objects.push_back(up);
    SelectObject(m_dc, up);
    // Measured along the baseline, so for this font it is the length of the text upwards on the
    // surface.
    const LONG w = Extent("Brovista").cx;
    TextOutA(m_dc, 50, 110, "Brovista", 8);
    const Box ink = Ink();
    ASSERT_FALSE(ink.Empty());
    // The text runs up from (50, 110): taller than wide, right of x (the top of the cell faces left).
    EXPECT_GT(ink.bottom - ink.top, w - 6);
    // Across the baseline the ink is limited by the height of a 20 pixel font, with some slack.
    // The position checks that follow allow one pixel for antialiased edges around the reference
    // point (50, 110).
    EXPECT_LT(ink.right - ink.left, 26);
    EXPECT_LE(ink.bottom, 111);
    EXPECT_GE(ink.top, 110 - w - 1);
    EXPECT_GE(ink.left, 49);
    SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
}

} // namespace

// Under a mapping that scales, ExtTextOut takes the font's height and the advances as logical
// units: in twips on a 96 dpi device, a font of 300 twips draws as one of 20 pixels, and advances
// of 300 twips step 20 pixels, their ends rounded so the steps never add up an error.
TEST_F(TextApi, TextUnderAScalingMappingTakesLogicalUnits)
{
    Use("Arial", -20);
    const std::string text = "HHHH";
    // Explicit advances, so that both drawings take their spacing from the array and not from the
    // font's own widths.
    const INT pixels[4] = {20, 20, 20, 20};
    ASSERT_TRUE(ExtTextOutA(m_dc, 10, 10, 0, nullptr, text.data(), 4, pixels));
    const Box plain = Ink();
    const std::vector<uint32_t> plainPixels = Pixels();
    Clear();

    Use("Arial", -300);
    // The mode comes first: under MM_TEXT the window and viewport extents cannot be changed. 1440
    // units to 96 pixels makes 15 twips a pixel, so 300 becomes 20 and the position 150 becomes
    // 10.
    SetMapMode(m_dc, MM_ANISOTROPIC);
    SetWindowExtEx(m_dc, 1440, 1440, nullptr);
    SetViewportExtEx(m_dc, 96, 96, nullptr);
    const INT twips[4] = {300, 300, 300, 300};
    ASSERT_TRUE(ExtTextOutA(m_dc, 150, 150, 0, nullptr, text.data(), 4, twips));
    EXPECT_EQ(Pixels(), plainPixels) << "the same glyphs at the same places";
    // Keeps the comparison above from passing on two blank surfaces.
    EXPECT_FALSE(plain.Empty());

    // Advances of 7 twips (0.47 pixels) each: the ends are mapped, 14 of them make 98 twips,
    // 6.53 pixels, so the last character starts 7 pixels after the first (not 0 or 14, as
    // rounding each advance would give).
    Clear();
    // Back to one unit a pixel, so that the height, position and advance of the reference drawing
    // are in pixels again.
    SetMapMode(m_dc, MM_TEXT);
    Use("Arial", -20);
    const std::string dots(15, '.');
    INT steps[15];
    for (INT& s : steps)
        s = 0;
    steps[0] = 7;
    // Only two of the dots are drawn, the second 7 pixels after the first. Their outer edges mark
    // where the row of fifteen has to begin and end.
    ASSERT_TRUE(ExtTextOutA(m_dc, 10, 10, 0, nullptr, dots.data(), 2, steps));
    const Box two = Ink();
    Clear();
    Use("Arial", -300);
    SetMapMode(m_dc, MM_ANISOTROPIC);
    SetWindowExtEx(m_dc, 1440, 1440, nullptr);
    SetViewportExtEx(m_dc, 96, 96, nullptr);
    for (INT& s : steps)
        s = 7;
    ASSERT_TRUE(ExtTextOutA(m_dc, 150, 150, 0, nullptr, dots.data(), 15, steps));
    const Box fifteen = Ink();
    // Only the outer edges are compared, since the thirteen dots between them fill the gap that
    // the reference leaves open.
    EXPECT_EQ(fifteen.left, two.left);
    EXPECT_EQ(fifteen.right, two.right);
}
