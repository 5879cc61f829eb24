// Pictures merged side by side: the layout of the elements, the rows kept with and without
// crop, the cross-fade band in the overlap, objects of picture elements, zoomed views of the
// merge dialog's preview, the strip-wise rendering of wide merges, and inputs that do not hold
// together.
#include "MergedPicture.h"
#include "Layer.h"
#include "MergeElem.h"
#include "MergeElemVector.h"
#include "MergeRenderContext.h"
#include "Object.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PictureTestSupport.h"
#include "PixMapARGB32.h"
#include "PixelBlend.h"
#include "PixelMemory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using BV::Layer;
using BV::Object;
using BV::Picture;

using testenv::UsePixelMemory;

namespace
{

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

std::string S(const GString& s)
{
    return std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

// A distinct opaque colour for every pixel of every source.
uint32_t PixelOf(int seed, int x, int y)
{
    return 0xFF000000u | uint32_t(seed * 37 % 256) << 16 | uint32_t((x * 7 + seed) % 256) << 8 |
           uint32_t(y * 5 % 256);
}

void Paint(Layer& layer, int seed)
{
    pictest::Paint(layer, seed, PixelOf);
}

void Fill(Layer& layer, uint32_t colour)
{
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x)
            *layer.GetPixels()->GetPixelPtr(x, y) = colour;
}

// The inputs of one merge, as the dialog holds them: it owns the elements and the pictures.
class Inputs
{
  public:
    // A picture element as the dialog adds it.
    MergeElem& AddPicture(const GPoint& size, int seed, int overlap = 0, int offset = 0)
    {
        m_pictures.push_back(std::make_unique<Picture>(size));
        Paint(*m_pictures.back()->GetLayer(0), seed);
        MergeElem& e = Add(overlap, offset);
        e.picture = m_pictures.back().get();
        e.isPicture = true;
        return e;
    }
    // A file element with its own pixels.
    MergeElem& AddPixels(const GPoint& size, int seed, int overlap = 0, int offset = 0)
    {
        MergeElem& e = Add(overlap, offset);
        e.width = size.x;
        e.height = size.y;
        e.pixels = new uint32_t[size_t(size.x) * size_t(size.y)];
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                e.pixels[size_t(y) * size_t(size.x) + size_t(x)] = PixelOf(seed, x, y);
        return e;
    }
    MergeElem& Add(int overlap, int offset)
    {
        m_elements.push_back(std::make_unique<MergeElem>());
        MergeElem& e = *m_elements.back();
        e.overlap = overlap;
        e.verticalOffset = offset;
        e.blendWidth = 100;
        e.blendPosition = 0;
        m_vector.push_back(&e);
        return e;
    }
    Picture& PictureOf(const MergeElem& e) { return *e.picture; }
    MergeElemVector& Vector() { return m_vector; }

  private:
    std::vector<std::unique_ptr<Picture>> m_pictures;
    std::vector<std::unique_ptr<MergeElem>> m_elements;
    MergeElemVector m_vector;
};

// One view row rendered as the dialog's preview does.
std::vector<uint32_t> Row(MergeElemVector& v, int row, int length, int xOrigin = 0, int yOrigin = 0,
                          int zoom = 0)
{
    std::vector<uint32_t> scratch(size_t(length) + 1, 0);
    std::vector<uint32_t> out(size_t(length), 0);
    MergeRenderContext c;
    c.scratchRow = scratch.data();
    c.xOrigin = xOrigin;
    c.yOrigin = yOrigin;
    c.zoom = zoom;
    RenderMergedRow(v, row, c, out.data(), length);
    return out;
}

// What the output holds after a source pixel is faded in with weight a/256 over another.
uint32_t Faded(uint32_t over, uint32_t under, uint32_t a)
{
    uint32_t r = 0xFF000000u;
    for (int s = 0; s < 24; s += 8)
        r |= (((a * ((over >> s) & 0xFF) + (256 - a) * ((under >> s) & 0xFF)) >> 8) & 0xFF) << s;
    return r;
}

uint32_t Opaque(uint32_t p)
{
    return p | 0xFF000000u;
}

class MergedPicture : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
    void TearDown() override { g_pictureHost = PictureHost{}; }
};

