/*
 * Checks the byte streams a picture writes and reads: the whole state, single layer entries, pixel
 * backups, and rectangles of a layer or of the selection. The tests build a small picture, take a
 * snapshot of it as a comparable value, write it, change the picture, read the bytes back and
 * compare. The same bytes are then cut short or patched at known offsets, to see that a refused
 * state or backup read leaves the picture as it was. State header fields are little-endian, while
 * the sizes and bounds in backups and selection rectangles are big-endian, so there are helpers
 * for both orders.
 */
#include "GMemStream.h"
#include "GTmpFileStream.h"
#include "MemoryStream.h"
#include "Object.h"
#include "Picture.h"
#include "PictureTestSupport.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Selection.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using BV::Layer;
using BV::Object;
using BV::Picture;

using testenv::MemoryStream;
using testenv::UsePixelMemory;

namespace
{

using Bytes = std::vector<unsigned char>;

// The pixel memory is set up ahead of each test body, because the bodies make pictures at once.
class PictureStreamTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

// Red tells the seed, green the column and blue the row, so a misplaced pixel shows: seed 2 at (0,
// 1) gives 0x4B1C0310. Nothing is masked, so green runs into red from x = 37 and blue into green
// from y = 23; the pictures here are smaller. Alpha may pass 255, and its high bits then drop out.
uint32_t PixelOf(int seed, int x, int y)
{
    return uint32_t(seed * 37 + x * 5 + 1) << 24 | uint32_t(seed * 13 + 2) << 16 | uint32_t(x * 7 + 3) << 8 |
           uint32_t(y * 11 + 5);
}

void Paint(Layer& layer, int seed)
{
    pictest::Paint(layer, seed, PixelOf);
}

Object* AddObject(Picture& picture, const GPoint& position, const GPoint& size, int seed)
{
    return pictest::AddObject(picture, position, size, seed, PixelOf);
}

using pictest::BytesOf;
using pictest::PixelsOf;

// Everything the state stream carries, and the identity of the layers, to tell whether a picture
// changed.
struct LayerState
{
    // Kept for its address alone, so two states are equal only when the very same layer objects
    // are in place.
    const Layer* pointer;
    std::string name;
    bool visible;
    GPoint position;
    GPoint size;
    int mixOp;
    int transparency;
    std::vector<uint32_t> pixels;

    bool operator==(const LayerState& o) const
    {
        return pointer == o.pointer && name == o.name && visible == o.visible && position == o.position &&
               size == o.size && mixOp == o.mixOp && transparency == o.transparency && pixels == o.pixels;
    }
};

struct PictureState
{
    std::vector<LayerState> layers;
    // Compared by address, as the layers' pointers are; ContentOf clears these two as well.
    const Layer* background;
    const Layer* current;
    int currentIndex;
    bool modified;
    GPoint size;
    GPoint selectionSize;
    GRect selectionBounds;
    Bytes selection;

    bool operator==(const PictureState& o) const
    {
        return layers == o.layers && background == o.background && current == o.current &&
               currentIndex == o.currentIndex && modified == o.modified && size == o.size &&
               selectionSize == o.selectionSize && selectionBounds == o.selectionBounds &&
               selection == o.selection;
    }
};

// Pixels, names and mask bytes are copied, so the state still holds after the picture changes or
// its layers are replaced.
PictureState StateOf(const Picture& picture)
{
    PictureState state;
    for (int i = 0; i < picture.GetLayerCount(); ++i)
    {
        const Layer* l = picture.GetLayer(i);
        // The braces fill LayerState in the order its members are declared; a member moved there
        // must be moved here too.
        state.layers.push_back({l, l->GetName().GetData(), l->IsVisible(), l->GetPosition(), l->GetSize(),
                                l->GetMixOp(), l->GetTransparency(), PixelsOf(*l)});
    }
    state.background = picture.GetLayer(0);
    state.current = picture.GetCurrentObject();
    state.currentIndex = picture.GetCurrentLayerIndex();
    state.modified = picture.IsModified();
    state.size = picture.GetSize();
    state.selectionSize = picture.GetSelection()->GetSize();
    state.selectionBounds = picture.GetSelection()->GetBoundingRect();
    state.selection = BytesOf(*picture.GetSelection());
    return state;
}

// The same, without pointers: for comparing what a read brought back.
PictureState ContentOf(const Picture& picture)
{
    // A successful read puts new layer objects into the picture, so states taken before and after
    // it can match only once the addresses are cleared.
    PictureState state = StateOf(picture);
    for (LayerState& l : state.layers)
        l.pointer = nullptr;
    state.background = nullptr;
    state.current = nullptr;
    return state;
}

// A background, a moved, hidden and mixed object, and a second object that is current, with a
// selection and the modified flag.
std::unique_ptr<Picture> MakeRichPicture(const GPoint& size = GPoint(12, 9))
{
    std::unique_ptr<Picture> picture(new Picture(size));
    Paint(*picture->GetLayer(0), 0);
    // The object starts one column left of the picture, so the stream has to carry a negative
    // position.
    Object* a = AddObject(*picture, GPoint(-1, 2), GPoint(3, 2), 1);
    a->SetVisible(false);
    a->SetMixOp(3);
    a->SetTransparency(40);
    AddObject(*picture, GPoint(5, 1), GPoint(2, 3), 2);
    EXPECT_TRUE(picture->SetCurrentLayer(2));
    picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(1, 2, 5, 6), 0);
    // Set last, so the flag holds whatever the calls above did to it.
    picture->SetModified(true);
    return picture;
}

