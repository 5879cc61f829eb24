// The whole-picture operations: flattening against a compositor written from the blending rules,
// the geometry operations with objects and selection, the objects made from selections and
// layers, and the failure paths that must leave the picture as it was.
#include "Brush.h"
#include "Core.h"
#include "EffectSrv.h"
#include "LayerDeformation.h"
#include "MagicWandParams.h"
#include "Object.h"
#include "PaintEffectTable.h"
#include "Picture.h"
#include "PictureTestSupport.h"
#include "PixMapARGB32.h"
#include "PixMapARGB32SubPixChannel.h"
#include "PixelMemory.h"
#include "RStr.h"
#include "ScopedPaintColor.h"
#include "Selection.h"
#include "Session.h"
#include "SessionSrv.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <queue>
#include <string>
#include <vector>

using BV::Layer;
using BV::Object;
using BV::Picture;

using testenv::UsePixelMemory;

namespace
{

// ---- Test pictures

uint32_t NextRandom(uint32_t& state)
{
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is fully defined by the seed. The
    // caller's state is advanced in place and also returned. The lowest bits of such a generator
    // repeat after very few steps, which is why PaintRandom shifts and mixes two draws.
    state = state * 1664525u + 1013904223u;
    return state;
}

// Pseudo-random pixels; with opaque set every alpha is 255, otherwise alphas run over the whole
// range, the halfway values included.
void PaintRandom(Layer& layer, uint32_t seed, bool opaque)
{
    uint32_t state = seed;
    PixMapARGB32& map = *layer.GetPixels();
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            // Shifts bind tighter than the exclusive or, so this is (first >> 4) ^ (second << 12).
            // The alpha byte comes mostly from bits 12 to 19 of one draw, away from the weak low
            // bits. C++ does not fix which draw is made first, so compare with pixels read back,
            // not with literal values.
            uint32_t v = NextRandom(state) >> 4 ^ NextRandom(state) << 12;
            if (opaque)
                v |= 0xff000000u;
            *map.GetPixelPtr(x, y) = v;
        }
}

// Index -1 puts the object on top of the stack: the first one added becomes layer 1, the next
// layer 2. The tests do not delete what they get here; once inserted, the object is left to the
// picture, and the pointer is for use while the layer is still in it.
Object* AddObject(Picture& picture, const GPoint& position, const GPoint& size, uint32_t seed)
{
    Object* object = new Object(position, size, &picture);
    PaintRandom(*object, seed, false);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so need a
    // function returning void.
    EXPECT_TRUE(picture.InsertLayer(object, -1));
    return object;
}

// A 37 x 23 picture (odd sizes, so halves do not divide evenly) with a soft-edged selection and
// objects inside, across the edge and at negative coordinates.
std::unique_ptr<Picture> MakeScene()
{
    auto picture = std::make_unique<Picture>(GPoint(37, 23));
    PaintRandom(*picture->GetLayer(0), 1, true);
    AddObject(*picture, GPoint(4, 3), GPoint(9, 6), 2);
    AddObject(*picture, GPoint(-5, -3), GPoint(11, 8), 3);
    // Spans x 30 to 42 and y 15 to 25, past the right edge at 37 and the bottom edge at 23. The
    // object before it starts at (-5, -3), so both ends of both axes are overhung.
    AddObject(*picture, GPoint(30, 15), GPoint(12, 10), 4);
    Selection* selection = picture->GetSelection();
    // The ellipse and the rectangle lie off centre and differ in shape, so a selection that was
    // left unturned or mirrored the wrong way does not match by symmetry.
    EXPECT_TRUE(selection->SelectEllipse(Selection::ModeNew, GRect(3, 2, 20, 15), 3));
    EXPECT_TRUE(selection->SelectRect(Selection::ModeAdd, GRect(25, 10, 36, 22), 0));
    return picture;
}

// Copies the map as one block starting at pixel (0, 0), which relies on rows following one another
// without padding. The result is row by row, index y * width + x, and the reference functions
// below index their vectors the same way.
std::vector<uint32_t> PixelsOf(const PixMapARGB32& map)
{
    const uint32_t* p = map.GetPixelPtr(0, 0);
    return std::vector<uint32_t>(p, p + size_t(map.GetWidth()) * map.GetHeight());
}

using pictest::BytesOf;

// Everything of a picture that the operations may change, for before/after comparisons.
struct Snapshot
{
    GPoint size;
    std::vector<unsigned char> selection;
    GRect selectionBounds;
    // Parallel vectors: entry i of rects, pixels and deformations belongs to layer i. Names,
    // visibility, mix operation and transparency are not recorded, so ExpectSame says nothing
    // about them.
    std::vector<GRect> rects;
    std::vector<std::vector<uint32_t>> pixels;
    std::vector<LayerDeformation> deformations;

    // Takes copies throughout, so the snapshot stays as it was while the picture is changed
    // afterwards. Each layer must have a pixel map, since it is dereferenced without a check.
    explicit Snapshot(const Picture& picture)
        : size(picture.GetSize()), selection(BytesOf(*picture.GetSelection())),
          selectionBounds(picture.GetSelection()->GetBoundingRect())
    {
        for (int i = 0; i < picture.GetLayerCount(); ++i)
        {
            const Layer* layer = picture.GetLayer(i);
            rects.push_back(layer->GetRect());
            pixels.push_back(PixelsOf(*layer->GetPixels()));
            deformations.push_back(layer->GetDeformation());
        }
    }
};

void ExpectSame(const Snapshot& a, const Snapshot& b)
{
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.selection, b.selection);
    EXPECT_EQ(a.selectionBounds, b.selectionBounds);
    // A different layer count has to stop here, because the loop indexes both snapshots with the
    // count of the first. The ASSERT leaves just this function; the calling test goes on.
    ASSERT_EQ(a.rects.size(), b.rects.size());
    for (size_t i = 0; i < a.rects.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.rects[i], b.rects[i]);
        EXPECT_EQ(a.pixels[i], b.pixels[i]);
        // IsEqual decides here instead of an equality macro, so a failure reports the layer index
        // from the trace but not the two deformations.
        EXPECT_TRUE(a.deformations[i].IsEqual(b.deformations[i]));
    }
}

// The picture keeps its invariants: the selection has the picture's size, its bounds are those
// of its bytes, and every layer's deformation is a valid one covering the layer's rectangle.
void ExpectConsistent(const Picture& picture)
{
    const Selection& selection = *picture.GetSelection();
    EXPECT_EQ(selection.GetSize(), picture.GetSize());
    // The bounds are worked out again on a copy, so the stored bounds of the picture's own
    // selection remain what is being checked. Copying needs selection memory, so call this with
    // the memory service in place.
    Selection recomputed(selection);
    recomputed.UpdateBounds();
    EXPECT_EQ(selection.GetBoundingRect(), recomputed.GetBoundingRect());
    for (int i = 0; i < picture.GetLayerCount(); ++i)
    {
        SCOPED_TRACE(i);
        const Layer* layer = picture.GetLayer(i);
        EXPECT_TRUE(layer->GetDeformation().IsValid());
        EXPECT_EQ(layer->GetDeformation().GetBounds(), layer->GetRect());
    }
}

// ---- The reference compositor, from the blending rules

