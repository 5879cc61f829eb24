// The layout's texts: the placeholders of a picture's text, and the line breaking of the one
// text engine on the printer, checked against measurements of the pieces on the same printer.
#include "LayoutText.h"
#include "LayoutTestSupport.h"
#include "LayoutTextStyle.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "bitmap.h"
#include "dib.h"
#include "draw.h"
#include "gdiobj.h"
#include "text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Turns the layout's strings into a type that the test macros can compare and print, taking the
// length from the string itself.
std::string S(const GString& text)
{
    return std::string(text.GetData(), size_t(text.GetLength()));
}

TEST(LayoutTextReplaceTest, ReplacementsAreNeverSearchedAgain)
{
    // Searching goes on behind the inserted text. Were it to start inside it, replacing "a" by
    // "aa" would never come to an end.
    EXPECT_EQ(S(ReplaceAll("aXa", "a", "aa")), "aaXaa");
    EXPECT_EQ(S(ReplaceAll("<name>", "<name>", "<name><name>")), "<name><name>");
    // The match begins at the second "<", so the outer pair of brackets is left standing.
    EXPECT_EQ(S(ReplaceAll("<<name>>", "<name>", "x")), "<x>");
    EXPECT_EQ(S(ReplaceAll("none here", "<size>", "1x1")), "none here");
    // An empty search text would match at every position; the text has to come back unchanged.
    EXPECT_EQ(S(ReplaceAll("abc", "", "x")), "abc");
    // A tab becomes eight spaces whatever column it stands in, rather than filling up to a tab
    // stop.
    EXPECT_EQ(S(ExpandTabs("a\tb\t")), "a        b        ");
}

class PlaceholderTest : public ::testing::Test
{
  protected:
    void SetUp() override { testenv::UsePixelMemory(); }
    // The item is passed by reference and keeps its other fields, so a test can change one of them
    // between calls and see only that change in the text.
    static std::string Expand(PrintImgDef& item, const char* text)
    {
        item.textTemplate = text;
        ExpandItemText(item);
        return S(item.text);
    }
};