TEST_F(MergedPicture, CoordinatesBetweenViewAndPicture)
{
    struct Case
    {
        int v, zoom, toPicture, toView;
    } cases[] = {
        {7, 0, 7, 7},      {-7, 0, -7, -7}, {7, 1, 3, 14}, {7, -2, 28, 1}, {-7, 1, -3, -14},
        {-7, -2, -28, -1}, {3, 2, 0, 12},   {0, -8, 0, 0}, {9, -1, 18, 4}, {9, 8, 0, 144},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.v) + " at " + std::to_string(c.zoom));
        EXPECT_EQ(ViewToPictureCoord(c.v, c.zoom), c.toPicture);
        EXPECT_EQ(PictureToViewCoord(c.v, c.zoom), c.toView);
    }
}

// ---- Layout

TEST_F(MergedPicture, LayoutOfTwoPicturesWithOverlapAndOffset)
{
    struct Case
    {
        bool pictures;
        int offset;
        GPoint first, second, size;
    } cases[] = {
        {true, -5, {0, 5}, {80, 0}, {160, 60}},    {false, -5, {0, 5}, {80, 0}, {160, 60}},
        {true, -55, {0, 55}, {80, 0}, {160, 105}}, {true, 0, {0, 0}, {80, 0}, {160, 60}},
        {true, 30, {0, 0}, {80, 30}, {160, 90}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.offset) + (c.pictures ? " pictures" : " pixels"));
        Inputs in;
        MergeElem& a = c.pictures ? in.AddPicture({100, 50}, 1) : in.AddPixels({100, 50}, 1);
        MergeElem& b =
            c.pictures ? in.AddPicture({80, 60}, 2, 20, c.offset) : in.AddPixels({80, 60}, 2, 20, c.offset);
        EXPECT_EQ(GetMergedPictureSize(in.Vector()), c.size);
        EXPECT_EQ(GPoint(a.x, a.y), c.first);
        EXPECT_EQ(GPoint(b.x, b.y), c.second);
    }
}

TEST_F(MergedPicture, AnElementAboveTheTopMovesAllBeforeItDown)
{
    Inputs in;
    MergeElem& a = in.AddPixels({50, 40}, 1);
    MergeElem& b = in.AddPixels({60, 30}, 2, 10, -10); // 10 above a
    MergeElem& c = in.AddPixels({70, 20}, 3, 5, -15);  // 15 above b
    MergeElem& d = in.AddPixels({10, 10}, 4, -5, 50);  // a gap of 5 columns, far down
    EXPECT_EQ(GetMergedPictureSize(in.Vector()), GPoint(50 + 50 + 65 + 15, 25 + 40));
    EXPECT_EQ(GPoint(a.x, a.y), GPoint(0, 25));
    EXPECT_EQ(GPoint(b.x, b.y), GPoint(40, 15));
    EXPECT_EQ(GPoint(c.x, c.y), GPoint(95, 0));
    EXPECT_EQ(GPoint(d.x, d.y), GPoint(170, 50));

    // The first element's joint values are not used.
    a.overlap = 30;
    a.verticalOffset = -100;
    EXPECT_EQ(GetMergedPictureSize(in.Vector()), GPoint(180, 65));
    EXPECT_EQ(GPoint(a.x, a.y), GPoint(0, 25));

    MergeElemVector empty;
    EXPECT_EQ(GetMergedPictureSize(empty), GPoint(0, 0));
}

// ---- The merged picture