// One layer pixel over the pixel below, for the mix operations 0 ("Normal") and 3
// ("Multiplication").
uint32_t ReferenceBlend(uint32_t base, uint32_t blend, int mixOp, int transparency)
{
    // Integer arithmetic throughout, since the tests compare for exact equality and the rounding
    // of each step matters. The base colour gets weight w out of 256 and the blended colour the
    // rest; alpha is worked out separately.
    const int sA = int(blend >> 24), dA = int(base >> 24);
    // Maps 0..100 percent to 0..256, so 50 gives 128.
    const int k = transparency * 256 / 100;
    // Stretches 0..255 to 0..256, so that an opaque pixel counts as exactly 256 and the shift by 8
    // below loses nothing: 255 becomes 256, 127 stays 127.
    const int a = sA > 127 ? sA + 1 : sA;
    // Opaque at transparency 0 gives 255 - (255 * 256 >> 8) = 0, so the base vanishes. Opaque at
    // 50 gives 255 - (127 * 256 >> 8) = 128, an even mix. A fully transparent pixel gives 255, not
    // 256, so even that can lower the base by one step: 100 under 0 becomes 25500 >> 8 = 99.
    const int w = 255 - (((255 - k) * a) >> 8);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const int s = int(blend >> shift & 0xff), d = int(base >> shift & 0xff);
        // Any operation other than 3 is treated as 0 here, so a test using another one needs a new
        // branch first. With s = 200 and d = 100 multiplication gives 20000 / 255 = 78; at w = 128
        // the next line then yields (78 * 256 + 128 * 22) >> 8 = 89, against 150 for operation 0.
        const int r = mixOp == 3 ? s * d / 255 : s;
        out |= uint32_t((r * 256 + w * (d - r)) >> 8) << shift;
    }
    // The transparencies of the two pixels multiply, and the layer's own transparency plays no
    // part. Alphas 128 and 128 give (65535 - 127 * 127) >> 8 = 192; two opaque pixels give 255;
    // two fully transparent ones give 510 >> 8 = 1.
    const uint32_t alpha = uint32_t((65535 - (255 - dA) * (255 - sA)) >> 8) & 0xff;
    return out | alpha << 24;
}

// The picture as flattening must leave it: the background with every visible object laid on,
// bottom to top, each pixel at the object's position plus its own coordinates.
std::vector<uint32_t> ReferenceComposite(const Picture& picture)
{
    // Reads the picture's layers as they are, so it has to run before FlattenLayers takes them
    // away. Layer 0 is the starting value; its own mix operation and transparency are not looked
    // at.
    const int W = picture.GetWidth(), H = picture.GetHeight();
    std::vector<uint32_t> out = PixelsOf(*picture.GetLayer(0)->GetPixels());
    for (int i = 1; i < picture.GetLayerCount(); ++i)
    {
        const Layer* layer = picture.GetLayer(i);
        if (!layer->IsVisible())
            continue;
        const GPoint p = layer->GetPosition();
        for (int y = 0; y < layer->GetHeight(); ++y)
            for (int x = 0; x < layer->GetWidth(); ++x)
            {
                const int px = p.x + x, py = p.y + y;
                // Objects may hang over any edge. Without this test a negative coordinate would
                // index outside the vector or land in a neighbouring row.
                if (px < 0 || py < 0 || px >= W || py >= H)
                    continue;
                // A reference into the result, so the next object up blends over what the lower
                // ones have already produced. With transparency in play the order of the layers
                // changes the outcome.
                uint32_t& below = out[size_t(py) * W + px];
                below = ReferenceBlend(below, *layer->GetPixels()->GetPixelPtr(x, y), layer->GetMixOp(),
                                       layer->GetTransparency());
            }
    }
    return out;
}

class PictureOperationsTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
    // Failure tests take the memory service away; every test gets it back.
    void TearDown() override { UsePixelMemory(); }
};

// ---- Flattening

TEST_F(PictureOperationsTest, FlattenEqualsTheReferenceCompositor)
{
    Picture picture(GPoint(61, 47));
    // The background is not opaque here, so the alpha formula of the reference is exercised along
    // with the colour mixing.
    PaintRandom(*picture.GetLayer(0), 11, false);
    Object* normal = AddObject(picture, GPoint(-7, -5), GPoint(30, 25), 12);
    normal->SetMixOp(0);
    normal->SetTransparency(50);
    // Reaches x = 70 and y = 55 in a 61 x 47 picture and overlaps the first object, so clipping at
    // the far edges and blending onto an already blended result are both covered.
    Object* multiply = AddObject(picture, GPoint(20, 15), GPoint(50, 40), 13);
    multiply->SetMixOp(3);
    multiply->SetTransparency(50);
    // Covers the whole picture, so if a hidden layer were laid on it would show nearly everywhere.
    Object* hidden = AddObject(picture, GPoint(0, 0), GPoint(61, 47), 14);
    hidden->SetVisible(false);
    Object* top = AddObject(picture, GPoint(10, 30), GPoint(20, 30), 15);
    // Puts the current layer on an object that flattening removes, so that the index 0 expected
    // afterwards shows a real reset.
    ASSERT_TRUE(picture.SetCurrentLayer(2));

    const std::vector<uint32_t> expected = ReferenceComposite(picture);
    // Keeps the test from passing for nothing: if the objects left no trace in the expected
    // pixels, a flattening that merely dropped them would look correct.
    ASSERT_NE(expected, PixelsOf(*picture.GetLayer(0)->GetPixels()));
    (void)top;

    EXPECT_TRUE(picture.FlattenLayers());
    ASSERT_EQ(picture.GetLayerCount(), 1);
    EXPECT_EQ(picture.GetCurrentLayerIndex(), 0);
    EXPECT_EQ(picture.GetSize(), GPoint(61, 47));
    EXPECT_EQ(PixelsOf(*picture.GetLayer(0)->GetPixels()), expected);
}

TEST_F(PictureOperationsTest, FlattenWithOnlyAHiddenObjectLeavesTheBackground)
{
    Picture picture(GPoint(20, 10));
    PaintRandom(*picture.GetLayer(0), 5, true);
    AddObject(picture, GPoint(2, 2), GPoint(5, 5), 6)->SetVisible(false);
    // The comparison is exact. Blending even fully transparent pixels can lower a colour by one
    // step, so a hidden object has to be skipped, not laid on with no weight.
    const std::vector<uint32_t> before = PixelsOf(*picture.GetLayer(0)->GetPixels());
    EXPECT_TRUE(picture.FlattenLayers());
    EXPECT_EQ(picture.GetLayerCount(), 1);
    EXPECT_EQ(PixelsOf(*picture.GetLayer(0)->GetPixels()), before);
}

// ---- Geometry: every pixel of every layer and of the selection goes where the operation says

struct GeometryCase
{
    // A case pairs one operation with a model of it in three small functions of the old size. The
    // test compares the picture with the model, so a new operation needs just a new entry in
    // GeometryCases.
    const char* name;
    std::function<bool(Picture&)> run;
    // New picture size from the old one.
    std::function<GPoint(GPoint)> size;
    // Where the pixel at (x, y) of the old picture lands.
    std::function<GPoint(GPoint, GPoint)> pixel;
    // The rectangle an object of the old rectangle takes.
    std::function<GRect(GRect, GPoint)> rect;
};