TEST_F(PlaceholderTest, FileItemsShowTheirFilesInformation)
{
    PrintImgDef item;
    item.path = "/home/user/holiday/beach.jpg";
    item.info.width = 1600;
    item.info.height = 1200;
    item.info.bitsPerPixel = 24;
    item.info.horizontalResolution = 300;
    item.info.verticalResolution = 300;
    item.description = "Sun and <name>";
    struct Case
    {
        const char* text;
        std::string expected;
    };
    // The expected values also fix that placeholders are case-sensitive, that a resolution brings
    // its own line feed in front, and that a tab in the template is expanded.
    const Case cases[] = {
        {"<name> (<size>)", "beach.jpg (1600x1200)"},
        {"<path>", "/home/user/holiday/beach.jpg"},
        {"<colordepth>", "16M"},
        {"<resolution>", "\n300.00; 300.00 dpi"},
        // Descriptions come in after the name: what they hold stays as it is.
        {"<description>", "Sun and <name>"},
        {"x<name><name>y", "xbeach.jpgbeach.jpgy"},
        {"\t<size>", "        1600x1200"},
        {"<Name> <SIZE>", "<Name> <SIZE>"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(item, c.text), c.expected) << c.text;

    item.description = "";
    EXPECT_EQ(Expand(item, "<description>"), "");
    // The vertical resolution is still 300, yet both numbers turn into dashes: one missing value
    // is enough.
    item.info.horizontalResolution = 0;
    EXPECT_EQ(Expand(item, "<resolution>"), "-; -");
    // Up to 16 bits the text is the number of colours, 2 to the power of the depth: 8 bits give
    // 256 and 15 give 32k. 32 bits read like 24, and a depth outside the table gives "?".
    const std::pair<int, const char*> depths[] = {{1, "2"},    {2, "4"},    {4, "16"},   {8, "256"},
                                                  {15, "32k"}, {16, "64k"}, {32, "16M"}, {48, "?"}};
    for (const auto& [bits, text] : depths)
    {
        item.info.bitsPerPixel = bits;
        EXPECT_EQ(Expand(item, "<colordepth>"), text) << bits;
    }
}

TEST_F(PlaceholderTest, OpenPicturesShowThePictureInMemory)
{
    BV::Picture picture(GPoint(640, 480));
    picture.SetFileName(GFileName("/tmp/pictures/Untitled 2.png"));
    picture.SetResolution(96, 72);
    PrintImgDef item;
    item.isOpenPicture = true;
    item.picture = &picture;
    item.description = "ignored";
    // Name, path and size come from the picture rather than from the item. The depth is shown as
    // 24 instead of "16M", and the item's description is left out although it is set.
    EXPECT_EQ(Expand(item, "<name>|<path>|<size>|<colordepth>|<description>"),
              "Untitled 2.png|/tmp/pictures/Untitled 2.png|640x480|24|");
    EXPECT_EQ(Expand(item, "<resolution>"), "\n96.00; 72.00 dpi");
    picture.SetResolution(0, 0);
    EXPECT_EQ(Expand(item, "<resolution>"), "-; -");
}

class LineBreakTest : public layouttest::PrinterFixture
{
  protected:
    // MakeLayout has to run first, as it creates the device context the font is selected into.
    // Both the tests' own measurements and the engine's use that font.
    void SetUp() override
    {
        MakeLayout(300);
        m_font = LayoutTextStyle(-12).CreateFontAt(300);
        m_old = SelectObject(m_printer, m_font);
    }
    // Runs before the fixture's destructor deletes the device context, so the old font can still
    // be put back and the test's font freed.
    void TearDown() override
    {
        SelectObject(m_printer, m_old);
        DeleteObject(m_font);
    }
    int Extent(const std::string& text) const
    {
        SIZE size{};
        GetTextExtentPoint32A(m_printer, text.data(), int(text.size()), &size);
        return size.cx;
    }
    // The rectangle includes its right edge, so a width of 300 becomes 100 to 399. Starting at 100
    // rather than 0 would reveal an engine that took the right edge for the width.
    std::vector<std::string> Lines(const std::string& text, int width) const
    {
        std::vector<std::string> out;
        for (const LayoutTextLine& line :
             BreakTextLines(m_printer, text.c_str(), RECT{100, 0, 100 + width - 1, 0}))
            out.push_back(line.text);
        return out;
    }
    HFONT m_font = nullptr;
    HGDIOBJ m_old = nullptr;
};

TEST_F(LineBreakTest, ALongTextBreaksAtTheLastSpaceThatFits)
{
    const std::string text = "The quick brown fox jumps over the lazy dog while the sun sets over the quiet "
                             "harbour and the boats come home";
    for (const int width : {300, 450, 800, 1500})
    {
        const std::vector<std::string> lines = Lines(text, width);
        ASSERT_GT(lines.size(), 0u);
        // Greedy: every line fits, and the next word would not have.
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_LE(Extent(lines[i]), width) << lines[i];
            EXPECT_NE(lines[i].front(), ' ');
            if (i + 1 < lines.size())
            {
                // When the next line is a single word, find returns npos and substr takes the
                // whole line.
                const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
                // The space counts too: the line, a space and the next word together must be too
                // wide, otherwise the break came too early.
                EXPECT_GT(Extent(lines[i] + " " + next), width) << lines[i] << " | " << next;
            }
            joined += (i ? " " : "") + lines[i];
        }
        EXPECT_EQ(joined, text) << "the cuts drop only the spaces they were made at";
    }
}

TEST_F(LineBreakTest, AWordWiderThanItsPictureIsCutWhereItStopsFitting)
{
    const std::string word = "Donaudampfschifffahrtsgesellschaft";
    // Two pixels more than the ten letters need, so they fit but the "s" after them does not.
    const int width = Extent("Donaudampf") + 2;
    const std::vector<std::string> lines = Lines(word, width);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_LE(Extent(lines[i]), width);
        // No space was dropped at these cuts, so the next line's first character alone has to
        // overflow the width.
        if (i + 1 < lines.size())
            EXPECT_GT(Extent(lines[i] + lines[i + 1].substr(0, 1)), width);
        joined += lines[i];
    }
    EXPECT_EQ(joined, word);
    EXPECT_EQ(lines[0], "Donaudampf");

    // Not even one character fits: each line takes exactly one.
    const std::vector<std::string> narrow = Lines("WMW", 3);
    EXPECT_EQ(narrow, (std::vector<std::string>{"W", "M", "W"}));
    // Columns 0 to 2 are again three pixels wide, and the line is marked as broken character by
    // character.
    EXPECT_TRUE(BreakTextLines(m_printer, "WM", RECT{0, 0, 2, 0})[0].oneByOne);
}

