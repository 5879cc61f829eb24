/*
 * Exercises layers on their own and inside a picture: position and deformation, the byte record,
 * resizing, copying, listeners and merging. Record turns a layer into bytes, which serves both to
 * test reading and to prove that a failed read left the layer as it was. Recorder, wrapped by
 * Listen, counts callbacks. A layer built with a null picture belongs to the test, while one
 * passed to InsertLayer belongs to the picture and must not be deleted here. The progress log is
 * shared by the whole file, so it has to be cleared before use.
 */
#include "GEx.h"
#include "MemChunk.h"
#include "MemoryStream.h"
#include "Object.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "ReportProgress.h"
#include "Selection.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

using BV::Layer;
using BV::Object;
using BV::Picture;

using testenv::MemoryStream;
using testenv::UsePixelMemory;

namespace
{

class LayerTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

uint32_t CardPixel(int x, int y)
{
    // At (0, 0) this gives 0xFA000164. The cards in these tests are at most 9 x 7, where every
    // term stays within its byte; a much larger card would carry from one lane into the next.
    return 0x01000000u * uint32_t(250 - x - 2 * y) + 0x010000u * uint32_t(13 * x + y) +
           0x0100u * uint32_t(x * y + 1) + uint32_t(100 + 9 * x + 5 * y);
}

void FillCard(PixMapARGB32& map)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            *map.GetPixelPtr(x, y) = CardPixel(x, y);
}

std::vector<unsigned char> Bytes(const PixMapARGB32& map)
{
    // A copy, so it remains usable after the layer has replaced or freed the map.
    return std::vector<unsigned char>(map.GetBits(), map.GetBits() + map.GetByteSize());
}

std::vector<unsigned char> Record(const Layer& layer)
{
    MemoryStream s;
    // A failed write is reported but does not stop the test, since ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(layer.Write(s));
    return s.Bytes();
}

// Counts its calls and remembers the layer it was called with.
struct Recorder
{
    void OnLayer(Layer* layer)
    {
        ++calls;
        // Only the address is kept. After a destroy callback the layer is gone, so last may be
        // compared but not followed.
        last = layer;
    }
    int calls = 0;
    Layer* last = nullptr;
};

BV::LayerListener* Listen(Recorder& r)
{
    // The layer that receives the functor deletes it. The functor holds a plain pointer to r, so
    // the recorder must outlive every layer that may still call it.
    return new GFunctor1_void<Recorder, Layer*>(&r, &Recorder::OnLayer);
}

// A perspective deformation of the layer's rectangle.
LayerDeformation Tilted(const Layer& layer)
{
    LayerDeformation d;
    d.Init(layer.GetRect());
    const GRect r = layer.GetRect();
    // The corners follow the layer's current rectangle: for (2, 2, 7, 7) they are (3.5, -0.25),
    // (10, 3), (6, 11.5) and (0, 7). Calling this again gives an equal deformation only while the
    // rectangle is unchanged.
    d.SetCorners(0, P2D(r.left + 1.5, r.top - 2.25), P2D(r.right + 3, r.top + 1),
                 P2D(r.right - 1, r.bottom + 4.5), P2D(r.left - 2, r.bottom));
    return d;
}

// Global because the progress display is a plain function, with no argument that could carry a
// test's own object.
std::vector<std::pair<int, int>> s_progress;
void RecordProgress(int value, int maximum)
{
    s_progress.emplace_back(value, maximum);
}

} // namespace

