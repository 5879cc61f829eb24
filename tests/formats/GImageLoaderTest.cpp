/*
 * Tests the parts that the format loaders share: the answers of the loader base class, the
 * file-or-stream wrapper, the format table, the ownership of Exif tags, and the helper that
 * decodes into a layer's buffer. Data comes from memory and no picture file is read. For the
 * decode helper, a fixture supplies an image with one 32-bit layer, a buffer and a progress
 * recorder; the target is checked against the header's size first, and then rows are written
 * through it while the recorder notes each finished one.
 */
#include "GImageLoader.h"
#include "ExifTags.h"
#include "FormatTestSupport.h"
#include "GEx.h"
#include "GImage.h"
#include "GImageFormatTable.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderWMF.h"
#include "GLayerDecode.h"
#include "GLoaderFile.h"
#include "GMemStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace
{
// A loader that fills in nothing but what every loader must answer.
class BareLoader : public GImageLoader
{
  public:
    // Outside the table's ids of 1 to 18, so that looking up the extensions finds nothing.
    GImageFormat GetFormat() const override { return 99; }
    GString GetDescription() const override { return "Bare"; }
    bool IsStreamLoader() const override { return true; }
    bool CanSave() const override { return false; }
    bool HasEncodeOptions() const override { return false; }
};

TEST(GImageLoader, OperationsAFormatDoesNotFillInGiveTheirCodes)
{
    GImageLoaderPool pool;
    GImage image(pool);
    BareLoader loader;
    // An empty stream is enough, because the base class answers without any format code behind it.
    GMemStream stream(nullptr, 0, GStream::AccessRead);
    EXPECT_EQ(loader.ReadHeader(stream, image, nullptr), LoaderNoHeader);
    EXPECT_EQ(loader.Decode(stream, image), LoaderNoDecode);
    EXPECT_EQ(loader.Encode(GString("x.bare"), image), LoaderNoEncode);
    // An id the table does not list has no extensions.
    EXPECT_EQ(loader.GetExtensions(), GString());
    EXPECT_FALSE(loader.HasExtension("bare"));
}

TEST(GLoaderFile, GivesTheFormTheLoaderAskedFor)
{
    GMemStream stream(nullptr, 0, GStream::AccessRead);
    const GLoaderFile asStream(stream);
    EXPECT_TRUE(asStream.IsStream());
    // Compares addresses: the wrapper refers to the caller's stream, which therefore has to
    // outlive it.
    EXPECT_EQ(&asStream.Stream(), &stream);
    EXPECT_EQ(asStream.Name(), GString());

    const GLoaderFile byName(GString("/pics/a.png"));
    EXPECT_FALSE(byName.IsStream());
    EXPECT_EQ(byName.Name(), GString("/pics/a.png"));
    // Asking for a stream where only a name was given throws, so a loader should ask IsStream
    // first.
    EXPECT_THROW(byName.Stream(), GEx);
}

TEST(GImageFormatTable, EveryLineMakesTheLoaderOfItsIdWithItsExtensions)
{
    std::set<GImageFormat> ids;
    for (const GImageFormatEntry& entry : ImageFormatTable())
    {
        std::unique_ptr<GImageLoader> loader = entry.create();
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->GetFormat(), entry.format);
        EXPECT_EQ(loader->GetExtensions(), GString(entry.extensions));
        // Compares addresses too, so the lookup has to return the table's own entry and not a
        // copy.
        EXPECT_EQ(FindImageFormat(entry.format), &entry);
        EXPECT_TRUE(ids.insert(entry.format).second) << "id " << int(entry.format) << " twice";
        // Only the metafile, which has no signature worth trusting, is left out of the probe.
        EXPECT_EQ(entry.probe, entry.format != ImageFormatWMF) << int(entry.format);
    }
    // Eighteen different whole numbers with 1 as the lowest and 18 as the highest leave no gap.
    EXPECT_EQ(ids.size(), 18u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 18);
    EXPECT_EQ(FindImageFormat(0), nullptr);
    EXPECT_EQ(FindImageFormat(19), nullptr);
}

