// Fonts: the LOGFONTA record, GetObject, stock fonts, the face substitutes (checked against
// fontconfig's own answer), TEXTMETRIC, and realization from several threads.
#include "font.h"
#include "dc.h"
#include "error.h"
#include "text.h"

#include "TestEnv.h"
#include "realizedfont.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Creates fonts from LOGFONTA records and checks the path from the record through the face match
// to the metrics and text widths that a DC reports. Most tests build a record with MakeFont and
// let the FontApi fixture own the font and the DC it is selected into, while the last one looks at
// the cache of realized fonts directly. Face substitutes are compared both with fixed file names
// and with the answer of the fc-match tool, so those tests need fontconfig and the expected fonts
// installed.
LOGFONTA MakeFont(const char* face, LONG height, LONG weight = FW_NORMAL, bool italic = false)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The file fontconfig itself picks for a pattern, through its command-line tool.
std::string FcMatchFile(const std::string& pattern)
{
    int status = -1;
    // The single quotes keep a pattern with spaces and colons one shell argument, so a pattern
    // must not contain a quote itself. The format prints the path alone.
    const std::string file = testenv::RunCommand("fc-match -f '%{file}' '" + pattern + "'", &status);
    EXPECT_EQ(status, 0) << pattern;
    return file;
}

class FontApi : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // DCs are destroyed first, because a font that is still selected cannot be deleted.
        for (HDC dc : m_dcs)
            win32::DestroySurfaceDC(dc);
        for (HGDIOBJ o : m_objects)
            DeleteObject(o);
    }
    HFONT Font(const LOGFONTA& lf)
    {
        HFONT f = CreateFontIndirectA(&lf);
        EXPECT_NE(f, nullptr);
        m_objects.push_back(f);
        return f;
    }
    // A surface of 8 x 8 is enough: measuring text does not depend on the room to draw it.
    HDC Dc()
    {
        HDC dc = win32::CreateSurfaceDC(&m_surface, POINT{0, 0}, raster::Region(raster::Rect(0, 0, 8, 8)));
        EXPECT_NE(dc, nullptr);
        m_dcs.push_back(dc);
        return dc;
    }
    // Uses a new DC for each call and leaves the font selected in it, so the font cannot be
    // deleted before TearDown.
    TEXTMETRICA Metrics(HFONT f)
    {
        HDC dc = Dc();
        SelectObject(dc, f);
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(dc, &tm));
        return tm;
    }

    raster::OwnedSurface m_surface{8, 8};
    std::vector<HDC> m_dcs;
    std::vector<HGDIOBJ> m_objects;
};

TEST(LogFont, KeepsTheWindowsLayout)
{
    // Five 4-byte LONGs, eight single bytes and a 32-byte name make 20 + 8 + 32 = 60. This holds
    // only while LONG has 32 bits, also where the compiler's long has 64.
    EXPECT_EQ(sizeof(LOGFONTA), 60u);
    EXPECT_EQ(offsetof(LOGFONTA, lfWeight), 16u);
    EXPECT_EQ(offsetof(LOGFONTA, lfItalic), 20u);
    EXPECT_EQ(offsetof(LOGFONTA, lfQuality), 26u);
    EXPECT_EQ(offsetof(LOGFONTA, lfFaceName), 28u);
}

TEST_F(FontApi, GetObjectGivesBackTheDescription)
{
    LOGFONTA lf = MakeFont("Times New Roman", -17, FW_BOLD, true);
    lf.lfEscapement = 450;
    lf.lfUnderline = 1;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    lf.lfCharSet = DEFAULT_CHARSET;
    HFONT f = Font(lf);
    EXPECT_EQ(GetObjectType(f), DWORD(OBJ_FONT));
    // With a null buffer the call answers the size needed and writes nothing.
    EXPECT_EQ(GetObjectA(f, 0, nullptr), int(sizeof(LOGFONTA)));
    LOGFONTA out;
    // The filler makes a byte that GetObjectA leaves unwritten show up in the comparison.
    std::memset(&out, 0xCC, sizeof out);
    ASSERT_EQ(GetObjectA(f, sizeof out, &out), int(sizeof(LOGFONTA)));
    // The comparison includes the bytes after the end of the face name, which MakeFont has set to
    // zero.
    EXPECT_EQ(std::memcmp(&out, &lf, sizeof lf), 0);

    // A shorter buffer gets the start of the record and nothing past it.
    unsigned char part[8];
    std::memset(part, 0xCC, sizeof part);
    // Four bytes are exactly lfHeight, the first field. The fifth byte of the buffer must keep its
    // filler.
    EXPECT_EQ(GetObjectA(f, 4, part), 4);
    EXPECT_EQ(std::memcmp(part, &lf, 4), 0);
    EXPECT_EQ(part[4], 0xCC);
}