TEST_F(LayerTest, NewLayerDefaults)
{
    Object layer(GPoint(4, 7), GPoint(6, 3), nullptr);
    EXPECT_EQ(layer.GetKind(), 1);
    // The rectangle is the position plus the size: 4 + 6 = 10 and 7 + 3 = 10.
    EXPECT_EQ(layer.GetRect(), GRect(4, 7, 10, 10));
    EXPECT_EQ(layer.GetSize(), GPoint(6, 3));
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_EQ(layer.GetMixOp(), 0);
    EXPECT_EQ(layer.GetTransparency(), 0);
    EXPECT_EQ(layer.GetIndex(), -1);
    EXPECT_EQ(layer.GetPixels(true), nullptr);
    EXPECT_EQ(layer.GetUndeformedPixels(), nullptr);
    EXPECT_EQ(layer.GetEffect(), nullptr);
    LayerDeformation identity;
    identity.Init(GRect(4, 7, 10, 10));
    EXPECT_TRUE(layer.GetDeformation().IsEqual(identity));
    EXPECT_EQ(layer.GetDeformation().valid, 1);

    // Even a layer built without arguments has one pixel, because no layer is without a map.
    Object small;
    EXPECT_EQ(small.GetRect(), GRect(0, 0, 1, 1));
    EXPECT_EQ(small.GetPicture(), nullptr);
}

TEST_F(LayerTest, SetPositionMovesCornersOnlyWhenAsked)
{
    Object layer(GPoint(0, 0), GPoint(8, 8), nullptr);
    Recorder r;
    layer.SetDeformationListener(Listen(r));

    // The layer is already there, so nothing moves and the listener stays silent.
    layer.SetPosition(GPoint(0, 0), true);
    EXPECT_EQ(r.calls, 0);

    layer.SetPosition(GPoint(10, 5), true);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.last, &layer);
    EXPECT_EQ(layer.GetDeformation().corners[0], P2D(10, 5));
    EXPECT_EQ(layer.GetDeformation().corners[1], P2D(18, 5));
    EXPECT_EQ(layer.GetDeformation().corners[2], P2D(18, 13));
    EXPECT_EQ(layer.GetDeformation().corners[3], P2D(10, 13));

    // With false only the position changes: the corners stay where they were and the listener is
    // not called.
    layer.SetPosition(GPoint(20, 20), false);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(layer.GetPosition(), GPoint(20, 20));
    EXPECT_EQ(layer.GetDeformation().corners[0], P2D(10, 5));

    // Positions far apart: the difference is taken without wrapping.
    layer.SetPosition(GPoint(std::numeric_limits<int>::min(), 0), false);
    layer.SetPosition(GPoint(std::numeric_limits<int>::max(), 0), true);
    // The previous move passed false, so the corner is still at 10. The distance from the smallest
    // to the largest int is 4294967295; in 32 bits it would wrap to -1 and give 9.
    EXPECT_EQ(layer.GetDeformation().corners[0].x, 10.0 + 4294967295.0);
}

TEST_F(LayerTest, SetDeformationCallsTheListenerOnlyOnAChange)
{
    Object layer(GPoint(2, 2), GPoint(5, 5), nullptr);
    Recorder r;
    layer.SetDeformationListener(Listen(r));
    LayerDeformation same;
    same.Init(layer.GetRect());
    // Another object with equal values does not count as a change, so the comparison is by
    // content.
    layer.SetDeformation(same);
    EXPECT_EQ(r.calls, 0);
    layer.SetDeformation(Tilted(layer));
    EXPECT_EQ(r.calls, 1);
    EXPECT_TRUE(layer.GetDeformation().IsEqual(Tilted(layer)));
    EXPECT_EQ(layer.GetDeformation().forward, Tilted(layer).forward);

    // Replacing the listener deletes the old one (the sanitizer build sees a leak otherwise).
    Recorder r2;
    layer.SetDeformationListener(Listen(r2));
    layer.SetDeformationListener(nullptr);
    // The layer is tilted at this point, so this is a real change; both counts stay put only
    // because no listener is left.
    layer.SetDeformation(same);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r2.calls, 0);
}