// Changes every part the state stream covers, keeping the picture whole.
void Scramble(Picture& picture)
{
    // Needs at least three layers, as it uses indexes 1 and 2. Removing one and adding two leaves
    // four, so a read of the rich picture must also bring the count back to three.
    Paint(*picture.GetLayer(0), 7);
    picture.GetLayer(1)->SetName("renamed");
    picture.GetLayer(1)->SetVisible(true);
    picture.GetLayer(1)->SetPosition(GPoint(3, 3), true);
    picture.RemoveLayerAt(2, true);
    AddObject(picture, GPoint(0, 0), GPoint(4, 4), 8);
    AddObject(picture, GPoint(1, 1), GPoint(1, 1), 9);
    picture.SetCurrentLayer(3);
    picture.GetSelection()->SelectRect(Selection::ModeNew, GRect(0, 0, 2, 2), 0);
    picture.SetModified(false);
}

// A failed write is reported but does not stop the test; the bytes written up to then are
// returned.
Bytes Serialised(const Picture& picture)
{
    MemoryStream stream;
    EXPECT_TRUE(picture.Write(stream));
    return stream.Bytes();
}

// Reads the count and current index of the state stream: FD FF FF FF gives -3. The four bytes from
// at on must exist, as nothing checks the range.
int32_t LE32At(const Bytes& b, size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}

// The counterpart for backups and selection rectangles, high byte first: 00 00 00 0A gives 10.
int32_t BE32At(const Bytes& b, size_t at)
{
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                   uint32_t(b[at + 3]));
}

// The value is shifted as unsigned, so negative numbers are stored in two's complement: -3 becomes
// FD FF FF FF.
void PutLE32At(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(uint32_t(v) >> (8 * i));
}

// The length is measured by writing the record to a scratch stream, so the tests need not know how
// a selection is stored.
size_t SelectionRecordSize(const Selection& selection)
{
    MemoryStream stream;
    EXPECT_TRUE(selection.Write(stream));
    return stream.Bytes().size();
}

size_t LayerRecordSize(const Layer& layer)
{
    MemoryStream stream;
    EXPECT_TRUE(layer.Write(stream));
    return stream.Bytes().size();
}

// Offsets of the kind bytes of the layer entries.
std::vector<size_t> KindOffsets(const Picture& picture)
{
    std::vector<size_t> offsets;
    // The header is the layer count (4), the current index (4) and the modified byte (1), so the
    // selection record starts at 9. Each layer entry is then one kind byte and its record. The
    // lengths come from the picture passed in, which must have the same content as the one that
    // was serialised.
    size_t at = 4 + 4 + 1 + SelectionRecordSize(*picture.GetSelection());
    for (int i = 0; i < picture.GetLayerCount(); ++i)
    {
        offsets.push_back(at);
        at += 1 + LayerRecordSize(*picture.GetLayer(i));
    }
    return offsets;
}

} // namespace