// Rectangles exclude their right and bottom edges, so the rectangle formulas lack the -1 of the
// pixel formulas. In a mirrored width of 37, an object at 4..13 goes to 24..33, while its first
// pixel 4 goes to 36 - 4 = 32 and its last pixel 12 to 24.
std::vector<GeometryCase> GeometryCases()
{
    auto same = [](GPoint s) { return s; };
    auto swapped = [](GPoint s) { return GPoint(s.y, s.x); };
    // In a left turn the old top right pixel (36, 0) lands at (0, 0); in a right turn the old
    // bottom left pixel (0, 22) does. For the last entry the offset is the full difference of the
    // sizes, 30 - 37 = -7 and 40 - 23 = 17, so content is cut off at the left while new rows
    // appear at the top.
    return {
        {"FlipHorizontal", [](Picture& p) { return p.ApplyFlipHorizontal(); }, same,
         [](GPoint q, GPoint s) { return GPoint(s.x - 1 - q.x, q.y); },
         [](GRect r, GPoint s) { return GRect(s.x - r.right, r.top, s.x - r.left, r.bottom); }},
        {"FlipVertical", [](Picture& p) { return p.ApplyFlipVertical(); }, same,
         [](GPoint q, GPoint s) { return GPoint(q.x, s.y - 1 - q.y); },
         [](GRect r, GPoint s) { return GRect(r.left, s.y - r.bottom, r.right, s.y - r.top); }},
        {"Rotate90Left", [](Picture& p) { return p.ApplyRotate90Left(); }, swapped,
         [](GPoint q, GPoint s) { return GPoint(q.y, s.x - 1 - q.x); },
         [](GRect r, GPoint s) { return GRect(r.top, s.x - r.right, r.bottom, s.x - r.left); }},
        {"Rotate90Right", [](Picture& p) { return p.ApplyRotate90Right(); }, swapped,
         [](GPoint q, GPoint s) { return GPoint(s.y - 1 - q.y, q.x); },
         [](GRect r, GPoint s) { return GRect(s.y - r.bottom, r.left, s.y - r.top, r.right); }},
        {"Rotate180", [](Picture& p) { return p.ApplyRotate180(); }, same,
         [](GPoint q, GPoint s) { return GPoint(s.x - 1 - q.x, s.y - 1 - q.y); },
         [](GRect r, GPoint s) { return GRect(s.x - r.right, s.y - r.bottom, s.x - r.left, s.y - r.top); }},
        {"Crop", [](Picture& p) { return p.Crop(GRect(6, 4, 30, 20)); },
         [](GPoint) { return GPoint(24, 16); }, [](GPoint q, GPoint) { return GPoint(q.x - 6, q.y - 4); },
         [](GRect r, GPoint) { return r - GPoint(6, 4); }},
        // Centre anchor: (50 - 37) div 2 = 6, (30 - 23) div 2 = 3.
        {"CanvasCentre", [](Picture& p) { return p.ResizeCanvas(GPoint(50, 30), 4, GColor(1, 2, 3, 255)); },
         [](GPoint) { return GPoint(50, 30); }, [](GPoint q, GPoint) { return GPoint(q.x + 6, q.y + 3); },
         [](GRect r, GPoint) { return r + GPoint(6, 3); }},
        // Bottom right, shrinking in one direction and growing in the other.
        {"CanvasBottomRight",
         [](Picture& p) { return p.ResizeCanvas(GPoint(30, 40), 8, GColor(1, 2, 3, 255)); },
         [](GPoint) { return GPoint(30, 40); }, [](GPoint q, GPoint) { return GPoint(q.x - 7, q.y + 17); },
         [](GRect r, GPoint) { return r + GPoint(-7, 17); }},
    };
}