TEST_F(LayerTest, RecordRoundTripsWithDeformationAndUndeformedPixels)
{
    Picture picture(GPoint(40, 30));
    Object* layer = new Object(GPoint(5, 6), GPoint(9, 7), &picture);
    ASSERT_TRUE(picture.InsertLayer(layer, 1));
    FillCard(*layer->GetPixels());
    layer->SetName("Tilted card");
    layer->SetVisible(false);
    layer->SetMixOp(7);
    layer->SetTransparency(35);
    // Taken before ApplyDeformation, which puts the resampled pixels in place of these.
    const std::vector<unsigned char> original = Bytes(*layer->GetPixels());
    ASSERT_TRUE(layer->ApplyDeformation(Tilted(*layer), false));
    ASSERT_NE(layer->GetUndeformedPixels(), nullptr);

    const std::vector<unsigned char> record = Record(*layer);
    // Owner reference, name, flags, position, mix, transparency, the 225-byte deformation, two maps.
    const size_t mapBytes = 14 + 9 * 7 * 4;
    const size_t deformedBytes = 14 + size_t(layer->GetPixels()->GetByteSize());
    // In order: 4 bytes of owner, 4 of name length, 11 of name, 1 visible, 8 position, 1 mix, 4
    // transparency, 225 deformation, the deformed map, 1 flag and the undeformed map. A map is a
    // 14-byte header and 4 bytes for each pixel, so the undeformed one takes 14 + 252 = 266.
    EXPECT_EQ(record.size(), 4 + 4 + 11 + 1 + 8 + 1 + 4 + 225 + deformedBytes + 1 + mapBytes);

    MemoryStream in(record);
    Object copy;
    ASSERT_TRUE(copy.Read(in));
    EXPECT_EQ(copy.GetPicture(), &picture);
    EXPECT_EQ(copy.GetName(), GString("Tilted card"));
    EXPECT_FALSE(copy.IsVisible());
    EXPECT_EQ(copy.GetPosition(), GPoint(5, 6));
    EXPECT_EQ(copy.GetMixOp(), 7);
    EXPECT_EQ(copy.GetTransparency(), 35);
    EXPECT_TRUE(copy.GetDeformation().IsEqual(layer->GetDeformation()));
    EXPECT_EQ(copy.GetDeformation().forward, layer->GetDeformation().forward);
    EXPECT_EQ(copy.GetDeformation().inverse, layer->GetDeformation().inverse);
    EXPECT_EQ(copy.GetDeformation().valid, 1);
    EXPECT_EQ(copy.GetSize(), layer->GetSize());
    EXPECT_EQ(Bytes(*copy.GetPixels()), Bytes(*layer->GetPixels()));
    ASSERT_NE(copy.GetUndeformedPixels(), nullptr);
    EXPECT_EQ(copy.GetUndeformedPixels()->GetSize(), GPoint(9, 7));
    EXPECT_EQ(Bytes(*copy.GetUndeformedPixels()), original);
    // Writing the copy again must give the same bytes, which also covers any field without a check
    // of its own above.
    EXPECT_EQ(Record(copy), record);
}

TEST_F(LayerTest, RecordOwnerIsThePictureOnlyWhileItLives)
{
    Object loose(GPoint(1, 1), GPoint(2, 2), nullptr);
    MemoryStream s1(Record(loose));
    Object a;
    ASSERT_TRUE(a.Read(s1));
    EXPECT_EQ(a.GetPicture(), nullptr);
    EXPECT_EQ(a.GetUndeformedPixels(), nullptr);

    std::vector<unsigned char> record;
    {
        Picture picture(GPoint(4, 4));
        record = Record(*picture.GetLayer(0));
        Picture other(GPoint(4, 4));
        // Both pictures are alive here, so their references must differ or a record could name the
        // wrong owner.
        EXPECT_NE(other.GetStreamRef(), picture.GetStreamRef());
    }
    MemoryStream s2(record);
    Object b;
    ASSERT_TRUE(b.Read(s2));
    // The picture named in the record is gone, so the reference resolves to null and not to a
    // dangling pointer.
    EXPECT_EQ(b.GetPicture(), nullptr);
}

