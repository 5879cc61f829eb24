// Layout and rendering of text objects: line breaks and alignment, the extent a drop shadow adds,
// the shadow's placement and strength, the plain fill, the lit relief, and what a layout does
// when the relief's buffers cannot be had.
#include "GEx.h"
#include "MemoryStream.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Png.h"
#include "TBitmap.h"
#include "TFont.h"
#include "TestEnv.h"
#include "TextObject.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

using BV::TextObject;

// Arrays asked for without exceptions fail when they have exactly this many bytes (0: never), so
// a test can take away the relief's buffers and nothing else.
static std::atomic<size_t> g_failNothrowArraysOf{0};

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (size != 0 && size == g_failNothrowArraysOf.load())
        return nullptr;
    try
    {
        return ::operator new[](size);
    }
    catch (...)
    {
        return nullptr;
    }
}

using testenv::MemoryStream;
using testenv::UsePixelMemory;

namespace
{

const char* const kMono = "Courier New"; // Liberation Mono: one advance for every character

struct FailArraysOf
{
    explicit FailArraysOf(size_t n) { g_failNothrowArraysOf = n; }
    ~FailArraysOf() { g_failNothrowArraysOf = 0; }
};

TSize Extent(const char* text, const char* face, int size)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    TFont font;
    font.SetName(face);
    font.SetSize(size);
    bitmap.GetCanvas()->SetFont(&font);
    return bitmap.GetCanvas()->TextExtent(text);
}

TextStyle Style(uint8_t alignment = TextObject::AlignLeft, int32_t colour = 0x3366CC)
{
    TextStyle s{};
    s.alignment = alignment;
    s.textColor = colour;
    return s;
}

TextStyle WithShadow(TextStyle s, int distance, int direction, int blur, int transparency = 0,
                     int32_t colour = 0x000000)
{
    s.shadowOn = 1;
    s.shadowDistance = distance;
    s.shadowDirection = direction;
    s.shadowBlur = blur;
    s.shadowTransparency = transparency;
    s.shadowColor = colour;
    return s;
}

TextStyle WithRelief(TextStyle s, int lightDirection, int incidence = 15, int width = 4, int shape = 0)
{
    s.bevelOn = 1;
    s.bevelShape = shape;
    s.lightDirection = lightDirection;
    s.bevelWidth = width;
    s.lightIncidence = incidence;
    s.bevelDepth = 60;
    s.bevelShine = 100;
    s.bevelReflection = 0;
    return s;
}

std::vector<TextTag*> Tags(const TextObject& o)
{
    std::vector<TextTag*> v;
    for (TextTag* t = o.GetTags(); t; t = t->next)
        v.push_back(t);
    return v;
}

uint32_t Px(const TextObject& o, int x, int y)
{
    return *o.GetPixels()->GetPixelPtr(x, y);
}

int Alpha(const TextObject& o, int x, int y)
{
    if (x < 0 || y < 0 || x >= o.GetWidth() || y >= o.GetHeight())
        return 0;
    return int(Px(o, x, y) >> 24);
}

std::vector<unsigned char> PixelBytes(const TextObject& o)
{
    const unsigned char* b = o.GetPixels()->GetBits();
    return std::vector<unsigned char>(b, b + o.GetPixels()->GetByteSize());
}

class TextRenderTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

} // namespace

