// The callback objects and pixel helpers of the bridge, used directly.
#include "BridgeImage.h"
#include "ArgbToDib24.h"
#include "BridgeAllocator.h"
#include "BridgeObject.h"
#include "BridgeTestSupport.h"
#include "Dib24ToArgb.h"
#include "ModuleLockCount.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace bridgetest;

namespace
{

// The other fields stay zero, so Allocate has just the two sides to work from.
ImageFormatRecord Format(int32_t width, int32_t height)
{
    ImageFormatRecord format{};
    format.width = width;
    format.height = height;
    return format;
}

// Members are destroyed in reverse order, so owner goes before the listener it points to. TearDown
// runs while both still exist, which means a test must have released its images by the end of its
// body; a block still out shows as live above 0, and an object left behind as a lock count above
// the one SetUp noted.
class BridgeImageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        owner.AttachListener(&listener);
        lockBefore = ModuleLockCount::Value();
    }
    void TearDown() override
    {
        EXPECT_EQ(listener.live, 0);
        EXPECT_EQ(ModuleLockCount::Value(), lockBefore);
    }

    CountingListener listener;
    BridgeObject owner;
    int32_t lockBefore = 0;
};

} // namespace

TEST_F(BridgeImageTest, QueryInterfaceAnswersItsOwnIdentifiersOnly)
{
    // A new image starts with no references, so the first AddRef answers 1.
    auto* image = new BridgeImage(&owner);
    EXPECT_EQ(image->AddRef(), 1u);
    for (const CodecId& id : {codecids::ImageInterfaceId, codecids::UnknownInterfaceId})
    {
        void* object = nullptr;
        EXPECT_EQ(image->QueryInterface(id, &object), S_OK);
        EXPECT_EQ(object, static_cast<ICodecImage*>(image));
    }
    // One reference from the start plus one from each of the two successful queries makes 3, so
    // this AddRef answers 4.
    EXPECT_EQ(image->AddRef(), 4u);
    // The pointer starts as junk, so the null found below proves that a refused query clears it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(image->QueryInterface(codecids::SessionKindId, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(image->QueryInterface(codecids::ImageInterfaceId, nullptr), E_POINTER);
    // The count falls from 4 to 3, which also shows that the two failed queries took no reference.
    EXPECT_EQ(image->Release(), 3u);
    image->Release();
    image->Release();
    EXPECT_EQ(image->Release(), 0u);
}

TEST_F(BridgeImageTest, LastReleaseGivesTheBlockBackThroughTheListener)
{
    // With two references, the test can tell a release that keeps the block (count 1) from the one
    // that gives it back (count 0).
    auto* image = new BridgeImage(&owner);
    image->AddRef();
    image->AddRef();
    ImageFormatRecord format = Format(3, 2);
    ASSERT_EQ(image->Allocate(&format, 0, 0, 0), S_OK);
    EXPECT_EQ(listener.live, 1);
    // Allocating again gives the first block back before taking the next.
    ASSERT_EQ(image->Allocate(&format, 0, 0, 0), S_OK);
    EXPECT_EQ(listener.live, 1);
    EXPECT_EQ(listener.frees, 1);
    EXPECT_EQ(image->Release(), 1u);
    EXPECT_EQ(listener.live, 1);
    EXPECT_EQ(image->Release(), 0u);
    EXPECT_EQ(listener.live, 0);
}