TEST_F(LayerTest, ShortRecordsFailAndLeaveTheLayerAsItWas)
{
    Object source(GPoint(3, 4), GPoint(3, 2), nullptr);
    FillCard(*source.GetPixels());
    source.SetName("Src");
    // Deforming the source puts a second map into the record, so the cuts below also fall inside
    // that last part.
    ASSERT_TRUE(source.ApplyDeformation(Tilted(source), true));
    const std::vector<unsigned char> record = Record(source);

    for (size_t n = 0; n < record.size(); ++n)
    {
        Object target(GPoint(9, 9), GPoint(2, 2), nullptr);
        target.GetPixels()->FillRect(GRect(0, 0, 2, 2), GColor(1, 2, 3, 4));
        target.SetName("Keep");
        const std::vector<unsigned char> before = Record(target);
        MemoryStream in(std::vector<unsigned char>(record.begin(), record.begin() + long(n)));
        ASSERT_FALSE(target.Read(in)) << n;
        // The layer must not be touched until the whole record has been read, or an early field
        // such as the name would already differ.
        ASSERT_EQ(Record(target), before) << n;
        ASSERT_EQ(target.GetUndeformedPixels(), nullptr) << n;
    }
}

TEST_F(LayerTest, InconsistentRecordsFailAndLeaveTheLayerAsItWas)
{
    Object source(GPoint(0, 0), GPoint(4, 3), nullptr);
    FillCard(*source.GetPixels());
    source.SetName("ab");
    const std::vector<unsigned char> record = Record(source);
    // Offsets in the record of a 2-character name.
    const size_t visibleAt = 4 + 4 + 2;
    // With a 2-character name the visible byte is at 10, the map at 249, its byte count at 259 and
    // the flag at 249 + 14 + 48 = 311. The two checks below stop the test if the layout shifts,
    // since the edits would then hit other fields.
    const size_t mapAt = visibleAt + 1 + 8 + 1 + 4 + 225;
    const size_t countAt = mapAt + 10;
    const size_t flagAt = mapAt + 14 + 4 * 3 * 4;
    ASSERT_EQ(record.size(), flagAt + 1);
    ASSERT_EQ(record[countAt], 48);

    // Takes the bytes by value and builds a new target each time, so no case affects the next.
    auto refused = [&](std::vector<unsigned char> bytes, const char* what)
    {
        Object target(GPoint(7, 7), GPoint(2, 2), nullptr);
        target.GetPixels()->FillRect(GRect(0, 0, 2, 2), GColor(5, 6, 7, 8));
        const std::vector<unsigned char> before = Record(target);
        MemoryStream in(bytes);
        EXPECT_FALSE(target.Read(in)) << what;
        EXPECT_EQ(Record(target), before) << what;
    };

    std::vector<unsigned char> b = record;
    b[countAt] = 47; // a byte count below what the size needs
    // One pixel byte is removed as well, so the count agrees with the data and only the 4 x 3
    // size, which needs 48 bytes, contradicts it.
    b.erase(b.begin() + long(countAt) + 4);
    refused(b, "short byte count");

    b = record;
    // The height is stored high byte first, so this is its low byte. Five rows of four pixels need
    // 80 bytes, but the count says 48.
    b[mapAt + 7] = 5; // height 5 with the bytes of height 3
    refused(b, "height larger than the bytes");

    b = record;
    b[mapAt + 3] = 0; // width 0: a layer has at least one column
    b[countAt] = 0;
    b.resize(countAt + 4);
    // Adds back the flag that the resize cut off, so the record is complete and the zero width is
    // the only reason to refuse it.
    b.push_back(0);
    refused(b, "empty map");

    b = record;
    b[mapAt + 8] = 208; // a channel where pixels belong
    refused(b, "wrong format");

    b = record;
    b[visibleAt] = 2;
    refused(b, "visible byte 2");

    b = record;
    b[flagAt] = 7;
    refused(b, "undeformed flag 7");

    b = record;
    b[flagAt] = 1; // says undeformed pixels follow, but none do
    refused(b, "missing undeformed pixels");

    b = record;
    // The length follows the 4-byte owner reference. In either byte order the changed value is far
    // more than the record holds, so it must be refused without trusting it for a read.
    b[4] = 0xff; // a name length far beyond the record
    b[7] = 0x7f;
    refused(b, "name length");
}