TEST_F(PictureOperationsTest, GeometryKeepsObjectsSelectionAndSizesTogether)
{
    for (const GeometryCase& c : GeometryCases())
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Picture> picture = MakeScene();
        // The expected values are read from this clone after the operation has changed the
        // original, so it must not share pixels with it.
        const std::unique_ptr<Picture> before(picture->Clone());
        ASSERT_TRUE(before);
        const GPoint oldSize = before->GetSize();

        ASSERT_TRUE(c.run(*picture));
        const GPoint newSize = picture->GetSize();
        EXPECT_EQ(newSize, c.size(oldSize));
        ASSERT_EQ(picture->GetLayerCount(), before->GetLayerCount());
        ExpectConsistent(*picture);

        // The background and the selection: every old pixel that is still inside.
        const bool cropped = std::string(c.name) == "Crop";
        const Selection& oldSel = *before->GetSelection();
        const Selection& newSel = *picture->GetSelection();
        // Differences are counted and checked once at the end, so a wrong mapping gives one
        // message and not one for each pixel.
        int mismatches = 0;
        for (int y = 0; y < oldSize.y; ++y)
            for (int x = 0; x < oldSize.x; ++x)
            {
                // The walk goes over old pixels and looks up where each lands. Pixels that a
                // larger canvas adds have no old counterpart and are not looked at here;
                // CanvasFillsNewPixelsAndLeavesNewSelectionEmpty deals with those.
                const GPoint to = c.pixel(GPoint(x, y), oldSize);
                if (to.x < 0 || to.y < 0 || to.x >= newSize.x || to.y >= newSize.y)
                    continue;
                mismatches += *picture->GetLayer(0)->GetPixels()->GetPixelPtr(to.x, to.y) !=
                              *before->GetLayer(0)->GetPixels()->GetPixelPtr(x, y);
                // A crop empties the selection.
                const int expected = cropped ? 0 : oldSel.GetValueAt(GPoint(x, y));
                // The comparison binds tighter than the assignment, so this adds 0 or 1.
                mismatches += newSel.GetValueAt(to) != expected;
            }
        EXPECT_EQ(mismatches, 0);

        // Every object: its new rectangle, and each of its pixels at the image of its old place.
        for (int i = 1; i < picture->GetLayerCount(); ++i)
        {
            SCOPED_TRACE(i);
            const Layer& was = *before->GetLayer(i);
            const Layer& is = *picture->GetLayer(i);
            EXPECT_EQ(is.GetRect(), c.rect(was.GetRect(), oldSize));
            int wrong = 0;
            for (int y = 0; y < was.GetHeight(); ++y)
                for (int x = 0; x < was.GetWidth(); ++x)
                {
                    // Goes from the old object's coordinates to picture coordinates, through the
                    // model, and back to the new object's coordinates. There is no clipping to the
                    // picture: parts of an object that hang outside must survive the operation as
                    // well.
                    const GPoint to = c.pixel(was.GetPosition() + GPoint(x, y), oldSize) - is.GetPosition();
                    // If the object came out with the wrong size, the pixel lookup below would
                    // read outside its map, so such a position is counted as wrong instead.
                    if (!GRect::FromSize(is.GetSize()).Contains(to))
                        ++wrong;
                    else
                        wrong +=
                            *is.GetPixels()->GetPixelPtr(to.x, to.y) != *was.GetPixels()->GetPixelPtr(x, y);
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(PictureOperationsTest, TurnsAndMirrorsUndoThemselves)
{
    using Step = std::function<bool(Picture&)>;
    // The first step of a pair is undone by the second. Left and right turns appear in both
    // orders, because each has to work on a picture with swapped sides too.
    const std::vector<std::pair<Step, Step>> pairs = {
        {[](Picture& p) { return p.ApplyRotate90Left(); }, [](Picture& p) { return p.ApplyRotate90Right(); }},
        {[](Picture& p) { return p.ApplyRotate90Right(); }, [](Picture& p) { return p.ApplyRotate90Left(); }},
        {[](Picture& p) { return p.ApplyRotate180(); }, [](Picture& p) { return p.ApplyRotate180(); }},
        {[](Picture& p) { return p.ApplyFlipHorizontal(); },
         [](Picture& p) { return p.ApplyFlipHorizontal(); }},
        {[](Picture& p) { return p.ApplyFlipVertical(); }, [](Picture& p) { return p.ApplyFlipVertical(); }},
    };
    for (size_t k = 0; k < pairs.size(); ++k)
    {
        SCOPED_TRACE(k);
        std::unique_ptr<Picture> picture = MakeScene();
        // A deformed object too: its corners and undeformed pixels must come back.
        LayerDeformation d = picture->GetLayer(1)->GetDeformation();
        // Moving a single corner by (3, -2) makes the object a general quadrilateral and no longer
        // a rectangle, so mixing up corners during a turn changes the deformation and is noticed
        // by IsEqual.
        d.SetCorner(LayerDeformation::TopRight, d.GetCorner(LayerDeformation::TopRight) + P2D(3, -2));
        ASSERT_TRUE(picture->SetObjectDeformation(1, d, true));
        // Taken after the deformation, so the deformed object is part of the state that the two
        // steps must restore.
        const Snapshot before(*picture);
        ASSERT_TRUE(pairs[k].first(*picture));
        ASSERT_TRUE(pairs[k].second(*picture));
        ExpectSame(before, Snapshot(*picture));
    }
}

TEST_F(PictureOperationsTest, CanvasMovesEachObjectOnceByTheAnchorOffset)
{
    struct Case
    {
        GPoint size;
        unsigned char anchor;
        GPoint moved;
    };
    // The canvas grows by 20 both ways in most rows. The anchors run down the columns: the offset
    // across follows anchor / 3 and the offset down anchor % 3, so 1 gives (0, 10) and 6 gives
    // (20, 0). At 99 x 79 the centre offset is -1 / 2, which truncates to 0; rounding down would
    // move everything by -1.
    const Case cases[] = {
        {GPoint(120, 100), 4, GPoint(10, 10)},
        {GPoint(120, 100), 8, GPoint(20, 20)},
        {GPoint(120, 100), 0, GPoint(0, 0)},
        {GPoint(99, 79), 4, GPoint(0, 0)},
        {GPoint(120, 100), 1, GPoint(0, 10)},
        {GPoint(120, 100), 6, GPoint(20, 0)},
        // Anchors past 8 leave everything where it is.
        {GPoint(120, 100), 10, GPoint(0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.anchor));
        Picture picture(GPoint(100, 80));
        PaintRandom(*picture.GetLayer(0), 3, true);
        const GPoint positions[] = {GPoint(5, 6), GPoint(-3, 40), GPoint(90, 70)};
        for (int i = 0; i < 3; ++i)
            AddObject(picture, positions[i], GPoint(4, 4), 20 + i);
        // A copy of the value, not a pointer, because resizing may replace the map it was read
        // from.
        const uint32_t corner = *picture.GetLayer(0)->GetPixels()->GetPixelPtr(0, 0);

        ASSERT_TRUE(picture.ResizeCanvas(c.size, c.anchor, GColor(0, 0, 0, 255)));
        EXPECT_EQ(picture.GetSize(), c.size);
        EXPECT_EQ(picture.GetSelection()->GetSize(), c.size);
        // Comparing with the original position plus one offset catches a move applied twice:
        // centre anchoring would then show 20 in place of 10.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(picture.GetLayer(i + 1)->GetPosition(), positions[i] + c.moved);
        // The old top-left pixel went with the content.
        if (c.moved.x < c.size.x && c.moved.y < c.size.y)
        {
            EXPECT_EQ(*picture.GetLayer(0)->GetPixels()->GetPixelPtr(c.moved.x, c.moved.y), corner);
        }
        ExpectConsistent(picture);
    }
}

TEST_F(PictureOperationsTest, CanvasFillsNewPixelsAndLeavesNewSelectionEmpty)
{
    Picture picture(GPoint(10, 10));
    picture.GetSelection()->SelectAll();
    GColor fill;
    fill.SetARGB(0xff123456u);
    // Anchor 0 keeps the old content at the top left, so the new area is columns 10 to 13 and rows
    // 10 to 11. The pixel (13, 11) checked next is the last of the new picture, and (9, 9) the
    // last of the old one.
    ASSERT_TRUE(picture.ResizeCanvas(GPoint(14, 12), 0, fill));
    EXPECT_EQ(*picture.GetLayer(0)->GetPixels()->GetPixelPtr(13, 11), 0xff123456u);
    EXPECT_EQ(picture.GetSelection()->GetValueAt(GPoint(13, 11)), 0);
    EXPECT_EQ(picture.GetSelection()->GetValueAt(GPoint(9, 9)), 255);
    EXPECT_EQ(picture.GetSelection()->GetBoundingRect(), GRect(0, 0, 10, 10));
}

TEST_F(PictureOperationsTest, CropIsCutToThePicture)
{
    std::unique_ptr<Picture> picture = MakeScene();
    const GRect objectRect = picture->GetLayer(1)->GetRect();
    // Hangs over the top-left corner: only the part inside is kept, and the objects stay put.
    ASSERT_TRUE(picture->Crop(GRect(-10, -4, 20, 15)));
    // The rectangle is cut to (0, 0, 20, 15) before use. Its uncut corner (-10, -4) must not serve
    // as the offset, or the objects would shift by 10 and 4.
    EXPECT_EQ(picture->GetSize(), GPoint(20, 15));
    EXPECT_EQ(picture->GetLayer(1)->GetRect(), objectRect);
    EXPECT_FALSE(picture->HasSelection());
    ExpectConsistent(*picture);
}

TEST_F(PictureOperationsTest, ScaleMovesAndShrinksObjects)
{
    Picture picture(GPoint(100, 100));
    PaintRandom(*picture.GetLayer(0), 1, true);
    AddObject(picture, GPoint(99, 99), GPoint(1, 1), 2);
    AddObject(picture, GPoint(10, 21), GPoint(3, 3), 3);
    AddObject(picture, GPoint(-9, 40), GPoint(20, 7), 4);
    picture.GetSelection()->SelectRect(Selection::ModeNew, GRect(20, 20, 60, 60), 0);

    // Halves both axes. Position and size are scaled and truncated separately, which the expected
    // rectangles below depend on.
    ASSERT_TRUE(picture.Scale(GPoint(50, 50), 1));
    EXPECT_EQ(picture.GetSize(), GPoint(50, 50));
    // The position 49.5 truncates to 49. The size 0.5 would truncate to 0, so it is held at one
    // pixel and the object does not disappear.
    EXPECT_EQ(picture.GetLayer(1)->GetRect(), GRect(49, 49, 50, 50));
    // trunc(1.5) is 1; trunc(10.5) is 10.
    EXPECT_EQ(picture.GetLayer(2)->GetRect(), GRect(5, 10, 6, 11));
    // Truncation toward zero: -4.5 becomes -4.
    EXPECT_EQ(picture.GetLayer(3)->GetRect(), GRect(-4, 20, 6, 23));
    EXPECT_EQ(picture.GetSelection()->GetBoundingRect(), GRect(10, 10, 30, 30));
    ExpectConsistent(picture);

    // Scaling to the size the picture already has must succeed without resampling, whatever the
    // second argument is, so even the exact pixels are compared.
    const Snapshot before(picture);
    EXPECT_TRUE(picture.Scale(GPoint(50, 50), 2));
    ExpectSame(before, Snapshot(picture));
}

TEST_F(PictureOperationsTest, RotationByAnAngleKeepsSelectionAndPictureTogether)
{
    std::unique_ptr<Picture> picture = MakeScene();
    const Snapshot before(*picture);
    // Turning by zero counts as success, yet must not resample: the snapshots are compared pixel
    // for pixel.
    EXPECT_TRUE(picture->ApplyRotation(false, 0.0));
    ExpectSame(before, Snapshot(*picture));

    for (bool crop : {false, true})
    {
        SCOPED_TRACE(crop);
        std::unique_ptr<Picture> turned = MakeScene();
        ASSERT_TRUE(turned->ApplyRotation(crop, 0.3));
        EXPECT_EQ(turned->GetSelection()->GetSize(), turned->GetSize());
        EXPECT_EQ(turned->GetLayerCount(), 4);
        if (!crop)
        {
            // Without cropping the picture grows to hold its turned corners, so it must be wider
            // than the 37 it started with.
            EXPECT_GT(turned->GetWidth(), 37);
        }
        for (int i = 1; i < turned->GetLayerCount(); ++i)
        {
            // The objects are rendered through their turned deformation and sit on its bounds.
            const Layer* layer = turned->GetLayer(i);
            // Just the top left corners are compared, which is less than ExpectConsistent asks, so
            // that function is not used on a freely turned picture.
            EXPECT_EQ(layer->GetDeformation().GetBounds().GetTopLeft(), layer->GetPosition());
            EXPECT_NE(layer->GetUndeformedPixels(), nullptr);
        }
    }
}

// ---- Failure paths leave the picture as it was

TEST_F(PictureOperationsTest, RefusedSizesChangeNothing)
{
    std::unique_ptr<Picture> picture = MakeScene();
    // One snapshot serves for the whole list of refused calls. If it differs at the end, run the
    // calls one at a time to see which of them touched the picture.
    const Snapshot before(*picture);
    EXPECT_FALSE(picture->ResizeCanvas(GPoint(0, 10), 4, GColor()));
    EXPECT_FALSE(picture->ResizeCanvas(GPoint(10, -1), 4, GColor()));
    EXPECT_FALSE(picture->Scale(GPoint(0, 0), 1));
    EXPECT_FALSE(picture->Scale(GPoint(-4, 10), 1));
    // Nothing of the picture inside, or a rectangle turned inside out.
    EXPECT_FALSE(picture->Crop(GRect(40, 0, 50, 10)));
    EXPECT_FALSE(picture->Crop(GRect(10, 10, 5, 20)));
    // Equal left and right edges make an empty rectangle, which is refused like the inverted one
    // above it.
    EXPECT_FALSE(picture->Crop(GRect(5, 5, 5, 9)));
    // More pixels than any map can hold: the selection and background both refuse.
    EXPECT_FALSE(picture->ResizeCanvas(GPoint(70000, 70000), 0, GColor()));
    // 70000 * 70000 is 4,900,000,000, more than 32 bits can hold; a wrapped product would be
    // 605,032,704 and look like a much smaller picture. The size must be refused without relying
    // on such a product.
    EXPECT_FALSE(picture->Scale(GPoint(70000, 70000), 0));
    ExpectSame(before, Snapshot(*picture));
    ExpectConsistent(*picture);
}

TEST_F(PictureOperationsTest, NoMemoryForTheBackgroundLeavesThePictureAsItWas)
{
    // The selection still gets memory, so each operation gets past its selection step and fails
    // at the background: the selection must be put back.
    const std::vector<std::pair<const char*, std::function<bool(Picture&)>>> operations = {
        {"Scale", [](Picture& p) { return p.Scale(GPoint(20, 50), 1); }},
        {"Canvas", [](Picture& p) { return p.ResizeCanvas(GPoint(50, 40), 4, GColor()); }},
        {"Crop", [](Picture& p) { return p.Crop(GRect(2, 2, 30, 20)); }},
        {"Left", [](Picture& p) { return p.ApplyRotate90Left(); }},
        {"Right", [](Picture& p) { return p.ApplyRotate90Right(); }},
        {"Rotation", [](Picture& p) { return p.ApplyRotation(false, 0.5); }},
    };
    for (const auto& [name, run] : operations)
    {
        SCOPED_TRACE(name);
        std::unique_ptr<Picture> picture = MakeScene();
        const Snapshot before(*picture);
        // The scene and its snapshot have to be made first, as building them needs this memory.
        // Taking the service from PixMapARGB32 alone leaves the selection's channel able to
        // allocate, which carries the operation to the step this test is about.
        PixMapARGB32::SetMemSrv(nullptr);
        EXPECT_FALSE(run(*picture));
        // Must come back before the next round builds its scene. TearDown restores it as well,
        // should the test be left early.
        UsePixelMemory();
        ExpectSame(before, Snapshot(*picture));
        ExpectConsistent(*picture);
    }
}

TEST_F(PictureOperationsTest, NoMemoryForTheSelectionChangesNothing)
{
    const std::vector<std::pair<const char*, std::function<bool(Picture&)>>> operations = {
        {"Scale", [](Picture& p) { return p.Scale(GPoint(20, 50), 1); }},
        {"Canvas", [](Picture& p) { return p.ResizeCanvas(GPoint(50, 40), 4, GColor()); }},
        {"Crop", [](Picture& p) { return p.Crop(GRect(2, 2, 30, 20)); }},
        {"Left", [](Picture& p) { return p.ApplyRotate90Left(); }},
        {"Right", [](Picture& p) { return p.ApplyRotate90Right(); }},
    };
    for (const auto& [name, run] : operations)
    {
        SCOPED_TRACE(name);
        std::unique_ptr<Picture> picture = MakeScene();
        const Snapshot before(*picture);
        // The mirror image of the test above: here the channel's memory is gone while the pixel
        // maps can still allocate, so the operation has to give up before it has replaced any
        // layer.
        PixChannel::SetMemSrv(nullptr);
        EXPECT_FALSE(run(*picture));
        UsePixelMemory();
        ExpectSame(before, Snapshot(*picture));
    }
}

// ---- New objects

TEST_F(PictureOperationsTest, ObjectFromSelectionTakesBackgroundPixelsAndSelectionAlpha)
{
    std::unique_ptr<Picture> picture = MakeScene();
    // An object is made current on purpose: the pixels must still come from layer 0, as the
    // comparison below expects.
    picture->SetCurrentLayer(2);
    const Selection& selection = *picture->GetSelection();
    const GRect bounds = selection.GetBoundingRect();
    // The new object is not inserted, which the unchanged layer count shows, so the test holds it
    // and frees it.
    std::unique_ptr<Object> object(picture->MakeObjectFromSelection());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetRect(), bounds);
    EXPECT_EQ(object->GetPicture(), picture.get());
    EXPECT_EQ(picture->GetLayerCount(), 4);
    int wrong = 0;
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
        {
            const uint32_t bg = *picture->GetLayer(0)->GetPixels()->GetPixelPtr(x, y);
            // The selection value replaces the background's alpha and is not multiplied into it:
            // 0xff336699 under a value of 128 becomes 0x80336699.
            const uint32_t expected = (bg & 0x00ffffffu) | uint32_t(selection.GetValueAt(GPoint(x, y))) << 24;
            wrong += *object->GetPixels()->GetPixelPtr(x - bounds.left, y - bounds.top) != expected;
        }
    EXPECT_EQ(wrong, 0);

    // With the selection cleared there is nothing to cut out, and the result is null instead of an
    // empty object.
    picture->GetSelection()->Clear();
    EXPECT_EQ(picture->MakeObjectFromSelection(), nullptr);
}

TEST_F(PictureOperationsTest, CopyOfALayerMovesTowardTheCentre)
{
    Picture picture(GPoint(100, 80));
    PaintRandom(*picture.GetLayer(0), 9, true);
    // Lies left of and below the centre (50, 40), so moving toward it adds to x and subtracts from
    // y. The copy is expected at (20, 50), 10 further on each axis.
    Object* left = AddObject(picture, GPoint(10, 60), GPoint(5, 5), 1);
    // Hidden here, while the copy is expected to be visible; the mix operation, by contrast, is
    // carried over.
    left->SetVisible(false);
    left->SetMixOp(5);

    std::unique_ptr<Object> copy(picture.CopyLayerAsObject(1, true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetPosition(), GPoint(20, 50));
    EXPECT_EQ(copy->GetDeformation().GetBounds(), copy->GetRect());
    EXPECT_TRUE(copy->IsVisible());
    EXPECT_EQ(copy->GetMixOp(), 5);
    EXPECT_EQ(PixelsOf(*copy->GetPixels()), PixelsOf(*left->GetPixels()));

    std::unique_ptr<Object> inPlace(picture.CopyLayerAsObject(1, false));
    ASSERT_TRUE(inPlace);
    EXPECT_EQ(inPlace->GetPosition(), GPoint(10, 60));

    std::unique_ptr<Object> background(picture.CopyLayerAsObject(0, true));
    ASSERT_TRUE(background);
    // The background copy stays at the origin although a move was asked for: it is already centred
    // in the picture.
    EXPECT_EQ(background->GetRect(), GRect(0, 0, 100, 80));
    EXPECT_EQ(PixelsOf(*background->GetPixels()), PixelsOf(*picture.GetLayer(0)->GetPixels()));

    // The picture has two layers, so index 2 is the first one past the end.
    EXPECT_EQ(picture.CopyLayerAsObject(2, true), nullptr);
    EXPECT_EQ(picture.CopyLayerAsObject(-1, true), nullptr);
}

TEST_F(PictureOperationsTest, ShadowTakesColourAlphaAndPlace)
{
    Picture picture(GPoint(100, 80));
    Object* layer = AddObject(picture, GPoint(30, 40), GPoint(12, 9), 7);
    layer->SetName("Logo");

    // The arguments after the layer are distance 10, angle 0, transparency 40, colour and softness
    // 0. Angle 0 throws the shadow straight up, from y = 40 to 30, and the angle 90 used further
    // down throws it to the right, from x = 30 to 40.
    std::unique_ptr<Object> sharp(picture.MakeShadowObject(layer, 10, 0, 40, 0x123456, 0));
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->GetRect(), GRect(30, 30, 42, 39));
    // The word in brackets is loaded from the string resources, so the expectation does not depend
    // on the language of the program.
    EXPECT_EQ(sharp->GetName(), GString("Logo (") + LoadRStrGString(49983) + ")");
    EXPECT_EQ(sharp->GetTransparency(), 40);
    EXPECT_EQ(sharp->GetMixOp(), 0);
    // A sharp shadow takes the layer's alpha unchanged and one flat colour. Its transparency is
    // kept as a setting of the object, so it must not show up in the pixels.
    int wrong = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            wrong += *sharp->GetPixels()->GetPixelPtr(x, y) !=
                     ((*layer->GetPixels()->GetPixelPtr(x, y) & 0xff000000u) | 0x123456u);
    EXPECT_EQ(wrong, 0);

    std::unique_ptr<Object> right(picture.MakeShadowObject(layer, 10, 90, 0, 0, 0));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->GetPosition(), GPoint(40, 40));

    // Softness 4: margin 3 on every side.
    std::unique_ptr<Object> soft(picture.MakeShadowObject(layer, 10, 0, 0, 0, 4));
    ASSERT_TRUE(soft);
    // The sharp shadow's rectangle (30, 30, 42, 39) widened by the margin: 30 - 3 = 27, 42 + 3 =
    // 45 and 39 + 3 = 42.
    EXPECT_EQ(soft->GetRect(), GRect(27, 27, 45, 42));

    EXPECT_EQ(picture.MakeShadowObject(nullptr, 10, 0, 0, 0, 0), nullptr);
}

TEST_F(PictureOperationsTest, SelectionFromLayerIsItsAlphaWhereItLies)
{
    std::unique_ptr<Picture> picture = MakeScene();
    // Layer 2 starts at (-5, -3), so just its part over x 0 to 5 and y 0 to 4 can reach the
    // selection. The scene's earlier selection must be replaced: outside the layer's rectangle the
    // loop expects 0.
    ASSERT_TRUE(picture->MakeSelectionFromLayer(2));
    const Layer& layer = *picture->GetLayer(2);
    const Selection& selection = *picture->GetSelection();
    int wrong = 0;
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
        {
            const GPoint p(x, y);
            const int expected =
                layer.GetRect().Contains(p) ? layer.GetPixels()->GetAlphaAt(p - layer.GetPosition()) : 0;
            wrong += selection.GetValueAt(p) != expected;
        }
    EXPECT_EQ(wrong, 0);
    ExpectConsistent(*picture);
    // The background is refused as a source, and so is an index past the last layer.
    EXPECT_FALSE(picture->MakeSelectionFromLayer(0));
    EXPECT_FALSE(picture->MakeSelectionFromLayer(9));
}

TEST_F(PictureOperationsTest, MoveLayerReordersObjectsOnly)
{
    std::unique_ptr<Picture> picture = MakeScene();
    // The layers are followed by address, since their indices are what the move changes.
    Layer* a = picture->GetLayer(1);
    Layer* b = picture->GetLayer(2);
    Layer* c = picture->GetLayer(3);
    // Targets run from 1 to the count minus one. The background can neither be moved nor have its
    // place taken, so 0 is refused on either side.
    EXPECT_FALSE(picture->MoveLayer(1, picture->GetLayerCount()));
    EXPECT_FALSE(picture->MoveLayer(0, 2));
    EXPECT_FALSE(picture->MoveLayer(2, 0));
    EXPECT_FALSE(picture->MoveLayer(-1, 2));
    EXPECT_EQ(picture->GetLayer(1), a);
    // Taking layer 1 out and putting it at 3 lets the two others slide down by one, and the
    // layer's own index has to follow.
    ASSERT_TRUE(picture->MoveLayer(1, 3));
    EXPECT_EQ(picture->GetLayer(1), b);
    EXPECT_EQ(picture->GetLayer(2), c);
    EXPECT_EQ(picture->GetLayer(3), a);
    EXPECT_EQ(a->GetIndex(), 3);
}

// ---- Flood fill

// The effect registry the fills ask for their paint effect, with a known paint colour.
class FloodFillTest : public PictureOperationsTest
{
  protected:
    // The base class comes first so that pixel memory is in place. The registry pointer is global
    // but points to a member of this fixture, so TearDown has to withdraw it before the fixture is
    // destroyed.
    void SetUp() override
    {
        PictureOperationsTest::SetUp();
        Core::SetEffectSrv(&m_effects);
        m_paintColor = std::make_unique<ScopedPaintColor>(GColor(0x20, 0x80, 0xe0, 255));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the paint colour is given back first, and the
        // memory service is dealt with last.
        m_paintColor.reset();
        Core::SetEffectSrv(nullptr);
        PictureOperationsTest::TearDown();
    }

  public:
    // The same colour as the one set in SetUp, 0x20, 0x80, 0xe0 with full alpha; change both
    // together. It is public because the free function CountFillErrors reads it.
    static constexpr uint32_t kPaint = 0xff2080e0u;

  private:
    EffectSrv m_effects{kPaintEffectOnly};
    // Held by pointer so that the colour is in force from SetUp to TearDown and not for the whole
    // life of the fixture.
    std::unique_ptr<ScopedPaintColor> m_paintColor;
};

// Stripes and blocks of a few colours: equal colours in several separate areas, some touching
// only at corners (which 4-connected filling does not cross).
void PaintRegions(Layer& layer)
{
    PixMapARGB32& map = *layer.GetPixels();
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            uint32_t v = 0xff808080u;
            // Black lines run along columns 4, 13, 22 and so on and along rows 3, 10, 17 and so
            // on. They cross one another, so together they form a single connected area.
            if (x % 9 == 4 || y % 7 == 3)
                v = 0xff000000u;
            // The shade alternates between blocks of 9 x 7 pixels. Blocks of the same shade meet
            // just at corners: (8, 6) and (9, 7) are both 0x808080, while (9, 6) and (8, 7)
            // between them are 0x808081.
            if ((x / 9 + y / 7) % 2 && x % 9 != 4 && y % 7 != 3)
                v = 0xff808081u; // one step off: tolerance 0 keeps it out
            *map.GetPixelPtr(x, y) = v;
        }
}