TEST_F(PictureStreamTest, BackgroundOnlyRoundTrips)
{
    for (bool modified : {false, true})
    {
        Picture picture(GPoint(7, 5));
        Paint(*picture.GetLayer(0), 3);
        picture.GetSelection()->SelectEllipse(Selection::ModeNew, GRect(1, 0, 6, 4), 0);
        picture.SetModified(modified);
        const PictureState before = StateOf(picture);
        const Bytes bytes = Serialised(picture);
        EXPECT_EQ(LE32At(bytes, 0), 1);
        EXPECT_EQ(LE32At(bytes, 4), 0);
        EXPECT_EQ(bytes[8], modified ? 1 : 0);

        // Pixels, selection and flag all differ from the stored ones before the read, so a read
        // that skipped one of them would be noticed.
        Paint(*picture.GetLayer(0), 4);
        picture.GetSelection()->SelectAll();
        picture.SetModified(!modified);
        MemoryStream stream(bytes);
        ASSERT_TRUE(picture.Read(stream));
        // The read must end exactly behind the last layer, with no byte left over.
        EXPECT_EQ(stream.Tell(), static_cast<int>(bytes.size()));
        ASSERT_EQ(picture.GetLayerCount(), 1);
        EXPECT_EQ(picture.GetLayer(0)->GetPicture(), &picture);
        EXPECT_EQ(picture.GetCurrentLayer(), picture.GetLayer(0));
        PictureState after = StateOf(picture);
        after.layers[0].pointer = before.layers[0].pointer; // a new layer object, the same content
        after.background = before.background;
        EXPECT_TRUE(after == before) << modified;
    }
}

TEST_F(PictureStreamTest, StateStreamCarriesKindsAndReadsBackIdentical)
{
    std::unique_ptr<Picture> picture = MakeRichPicture();
    const PictureState before = ContentOf(*picture);
    const Bytes bytes = Serialised(*picture);

    EXPECT_EQ(LE32At(bytes, 0), 3);
    EXPECT_EQ(LE32At(bytes, 4), 2);
    EXPECT_EQ(bytes[8], 1);
    // Taken before Scramble, while the picture's records still have the lengths found in the
    // bytes.
    const std::vector<size_t> kinds = KindOffsets(*picture);
    ASSERT_EQ(kinds.size(), 3u);
    for (size_t at : kinds)
        EXPECT_EQ(bytes[at], Layer::KindObject) << at;
    // The last layer's record ends the stream; nothing follows it.
    EXPECT_EQ(kinds.back() + 1 + LayerRecordSize(*picture->GetLayer(2)), bytes.size());

    Scramble(*picture);
    // Had the scrambling changed nothing, the comparison after the read would prove nothing.
    ASSERT_FALSE(ContentOf(*picture) == before);
    MemoryStream stream(bytes);
    ASSERT_TRUE(picture->Read(stream));
    EXPECT_TRUE(ContentOf(*picture) == before);
    ASSERT_EQ(picture->GetLayerCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // The layers are new objects, so their link to the picture and their index must have been
        // set by the read.
        EXPECT_EQ(picture->GetLayer(i)->GetPicture(), picture.get()) << i;
        EXPECT_EQ(picture->GetLayer(i)->GetIndex(), i);
    }
    EXPECT_EQ(picture->GetCurrentObject(), picture->GetLayer(2));
    EXPECT_EQ(picture->GetSize(), GPoint(12, 9));
    // Writing again gives the same bytes.
    EXPECT_EQ(Serialised(*picture), bytes);
}

TEST_F(PictureStreamTest, StoredCurrentIndexOutsideTheObjectsLeavesTheBackgroundCurrent)
{
    std::unique_ptr<Picture> picture = MakeRichPicture();
    const Bytes bytes = Serialised(*picture);
    // With two objects, 1 and 2 are kept, while 3, which equals the layer count, and negative or
    // extreme values fall back to 0. Such a value does not make the read fail.
    const struct
    {
        int32_t stored;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}};
    for (const auto& c : cases)
    {
        Bytes patched = bytes;
        PutLE32At(patched, 4, c.stored);
        MemoryStream stream(patched);
        // The same picture is read in each round, so after the case that left 2 current, the
        // stored 3 must actively move it back to the background.
        ASSERT_TRUE(picture->Read(stream)) << c.stored;
        EXPECT_EQ(picture->GetCurrentLayerIndex(), c.expected) << c.stored;
        EXPECT_EQ(picture->GetCurrentObject() == nullptr, c.expected == 0) << c.stored;
    }
}