TEST_F(MergedPicture, MergedPictureKeepsTheRowsTheCropAsksFor)
{
    struct Case
    {
        int offset;
        bool crop;
        int firstRow; // the merged row that the picture's row 0 shows
        GPoint size;
    } cases[] = {
        {-5, false, 0, {160, 60}},   {-5, true, 5, {160, 50}},
        {-55, false, 0, {160, 105}}, {-55, true, 0, {160, 105}}, // 5 common rows only: crop is dropped
        {-50, true, 50, {160, 10}},                              // exactly 10 common rows are kept
        {-51, true, 0, {160, 101}},  {5, true, 5, {160, 45}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.offset) + (c.crop ? " crop" : ""));
        Inputs in;
        MergeElem& a = in.AddPicture({100, 50}, 1);
        MergeElem& b = in.AddPicture({80, 60}, 2, 20, c.offset);
        std::unique_ptr<Picture> merged(CreateMergedPicture(in.Vector(), c.crop));
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->GetSize(), c.size);
        EXPECT_EQ(merged->GetLayerCount(), 1);
        EXPECT_EQ(merged->GetKind(), Picture::KindPlain);
        EXPECT_TRUE(merged->IsModified());

        // Column 10 shows only the first element, column 150 only the second; elsewhere white.
        const PixMapARGB32& px = *merged->GetLayer(0)->GetPixels();
        for (int r = 0; r < c.size.y; ++r)
        {
            const int m = r + c.firstRow;
            const uint32_t left = m >= a.y && m < a.y + 50 ? Opaque(PixelOf(1, 10, m - a.y)) : kOpaqueWhite;
            const uint32_t right = m >= b.y && m < b.y + 60 ? Opaque(PixelOf(2, 70, m - b.y)) : kOpaqueWhite;
            ASSERT_EQ(*px.GetPixelPtr(10, r), left) << "row " << r;
            ASSERT_EQ(*px.GetPixelPtr(150, r), right) << "row " << r;
        }
    }
}

TEST_F(MergedPicture, MergedPictureIsNamedWithTheNextUntitledNumber)
{
    Inputs in;
    in.AddPixels({20, 10}, 1);
    in.AddPixels({20, 10}, 2, 5);

    // The main window's count of untitled pictures.
    int untitled = 1;
    g_pictureHost.nextUntitledNumber = [&untitled] { return untitled++; };
    EXPECT_EQ(g_pictureHost.nextUntitledNumber(), 1);
    std::unique_ptr<Picture> first(CreateMergedPicture(in.Vector(), false));
    std::unique_ptr<Picture> second(CreateMergedPicture(in.Vector(), true));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(S(first->GetFileName()), "Panorama2");
    EXPECT_EQ(S(second->GetFileName()), "Panorama3");
    EXPECT_EQ(S(first->GetName()), "Panorama2");
    EXPECT_EQ(g_pictureHost.nextUntitledNumber(), 4);
}

TEST_F(MergedPicture, NothingToMergeGivesNoPicture)
{
    MergeElemVector empty;
    EXPECT_EQ(CreateMergedPicture(empty, false), nullptr);

    Inputs noSize;
    noSize.AddPixels({0, 0}, 1);
    noSize.Add(0, 0).isPicture = true; // a picture element without its picture
    EXPECT_EQ(CreateMergedPicture(noSize.Vector(), false), nullptr);

    Inputs overlapped; // overlaps that eat the whole width
    overlapped.AddPixels({10, 10}, 1);
    overlapped.AddPixels({10, 10}, 2, 30);
    EXPECT_EQ(GetMergedPictureSize(overlapped.Vector()).x, -10);
    EXPECT_EQ(CreateMergedPicture(overlapped.Vector(), false), nullptr);

    // Far too large to be backed by memory: refused, not attempted.
    Inputs huge;
    MergeElem& h1 = huge.Add(0, 0);
    h1.width = 2000000000;
    h1.height = 2000000000;
    MergeElem& h2 = huge.Add(0, 0);
    h2.width = 2000000000;
    h2.height = 10;
    EXPECT_EQ(GetMergedPictureSize(huge.Vector()), GPoint(INT_MAX, 2000000000));
    EXPECT_EQ(CreateMergedPicture(huge.Vector(), false), nullptr);
}

// ---- The cross-fade