TEST_F(BridgeImageTest, AllocateSizesRowsAndZeroesTheBlock)
{
    // Expected bytes per row for widths 1 to 6: three bytes a pixel, rounded up to a multiple of
    // 4. Width 3 needs 9 bytes and gets 12, width 4 fits 12 exactly, and width 5 needs 15 and gets
    // 16.
    const int32_t strides[] = {4, 8, 12, 12, 16, 20};
    for (int32_t width = 1; width <= 6; ++width)
    {
        auto* image = new BridgeImage(&owner);
        image->AddRef();
        ImageFormatRecord format = Format(width, 3);
        ASSERT_EQ(image->Allocate(&format, 0, 0, 0), S_OK);
        const int32_t stride = strides[width - 1];
        EXPECT_EQ(image->GetStride(), stride);
        const BITMAPINFOHEADER* h = image->GetHeader();
        EXPECT_EQ(h->biSize, 40u);
        EXPECT_EQ(h->biWidth, width);
        EXPECT_EQ(h->biHeight, 3);
        EXPECT_EQ(h->biBitCount, 24);
        EXPECT_EQ(h->biPlanes, 1);
        EXPECT_EQ(h->biSizeImage, uint32_t(stride * 3));
        EXPECT_EQ(h->biXPelsPerMeter, 180);
        EXPECT_EQ(image->BlockSize(), uint64_t(stride * 3));
        // The comparison covers the whole block, so the padding at the end of the rows must be
        // zero as well.
        std::vector<uint8_t> zeros(size_t(stride) * 3, 0);
        EXPECT_EQ(std::memcmp(image->GetBits(), zeros.data(), zeros.size()), 0);

        ImageFormatRecord record{};
        ASSERT_EQ(image->GetFormat(&record), S_OK);
        EXPECT_EQ(record.width, width);
        EXPECT_EQ(record.height2, 3);
        EXPECT_EQ(record.bytesPerRow, stride);
        EXPECT_EQ(record.rectRight, width);
        EXPECT_TRUE(record.pixelFormat == codecids::RgbPixelFormatId);
        EXPECT_EQ(image->GetSpareWord(), 4);
        image->Release();
    }
}

TEST_F(BridgeImageTest, AllocateRefusesWhatItCannotHold)
{
    auto* image = new BridgeImage(&owner);
    image->AddRef();
    EXPECT_EQ(image->Allocate(nullptr, 0, 0, 0), E_FAIL);
    // The cases are an empty side, a negative side, a side just above 65536, and two products that
    // are too large. 20000 x 20000 needs 60000 * 20000 = 1,200,000,000 bytes, which would still
    // fit an int32_t, yet it must be refused too.
    const int32_t sizes[][2] = {{0, 1},     {1, 0},         {-3, 2},       {65537, 1},
                                {1, 65537}, {65536, 65536}, {20000, 20000}};
    for (const auto& s : sizes)
    {
        ImageFormatRecord format = Format(s[0], s[1]);
        EXPECT_EQ(image->Allocate(&format, 0, 0, 0), E_FAIL) << s[0] << " x " << s[1];
        EXPECT_EQ(image->GetBits(), nullptr);
    }
    // No block was handed out for these sizes, so the refusals above do not come from the
    // listener.
    EXPECT_EQ(listener.allocations, 0);
    // From here the size is acceptable and the listener is what fails; its null must come back as
    // E_FAIL as well.
    listener.refuse = true;
    ImageFormatRecord small = Format(2, 2);
    EXPECT_EQ(image->Allocate(&small, 0, 0, 0), E_FAIL);
    image->Release();
}