TEST(GImage, TagsReadByALoaderAreHandedOverAndLentTagsStayTheCallers)
{
    GImageLoaderPool pool;
    {
        GImage image(pool);
        auto adopted = std::make_unique<ExifTags>();
        // Kept because the unique_ptr is empty after the move, while the address is still needed
        // for comparison.
        ExifTags* raw = adopted.get();
        image.AdoptExifTags(std::move(adopted));
        EXPECT_EQ(image.GetExifTags(), raw);
        std::unique_ptr<ExifTags> taken = image.TakeExifTags();
        EXPECT_EQ(taken.get(), raw);
        EXPECT_EQ(image.GetExifTags(), nullptr);
    }
    {
        ExifTags lent;
        GImage image(pool);
        image.SetExifTags(&lent);
        EXPECT_EQ(image.GetExifTags(), &lent);
        // Lent tags belong to the caller, here on the stack. Handing them out in a unique_ptr
        // would delete them a second time.
        EXPECT_EQ(image.TakeExifTags(), nullptr);
        EXPECT_EQ(image.GetExifTags(), &lent); // still lent for the save
    }
}

struct DecodeFixture
{
    // Declared before the image, which is built from it and destroyed before it.
    GImageLoaderPool pool;
    GImage image{pool};
    std::vector<unsigned char> pixels;
    fmt_test::ProgressRecorder progress;

    DecodeFixture(uint32_t width, uint32_t height)
    {
        // Sized before the layer takes the address; a later resize could move the buffer and leave
        // the layer pointing at freed memory.
        pixels.assign(size_t(width) * height * 4, 0);
        GLayerDesc desc;
        desc.width = width;
        desc.height = height;
        desc.bitsPerPixel = 32;
        desc.pixels = pixels.data();
        image.AddLayerDesc(desc);
        image.SetProgressListener(&progress);
    }
};

TEST(GLayerDecode, TheBufferMustFitWhatTheHeaderSaysNow)
{
    DecodeFixture f(3, 2);
    // Four different codes, so each result shows which check refused.
    const GDecodeTargetCodes codes{.noLayer = 21, .noBuffer = 22, .wrongDepth = 23, .wrongSize = 24};
    GLayerDecode target(f.image, codes);
    EXPECT_EQ(target.CheckTarget(), LoaderOk);
    EXPECT_EQ(target.CheckTarget(3, 2), LoaderOk);
    // 2 x 3 needs as many bytes as 3 x 2, so width and height are compared themselves and not just
    // the buffer size.
    EXPECT_EQ(target.CheckTarget(2, 3), 24);
    // Changed after the target was built: the check looks at the layer's current values on each
    // call.
    f.image.GetLayerDescs()[0].bitsPerPixel = 24;
    EXPECT_EQ(target.CheckTarget(3, 2), 23);
    // Without a code for the depth it is left unchecked.
    EXPECT_EQ(GLayerDecode(f.image).CheckTarget(3, 2), LoaderOk);
    f.image.GetLayerDescs()[0].pixels = nullptr;
    // The depth is still wrong at this point, so the missing buffer is reported ahead of it.
    EXPECT_EQ(target.CheckTarget(), 22);
    f.image.GetLayerDescs().clear();
    EXPECT_EQ(target.CheckTarget(3, 2), 21);
}

TEST(GLayerDecode, RowsReportProgressAndStopAtTheFirstFailure)
{
    DecodeFixture f(3, 4);
    GLayerDecode target(f.image);
    ASSERT_EQ(target.CheckTarget(3, 4), LoaderOk);
    // Two rows of three 4-byte pixels come before it, an offset of 24 bytes.
    EXPECT_EQ(target.Row(2), f.pixels.data() + 2 * 3 * 4);
    std::vector<uint32_t> visited;
    const unsigned char result = target.Rows(4,
                                             [&](uint32_t y) -> unsigned char
                                             {
                                                 visited.push_back(y);
                                                 target.Row(y)[0] = static_cast<unsigned char>(10 + y);
                                                 return y == 2 ? LoaderStreamError : LoaderOk;
                                             });
    EXPECT_EQ(result, LoaderStreamError);
    EXPECT_EQ(visited, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(f.progress.begins, std::vector<int>{4});
    EXPECT_EQ(f.progress.steps, (std::vector<int>{0, 1})); // the failed row is no step
    // Byte 12 is the first of row 1, where the callback stored 10 + 1.
    EXPECT_EQ(f.pixels[1 * 12], 11);

    DecodeFixture g(2, 3);
    GLayerDecode all(g.image);
    EXPECT_EQ(all.Rows(3, [](uint32_t) -> unsigned char { return LoaderOk; }), LoaderOk);
    EXPECT_EQ(g.progress.steps, (std::vector<int>{0, 1, 2}));
}
} // namespace