TEST_F(MergedPicture, OverlapFadesOverTheBandThatBlendWidthAndPositionSet)
{
    const uint32_t leftColour = 0xFF0A141Eu;
    const uint32_t rightColour = 0xFFC864FAu;
    struct Case
    {
        int blendWidth, blendPosition;
        int fadeFrom, fadeWidth; // columns of the right element
    } cases[] = {
        {100, 0, 0, 20}, {50, 0, 0, 10},  {50, 100, 10, 10}, {50, 50, 5, 10},
        {0, 0, 0, 0},    {0, 100, 20, 0}, {10, 30, 5, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.blendWidth) + "% at " + std::to_string(c.blendPosition) + "%");
        Inputs in;
        MergeElem& a = in.AddPicture({100, 50}, 1);
        MergeElem& b = in.AddPicture({80, 60}, 2, 20, -5);
        Fill(*in.PictureOf(a).GetLayer(0), leftColour);
        Fill(*in.PictureOf(b).GetLayer(0), rightColour);
        b.blendWidth = c.blendWidth;
        b.blendPosition = c.blendPosition;
        ASSERT_EQ(GetMergedPictureSize(in.Vector()), GPoint(160, 60));

        const std::vector<uint32_t> row = Row(in.Vector(), 20, 160);
        for (int k = 0; k < 160; ++k)
        {
            uint32_t want;
            const int v = k - 80 - c.fadeFrom; // column within the band
            if (k < 80 || v < 0)
                want = leftColour;
            else if (v >= c.fadeWidth)
                want = rightColour;
            else
                want = Faded(rightColour, leftColour, uint32_t(v * 256 / c.fadeWidth));
            ASSERT_EQ(row[size_t(k)], want) << "column " << k;
        }
    }
}

TEST_F(MergedPicture, FadeOfTheFirstTenColumnsRisesLinearly)
{
    Inputs in;
    MergeElem& a = in.AddPixels({100, 50}, 1);
    MergeElem& b = in.AddPixels({80, 60}, 2, 20, -5);
    for (int i = 0; i < 100 * 50; ++i)
        a.pixels[i] = 0xFF000000u;
    for (int i = 0; i < 80 * 60; ++i)
        b.pixels[i] = 0xFFFFFFFFu;
    b.blendWidth = 50;
    GetMergedPictureSize(in.Vector());
    const std::vector<uint32_t> row = Row(in.Vector(), 10, 160);
    // Black to white: the grey rises by 25 or 26 per column, from 0 to 229, then white.
    for (int v = 0; v < 10; ++v)
        EXPECT_EQ(row[size_t(80 + v)] & 0xFF, uint32_t(v * 256 / 10 * 255 >> 8)) << v;
    for (int k = 90; k < 160; ++k)
        EXPECT_EQ(row[size_t(k)], 0xFFFFFFFFu) << k;
    EXPECT_EQ(row[79], 0xFF000000u);
}

TEST_F(MergedPicture, BlendValuesAreLimitedAndStoredBack)
{
    Inputs in;
    in.AddPixels({30, 10}, 1);
    MergeElem& b = in.AddPixels({30, 10}, 2, 10);
    MergeElem& c = in.AddPixels({30, 10}, 3, 10);
    b.blendWidth = 150;
    b.blendPosition = -20;
    c.blendWidth = -1;
    c.blendPosition = 101;
    GetMergedPictureSize(in.Vector());
    const std::vector<uint32_t> row = Row(in.Vector(), 0, 50);
    EXPECT_EQ(b.blendWidth, 100);
    EXPECT_EQ(b.blendPosition, 0);
    EXPECT_EQ(c.blendWidth, 0);
    EXPECT_EQ(c.blendPosition, 100);
    // c: no band, and all of its overlap left of it: the overlap shows b.
    EXPECT_EQ(row[45], Opaque(PixelOf(2, 25, 0)));
    EXPECT_EQ(row[49], Opaque(PixelOf(2, 29, 0)));
}

// ---- Objects of picture elements