// The 4-connected area of exactly the seed's colour.
std::vector<bool> ReferenceArea(const PixMapARGB32& map, GPoint seed)
{
    const int w = map.GetWidth(), h = map.GetHeight();
    std::vector<bool> in(size_t(w) * h, false);
    // Alpha is masked off, so the area depends on colour alone. The seed has to lie inside the
    // map, as it is not checked.
    const uint32_t colour = *map.GetPixelPtr(seed.x, seed.y) & 0xffffffu;
    std::queue<GPoint> open;
    open.push(seed);
    in[size_t(seed.y) * w + seed.x] = true;
    while (!open.empty())
    {
        const GPoint p = open.front();
        open.pop();
        const GPoint next[] = {GPoint(p.x + 1, p.y), GPoint(p.x - 1, p.y), GPoint(p.x, p.y + 1),
                               GPoint(p.x, p.y - 1)};
        for (const GPoint& q : next)
            if (q.x >= 0 && q.y >= 0 && q.x < w && q.y < h && !in[size_t(q.y) * w + q.x] &&
                (*map.GetPixelPtr(q.x, q.y) & 0xffffffu) == colour)
            {
                // Marked when queued and not when taken out, so a pixel reached from several sides
                // enters the queue once.
                in[size_t(q.y) * w + q.x] = true;
                open.push(q);
            }
    }
    return in;
}