TEST_F(TextRenderTest, AFixedPitchFontBreaksLinesAtTheLineEndsOnly)
{
    const int size = 20;
    const TSize cell = Extent("M", kMono, size);
    ASSERT_GT(cell.cx, 0);
    for (const char* c : {"a", "i", "W", " ", "."})
        ASSERT_EQ(Extent(c, kMono, size).cx, cell.cx) << c; // really fixed pitch

    const struct
    {
        uint8_t alignment;
        int offset0; // of the shorter first line, in advances * 2
    } cases[] = {{TextObject::AlignLeft, 0}, {TextObject::AlignCenter, 1}, {TextObject::AlignRight, 2}};
    for (const auto& c : cases)
    {
        TextObject o(Style(c.alignment), GString("ab\ncde"), GString(kMono), size, GPoint(5, 5), nullptr);
        const std::vector<TextTag*> t = Tags(o);
        ASSERT_EQ(t.size(), 7u);
        // Two lines: "ab" and its line end, "cde" and the closing line end.
        ASSERT_EQ(o.GetLines().size(), 2u);
        EXPECT_EQ(o.GetLines()[0]->width, 3 * cell.cx);
        EXPECT_EQ(o.GetLines()[1]->width, 4 * cell.cx);
        EXPECT_EQ(o.GetLines()[0]->height, cell.cy);
        EXPECT_EQ(o.GetLines()[1]->height, cell.cy);
        EXPECT_EQ(o.GetSize(), GPoint(4 * cell.cx, 2 * cell.cy));
        const int lines[] = {0, 0, 0, 1, 1, 1, 1};
        const int offset0 = c.offset0 * cell.cx / 2;
        const int xs[] = {offset0,     offset0 + cell.cx, offset0 + 2 * cell.cx, 0, cell.cx,
                          2 * cell.cx, 3 * cell.cx};
        for (size_t i = 0; i < t.size(); ++i)
        {
            EXPECT_EQ(t[i]->line, lines[i]) << i;
            EXPECT_EQ(t[i]->x, xs[i]) << int(c.alignment) << " " << i;
            EXPECT_EQ(t[i]->y, lines[i] * cell.cy) << i;
        }
        // Laying out again changes nothing: the same positions and pixels.
        const std::vector<unsigned char> pixels = PixelBytes(o);
        o.SetAlignment(c.alignment);
        EXPECT_EQ(Tags(o)[2]->x, xs[2]);
        EXPECT_EQ(PixelBytes(o), pixels);
    }
}

TEST_F(TextRenderTest, CentringDividesByTwoAndCharactersStandOnTheLineBottom)
{
    TextObject o(Style(TextObject::AlignCenter), GString(""), GString(kMono), 12, GPoint(0, 0), nullptr);
    // Tags with the extents given: lines 100 and 61 wide (line ends included).
    auto tag = [](unsigned char code, int width, int height)
    {
        TextTag* t = new TextTag(code);
        t->width = width;
        t->height = height;
        return t;
    };
    TextTag* list[] = {tag('x', 50, 20), tag('y', 40, 30), tag(10, 10, 20), tag('z', 51, 20),
                       tag(10, 10, 20)};
    list[0]->attributes = new AttribTag(*o.GetTags()->attributes);
    for (size_t i = 0; i + 1 < std::size(list); ++i)
    {
        list[i]->next = list[i + 1];
        list[i + 1]->prev = list[i];
    }
    o.SetText(list[0]);
    FreeTextTagList(list[0]);

    const std::vector<TextTag*> t = Tags(o);
    EXPECT_EQ(o.GetSize(), GPoint(100, 50));
    EXPECT_EQ(t[3]->x, 19); // (100 - 61) / 2
    EXPECT_EQ(t[4]->x, 19 + 51);
    EXPECT_EQ(t[0]->y, 10); // on the bottom of a line 30 high
    EXPECT_EQ(t[1]->y, 0);
    EXPECT_EQ(t[3]->y, 30);
    o.SetAlignment(TextObject::AlignRight);
    EXPECT_EQ(Tags(o)[3]->x, 39);
}