TEST_F(BridgeImageTest, AllocatorHandsOutOneReferenceAndDropsFailedImages)
{
    auto* allocator = new BridgeAllocator(&owner);
    allocator->AddRef();
    ImageFormatRecord format = Format(2, 2);
    EXPECT_EQ(allocator->CreateImage(nullptr, &format, 0, 0, 0), E_FAIL);
    ICodecImage* image = nullptr;
    // An image of no size fails in its allocation, after the allocator has accepted the call. The
    // caller's pointer must then stay null.
    ImageFormatRecord empty = Format(0, 0);
    EXPECT_EQ(allocator->CreateImage(&image, &empty, 0, 0, 0), E_FAIL);
    EXPECT_EQ(image, nullptr);
    // The allocator by itself accounts for two counts. A failed image left behind would make it
    // three.
    EXPECT_EQ(ModuleLockCount::Value(), lockBefore + 2);

    ASSERT_EQ(allocator->CreateImage(&image, &format, 0, 0, 0), S_OK);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(allocator->Made(image), static_cast<BridgeImage*>(image));
    // This image was made without the allocator, so Made must not recognise it although it has the
    // same type and owner. It lives on the stack, takes no references, and is gone before TearDown
    // compares the lock count.
    BridgeImage stranger(&owner);
    EXPECT_EQ(allocator->Made(&stranger), nullptr);
    // The caller holds the only reference.
    EXPECT_EQ(image->AddRef(), 2u);
    EXPECT_EQ(image->Release(), 1u);
    // Its last release gives the block back at once, while the allocator lives on; the image
    // is no longer taken for one of the allocator's.
    EXPECT_EQ(listener.live, 1);
    EXPECT_EQ(image->Release(), 0u);
    EXPECT_EQ(listener.live, 0);
    EXPECT_EQ(allocator->Made(image), nullptr);
    EXPECT_EQ(ModuleLockCount::Value(), lockBefore + 3); // the allocator and the stranger
    allocator->Release();
}

TEST_F(BridgeImageTest, ImagesMayOutliveTheirAllocator)
{
    auto* allocator = new BridgeAllocator(&owner);
    allocator->AddRef();
    ImageFormatRecord format = Format(3, 3);
    ICodecImage* kept = nullptr;
    ICodecImage* dropped = nullptr;
    ASSERT_EQ(allocator->CreateImage(&kept, &format, 0, 0, 0), S_OK);
    ASSERT_EQ(allocator->CreateImage(&dropped, &format, 0, 0, 0), S_OK);
    EXPECT_EQ(listener.live, 2);
    // Both orders are tried: this image goes before its allocator, the kept one after it.
    EXPECT_EQ(dropped->Release(), 0u);
    EXPECT_EQ(listener.live, 1);
    // The allocator goes first; the image it made stays whole until its own last release.
    EXPECT_EQ(allocator->Release(), 0u);
    EXPECT_EQ(listener.live, 1);
    ASSERT_NE(kept->GetBits(), nullptr);
    EXPECT_EQ(kept->GetHeader()->biWidth, 3);
    EXPECT_EQ(kept->Release(), 0u);
    EXPECT_EQ(listener.live, 0);
}

TEST(Dib24Rows, BottomUpBothWaysWithoutTouchingPadding)
{
    // 2 x 3: stride 8, two padding bytes a row.
    const uint8_t argb[] = {1,  2,  3,  4,  5,  6,  7,  8,   // top row
                            9,  10, 11, 12, 13, 14, 15, 16,  // middle
                            17, 18, 19, 20, 21, 22, 23, 24}; // bottom
    // The size suits both layouts: 3 rows of 8 bytes here, and 2 * 3 pixels of 4 bytes for the way
    // back.
    uint8_t dib[24];
    // The fill value makes a write into the padding visible.
    std::memset(dib, 0xEE, sizeof dib);
    ArgbToDib24(argb, dib, 2, 3);
    // Rows come out bottom first and every fourth byte, the alpha, is dropped: 17 to 24 becomes 17
    // 18 19 21 22 23, followed by two padding bytes that keep 0xEE.
    const uint8_t expected[] = {17, 18, 19,   21,   22, 23, 0xEE, 0xEE, 9, 10, 11,   13,
                                14, 15, 0xEE, 0xEE, 1,  2,  3,    5,    6, 7,  0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(dib, expected, sizeof dib), 0);

    uint8_t back[24];
    // The 24-bit rows hold no alpha, so the last argument supplies it for each pixel.
    Dib24ToArgb(dib, back, 2, 3, 255);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(back[i], i % 4 == 3 ? 255 : argb[i]) << i;

    // Nothing happens for empty sizes.
    uint8_t untouched[4] = {9, 9, 9, 9};
    ArgbToDib24(argb, untouched, 0, 3);
    Dib24ToArgb(dib, untouched, 2, -1, 255);
    EXPECT_EQ(untouched[0], 9);
}