TEST_F(FontApi, CreateFontFillsTheRecordInOrder)
{
    // Most of the parameters are plain integers, so two exchanged ones would still compile;
    // reading the fields back catches that.
    HFONT f = CreateFontA(-13, 5, 900, 900, FW_SEMIBOLD, TRUE, FALSE, TRUE, SYMBOL_CHARSET, OUT_TT_PRECIS,
                          CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    ASSERT_NE(f, nullptr);
    m_objects.push_back(f);
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWidth, 5);
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfWeight, FW_SEMIBOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
}

TEST_F(FontApi, LongFaceNamesAreCut)
{
    LOGFONTA lf{};
    lf.lfHeight = -12;
    // All 32 characters are filled, so code that looks for the terminator would run past the
    // field. The stored name must keep 31 and end with a zero.
    std::memset(lf.lfFaceName, 'x', LF_FACESIZE); // no terminator at all
    HFONT f = Font(lf);
    LOGFONTA out{};
    GetObjectA(f, sizeof out, &out);
    EXPECT_EQ(std::strlen(out.lfFaceName), size_t(LF_FACESIZE - 1));

    // Here the name comes through a pointer and is 100 characters long; it is cut to the same 31.
    HFONT g = CreateFontA(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, std::string(100, 'y').c_str());
    ASSERT_NE(g, nullptr);
    m_objects.push_back(g);
    GetObjectA(g, sizeof out, &out);
    EXPECT_EQ(std::string(out.lfFaceName), std::string(LF_FACESIZE - 1, 'y'));
    // Unknown faces still draw: the fallback face measures text.
    HDC dc = Dc();
    SelectObject(dc, g);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "abc", 3, &size));
    EXPECT_GT(size.cx, 0);
}

TEST_F(FontApi, BadInputIsRefused)
{
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    HFONT f = Font(MakeFont("Arial", -12));
    // A negative size is an error even without a buffer, unlike the size 0 that asks for the
    // length.
    EXPECT_EQ(GetObjectA(f, -1, nullptr), 0);
    EXPECT_EQ(GetObjectA(nullptr, 60, nullptr), 0);
    HDC dc = Dc();
    EXPECT_EQ(GetTextMetricsA(dc, nullptr), FALSE);
    EXPECT_EQ(GetTextMetricsA(nullptr, nullptr), FALSE);
}

TEST_F(FontApi, StockFontsHaveTheirDescriptions)
{
    struct Case
    {
        int index;
        const char* face;
        // A positive height is that of the whole cell, a negative one that of the characters
        // without the internal leading, so the sign is part of the description.
        LONG height;
        LONG weight;
    };
    for (const Case& c :
         {Case{SYSTEM_FONT, "System", 16, FW_BOLD}, Case{DEFAULT_GUI_FONT, "MS Shell Dlg", -11, FW_NORMAL},
          Case{ANSI_VAR_FONT, "MS Sans Serif", 12, FW_NORMAL}})
    {
        SCOPED_TRACE(c.face);
        HGDIOBJ f = GetStockObject(c.index);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(GetObjectType(f), DWORD(OBJ_FONT));
        EXPECT_EQ(GetStockObject(c.index), f);
        LOGFONTA lf{};
        ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), int(sizeof lf));
        EXPECT_STREQ(lf.lfFaceName, c.face);
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfWeight, c.weight);
        // Deleting a stock object does nothing.
        EXPECT_TRUE(DeleteObject(f));
        EXPECT_EQ(GetObjectType(f), DWORD(OBJ_FONT));
    }
    // A new DC starts with the system font, and selecting a font gives it back.
    HDC dc = Dc();
    // The DC holds a font from the start, so measuring text works before one has been selected.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    HFONT mine = Font(MakeFont("Arial", -12));
    EXPECT_EQ(SelectObject(dc, mine), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), mine);
    // Selected fonts cannot be deleted.
    EXPECT_FALSE(DeleteObject(mine));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
}