TEST_F(PictureStreamTest, FailedReadsLeaveThePictureAsItWas)
{
    const Bytes bytes = Serialised(*MakeRichPicture());
    std::unique_ptr<Picture> picture = MakeRichPicture(GPoint(12, 9));
    // The picture now differs from the stream in each part, so even a partly applied read would
    // change its state.
    Scramble(*picture);
    const PictureState before = StateOf(*picture);
    const MemSrv* memory = PixMapARGB32::GetMemSrv();
    // Taken once the picture is complete, so that the check further down counts just what the
    // failed reads left behind.
    const uint64_t bytesInUse = memory->GetCurrentBytes();

    // Cut short at every length.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        MemoryStream stream(Bytes(bytes.begin(), bytes.begin() + length));
        ASSERT_FALSE(picture->Read(stream)) << length;
        ASSERT_TRUE(StateOf(*picture) == before) << length;
    }

    // Damaged fields.
    const std::vector<size_t> kinds = KindOffsets(*MakeRichPicture());
    const struct
    {
        const char* what;
        size_t at;
        int32_t value;
        // True patches four bytes as a little-endian number, false a single byte, so that the
        // fields next to a flag or kind byte stay intact.
        bool le32;
    } damages[] = {
        {"no layers", 0, 0, true},
        {"negative count", 0, -3, true},
        {"more layers than stored", 0, 4, true},
        {"modified byte 2", 8, 2, false},
        {"background kind 2", kinds[0], 2, false},
        {"object kind 2", kinds[1], 2, false},
        {"object kind 0", kinds[2], 0, false},
        {"object kind 255", kinds[2], 255, false},
    };
    for (const auto& d : damages)
    {
        Bytes damaged = bytes;
        if (d.le32)
            PutLE32At(damaged, d.at, d.value);
        else
            damaged[d.at] = static_cast<unsigned char>(d.value);
        MemoryStream stream(damaged);
        EXPECT_FALSE(picture->Read(stream)) << d.what;
        EXPECT_TRUE(StateOf(*picture) == before) << d.what;
    }

    // A selection that is not of the background's size.
    {
        MemoryStream other;
        Selection small(GPoint(3, 3));
        ASSERT_TRUE(small.Write(other));
        // The 9 header bytes are kept, a 3 x 3 selection takes the place of the 12 x 9 one, and
        // the layers follow unchanged. Each record is well formed by itself, so the size mismatch
        // alone must cause the refusal.
        const size_t selectionEnd = 9 + SelectionRecordSize(*MakeRichPicture()->GetSelection());
        Bytes damaged(bytes.begin(), bytes.begin() + 9);
        damaged.insert(damaged.end(), other.Bytes().begin(), other.Bytes().end());
        damaged.insert(damaged.end(), bytes.begin() + selectionEnd, bytes.end());
        MemoryStream stream(damaged);
        EXPECT_FALSE(picture->Read(stream));
        EXPECT_TRUE(StateOf(*picture) == before);
    }

    EXPECT_EQ(memory->GetCurrentBytes(), bytesInUse) << "half-read layers and selections are gone";

    // The picture still works and still reads a good stream.
    MemoryStream good(bytes);
    EXPECT_TRUE(picture->Read(good));
    EXPECT_TRUE(ContentOf(*picture) == ContentOf(*MakeRichPicture()));
}