TEST_F(MergedPicture, VisibleObjectsOfPictureElementsAreBlendedIn)
{
    Inputs in;
    MergeElem& a = in.AddPicture({40, 20}, 1);
    MergeElem& b = in.AddPicture({30, 20}, 2, 10, 4);
    Picture& second = in.PictureOf(b);

    // Normal and opaque, partly outside the picture on the left; multiplied at 50 %; hidden.
    Object* plain = new Object(GPoint(-3, 2), GPoint(8, 6), &second);
    Paint(*plain, 5);
    *plain->GetPixels()->GetPixelPtr(5, 1) &= 0x00FFFFFFu; // a fully transparent pixel
    ASSERT_TRUE(second.InsertLayer(plain, -1));
    Object* multiplied = new Object(GPoint(12, 0), GPoint(10, 20), &second);
    Paint(*multiplied, 6);
    multiplied->SetMixOp(PixMapARGB32::MixMultiplication);
    multiplied->SetTransparency(50);
    ASSERT_TRUE(second.InsertLayer(multiplied, -1));
    Object* hidden = new Object(GPoint(0, 0), GPoint(30, 20), &second);
    Fill(*hidden, 0xFF00FF00u);
    hidden->SetVisible(false);
    ASSERT_TRUE(second.InsertLayer(hidden, -1));

    ASSERT_EQ(GetMergedPictureSize(in.Vector()), GPoint(60, 24));
    ASSERT_EQ(GPoint(b.x, b.y), GPoint(30, 4));
    for (int merged : {5, 7, 20})
    {
        SCOPED_TRACE(merged);
        const int f = merged - b.y; // the second picture's row
        const std::vector<uint32_t> row = Row(in.Vector(), merged, 60);
        for (int k = 30; k < 60; ++k)
        {
            const int m = k - b.x;
            uint32_t p = PixelOf(2, m, f);
            if (m < 5 && f >= 2 && f < 8)
            {
                const uint32_t o = *plain->GetPixels()->GetPixelPtr(m + 3, f - 2);
                if (o >> 24)
                    p = BlendPixel(p, o, 0, 0);
            }
            if (m >= 12 && m < 22)
                p = BlendPixel(p, PixelOf(6, m - 12, f), PixMapARGB32::MixMultiplication, 50);
            uint32_t want = Opaque(p);
            if (m < 10) // the fade over the first element (white below it), in steps of 1/256
            {
                const uint32_t under = merged - a.y < 20 ? Opaque(PixelOf(1, k, merged - a.y)) : kOpaqueWhite;
                want = Faded(p, under, uint32_t(m * 256 / 10));
            }
            ASSERT_EQ(row[size_t(k)], want) << "column " << k;
        }
    }
    // The transparent pixel of the plain object leaves the picture's own pixel.
    const std::vector<uint32_t> row = Row(in.Vector(), 4 + 3, 60);
    EXPECT_EQ(row[size_t(30 + 2)] & 0xFFFFFFu,
              Faded(PixelOf(2, 2, 3), Opaque(PixelOf(1, 32, 7)), 2 * 256 / 10) & 0xFFFFFFu);
}

// ---- Views of the preview

TEST_F(MergedPicture, ZoomedAndScrolledViewsShowTheRightPixels)
{
    Inputs in;
    in.AddPixels({40, 30}, 1);
    // Places on multiples of 4, so views shrunk by 2 and 4 start the elements on whole columns.
    MergeElem& b = in.AddPixels({40, 30}, 2, 8, 3);
    b.blendWidth = 0; // a hard edge at the start of the overlap
    ASSERT_EQ(GetMergedPictureSize(in.Vector()), GPoint(72, 33));
    // The merge as a reference, pixel by pixel.
    auto merged = [&](int x, int y) -> uint32_t
    {
        if (x < 32)
            return y < 30 ? Opaque(PixelOf(1, x, y)) : kOpaqueWhite;
        if (x >= 72)
            return kOpaqueWhite;
        return y >= 3 ? Opaque(PixelOf(2, x - 32, y - 3))
                      : (x < 40 ? Opaque(PixelOf(1, x, y)) : kOpaqueWhite);
    };
    struct Case
    {
        int zoom, xOrigin, yOrigin;
    } cases[] = {{0, 0, 0},   {0, 25, 2}, {1, 0, 0},  {1, 37, 11},
                 {2, 90, 40}, {-1, 0, 0}, {-2, 3, 1}, {0, -5, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.zoom) + " at " + std::to_string(c.xOrigin) + "," +
                     std::to_string(c.yOrigin));
        const int length = 90;
        for (int viewRow = 0; viewRow < 12; ++viewRow)
        {
            const std::vector<uint32_t> row = Row(in.Vector(), viewRow, length, c.xOrigin, c.yOrigin, c.zoom);
            const int y = ViewToPictureCoord(viewRow + c.yOrigin, c.zoom);
            const int lastView = PictureToViewCoord(72, c.zoom) - c.xOrigin; // right of it: white
            for (int k = 0; k < length; ++k)
            {
                const int viewColumn = c.xOrigin + k; // left of 0: white
                const uint32_t want = y < 33 && viewColumn >= 0 && k < lastView
                                          ? merged(ViewToPictureCoord(viewColumn, c.zoom), y)
                                          : kOpaqueWhite;
                ASSERT_EQ(row[size_t(k)], want) << "row " << viewRow << " column " << k;
            }
        }
    }
}