// Every pixel inside the area is the paint colour and every other one is as it was.
int CountFillErrors(const PixMapARGB32& after, const std::vector<uint32_t>& before,
                    const std::vector<bool>& area)
{
    int wrong = 0;
    const uint32_t* p = after.GetPixelPtr(0, 0);
    // The three inputs must have the same size and the same row by row order, as PixelsOf and
    // ReferenceArea produce them. Alpha counts in the comparison, so a filled pixel must also be
    // fully opaque.
    for (size_t i = 0; i < before.size(); ++i)
        wrong += area[i] ? p[i] != FloodFillTest::kPaint : p[i] != before[i];
    return wrong;
}

TEST_F(FloodFillTest, ToleranceZeroFillsExactlyOneConnectedArea)
{
    // Left at its defaults; the expected areas hold only if these accept equal colours and nothing
    // one step away.
    MagicWandParams exact;
    // The seed (1, 1) lies in a grey corner of 4 x 3 pixels closed off by column 4 and row 3. The
    // other three lie on black lines, far apart but in the same area of 418 pixels, so the
    // starting point must make no difference there.
    for (const GPoint seed : {GPoint(1, 1), GPoint(13, 1), GPoint(4, 20), GPoint(40, 30)})
    {
        SCOPED_TRACE(seed.ToText().GetData());
        Picture picture(GPoint(50, 33));
        PaintRegions(*picture.GetLayer(0));
        const PixMapARGB32& map = *picture.GetLayer(0)->GetPixels();
        const std::vector<uint32_t> before = PixelsOf(map);
        const std::vector<bool> area = ReferenceArea(map, seed);
        const size_t size = std::count(area.begin(), area.end(), true);
        // Together these two checks make sure the case tells something: the area is more than the
        // seed alone and well short of the whole picture, so neither a single dot nor a full fill
        // can pass.
        ASSERT_GT(size, 1u);
        ASSERT_LT(size, before.size() / 2);

        ASSERT_TRUE(picture.FloodFillNow(true, 0, seed, exact, 0, 0));
        EXPECT_EQ(CountFillErrors(map, before, area), 0);
        // The area was built in the selection only for the fill.
        EXPECT_FALSE(picture.HasSelection());
    }
}