TEST_F(PictureStreamTest, LayerEntries)
{
    std::unique_ptr<Picture> picture = MakeRichPicture();
    // Valid indexes are 0 to 2 here: one below, one above and one far off are refused.
    for (int index : {-1, 3, 100})
    {
        MemoryStream stream;
        EXPECT_FALSE(picture->WriteLayer(stream, index)) << index;
    }

    MemoryStream stream;
    ASSERT_TRUE(picture->WriteLayer(stream, 1));
    EXPECT_EQ(stream.Bytes()[0], Layer::KindObject);
    EXPECT_EQ(stream.Bytes().size(), 1 + LayerRecordSize(*picture->GetLayer(1)));
    stream.Rewind();
    // ReadLayer hands over a layer that the picture does not list, so it has to be owned and freed
    // here.
    std::unique_ptr<Layer> copy(picture->ReadLayer(stream));
    ASSERT_NE(copy, nullptr);
    const Layer& original = *picture->GetLayer(1);
    EXPECT_NE(copy.get(), &original);
    EXPECT_EQ(copy->GetKind(), Layer::KindObject);
    EXPECT_EQ(copy->GetName(), original.GetName());
    EXPECT_EQ(copy->GetPosition(), original.GetPosition());
    EXPECT_EQ(copy->IsVisible(), original.IsVisible());
    EXPECT_EQ(copy->GetMixOp(), original.GetMixOp());
    EXPECT_EQ(copy->GetTransparency(), original.GetTransparency());
    EXPECT_EQ(PixelsOf(*copy), PixelsOf(original));
    EXPECT_EQ(picture->GetLayerCount(), 3) << "the caller takes the new layer over";
    EXPECT_EQ(picture->IndexOfLayer(copy.get()), -1);

    // Unknown kinds and short records give no layer.
    for (unsigned char kind : {0, 2, 99, 101, 255})
    {
        Bytes bytes = stream.Bytes();
        // The record behind the kind byte stays valid, so a refusal can come from the kind alone.
        bytes[0] = kind;
        MemoryStream bad(bytes);
        EXPECT_EQ(picture->ReadLayer(bad), nullptr) << int(kind);
    }
    // Steps of 7 sample the lengths from the empty stream on; each one is shorter than the whole
    // entry.
    for (size_t length = 0; length < stream.Bytes().size(); length += 7)
    {
        MemoryStream bad(Bytes(stream.Bytes().begin(), stream.Bytes().begin() + length));
        EXPECT_EQ(picture->ReadLayer(bad), nullptr) << length;
    }
}

TEST_F(PictureStreamTest, WriteStopsAtTheFirstPartThatDoesNotFit)
{
    std::unique_ptr<Picture> picture = MakeRichPicture();
    const Bytes bytes = Serialised(*picture);
    // A fixed block that ends too early takes a short write somewhere in every part.
    for (size_t capacity = 0; capacity < bytes.size(); capacity += 5)
    {
        // The extra byte keeps the block from being empty at capacity 0, when data() could be
        // null; the stream is still told the smaller capacity.
        Bytes block(capacity + 1);
        GMemStream stream(block.data(), static_cast<int>(capacity), GStream::AccessWrite);
        EXPECT_FALSE(picture->Write(stream)) << capacity;
    }
    // A block of exactly the stream's length is enough, so Write needs no spare room.
    Bytes block(bytes.size());
    GMemStream stream(block.data(), static_cast<int>(block.size()), GStream::AccessWrite);
    EXPECT_TRUE(picture->Write(stream));
    EXPECT_EQ(block, bytes);
}

TEST_F(PictureStreamTest, PixelBackupLayout)
{
    Picture picture(GPoint(10, 8));
    Paint(*picture.GetLayer(0), 0);
    Object* object = AddObject(picture, GPoint(3, 2), GPoint(4, 4), 1);
    picture.GetSelection()->SelectRect(Selection::ModeNew, GRect(2, 1, 6, 5), 0);

    MemoryStream stream;
    ASSERT_TRUE(picture.BackupPixels(stream));
    const Bytes& b = stream.Bytes();
    // Size, selection bounds, 10 x 8 mask bytes, then the object's part before the background's.
    const size_t expected = 8 + 16 + 10 * 8 + (8 + 4 * 4 * 4) + (8 + 10 * 8 * 4);
    ASSERT_EQ(expected, 504u);
    ASSERT_EQ(b.size(), expected);

    EXPECT_EQ(BE32At(b, 0), 10);
    EXPECT_EQ(BE32At(b, 4), 8);
    EXPECT_EQ(BE32At(b, 8), 2);
    EXPECT_EQ(BE32At(b, 12), 1);
    EXPECT_EQ(BE32At(b, 16), 6);
    EXPECT_EQ(BE32At(b, 20), 5);
    EXPECT_EQ(Bytes(b.begin() + 24, b.begin() + 104), BytesOf(*picture.GetSelection()));
    EXPECT_EQ(BE32At(b, 104), 4);
    EXPECT_EQ(BE32At(b, 108), 4);
    const unsigned char* objectBits = object->GetPixels()->GetBits();
    // Pixels are stored as the raw bytes of the map, 4 x 4 x 4 = 64 of them, whatever the byte
    // order of the size fields before them.
    EXPECT_EQ(Bytes(b.begin() + 112, b.begin() + 176), Bytes(objectBits, objectBits + 64));
    EXPECT_EQ(BE32At(b, 176), 10);
    EXPECT_EQ(BE32At(b, 180), 8);
    const unsigned char* backgroundBits = picture.GetLayer(0)->GetPixels()->GetBits();
    EXPECT_EQ(Bytes(b.begin() + 184, b.end()), Bytes(backgroundBits, backgroundBits + 320));
}