TEST_F(LayerTest, RecordWithoutUndeformedPixelsKeepsTheLayersOwn)
{
    Object plain(GPoint(0, 0), GPoint(2, 2), nullptr);
    FillCard(*plain.GetPixels());
    Object deformed(GPoint(0, 0), GPoint(3, 3), nullptr);
    FillCard(*deformed.GetPixels());
    ASSERT_TRUE(deformed.ApplyDeformation(Tilted(deformed), true));
    PixMapARGB32* kept = deformed.GetUndeformedPixels();
    MemoryStream in(Record(plain));
    ASSERT_TRUE(deformed.Read(in));
    // The same pointer, not just equal pixels: a record whose flag is 0 neither frees nor replaces
    // the undeformed map, although the layer's current pixels become the 2 x 2 ones.
    EXPECT_EQ(deformed.GetUndeformedPixels(), kept);
    EXPECT_EQ(deformed.GetSize(), GPoint(2, 2));
}

TEST_F(LayerTest, CropResetsTheDeformationToTheNewRectangle)
{
    Object layer(GPoint(20, 30), GPoint(16, 12), nullptr);
    layer.SetDeformation(Tilted(layer));
    // The rectangle is in the layer's own coordinates, so the position stays (20, 30) and the far
    // corner becomes (30, 40), with no trace of the tilt.
    ASSERT_TRUE(layer.Crop(GRect(0, 0, 10, 10)));
    const LayerDeformation& d = layer.GetDeformation();
    EXPECT_EQ(d.corners[0], P2D(20, 30));
    EXPECT_EQ(d.corners[1], P2D(30, 30));
    EXPECT_EQ(d.corners[2], P2D(30, 40));
    EXPECT_EQ(d.corners[3], P2D(20, 40));
    EXPECT_EQ(layer.GetPosition(), GPoint(20, 30));

    ASSERT_TRUE(layer.ResizeCanvas(GPoint(14, 12), 4, GColor(0, 0, 0, 255)));
    // The canvas grows to 14 x 12 from the same position: 20 + 14 = 34 and 30 + 12 = 42.
    EXPECT_EQ(layer.GetDeformation().corners[2], P2D(34, 42));
    ASSERT_TRUE(layer.SetSize(GPoint(3, 5)));
    EXPECT_EQ(layer.GetDeformation().corners[2], P2D(23, 35));
}

TEST_F(LayerTest, ScaleToTheCurrentSizeKeepsThePixelsAndClearsProgress)
{
    Object layer(GPoint(0, 0), GPoint(6, 4), nullptr);
    FillCard(*layer.GetPixels());
    const std::vector<unsigned char> before = Bytes(*layer.GetPixels());
    s_progress.clear();
    SetProgressDisplay(RecordProgress);
    EXPECT_TRUE(layer.Scale(GPoint(6, 4), 2, nullptr));
    EXPECT_EQ(Bytes(*layer.GetPixels()), before);
    ASSERT_FALSE(s_progress.empty());
    // The last report is 0 of 1, which empties the display. It must come even when the size does
    // not change and there is nothing to scale.
    EXPECT_EQ(s_progress.back(), std::make_pair(0, 1));

    s_progress.clear();
    EXPECT_TRUE(layer.Scale(GPoint(12, 8), 0, nullptr));
    EXPECT_EQ(layer.GetSize(), GPoint(12, 8));
    EXPECT_EQ(layer.GetDeformation().corners[2], P2D(12, 8));
    ASSERT_FALSE(s_progress.empty());
    EXPECT_EQ(s_progress.back(), std::make_pair(0, 1));
    // The display function is global, so leaving it set would let later tests write into the log.
    SetProgressDisplay(nullptr);
}