TEST_F(FloodFillTest, BackgroundWithASelectionFillsTheSelection)
{
    Picture picture(GPoint(30, 20));
    PaintRegions(*picture.GetLayer(0));
    const PixMapARGB32& map = *picture.GetLayer(0)->GetPixels();
    const std::vector<uint32_t> before = PixelsOf(map);
    picture.GetSelection()->SelectRect(Selection::ModeNew, GRect(5, 4, 17, 12), 0);
    // The bytes serve twice: as the area expected to be painted and as proof that the fill leaves
    // the selection unchanged.
    const std::vector<unsigned char> selection = BytesOf(*picture.GetSelection());
    MagicWandParams exact;

    // Outside the selection: done, nothing changed.
    EXPECT_TRUE(picture.FloodFillNow(true, 0, GPoint(25, 15), exact, 0, 0));
    EXPECT_EQ(PixelsOf(map), before);

    // With a selection present the seed merely has to lie inside it. The fill covers the whole
    // rectangle across its different colours, not just the connected area around (6, 5).
    ASSERT_TRUE(picture.FloodFillNow(true, 0, GPoint(6, 5), exact, 0, 0));
    std::vector<bool> area(before.size());
    for (size_t i = 0; i < area.size(); ++i)
        area[i] = selection[i] != 0;
    EXPECT_EQ(CountFillErrors(map, before, area), 0);
    EXPECT_EQ(BytesOf(*picture.GetSelection()), selection);

    // The same call with the first argument false is refused, even though seed and layer are
    // valid.
    EXPECT_FALSE(picture.FloodFillNow(false, 0, GPoint(6, 5), exact, 0, 0));
}

TEST_F(FloodFillTest, ObjectFillStaysInsideTheObjectsArea)
{
    Picture picture(GPoint(40, 30));
    PaintRandom(*picture.GetLayer(0), 4, true);
    const std::vector<uint32_t> background = PixelsOf(*picture.GetLayer(0)->GetPixels());
    // Columns 0 to 2 of the object lie left of the picture, so object and picture coordinates
    // differ and mixing them up would fill the wrong place.
    Object* object = new Object(GPoint(-3, 5), GPoint(30, 21), &picture);
    PaintRegions(*object);
    ASSERT_TRUE(picture.InsertLayer(object, -1));
    const std::vector<uint32_t> before = PixelsOf(*object->GetPixels());
    // The seed is in the object's own coordinates; in the picture it is (11, 14). Its area is x 14
    // to 17 and y 7 to 9: a black column and a black row close it at the left and below, and the
    // shade one step off closes it above and at the right.
    const std::vector<bool> area = ReferenceArea(*object->GetPixels(), GPoint(14, 9));

    MagicWandParams exact;
    ASSERT_TRUE(picture.FloodFillNow(true, 1, GPoint(14, 9), exact, 0, 0));
    EXPECT_EQ(CountFillErrors(*object->GetPixels(), before, area), 0);
    EXPECT_EQ(PixelsOf(*picture.GetLayer(0)->GetPixels()), background);
    // The fill goes through an effect and a mask on the layer; neither may be left behind once the
    // pixels are painted.
    EXPECT_EQ(object->GetEffect(), nullptr);
    EXPECT_EQ(object->GetPaintMask(), nullptr);
    EXPECT_FALSE(picture.FloodFillNow(true, 2, GPoint(1, 1), exact, 0, 0));
}

TEST_F(FloodFillTest, FillMixesWithTheLayerByItsTransparency)
{
    Picture picture(GPoint(8, 8));
    picture.GetLayer(0)->GetPixels()->FillRect(GRect(0, 0, 8, 8), GColor(0x60, 0x40, 0x20, 255));
    // A null mask means no restriction to an area. The last argument is the transparency, and 50
    // leaves half of the old colour.
    ASSERT_TRUE(picture.FillThroughMask(0, nullptr, 0, 50));
    // Half of the paint colour over the old colour.
    const uint32_t p = *picture.GetLayer(0)->GetPixels()->GetPixelPtr(3, 3);
    // The old and new colours average to 64, 96 and 128 for red, green and blue; one step of slack
    // allows for integer rounding.
    EXPECT_NEAR(int(p >> 16 & 0xff), (0x20 + 0x60) / 2, 1);
    EXPECT_NEAR(int(p >> 8 & 0xff), (0x80 + 0x40) / 2, 1);
    EXPECT_NEAR(int(p & 0xff), (0xe0 + 0x20) / 2, 1);

    // Without an effect registry there is no paint effect: nothing happens.
    Core::SetEffectSrv(nullptr);
    const std::vector<uint32_t> before = PixelsOf(*picture.GetLayer(0)->GetPixels());
    EXPECT_FALSE(picture.FillThroughMask(0, nullptr, 0, 0));
    EXPECT_EQ(PixelsOf(*picture.GetLayer(0)->GetPixels()), before);
}

// ---- Live steps of the tools