TEST_F(PictureStreamTest, RestorePixelsBringsBackSizesAndPixelsAfterScaling)
{
    std::unique_ptr<Picture> picture = MakeRichPicture(GPoint(10, 8));
    const PictureState before = StateOf(*picture);

    // The backup goes through a temporary file, as the undo system keeps it.
    GTmpFileStream file;
    ASSERT_TRUE(file.IsOk());
    ASSERT_TRUE(picture->BackupPixels(file));

    // Scale the picture by hand: selection, background and objects get new sizes and pixels.
    ASSERT_TRUE(picture->GetSelection()->ScaleTo(GPoint(20, 4), 0, nullptr));
    picture->GetSelection()->UpdateBounds();
    for (int i = 0; i < picture->GetLayerCount(); ++i)
    {
        Layer* layer = picture->GetLayer(i);
        ASSERT_TRUE(
            layer->Scale(GPoint(layer->GetWidth() * 2, std::max(1, layer->GetHeight() / 2)), 1, nullptr));
    }
    ASSERT_EQ(picture->GetSize(), GPoint(20, 4));
    ASSERT_FALSE(StateOf(*picture) == before);

    // Writing left the position at the end of the backup, and a restore reads from the current
    // position.
    ASSERT_TRUE(file.Seek(0, GStream::SeekStart));
    ASSERT_TRUE(picture->RestorePixels(file));
    // Compared with addresses included: unlike Read, a restore fills the existing layer objects
    // instead of replacing them.
    EXPECT_TRUE(StateOf(*picture) == before);
    EXPECT_EQ(picture->GetSize(), GPoint(10, 8));
    // The deformation must follow the restored size as well, so its bounds are the layer's
    // rectangle again.
    for (int i = 0; i < picture->GetLayerCount(); ++i)
        EXPECT_EQ(picture->GetLayer(i)->GetDeformation().GetBounds(), picture->GetLayer(i)->GetRect()) << i;
}

TEST_F(PictureStreamTest, RestorePixelsRefusesBackupsThatDoNotFitBeforeChangingAnything)
{
    std::unique_ptr<Picture> picture = MakeRichPicture(GPoint(10, 8));
    MemoryStream backup;
    ASSERT_TRUE(picture->BackupPixels(backup));
    const Bytes bytes = backup.Bytes();

    // Change the pixels, so a restore would show.
    Paint(*picture->GetLayer(0), 5);
    Paint(*picture->GetLayer(2), 6);
    picture->GetSelection()->Invert();
    const PictureState before = StateOf(*picture);

    // Cuts in the last layer's pixels count too, so the whole backup has to be known to be present
    // before the first change is made.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        MemoryStream stream(Bytes(bytes.begin(), bytes.begin() + length));
        ASSERT_FALSE(picture->RestorePixels(stream)) << length;
        ASSERT_TRUE(StateOf(*picture) == before) << length;
    }

    // The offsets follow the backup's layout: picture size at 0 and 4, then bounds and an 80-byte
    // mask, so the top layer's width is at 104 and its height at 108. Width 11 is a possible size,
    // but the background is 10 wide.
    const struct
    {
        const char* what;
        size_t at;
        int32_t value;
    } damages[] = {
        {"picture width 0", 0, 0},
        {"picture height negative", 4, -8},
        {"picture size not the background's", 0, 11},
        {"top layer width 0", 8 + 16 + 80, 0},
        {"top layer beyond any map", 8 + 16 + 80 + 4, 0x7fffffff},
    };
    for (const auto& d : damages)
    {
        Bytes damaged = bytes;
        // Written high byte first, as the backup stores its sizes: 11 becomes 00 00 00 0B.
        for (int i = 0; i < 4; ++i)
            damaged[d.at + i] = static_cast<unsigned char>(uint32_t(d.value) >> (24 - 8 * i));
        MemoryStream stream(damaged);
        EXPECT_FALSE(picture->RestorePixels(stream)) << d.what;
        EXPECT_TRUE(StateOf(*picture) == before) << d.what;
    }

    // A picture with one more layer than the backup holds.
    AddObject(*picture, GPoint(0, 0), GPoint(2, 2), 7);
    const PictureState more = StateOf(*picture);
    MemoryStream stream(bytes);
    EXPECT_FALSE(picture->RestorePixels(stream));
    EXPECT_TRUE(StateOf(*picture) == more);
    // Back to the three layers of the backup, which the last restore needs in order to fit.
    ASSERT_TRUE(picture->RemoveLayerAt(3, true));

    // The whole backup, from a position inside a larger stream, with bytes after it.
    Bytes framed(5, 0xee);
    framed.insert(framed.end(), bytes.begin(), bytes.end());
    framed.insert(framed.end(), 9, 0xdd);
    MemoryStream whole(framed);
    ASSERT_TRUE(whole.Seek(5, GStream::SeekStart));
    ASSERT_TRUE(picture->RestorePixels(whole));
    // The restore stops right behind the backup: the 5 bytes before it and the 9 after it are not
    // consumed.
    EXPECT_EQ(whole.Tell(), static_cast<int>(5 + bytes.size()));
    EXPECT_EQ(PixelsOf(*picture->GetLayer(0)), PixelsOf(*MakeRichPicture(GPoint(10, 8))->GetLayer(0)));
}