TEST_F(TextRenderTest, AShadowGrowsTheLayerByItsOffsetAndTwiceItsMargin)
{
    TextObject plain(Style(), GString("Text"), GString("Arial"), 24, GPoint(40, 30), nullptr);
    const GPoint size0 = plain.GetSize();
    const struct
    {
        int distance, direction, blur;
        GPoint grow;
        int margin, shiftX, shiftY;
        GPoint text, shadow;
    } cases[] = {
        {10, 135, 8, {19, 19}, 6, 0, 0, {6, 6}, {13, 13}},
        {10, 315, 8, {19, 19}, 6, 7, 7, {13, 13}, {6, 6}},
        {10, 90, 0, {10, 0}, 0, 0, 0, {0, 0}, {10, 0}},
        {10, 0, 4, {6, 16}, 3, 0, 10, {3, 13}, {3, 3}},
    };
    for (const auto& c : cases)
    {
        TextObject o(WithShadow(Style(), c.distance, c.direction, c.blur), GString("Text"), GString("Arial"),
                     24, GPoint(40, 30), nullptr);
        EXPECT_EQ(o.GetSize(), GPoint(size0.x + c.grow.x, size0.y + c.grow.y)) << c.direction;
        EXPECT_EQ(o.GetMargin(), c.margin) << c.direction;
        EXPECT_EQ(o.GetShiftX(), c.shiftX) << c.direction;
        EXPECT_EQ(o.GetShiftY(), c.shiftY) << c.direction;
        // The caret of the first character stands where the text starts.
        o.PlaceCursorAt(GPoint(40 + c.text.x + 1, 30 + c.text.y + Tags(o)[0]->y + 1));
        ASSERT_EQ(o.GetCursor(), o.GetTags()) << c.direction;
        EXPECT_EQ(o.GetCaretShapes()[0]->point, GPoint(40 + c.text.x, 30 + c.text.y + Tags(o)[0]->y))
            << c.direction;

        // With the blur of the table's first rows the alpha mixes the text over its shadow;
        // without blur and transparency it is exactly the mask over the mask moved to the shadow.
        if (c.blur == 0)
            for (int y = 0; y < o.GetHeight(); ++y)
                for (int x = 0; x < o.GetWidth(); ++x)
                {
                    const int h = Alpha(plain, x - c.text.x, y - c.text.y);
                    const int s = Alpha(plain, x - c.shadow.x, y - c.shadow.y);
                    ASSERT_EQ(Alpha(o, x, y), (255 - h) * s / 255 + h) << x << "," << y;
                }
    }
    // Without the shadow the layer is exactly the text.
    EXPECT_EQ(size0, GPoint(plain.GetLines()[0]->width, plain.GetLines()[0]->height));
}

TEST_F(TextRenderTest, TheBlurredShadowFallsInItsDirection)
{
    const char* text = "HIH";
    TextObject plain(Style(), GString(text), GString("Arial"), 40, GPoint(0, 0), nullptr);
    for (int direction : {135, 315})
    {
        TextObject o(WithShadow(Style(), 10, direction, 8), GString(text), GString("Arial"), 40, GPoint(0, 0),
                     nullptr);
        const int tx = o.GetMargin() + o.GetShiftX(), ty = o.GetMargin() + o.GetShiftY();
        // The shadow's alpha beside full glyph pixels, where no glyph is: 7 pixels down-right of
        // them against 7 up-left.
        long downRight = 0, upLeft = 0;
        for (int y = 0; y < plain.GetHeight(); ++y)
            for (int x = 0; x < plain.GetWidth(); ++x)
            {
                if (Alpha(plain, x, y) != 255)
                    continue;
                if (Alpha(plain, x + 7, y + 7) == 0)
                    downRight += Alpha(o, tx + x + 7, ty + y + 7);
                if (Alpha(plain, x - 7, y - 7) == 0)
                    upLeft += Alpha(o, tx + x - 7, ty + y - 7);
            }
        if (direction == 135)
            EXPECT_GT(downRight, 2 * upLeft + 1000) << direction;
        else
            EXPECT_GT(upLeft, 2 * downRight + 1000) << direction;
    }
}

TEST_F(TextRenderTest, TheShadowTakesItsColourAndItsTransparencyScalesTheAlpha)
{
    TextObject o(Style(), GString("o"), GString("Arial"), 12, GPoint(0, 0), nullptr);
    PixChannel mask(GPoint(6, 4));
    for (int i = 0; i < 24; ++i)
        mask.GetBits()[i] = static_cast<unsigned char>(i * 11);
    const struct
    {
        int transparency, factor;
    } cases[] = {{0, 256}, {25, 192}, {50, 128}, {100, 0}, {-5, 256}, {140, 0}};
    for (const auto& c : cases)
    {
        o.SetStyle(WithShadow(Style(), 3, 90, 0, c.transparency, 0x12AB34));
        PixMapARGB32 pixels(GPoint(9, 7));
        o.DrawShadow(pixels, mask, 2, 1);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
            {
                const uint32_t p = *pixels.GetPixelPtr(x, y);
                EXPECT_EQ(p & 0xFFFFFF, 0x12AB34u); // red 0x12 in the red byte
                const bool inside = x >= 2 && x < 8 && y >= 1 && y < 5;
                const int a = inside ? mask.GetBits()[(y - 1) * 6 + (x - 2)] : 0;
                EXPECT_EQ(int(p >> 24), (a * c.factor) >> 8) << c.transparency << " " << x << "," << y;
            }
    }
}