TEST_F(LayerTest, DeformationsResampleTheOriginalPixels)
{
    Object layer(GPoint(10, 10), GPoint(8, 6), nullptr);
    FillCard(*layer.GetPixels());
    const std::vector<unsigned char> original = Bytes(*layer.GetPixels());
    Recorder r;
    layer.SetDeformationListener(Listen(r));

    // Shrunk to a sliver first: the pixels lose almost everything.
    LayerDeformation shrink;
    shrink.Init(layer.GetRect());
    shrink.SetCorners(0, P2D(10, 10), P2D(12, 10), P2D(12, 11), P2D(10, 11));
    ASSERT_TRUE(layer.ApplyDeformation(shrink, true));
    EXPECT_EQ(layer.GetSize(), GPoint(2, 1));
    EXPECT_EQ(r.calls, 1);
    ASSERT_NE(layer.GetUndeformedPixels(), nullptr);
    // The first deformation saves the pixels as they were; later ones sample from this map, so
    // losses do not add up.
    EXPECT_EQ(Bytes(*layer.GetUndeformedPixels()), original);

    // Back to the identity: the original comes back exactly, not the sliver enlarged.
    LayerDeformation identity;
    // The original rectangle is written out because GetRect would now give the 2 x 1 sliver.
    identity.Init(GRect(10, 10, 18, 16));
    ASSERT_TRUE(layer.ApplyDeformation(identity, true));
    EXPECT_EQ(layer.GetSize(), GPoint(8, 6));
    EXPECT_EQ(Bytes(*layer.GetPixels()), original);
    EXPECT_EQ(r.calls, 2);

    // An invalid deformation gives transparent pixels of its (last valid) bounds.
    LayerDeformation bad = identity;
    bad.SetCorner(1, bad.GetCorner(0));
    // An invalid deformation is still applied and returns true; only the pixels come out empty.
    ASSERT_TRUE(layer.ApplyDeformation(bad, false));
    for (unsigned char byte : Bytes(*layer.GetPixels()))
        ASSERT_EQ(byte, 0);
}

TEST_F(LayerTest, DeformationBeyondAnyMapIsRefusedAndChangesNothing)
{
    Object layer(GPoint(0, 0), GPoint(4, 4), nullptr);
    FillCard(*layer.GetPixels());
    const std::vector<unsigned char> before = Bytes(*layer.GetPixels());
    const LayerDeformation deformationBefore = layer.GetDeformation();
    // Scaled far beyond a map (70000 x 70000 pixels), wider than the int range, and a perspective.
    const P2D cases[][4] = {{{0, 0}, {70000, 0}, {70000, 70000}, {0, 70000}},
                            {{0, 0}, {3e9, 0}, {3e9, 10}, {0, 10}},
                            {{-2e9, -5}, {2e9, -5}, {2e9, 5}, {-2e9, 5}},
                            {{0, 0}, {4, 0}, {1e7, 1e7}, {0, 4}}};
    for (const auto& c : cases)
    {
        LayerDeformation d;
        d.Init(layer.GetRect());
        d.SetCorners(0, c[0], c[1], c[2], c[3]);
        // All four outlines are valid, so the refusal below comes from the size alone. The first
        // needs 4.9e9 pixels. In the third each edge fits an int, but the width of 4e9 does not,
        // so it must not be computed in 32 bits.
        ASSERT_EQ(d.valid, 1) << c[2].x;
        EXPECT_FALSE(layer.ApplyDeformation(d, true)) << c[2].x;
        EXPECT_EQ(layer.GetSize(), GPoint(4, 4));
        EXPECT_EQ(Bytes(*layer.GetPixels()), before);
        EXPECT_TRUE(layer.GetDeformation().IsEqual(deformationBefore));
        // Still null, so the original pixels may be stored only once the deformation is known to
        // succeed.
        EXPECT_EQ(layer.GetUndeformedPixels(), nullptr);
    }
}