TEST_F(PictureStreamTest, LayerRectangles)
{
    std::unique_ptr<Picture> picture = MakeRichPicture(GPoint(10, 8));
    Layer* object = picture->GetLayer(2); // at (5, 1), 2 x 3
    const std::vector<uint32_t> original = PixelsOf(*object);

    // In picture coordinates: the object's rows 1..2, both columns.
    const GRect rect(5, 2, 7, 4);
    MemoryStream stream;
    ASSERT_TRUE(picture->WriteLayerRect(stream, 2, rect, false));
    ASSERT_EQ(stream.Bytes().size(), 2u * 2 * 4);
    uint32_t first;
    std::memcpy(&first, stream.Bytes().data(), 4);
    EXPECT_EQ(first, PixelOf(2, 0, 1));

    Paint(*object, 9);
    stream.Rewind();
    ASSERT_TRUE(picture->ReadLayerRect(stream, 2, rect));
    // Starts from the repainted pixels and takes back rows 1 and 2 alone; the object is 2 wide,
    // hence y * 2 + x.
    std::vector<uint32_t> expected = PixelsOf(*object);
    for (int y = 1; y <= 2; ++y)
        for (int x = 0; x < 2; ++x)
            expected[y * 2 + x] = original[y * 2 + x];
    EXPECT_EQ(PixelsOf(*object), expected);
    EXPECT_EQ(expected[0], PixelOf(9, 0, 0)) << "row 0 was not in the rectangle";

    // Rectangles not wholly inside the layer, layers that do not exist, a pre-effect copy that
    // is not there.
    const struct
    {
        int index;
        GRect rect;
        bool preEffect;
    } refused[] = {
        {2, GRect(4, 2, 7, 4), false}, {2, GRect(5, 2, 8, 4), false}, {2, GRect(5, 0, 7, 2), false},
        {2, GRect(5, 2, 7, 5), false}, {3, GRect(0, 0, 1, 1), false}, {-1, GRect(0, 0, 1, 1), false},
        {2, GRect(5, 2, 7, 4), true},
    };
    for (const auto& r : refused)
    {
        MemoryStream out;
        EXPECT_FALSE(picture->WriteLayerRect(out, r.index, r.rect, r.preEffect)) << r.index;
        EXPECT_TRUE(out.Bytes().empty());
        // Reading has no pre-effect choice, and that last rectangle lies inside the layer, so
        // reading into it would be no refusal.
        if (!r.preEffect)
        {
            MemoryStream in(Bytes(64, 0));
            EXPECT_FALSE(picture->ReadLayerRect(in, r.index, r.rect)) << r.index;
        }
    }
    // Too few bytes for the rows.
    MemoryStream shortRows(Bytes(10, 0));
    // The rectangle takes 16 bytes and the stream has 10.
    EXPECT_FALSE(picture->ReadLayerRect(shortRows, 2, rect));
}