TEST_F(PictureOperationsTest, MoveAndDeformObjectNow)
{
    std::unique_ptr<Picture> picture = MakeScene();
    Layer* object = picture->GetLayer(1);
    const GRect was = object->GetRect();
    // Building the scene may already have marked areas as changed, so the record is emptied to see
    // the move alone.
    picture->ClearChangedArea();

    ASSERT_TRUE(picture->MoveObjectNow(1, 1, GPoint(20, 12)));
    EXPECT_EQ(object->GetPosition(), GPoint(20, 12));
    EXPECT_EQ(object->GetDeformation().GetBounds(), object->GetRect());
    // The place the object left needs repainting as much as the place it reached, so the changed
    // area must span (4, 3) to (29, 18).
    ClipRect both(was);
    both.Unite(object->GetRect());
    EXPECT_EQ(picture->GetChangedArea(), both);
    // Without the flag the corners stay behind.
    ASSERT_TRUE(picture->MoveObjectNow(1, 0, GPoint(0, 0)));
    // The position went to (0, 0) while the deformation still starts at (20, 12), so after such a
    // call the rule checked by ExpectConsistent does not hold for this layer.
    EXPECT_EQ(object->GetDeformation().GetBounds().GetTopLeft(), GPoint(20, 12));
    EXPECT_FALSE(picture->MoveObjectNow(0, 1, GPoint(3, 3)));
    EXPECT_FALSE(picture->MoveObjectNow(7, 1, GPoint(3, 3)));

    Layer* other = picture->GetLayer(2);
    const LayerDeformation old = other->GetDeformation();
    LayerDeformation wider = old;
    // Both right corners move by 6, so the object stays a rectangle and its right edge goes from 6
    // to 12, with top, bottom and left unchanged.
    wider.SetCorner(LayerDeformation::TopRight, old.GetCorner(LayerDeformation::TopRight) + P2D(6, 0));
    wider.SetCorner(LayerDeformation::BottomRight, old.GetCorner(LayerDeformation::BottomRight) + P2D(6, 0));
    ASSERT_TRUE(picture->DeformObjectNow(2, old, wider));
    EXPECT_EQ(other->GetRect(), GRect(-5, -3, 12, 5));
    EXPECT_EQ(other->GetDeformation().GetBounds(), other->GetRect());
    EXPECT_FALSE(picture->DeformObjectNow(0, old, wider));
}

TEST_F(PictureOperationsTest, SelectionStepsNow)
{
    Picture picture(GPoint(40, 30));
    // The first argument is the mode: 0 starts a new selection, 1 adds and 2 takes away.
    ASSERT_TRUE(picture.SelectRectangleNow(0, GRect(5, 6, 15, 16), 0));
    ASSERT_TRUE(picture.SelectRectangleNow(1, GRect(20, 6, 30, 16), 0));
    EXPECT_EQ(picture.GetSelection()->GetBoundingRect(), GRect(5, 6, 30, 16));
    // The bounds span both rectangles, but the gap between 15 and 20 must remain unselected.
    EXPECT_EQ(picture.GetSelection()->GetValueAt(GPoint(17, 10)), 0);
    ASSERT_TRUE(picture.SelectRectangleNow(2, GRect(0, 0, 10, 30), 0));
    // Taking away x 0 to 10 cuts the first rectangle down to 10..15, so the common left edge moves
    // from 5 to 10.
    EXPECT_EQ(picture.GetSelection()->GetBoundingRect(), GRect(10, 6, 30, 16));
    // Selection changes leave the picture's pixels unchanged: nothing to repaint but the outline.
    EXPECT_TRUE(picture.GetChangedArea().IsEmpty());
    ASSERT_TRUE(picture.ClearSelectionNow());
    EXPECT_FALSE(picture.HasSelection());
}

// A live effect shown somewhere in the program.
class EffectSession : public BV::Session
{
  public:
    // The type is all that matters here. Start and End do nothing, because the test merely lists
    // the session and does not run it.
    unsigned char GetType() const override { return TypeEffectModal; }
    bool Start() override { return true; }
    void End() override {}
};

TEST_F(PictureOperationsTest, DrawLineRecordsTheStroke)
{
    Picture picture(GPoint(40, 30));
    Brush brush;
    brush.SetSize(5);
    // Marks the next line as the beginning of a stroke. Without it the newStroke flags checked
    // below would have no defined starting point.
    brush.BeginStroke();
    ASSERT_TRUE(picture.DrawLine(GPoint(10, 10), GPoint(20, 10), &brush, Brush::DabAddSelection));
    ASSERT_TRUE(picture.DrawLine(GPoint(20, 10), GPoint(20, 20), &brush, Brush::DabAddSelection));
    const BrushStroke& stroke = picture.GetBrushStroke();
    // Two lines give three points, not four. The first line of the stroke records both its ends,
    // flagged as new; the second continues from (20, 10) and adds just its far end, unflagged.
    ASSERT_EQ(stroke.size(), 3u);
    EXPECT_EQ(stroke[0].GetPoint(), GPoint(10, 10));
    EXPECT_TRUE(stroke[0].newStroke);
    EXPECT_EQ(stroke[1].GetPoint(), GPoint(20, 10));
    EXPECT_TRUE(stroke[1].newStroke);
    EXPECT_EQ(stroke[2].GetPoint(), GPoint(20, 20));
    EXPECT_FALSE(stroke[2].newStroke);
    // The selection got the path, and its bounds cover what was painted.
    const Selection& selection = *picture.GetSelection();
    EXPECT_GT(selection.GetValueAt(GPoint(15, 10)), 0);
    EXPECT_GT(selection.GetValueAt(GPoint(20, 18)), 0);
    EXPECT_EQ(selection.GetValueAt(GPoint(35, 25)), 0);
    Selection recomputed(selection);
    recomputed.UpdateBounds();
    // Containment and not equality: the stored bounds may be wider than the painted bytes while
    // drawing goes on, but must not be narrower.
    EXPECT_TRUE(selection.GetBoundingRect().Contains(recomputed.GetBoundingRect()));

    // A missing brush is refused before anything is recorded, so the stroke, seen through the
    // reference taken earlier, still has three points.
    EXPECT_FALSE(picture.DrawLine(GPoint(1, 1), GPoint(2, 2), nullptr, Brush::DabAddSelection));
    EXPECT_EQ(stroke.size(), 3u);
}

TEST_F(PictureOperationsTest, DrawLineDuringAnEffectSessionPaintsOnlyMasksAndSelection)
{
    EffectSrv effects{kPaintEffectOnly};
    // The service only lists a session it did not start; the test owns it.
    EffectSession effect;
    // Declared after the session it lists, so it is destroyed first and does not outlive what it
    // points to.
    BV::SessionSrv sessions;
    sessions.AddSession(&effect);
    // The global pointer now refers to a local object and has to be cleared before the test
    // returns.
    Core::SetSessionSrv(&sessions);

    Picture picture(GPoint(40, 30));
    PaintRandom(*picture.GetLayer(0), 2, true);
    // The background shows an effect that is not painted through a mask.
    ASSERT_TRUE(picture.GetLayer(0)->AttachEffect(effects.CreateEffect(kEffectIdPaint, true, -1), 0));
    // Read after the effect is attached, so the comparison is with the pixels as the layer then
    // shows them.
    const std::vector<uint32_t> before = PixelsOf(*picture.GetLayer(0)->GetPixels());
    Brush brush;
    brush.SetSize(3);
    brush.BeginStroke();
    // Painting is refused as a whole: the call fails, no stroke points are kept and the pixels
    // stay the same.
    EXPECT_FALSE(picture.DrawLine(GPoint(5, 5), GPoint(15, 5), &brush, Brush::DabPaint));
    EXPECT_TRUE(picture.GetBrushStroke().empty());
    EXPECT_EQ(PixelsOf(*picture.GetLayer(0)->GetPixels()), before);
    EXPECT_TRUE(picture.DrawLine(GPoint(5, 5), GPoint(15, 5), &brush, Brush::DabAddSelection));
    EXPECT_TRUE(picture.HasSelection());
    // Two points, the ends of the accepted line. A leftover from the refused call would make it
    // more.
    EXPECT_EQ(picture.GetBrushStroke().size(), 2u);

    // The effect is taken off while the registry that made it and the session service are both
    // still alive, and then the global pointer is cleared.
    picture.GetLayer(0)->DetachEffect(false, false, true);
    Core::SetSessionSrv(nullptr);
}

} // namespace