TEST_F(LineBreakTest, LineFeedsCarriageReturnsAndSpaces)
{
    const int wide = 3000;
    struct Case
    {
        const char* text;
        std::vector<std::string> lines;
    };
    // A line feed and a carriage return next to each other count as one break in either order,
    // while two of the same kind count as two. A break at the end adds no empty line, one at the
    // start does, and spaces after a break are kept.
    const Case cases[] = {
        {"A\n\nB", {"A", "", "B"}},
        {"A\r\nB", {"A", "B"}},
        {"A\n\rB", {"A", "B"}},
        {"A\r\rB", {"A", "", "B"}},
        {"A\n", {"A"}},
        {"\nA", {"", "A"}},
        {"A\n  B", {"A", "  B"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.text, wide), c.lines) << c.text;
    // The empty middle line is as high as an "X".
    const std::vector<LayoutTextLine> three = BreakTextLines(m_printer, "A\n\nB", RECT{0, 0, wide, 0});
    ASSERT_EQ(three.size(), 3u);
    TEXTMETRICA tm{};
    GetTextMetricsA(m_printer, &tm);
    EXPECT_EQ(three[1].height, tm.tmHeight);
    EXPECT_EQ(three[0].height, tm.tmHeight);
}

TEST_F(LineBreakTest, BlocksMeasureTheirLinesAtTheirScalePlusFour)
{
    TEXTMETRICA tm{};
    GetTextMetricsA(m_printer, &tm);
    const RECT wide{0, 0, 3000, 0};
    // An empty text has no lines, so only the gap of 4 remains.
    EXPECT_EQ(MeasureTextBlock(m_printer, "", wide, 1, 1, POINT{0, 0}), 4);
    EXPECT_EQ(MeasureTextBlock(m_printer, "A", wide, 1, 1, POINT{0, 0}), tm.tmHeight + 4);
    EXPECT_EQ(MeasureTextBlock(m_printer, "A\n\nB", wide, 1, 1, POINT{0, 0}), 3 * tm.tmHeight + 4);
    // The scaled heights are added as fractions and cut once at the end. With a text height of 50,
    // two lines give 33.3, so 33 + 4 = 37; cutting each line to 16 would give 36.
    EXPECT_EQ(MeasureTextBlock(m_printer, "A\nB", wide, 3, 1, POINT{0, 0}), int(2 * (tm.tmHeight / 3.0)) + 4);
    // Tabs of the header are 8 spaces when it is measured and drawn.
    EXPECT_EQ(Extent(S(ExpandTabs("a\tb"))), Extent("a        b"));
}

TEST_F(LineBreakTest, DrawnLinesStandWhereTheEngineBrokeThem)
{
    // Drawn at half size into a bitmap: two lines, the second one line height / 2 lower.
    HDC screen = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 800;
    // A negative height makes the bitmap top-down, so row y starts at px + y * 800 and larger y
    // means lower on the picture.
    bmi.bmiHeader.biHeight = -200;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ oldBitmap = SelectObject(screen, bitmap);
    auto* px = static_cast<uint32_t*>(bits);
    std::fill_n(px, 800 * 200, 0xFFFFFFu);
    HFONT small = LayoutTextStyle(-12).CreateFontOfHeight(-25);
    HGDIOBJ oldFont = SelectObject(screen, small);
    SetBkMode(screen, TRANSPARENT);
    SetTextColor(screen, 0);
    TEXTMETRICA tm{};
    GetTextMetricsA(m_printer, &tm);
    // The printer's context, with the font chosen in SetUp, decides the breaks and advances, while
    // the small font on the bitmap draws the letters.
    DrawTextBlock(screen, "HHHH\nHHHH", 2, 2, RECT{0, 0, 3000, 0}, m_printer, POINT{10, 20});
    // The first row of each run of rows with ink.
    const auto inkRows = [&]
    {
        std::vector<int> starts;
        // Starting at -2 keeps row 0 from looking like the continuation of a row -1, which would
        // lose a run beginning there.
        int last = -2;
        for (int y = 0; y < 200; ++y)
        {
            bool ink = false;
            for (int x = 0; x < 800 && !ink; ++x)
                ink = (px[y * 800 + x] & 0xFF) < 128;
            if (!ink)
                continue;
            if (last != y - 1)
                starts.push_back(y);
            last = y;
        }
        return starts;
    };
    const std::vector<int> starts = inkRows();
    // An "H" has ink in each of its rows, so each line of text forms one unbroken run.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1] - starts[0], tm.tmHeight / 2.0, 1.0);
    // The advances are the printer's halved: the line is about half as long as on the printer.
    int right = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 800; ++x)
            if ((px[y * 800 + x] & 0xFF) < 128)
                right = std::max(right, x);
    // The text starts at column 10, which is taken off before comparing.
    EXPECT_NEAR(right - 10, Extent("HHHH") / 2.0, 6.0);
    // Font and bitmap are each deselected before they are deleted, and the context goes last.
    SelectObject(screen, oldFont);
    DeleteObject(small);
    SelectObject(screen, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(screen);
}

} // namespace