TEST_F(LayerTest, CopyTakesTheDeformationOnlyWithUndeformedPixels)
{
    Recorder r; // outlives the layer whose destroy listener it is
    Object plain(GPoint(3, 3), GPoint(5, 4), nullptr);
    FillCard(*plain.GetPixels());
    plain.SetDeformation(Tilted(plain)); // a deformation without undeformed pixels is not copied
    plain.SetName("P");
    plain.SetMixOp(4);
    plain.SetTransparency(60);
    plain.SetDeformationListener(Listen(r));
    plain.GetDestroyListeners().push_back(Listen(r));

    // Clone hands over a new layer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<Layer> c1(plain.Clone());
    EXPECT_EQ(c1->GetKind(), 1);
    EXPECT_EQ(c1->GetName(), GString("P"));
    EXPECT_EQ(c1->GetMixOp(), 4);
    EXPECT_EQ(c1->GetTransparency(), 60);
    EXPECT_EQ(c1->GetPicture(), nullptr);
    EXPECT_EQ(Bytes(*c1->GetPixels()), Bytes(*plain.GetPixels()));
    // The copy has its own map with equal bytes, so both layers can free theirs.
    EXPECT_NE(c1->GetPixels(), plain.GetPixels());
    LayerDeformation identity;
    identity.Init(plain.GetRect());
    EXPECT_TRUE(c1->GetDeformation().IsEqual(identity));
    EXPECT_TRUE(c1->GetDestroyListeners().empty());

    Object deformed(GPoint(3, 3), GPoint(5, 4), nullptr);
    FillCard(*deformed.GetPixels());
    ASSERT_TRUE(deformed.ApplyDeformation(Tilted(deformed), false));
    Object c2(deformed);
    EXPECT_TRUE(c2.GetDeformation().IsEqual(deformed.GetDeformation()));
    EXPECT_EQ(c2.GetDeformation().inverse, deformed.GetDeformation().inverse);
    ASSERT_NE(c2.GetUndeformedPixels(), nullptr);
    EXPECT_NE(c2.GetUndeformedPixels(), deformed.GetUndeformedPixels());
    EXPECT_EQ(Bytes(*c2.GetUndeformedPixels()), Bytes(*deformed.GetUndeformedPixels()));
    // Destroying the clone now, while plain still lives, would raise the count if a destroy
    // listener had been copied along.
    c1.reset();
    EXPECT_EQ(r.calls, 0); // the copy took no listener
}

TEST_F(LayerTest, DestroyListenersAreCalledOnceWithTheLayer)
{
    Recorder a, b;
    Layer* seen = nullptr;
    {
        Object layer(GPoint(0, 0), GPoint(2, 2), nullptr);
        seen = &layer;
        layer.GetDestroyListeners().push_back(Listen(a));
        layer.GetDestroyListeners().push_back(Listen(b));
    }
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    // The layer no longer exists; its address is only compared.
    EXPECT_EQ(a.last, seen);
}

TEST_F(LayerTest, PictureBookkeeping)
{
    Picture picture(GPoint(10, 10));
    EXPECT_FALSE(picture.IsModified());
    Layer* background = picture.GetLayer(0);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetIndex(), 0);
    Object* o = new Object(GPoint(1, 1), GPoint(2, 2), &picture);
    EXPECT_EQ(o->GetIndex(), -1); // owned by the picture only once inserted
    // Index -1 appends, so the new layer comes after the background and gets index 1.
    ASSERT_TRUE(picture.InsertLayer(o, -1));
    EXPECT_EQ(o->GetIndex(), 1);

    o->SetVisible(true); // unchanged
    // Still unmodified: neither the insertion above nor setting the value it already had marks the
    // picture.
    EXPECT_FALSE(picture.IsModified());
    o->SetVisible(false);
    EXPECT_TRUE(picture.IsModified());

    Picture other(GPoint(3, 3));
    Object stranger(GPoint(0, 0), GPoint(1, 1), &other);
    // A layer that is not in the picture's list gives -1, whatever picture it was built with.
    EXPECT_EQ(picture.IndexOfLayer(&stranger), -1);
}