TEST_F(TextRenderTest, FullCoverageIsExactlyTheTextColourOverAnyShadow)
{
    for (const TextStyle& style :
         {Style(TextObject::AlignLeft, 0xC81E5A),
          WithShadow(Style(TextObject::AlignLeft, 0xC81E5A), 2, 45, 3, 40, 0x00FF00)})
    {
        TextObject o(style, GString("HE"), GString("Arial"), 30, GPoint(0, 0), nullptr);
        int full = 0;
        for (int y = 0; y < o.GetHeight(); ++y)
            for (int x = 0; x < o.GetWidth(); ++x)
            {
                const uint32_t p = Px(o, x, y);
                if (p >> 24 == 255 && (p & 0xFFFFFF) == 0xC81E5A)
                    ++full;
                if (!style.shadowOn && (p >> 24) == 0)
                {
                    EXPECT_EQ(p, 0u);
                }
            }
        EXPECT_GT(full, 100);
    }
    // Without a shadow, every pixel's alpha is the glyph coverage and its colour the text's
    // where it is fully covered.
    TextObject o(Style(TextObject::AlignLeft, 0xC81E5A), GString("HE"), GString("Arial"), 30, GPoint(0, 0),
                 nullptr);
    for (int y = 0; y < o.GetHeight(); ++y)
        for (int x = 0; x < o.GetWidth(); ++x)
            if (Px(o, x, y) >> 24 == 255)
            {
                ASSERT_EQ(Px(o, x, y), 0xFFC81E5Au);
            }
}

namespace
{

struct EdgeBrightness
{
    double left = 0, right = 0; // mean brightness of full pixels on a left or right glyph edge
    int darkest = 255, brightest = 0;
};

int Brightness(uint32_t p)
{
    return int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
}

// Over the fully covered pixels of a relief render whose plain render is given.
EdgeBrightness MeasureEdges(const TextObject& relief, const TextObject& plain)
{
    EdgeBrightness e;
    long leftSum = 0, rightSum = 0, leftCount = 0, rightCount = 0;
    for (int y = 0; y < plain.GetHeight(); ++y)
        for (int x = 0; x < plain.GetWidth(); ++x)
        {
            if (Alpha(plain, x, y) != 255)
                continue;
            const int b = Brightness(Px(relief, x, y));
            e.darkest = std::min(e.darkest, b);
            e.brightest = std::max(e.brightest, b);
            if (Alpha(plain, x - 1, y) < 128)
            {
                leftSum += b;
                ++leftCount;
            }
            if (Alpha(plain, x + 1, y) < 128)
            {
                rightSum += b;
                ++rightCount;
            }
        }
    e.left = leftCount ? double(leftSum) / leftCount : 0;
    e.right = rightCount ? double(rightSum) / rightCount : 0;
    return e;
}

} // namespace

TEST_F(TextRenderTest, TheReliefLightsTheEdgesFacingTheLightAndShadesTheOthers)
{
    const GString text("IHIL");
    const int32_t grey = 0x808080;
    TextObject plain(Style(TextObject::AlignLeft, grey), text, GString("Arial"), 60, GPoint(0, 0), nullptr);
    for (int shape = 0; shape <= 6; ++shape)
    {
        // A width at which the profile's slope at the glyph's edge is moderate: the steep
        // profiles spread wide, the one that stays flat until its end kept narrow.
        const int width = shape == 5 ? 4 : 16;
        // Light from the left (270 degrees), then from the right (90).
        TextObject fromLeft(WithRelief(Style(TextObject::AlignLeft, grey), 270, 15, width, shape), text,
                            GString("Arial"), 60, GPoint(0, 0), nullptr);
        TextObject fromRight(WithRelief(Style(TextObject::AlignLeft, grey), 90, 15, width, shape), text,
                             GString("Arial"), 60, GPoint(0, 0), nullptr);
        ASSERT_EQ(fromLeft.GetSize(), plain.GetSize());
        // The ink is where the text is: the relief keeps the coverage as alpha.
        for (int y = 0; y < plain.GetHeight(); ++y)
            for (int x = 0; x < plain.GetWidth(); ++x)
                ASSERT_EQ(Alpha(fromLeft, x, y), Alpha(plain, x, y)) << shape << " " << x << "," << y;

        const EdgeBrightness l = MeasureEdges(fromLeft, plain);
        const EdgeBrightness r = MeasureEdges(fromRight, plain);
        // Both a light and a dark edge, and each on the side the light says.
        EXPECT_GT(l.brightest, 128 + 40) << shape;
        EXPECT_LT(l.darkest, 128 - 40) << shape;
        EXPECT_GT(l.left, l.right + 30) << shape;
        EXPECT_GT(r.right, r.left + 30) << shape;
    }
}