TEST_F(PictureStreamTest, SelectionRectangles)
{
    Picture picture(GPoint(6, 5));
    Selection* selection = picture.GetSelection();
    selection->SelectRect(Selection::ModeNew, GRect(1, 1, 4, 3), 0);
    const Bytes original = BytesOf(*selection);

    MemoryStream stream;
    ASSERT_TRUE(picture.WriteSelectionRect(stream, GRect(0, 1, 6, 3), false));
    const Bytes& b = stream.Bytes();
    // The bounds of the whole selection come first as four numbers, then the rectangle's rows,
    // here rows 1 and 2 of a mask 6 wide, which are its bytes 6 to 17.
    ASSERT_EQ(b.size(), 16u + 2 * 6);
    EXPECT_EQ(BE32At(b, 0), 1);
    EXPECT_EQ(BE32At(b, 4), 1);
    EXPECT_EQ(BE32At(b, 8), 4);
    EXPECT_EQ(BE32At(b, 12), 3);
    EXPECT_EQ(Bytes(b.begin() + 16, b.end()), Bytes(original.begin() + 6, original.begin() + 18));

    // The selected pixels all lie in rows 1 and 2, so reading these rows into an empty mask gives
    // the full selection back, and its bounds with it.
    selection->Clear();
    stream.Rewind();
    ASSERT_TRUE(picture.ReadSelectionRect(stream, GRect(0, 1, 6, 3)));
    EXPECT_EQ(BytesOf(*selection), original);
    EXPECT_EQ(selection->GetBoundingRect(), GRect(1, 1, 4, 3));

    // From the snapshot only when there is one.
    MemoryStream none;
    EXPECT_FALSE(picture.WriteSelectionRect(none, GRect(0, 0, 1, 1), true));
    ASSERT_TRUE(picture.TakeSelectionSnapshot());
    // Changes the live selection after the snapshot, so the stored right bound tells them apart: 4
    // comes from the snapshot, 6 would be the live one.
    selection->SelectAll();
    MemoryStream snap;
    ASSERT_TRUE(picture.WriteSelectionRect(snap, GRect(0, 0, 6, 5), true));
    EXPECT_EQ(BE32At(snap.Bytes(), 8), 4);
    EXPECT_EQ(Bytes(snap.Bytes().begin() + 16, snap.Bytes().end()), original);

    // Stored bounds beyond the mask, or turned inside out, are kept inside it.
    const struct
    {
        GRect stored, kept;
    } hostileBounds[] = {
        {GRect(-5, -5, 100, 100), GRect(0, 0, 6, 5)},
        {GRect(4, 3, 1, 1), GRect(4, 3, 4, 3)},
        {GRect(INT32_MIN, 2, INT32_MAX, 2), GRect(0, 2, 6, 2)},
    };
    for (const auto& h : hostileBounds)
    {
        // Only the 16 bytes of bounds are replaced, in the order left, top, right, bottom; the
        // rows behind them stay as written.
        Bytes hostile = stream.Bytes();
        const int32_t bounds[4] = {h.stored.left, h.stored.top, h.stored.right, h.stored.bottom};
        for (int v = 0; v < 4; ++v)
            for (int i = 0; i < 4; ++i)
                hostile[v * 4 + i] = static_cast<unsigned char>(uint32_t(bounds[v]) >> (24 - 8 * i));
        MemoryStream in(hostile);
        ASSERT_TRUE(picture.ReadSelectionRect(in, GRect(0, 1, 6, 3)));
        EXPECT_EQ(selection->GetBoundingRect(), h.kept) << h.stored.left;
    }

    // A rectangle outside the mask, or rows cut short, fail; the bounds still fit the bytes.
    MemoryStream outside(stream.Bytes());
    EXPECT_FALSE(picture.ReadSelectionRect(outside, GRect(0, 4, 6, 6)));
    EXPECT_FALSE(picture.WriteSelectionRect(none, GRect(0, 4, 6, 6), false));
    selection->Clear();
    // After the bounds there are 8 bytes: all 6 of the first row and 2 of the second, so the read
    // fails with one row already in the mask.
    MemoryStream cut(Bytes(stream.Bytes().begin(), stream.Bytes().begin() + 16 + 8));
    EXPECT_FALSE(picture.ReadSelectionRect(cut, GRect(0, 1, 6, 3)));
    // Copied before UpdateBounds works the bounds out anew from the mask; both must agree even
    // after a failed read.
    GRect recomputed = selection->GetBoundingRect();
    selection->UpdateBounds();
    EXPECT_EQ(recomputed, selection->GetBoundingRect());
    EXPECT_FALSE(recomputed.IsEmpty()) << "the first row came in";
}