// ---- Wide merges

TEST_F(MergedPicture, StripsGiveTheSamePixelsAsOnePass)
{
    struct Case
    {
        int elements, width;
    } cases[] = {{4, 400}, {5, 333}, {3, 700}, {4, 260}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.elements) + " x " + std::to_string(c.width));
        Inputs in;
        for (int i = 0; i < c.elements; ++i)
        {
            MergeElem& e = (i % 2) ? in.AddPixels({c.width, 40 + i}, i + 1, i ? 30 : 0, i ? 3 - 2 * i : 0)
                                   : in.AddPicture({c.width, 40 + i}, i + 1, i ? 30 : 0, i ? 3 - 2 * i : 0);
            e.blendWidth = 40 + 10 * i;
            e.blendPosition = 20 * i;
            if (e.isPicture)
            {
                Object* o = new Object(GPoint(c.width - 20, 5), GPoint(60, 10), e.picture);
                Paint(*o, 50 + i);
                o->SetTransparency(30);
                ASSERT_TRUE(e.picture->InsertLayer(o, -1));
            }
        }
        const GPoint size = GetMergedPictureSize(in.Vector());
        std::unique_ptr<Picture> merged(CreateMergedPicture(in.Vector(), false));
        ASSERT_NE(merged, nullptr);
        ASSERT_EQ(merged->GetSize(), size);
        for (int r = 0; r < size.y; ++r)
        {
            const std::vector<uint32_t> whole = Row(in.Vector(), r, size.x);
            const uint32_t* got = merged->GetLayer(0)->GetPixels()->GetPixelPtr(0, r);
            for (int k = 0; k < size.x; ++k)
                ASSERT_EQ(got[k], whole[size_t(k)]) << "row " << r << " column " << k;
        }
    }
}

// ---- Inputs that do not hold together

TEST_F(MergedPicture, BrokenElementsRenderWhiteInsteadOfReadingAnywhere)
{
    Inputs in;
    in.AddPixels({20, 10}, 1);
    MergeElem& noPixels = in.Add(5, 0); // a file element whose pixels never came
    noPixels.width = 20;
    noPixels.height = 10;
    noPixels.blendWidth = 0; // no fade: its whole area shows what it has
    MergeElem& negative = in.Add(0, 0);
    negative.width = -30;
    negative.height = 10;
    MergeElem& noPicture = in.Add(0, 0);
    noPicture.isPicture = true;
    in.Vector().push_back(nullptr);
    in.AddPixels({10, 10}, 2, -4, 2); // a gap of 4 columns before it

    const GPoint size = GetMergedPictureSize(in.Vector());
    EXPECT_EQ(size, GPoint(20 + 15 + 0 + 0 + 14, 12));
    std::unique_ptr<Picture> merged(CreateMergedPicture(in.Vector(), false));
    ASSERT_NE(merged, nullptr);
    const uint32_t* row = merged->GetLayer(0)->GetPixels()->GetPixelPtr(0, 5);
    EXPECT_EQ(row[10], Opaque(PixelOf(1, 10, 5)));
    for (int k = 15; k < 39; ++k)
        EXPECT_EQ(row[k], kOpaqueWhite) << k;
    EXPECT_EQ(row[39], Opaque(PixelOf(2, 0, 3)));

    // Without a scratch row nothing is read, and the row stays white.
    std::vector<uint32_t> out(size_t(size.x), 0);
    MergeRenderContext none;
    RenderMergedRow(in.Vector(), 5, none, out.data(), size.x);
    for (uint32_t p : out)
        EXPECT_EQ(p, kOpaqueWhite);
}

} // namespace