TEST_F(TextRenderTest, FlatInsideTheEdgeTheLightAtZeroIncidenceDarkensBySixteen)
{
    // Far inside a stem the profile is flat: the slope is the light's alone, and at incidence 0
    // brightness = trunc(255 - 255 * 0.525) = 121, 121 * 255 / 129 = 239, a change of -16.
    const int32_t colour = 0x8040C0;
    TextObject plain(Style(TextObject::AlignLeft, colour), GString("I"), GString("Arial"), 150, GPoint(0, 0),
                     nullptr);
    TextObject lit(WithRelief(Style(TextObject::AlignLeft, colour), 30, 0, 3), GString("I"), GString("Arial"),
                   150, GPoint(0, 0), nullptr);
    int checked = 0;
    for (int y = 0; y < plain.GetHeight(); ++y)
        for (int x = 0; x < plain.GetWidth(); ++x)
        {
            bool deep = true;
            for (int dy = -8; dy <= 8 && deep; ++dy)
                for (int dx = -8; dx <= 8 && deep; ++dx)
                    deep = Alpha(plain, x + dx, y + dy) == 255;
            if (!deep)
                continue;
            ASSERT_EQ(Px(lit, x, y), 0xFF000000u | uint32_t(0x80 - 16) << 16 | uint32_t(0x40 - 16) << 8 |
                                         uint32_t(0xC0 - 16))
                << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 200);
}

TEST_F(TextRenderTest, AReliefRenderSavedAsPngLooksLikeTheLayer)
{
    TextStyle style = WithRelief(Style(TextObject::AlignCenter, 0xD11D35), 315, 30, 5, 3);
    style = WithShadow(style, 10, 135, 8, 25, 0x000000);
    TextObject o(style, GString("Relief\nText 3D"), GString("Arial"), 64, GPoint(0, 0), nullptr);
    const PixMapARGB32& px = *o.GetPixels();
    raster::Surface surface;
    surface.pixels = px.GetPixelPtr(0, 0);
    surface.width = px.GetWidth();
    surface.height = px.GetHeight();
    surface.stride = px.GetWidth();

    const std::string dir = testenv::MakeScratchDir("text-relief");
    ASSERT_TRUE(display::SavePng(surface, dir + "text-relief.png"));
    raster::OwnedSurface back;
    ASSERT_TRUE(display::LoadPng(dir + "text-relief.png", back));
    ASSERT_EQ(back.width, surface.width);
    ASSERT_EQ(back.height, surface.height);
    for (int y = 0; y < back.height; ++y)
        ASSERT_EQ(std::memcmp(back.Row(y), surface.Row(y), size_t(back.width) * 4), 0) << y;

    // For a person to look at: the layer over white, where the environment asks for a copy.
    if (const char* path = std::getenv("BROVISTA_TEXT_RELIEF_PNG"))
    {
        raster::OwnedSurface view(surface.width + 40, surface.height + 40, 0xFFFFFFFFu);
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x)
            {
                const uint32_t p = surface.Row(y)[x];
                const uint32_t a = p >> 24;
                uint32_t out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                {
                    const uint32_t c = (p >> shift) & 0xFF;
                    out |= ((c * a + 255 * (255 - a)) / 255) << shift;
                }
                view.Row(y + 20)[x + 20] = out;
            }
        EXPECT_TRUE(display::SavePng(view, path));
    }
}

TEST_F(TextRenderTest, ALayoutLeavesTheLayerUndeformed)
{
    TextObject o(Style(), GString("abc"), GString("Arial"), 20, GPoint(12, 8), nullptr);
    LayerDeformation skew = o.GetDeformation();
    skew.SetCorner(2, P2D(skew.corners[2].x + 15, skew.corners[2].y + 9));
    ASSERT_TRUE(o.ApplyDeformation(skew, false));
    ASSERT_NE(o.GetUndeformedPixels(), nullptr);
    o.InsertChar('d');
    LayerDeformation identity;
    identity.Init(o.GetRect());
    EXPECT_FALSE(o.GetDeformation().IsDifferent(identity));
    EXPECT_EQ(o.GetUndeformedPixels(), nullptr);
}