TEST_F(LayerTest, PixelOperationsAndMerge)
{
    Object background(GPoint(0, 0), GPoint(4, 4), nullptr);
    background.GetPixels()->FillRect(GRect(0, 0, 4, 4), GColor(10, 20, 30, 255));
    Object top(GPoint(2, 1), GPoint(2, 2), nullptr);
    top.GetPixels()->FillRect(GRect(0, 0, 2, 2), GColor(200, 100, 50, 255));
    // The 2 x 2 layer at (2, 1) covers columns 2 to 3 and rows 1 to 2 of the background. It is
    // opaque, so those pixels become 200, 100, 50, or C8, 64, 32, while (1, 1) and (2, 3) lie just
    // outside and keep 0A, 14, 1E.
    EXPECT_TRUE(background.MergeLayer(top));
    EXPECT_EQ(background.GetColorAt(GPoint(2, 1)).GetARGB(), 0xFFC86432u);
    EXPECT_EQ(background.GetColorAt(GPoint(3, 2)).GetARGB(), 0xFFC86432u);
    EXPECT_EQ(background.GetColorAt(GPoint(1, 1)).GetARGB(), 0xFF0A141Eu);
    EXPECT_EQ(background.GetColorAt(GPoint(2, 3)).GetARGB(), 0xFF0A141Eu);

    // Fill exchanges red and blue, as the pixel map's Fill does.
    top.Fill(GColor(255, 0, 0, 255));
    // Byte 0 of a pixel is blue and byte 2 red, so the 255 given as red ends up in the blue byte.
    EXPECT_EQ(top.GetPixels()->GetBits()[0], 255);
    EXPECT_EQ(top.GetPixels()->GetBits()[2], 0);

    // A layer always has pixels.
    EXPECT_EQ(top.ReplacePixels(nullptr), nullptr);
    ASSERT_NE(top.GetPixels(), nullptr);
    PixMapARGB32* mine = new PixMapARGB32(GPoint(3, 1));
    // Ownership is swapped: the layer now owns the new map, and the caller must delete the one it
    // gets back.
    PixMapARGB32* old = top.ReplacePixels(mine);
    EXPECT_EQ(top.GetPixels(), mine);
    EXPECT_EQ(top.GetSize(), GPoint(3, 1));
    delete old;
}

TEST_F(LayerTest, RotateTurnsTheMaskAlongWithItsBounds)
{
    Object layer(GPoint(0, 0), GPoint(20, 10), nullptr);
    layer.Fill(GColor(0, 0, 0, 255));
    Selection mask(GPoint(20, 10));
    mask.SelectRect(Selection::ModeNew, GRect(0, 0, 4, 4), 0);
    // The mask has the layer's size from the start, and a zero angle leaves the size as it is.
    EXPECT_TRUE(layer.Rotate(false, 0, GColor(0, 0, 0, 0), &mask));
    EXPECT_EQ(layer.GetSize(), GPoint(20, 10));
    EXPECT_TRUE(layer.Rotate(false, 0.7, GColor(0, 0, 0, 0), &mask));
    EXPECT_EQ(mask.GetSize(), layer.GetSize());
    // After the turn the bounding rectangle is that of the whole mask, not a tight one around the
    // turned 4 x 4 square.
    EXPECT_EQ(mask.GetBoundingRect(), mask.GetBounds());
}