// Each Windows face resolves to the file fontconfig gives for its substitute.
TEST_F(FontApi, FaceSubstitutesResolveToTheirFiles)
{
    struct Case
    {
        const char* face;
        LONG weight;
        bool italic;
        const char* pattern; // what fontconfig is asked for
        const char* file;    // the file's name
    };
    const Case cases[] = {
        {"Arial", FW_NORMAL, false, "Liberation Sans:regular", "LiberationSans-Regular.ttf"},
        {"arial", FW_BOLD, false, "Liberation Sans:bold", "LiberationSans-Bold.ttf"},
        {"Arial", FW_NORMAL, true, "Liberation Sans:italic", "LiberationSans-Italic.ttf"},
        {"Times New Roman", FW_NORMAL, false, "Liberation Serif:regular", "LiberationSerif-Regular.ttf"},
        {"Times New Roman", FW_BOLD, true, "Liberation Serif:bold:italic", "LiberationSerif-BoldItalic.ttf"},
        {"Courier New", FW_NORMAL, false, "Liberation Mono:regular", "LiberationMono-Regular.ttf"},
        {"MS Sans Serif", FW_NORMAL, false, "DejaVu Sans:book", "DejaVuSans.ttf"},
        {"Tahoma", FW_NORMAL, false, "DejaVu Sans:book", "DejaVuSans.ttf"},
        {"Verdana", FW_BOLD, false, "DejaVu Sans:bold", "DejaVuSans-Bold.ttf"},
        {"Norvane Corpid", FW_NORMAL, false, "DejaVu Sans:book", "DejaVuSans.ttf"},
        {"No Such Face Anywhere", FW_NORMAL, false, "DejaVu Sans:book", "DejaVuSans.ttf"},
        {"", FW_NORMAL, false, "DejaVu Sans:book", "DejaVuSans.ttf"},
        {"DejaVu Serif", FW_NORMAL, false, "DejaVu Serif:book", "DejaVuSerif.ttf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("face '") + c.face + "'");
        HFONT f = Font(MakeFont(c.face, -12, c.weight, c.italic));
        // The path is copied into a string of its own, so it stays valid after the temporary
        // realized font has gone.
        const std::string path = win32::FontOf(f)->Realize()->Path();
        // Asking fontconfig shows that the match agrees with it on this machine; the fixed name
        // below catches both settling on the same unexpected fallback.
        EXPECT_EQ(path, FcMatchFile(c.pattern));
        // If the path has no slash, rfind gives npos, and adding 1 wraps to 0, which keeps the
        // whole string.
        EXPECT_EQ(path.substr(path.rfind('/') + 1), c.file);
    }
}

TEST_F(FontApi, GetTextFaceNamesTheFontAskedFor)
{
    HDC dc = Dc();
    SelectObject(dc, Font(MakeFont("Arial", -12)));
    char name[LF_FACESIZE];
    // The count includes the terminator: five letters and a zero.
    EXPECT_EQ(GetTextFaceA(dc, 0, nullptr), 6);
    EXPECT_EQ(GetTextFaceA(dc, sizeof name, name), 6);
    EXPECT_STREQ(name, "Arial");
    // Room for three bytes holds two letters and the terminator, and the result counts what was
    // written.
    EXPECT_EQ(GetTextFaceA(dc, 3, name), 3);
    EXPECT_STREQ(name, "Ar");
    // With a buffer, size 0 leaves no room even for a terminator, so the result is 0 and not the
    // needed length.
    EXPECT_EQ(GetTextFaceA(dc, 0, name), 0);
    // Without a name, the face drawn with.
    SelectObject(dc, Font(MakeFont("", -12)));
    EXPECT_GT(GetTextFaceA(dc, sizeof name, name), 1);
    EXPECT_STREQ(name, "DejaVu Sans");
}

TEST_F(FontApi, TextMetricsAddUp)
{
    struct Case
    {
        const char* face;
        LONG height;
        LONG weight;
        bool italic;
    };
    // Covers both signs of the height, the default 0 and the smallest sizes, 1 and -1.
    const Case cases[] = {{"Arial", -11, FW_NORMAL, false},
                          {"Arial", -16, FW_BOLD, false},
                          {"Times New Roman", -40, FW_NORMAL, true},
                          {"Courier New", 12, FW_NORMAL, false},
                          {"Tahoma", 20, FW_NORMAL, false},
                          {"Verdana", 0, FW_NORMAL, false},
                          {"Arial", 1, FW_NORMAL, false},
                          {"Arial", -1, FW_NORMAL, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        const TEXTMETRICA tm = Metrics(Font(MakeFont(c.face, c.height, c.weight, c.italic)));
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GE(tm.tmAscent, tm.tmDescent);
        EXPECT_GE(tm.tmInternalLeading, 0);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        // Heights 0, 1 and -1 are held to the general rules only, not to an exact size.
        if (c.height < -1)
        {
            // For -16 the cell less its internal leading must be 16 pixels.
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height); // the character height
        }
        else if (c.height > 1)
        {
            EXPECT_EQ(tm.tmHeight, c.height); // the cell height
        }
        EXPECT_EQ(tm.tmWeight, c.weight);
        EXPECT_EQ(tm.tmItalic != 0, c.italic);
    }
    // The default size is a usual text size, not a tiny or a huge one.
    const TEXTMETRICA def = Metrics(Font(MakeFont("Arial", 0)));
    // A range instead of a number, as height 0 leaves the size to the implementation.
    EXPECT_GE(def.tmHeight, 12);
    EXPECT_LE(def.tmHeight, 20);
    // Fixed and variable pitch (the bit is set for variable pitch, as on Windows).
    EXPECT_EQ(Metrics(Font(MakeFont("Courier New", -12))).tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    EXPECT_NE(Metrics(Font(MakeFont("Arial", -12))).tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
}

// Liberation Sans keeps Arial's vertical metrics: at one pixel a font unit, they show unscaled.
TEST_F(FontApi, ArialMetricsAtOneUnitAPixel)
{
    const TEXTMETRICA tm = Metrics(Font(MakeFont("Arial", -2048)));
    EXPECT_EQ(tm.tmAscent, 1854);
    EXPECT_EQ(tm.tmDescent, 434);
    // The cell is 1854 + 434 = 2288 units high, 240 more than the 2048 of the character height.
    EXPECT_EQ(tm.tmInternalLeading, 1854 + 434 - 2048);
    EXPECT_EQ(tm.tmExternalLeading, 67);
}

TEST_F(FontApi, HugeAndNegativeSizesStayBounded)
{
    // INT32_MIN has no positive counterpart in 32 bits, so turning a negative height into a size
    // by plain negation would overflow.
    for (LONG h : {LONG(INT32_MIN), LONG(INT32_MAX), LONG(-1000000)})
    {
        LOGFONTA lf = MakeFont("Arial", h);
        // The width gets the same extreme value, so scaling along both axes is exercised.
        lf.lfWidth = h;
        const TEXTMETRICA tm = Metrics(Font(lf));
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_LE(tm.tmHeight, 20000);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    }
}

TEST_F(FontApi, WidthNarrowsTheFont)
{
    const TEXTMETRICA normal = Metrics(Font(MakeFont("Arial", -40)));
    LOGFONTA lf = MakeFont("Arial", -40);
    // lfWidth asks for an average character width, so half the normal average should give text
    // about half as long.
    lf.lfWidth = normal.tmAveCharWidth / 2;
    HFONT narrow = Font(lf);
    HDC dc = Dc();
    SelectObject(dc, Font(MakeFont("Arial", -40)));
    SIZE wide{}, thin{};
    GetTextExtentPoint32A(dc, "Hello narrow world", 18, &wide);
    SelectObject(dc, narrow);
    GetTextExtentPoint32A(dc, "Hello narrow world", 18, &thin);
    // The tolerance allows for the integer division above and for rounding to whole pixels.
    EXPECT_NEAR(double(thin.cx) / wide.cx, 0.5, 0.08);
    EXPECT_EQ(thin.cy, wide.cy); // the height stays
}

// Realizing and measuring from several threads at once gives what one thread measures.
TEST_F(FontApi, FontsWorkFromSeveralThreads)
{
    const char* faces[] = {"Arial", "Times New Roman", "Courier New", "Tahoma"};
    // The last bytes lie above 0x7F, so the threads also measure text outside ASCII.
    const char* text = "The quick brown fox jumps over the lazy dog \xC3\xA9\xE2\x82\xAC";
    std::vector<LONG> expected;
    // The reference widths are taken before any thread starts, with the same faces and height but
    // the quality left at zero.
    for (const char* face : faces)
    {
        HDC dc = Dc();
        SelectObject(dc, Font(MakeFont(face, -15)));
        SIZE s{};
        GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &s);
        expected.push_back(s.cx);
    }
    std::vector<std::thread> threads;
    // One counter per thread: no two threads write the same element, and they are read after the
    // joins, so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Surface and DC belong to the thread, so what the threads share is the font code
                // beneath them.
                raster::OwnedSurface surface(200, 30);
                HDC dc = win32::CreateSurfaceDC(&surface, POINT{0, 0},
                                                raster::Region(raster::Rect(0, 0, 200, 30)));
                for (int round = 0; round < 20; ++round)
                {
                    // Shifts the faces between threads: in round 2 thread 3 uses index 5 % 4 = 1
                    // while thread 0 uses index 2.
                    const size_t k = size_t(t + round) % 4;
                    // A font of its own each time: realization runs concurrently too.
                    LOGFONTA lf = MakeFont(faces[k], -15);
                    lf.lfQuality = BYTE(round % 2 ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY);
                    HFONT f = CreateFontIndirectA(&lf);
                    HGDIOBJ old = SelectObject(dc, f);
                    SIZE s{};
                    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &s);
                    TextOutA(dc, 0, 0, text, int(std::strlen(text)));
                    // Only the antialiased rounds are compared. The odd rounds use another
                    // quality, whose widths may differ from the reference, and serve to mix both
                    // kinds of rendering.
                    if (round % 2 == 0 && s.cx != expected[k])
                        ++failures[size_t(t)];
                    // The previous font goes back first, since a selected font cannot be deleted.
                    SelectObject(dc, old);
                    DeleteObject(f);
                }
                win32::DestroySurfaceDC(dc);
            });
    // Joining first keeps the captured locals alive for the threads and makes their counters
    // final.
    for (std::thread& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

} // namespace

TEST(RealizedFontKeep, TheFontsUsedLastStayRealizedAfterTheirLastUser)
{
    LOGFONTA lf{};
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    // A weak pointer owns nothing, so the font can only stay alive if something inside the font
    // code keeps it.
    std::weak_ptr<win32::RealizedFont> first = win32::RealizedFont::Get(lf);
    // A dialog made again finds its font with the glyphs it rendered.
    ASSERT_FALSE(first.expired());
    // The same description must give the same object, not merely an equal one.
    EXPECT_EQ(win32::RealizedFont::Get(lf), first.lock());

    // Only the last few are kept: after many other fonts the first one is let go.
    for (int height = 30; height < 60; ++height)
    {
        // Thirty different heights, 30 to 59, make thirty separate fonts, enough to push the first
        // one out.
        LOGFONTA other = lf;
        other.lfHeight = -height;
        EXPECT_NE(win32::RealizedFont::Get(other), nullptr);
    }
    EXPECT_TRUE(first.expired());
    // After it was let go, the same description can still be realized again.
    EXPECT_EQ(win32::RealizedFont::Get(lf)->Description().lfHeight, -13);
}