TEST_F(TextRenderTest, WithoutReliefBuffersTheTextIsPaintedFlatAndTheCallerIsTold)
{
    const GString text("Flat");
    const TextStyle plainStyle = Style(TextObject::AlignLeft, 0x3060A0);
    const TextStyle reliefStyle = WithRelief(plainStyle, 315);
    TextObject plain(plainStyle, text, GString("Arial"), 40, GPoint(3, 4), nullptr);
    TextObject o(reliefStyle, text, GString("Arial"), 40, GPoint(3, 4), nullptr);
    const std::vector<unsigned char> relief = PixelBytes(o);
    ASSERT_NE(relief, PixelBytes(plain));
    const size_t gridBytes = size_t(o.GetWidth() + 5) * size_t(o.GetHeight() + 5);

    LayerDeformation moved = o.GetDeformation();
    moved.Translate(P2D(5, 5));
    o.SetDeformation(moved);
    {
        FailArraysOf fail(gridBytes);
        EXPECT_THROW(o.SetStyle(reliefStyle), GExNoMemory);
    }
    // The rest of the layout was done: the text shows flat, the deformation is the rectangle's.
    EXPECT_EQ(PixelBytes(o), PixelBytes(plain));
    LayerDeformation identity;
    identity.Init(o.GetRect());
    EXPECT_FALSE(o.GetDeformation().IsDifferent(identity));
    // DrawHighlighting itself answers false and paints nothing.
    {
        PixChannel mask(o.GetSize());
        mask.Fill(255);
        PixMapARGB32 pixels(o.GetSize());
        std::memset(pixels.GetBits(), 0x5A, size_t(pixels.GetByteSize()));
        FailArraysOf fail(gridBytes);
        EXPECT_FALSE(o.DrawHighlighting(pixels, mask, 0, 0, 0x3060A0));
        EXPECT_EQ(*pixels.GetPixelPtr(7, 7), 0x5A5A5A5Au);
    }
    // The next layout tries again.
    o.InsertChar(' ');
    o.HandleKey(ToolKeyInfo{8, 1, 0});
    EXPECT_EQ(PixelBytes(o), relief);

    // Editing, creating and reading report it the same way.
    {
        FailArraysOf fail(gridBytes);
        EXPECT_THROW(o.SetAlignment(TextObject::AlignLeft), GExNoMemory);
        EXPECT_THROW(TextObject(reliefStyle, text, GString("Arial"), 40, GPoint(3, 4), nullptr), GExNoMemory);
    }
    MemoryStream s;
    ASSERT_TRUE(o.Write(s));
    s.Rewind();
    TextObject back;
    {
        FailArraysOf fail(gridBytes);
        EXPECT_FALSE(back.Read(s));
    }
    s.Rewind();
    ASSERT_TRUE(back.Read(s));
    EXPECT_EQ(PixelBytes(back), relief);
}

TEST_F(TextRenderTest, StyleValuesOutsideTheirRangesAreHeldToThem)
{
    // What a damaged block may hold: no division by zero, no table read past its end.
    TextStyle wild = WithRelief(Style(), 1000000, 500, 400, 99);
    wild.bevelDepth = 141;
    wild.bevelShine = -10;
    wild.bevelReflection = -7;
    wild = WithShadow(wild, -30, -400, -9, 300);
    TextObject o(wild, GString("Ok"), GString("Arial"), 20, GPoint(0, 0), nullptr);
    EXPECT_EQ(o.GetMargin(), 0);
    TextStyle held = WithRelief(Style(), 1000000, 90, 32, 6);
    held.bevelDepth = 100;
    held.bevelShine = 0;
    held.bevelReflection = 0;
    held = WithShadow(held, -30, -400, 0, 100);
    TextObject same(held, GString("Ok"), GString("Arial"), 20, GPoint(0, 0), nullptr);
    EXPECT_EQ(PixelBytes(o), PixelBytes(same));

    // A layer too large for any pixel map is refused, not allocated.
    TextStyle far = WithShadow(Style(), INT32_MAX, 90, 0);
    EXPECT_THROW(TextObject(far, GString("x"), GString("Arial"), 20, GPoint(0, 0), nullptr), GExNoMemory);
}
