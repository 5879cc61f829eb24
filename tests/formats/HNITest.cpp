/*
 * Checks the HNI format in both directions: layers are saved and read back, saved files are
 * compared byte by byte, and files assembled by HniBytes are fed to the reader, so that a mistake
 * shared by saver and reader cannot cancel itself out. A file is a 13-byte header, the
 * background's pixels, then for each further layer a 76-byte block head with its pixels, and an
 * end byte. Tests that drive GImage directly read the header, attach buffers to the resulting
 * descriptions and only then decode. Previews are different: they are filled during the header
 * read, into a box the caller supplies.
 */
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoaderHNI.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "PixelBlend.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// The seed fixes the sequence, so a failure repeats with the same bytes. Alpha is random too,
// which lets the tests notice when it is changed. The cast to size_t comes before the
// multiplication so that the product is not formed in 32 bits.
std::vector<unsigned char> RandomPixels(uint32_t width, uint32_t height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size_t(width) * height * 4);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// Nothing is range-checked here, so a test can hand the saver values that its fields cannot hold,
// such as a transparency of 140.
fmt_test::Layer ObjectLayer(uint32_t width, uint32_t height, const char* name, int32_t left, int32_t top,
                            bool visible, int32_t transparency, uint32_t mixOperation, unsigned seed)
{
    fmt_test::Layer layer = fmt_test::MakeLayer(width, height, RandomPixels(width, height, seed));
    layer.desc.name = name;
    layer.desc.left = left;
    layer.desc.top = top;
    layer.desc.visible = visible;
    layer.desc.transparency = transparency;
    layer.desc.mixOperation = mixOperation;
    return layer;
}

std::string Repeat(char c, int n)
{
    return std::string(size_t(n), c);
}

// Hand-made files, written field by field independently of the saver.
struct HniBytes
{
    // Grows by whatever each call appends, so the order of the chained calls is the order of the
    // bytes in the file. No call checks its values or its place in the chain, which is what allows
    // damaged files to be built.
    std::string bytes;

    // Only the low eight bits of the value are kept.
    HniBytes& U8(int v)
    {
        bytes += char(v);
        return *this;
    }
    // High byte first: 300 is written as 0x01 0x2c.
    HniBytes& U16(int v) { return U8(v >> 8 & 0xff).U8(v & 0xff); }
    HniBytes& Raw(const std::string& s)
    {
        bytes += s;
        return *this;
    }
    // Exactly four signature characters are copied, so the argument must have at least that many.
    // With four 16-bit fields and the depth byte this makes 4 + 8 + 1 = 13 bytes.
    HniBytes& Header(const char* signature, int width, int height, int hres = 72, int vres = 72,
                     int depth = 24)
    {
        return Raw(std::string(signature, 4)).U16(width).U16(height).U16(hres).U16(vres).U8(depth);
    }
    // Pixels whose every byte is the given value.
    HniBytes& Pixels(int width, int height, int value = 0x5a)
    {
        return Raw(std::string(size_t(width) * height * 4, char(value)));
    }
    // The head is 1 marker byte, 8 bytes of size and position, 3 single bytes and 64 of name, 76
    // in all. The flag is "hidden", the reverse of the description's visible.
    HniBytes& Block(int width, int height, int left, int top, int transparency, int mix, int hidden,
                    const std::string& name)
    {
        // Masking turns a negative position into its 16-bit two's complement form: -32768 becomes
        // 0x8000.
        U8(1).U16(width).U16(height).U16(left & 0xffff).U16(top & 0xffff).U8(transparency).U8(mix).U8(hidden);
        // Longer names are cut and shorter ones filled with zeros. A name of exactly 64 bytes
        // therefore has no terminating zero in the file.
        std::string field = name.substr(0, 64);
        field.resize(64, '\0');
        return Raw(field).Pixels(width, height);
    }
    HniBytes& End() { return U8(0); }
};

// The casts to uint8_t keep bytes of 0x80 and above from being sign-extended where char is signed.
// Both at and at + 1 must lie inside the string.
uint16_t BE16(const std::string& bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
}

// Compares everything but the pixels and their depth. An absent name counts as an empty one, and
// visible is compared as yes or no, not by its number.
void ExpectSameDescription(const GLayerDesc& got, const GLayerDesc& want, size_t index)
{
    SCOPED_TRACE("layer " + std::to_string(index));
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_STREQ(got.name.GetData() ? got.name.GetData() : "",
                 want.name.GetData() ? want.name.GetData() : "");
    EXPECT_EQ(got.visible != 0, want.visible != 0);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.transparency, want.transparency);
    EXPECT_EQ(got.mixOperation, want.mixOperation);
}

// Buffers attached the way the loader service does it, for tests that drive GImage themselves.
std::vector<std::vector<unsigned char>> AttachBuffers(GImage& image)
{
    std::vector<std::vector<unsigned char>> buffers;
    for (GLayerDesc& desc : image.GetLayerDescs())
    {
        buffers.emplace_back(size_t(desc.width) * desc.height * 4);
        desc.bitsPerPixel = 32;
        // The address stays good while the outer vector grows, because moving an inner vector
        // keeps its storage. The caller has to hold on to the returned vectors until decoding is
        // over, since the descriptions only point into them.
        desc.pixels = buffers.back().data();
    }
    return buffers;
}

// A missing file gives -1, which keeps it apart from an empty one, which gives 0.
int64_t FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// Background (with alpha that is not opaque) and three object layers: one at a negative
// position, one hidden, one whose name fills the whole 64-byte field.
std::vector<fmt_test::Layer> LayeredPicture()
{
    // Sizes and seeds all differ, so layers that were swapped or read at a wrong offset would not
    // compare equal.
    std::vector<fmt_test::Layer> layers;
    layers.push_back(fmt_test::MakeLayer(37, 23, RandomPixels(37, 23, 1)));
    layers.push_back(ObjectLayer(15, 9, "Shadow", -10, -20, true, 30, 5, 2));
    layers.push_back(ObjectLayer(8, 11, "Hidden sticker", 3, 4, false, 0, 2, 3));
    layers.push_back(ObjectLayer(20, 5, Repeat('N', 64).c_str(), 30, 18, true, 100, 18, 4));
    return layers;
}

TEST(HNI, LayersRoundTripWithTheirDescriptionsAndPixels)
{
    std::vector<fmt_test::Layer> layers = LayeredPicture();
    const std::string path = testenv::MakeScratchDir() + "layers.hni";
    // The two resolutions differ so that exchanging them would show.
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatHNI, layers, nullptr, 300, 150), 0);

    fmt_test::Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
    EXPECT_EQ(d.format, ImageFormatHNI);
    EXPECT_EQ(d.pixelFormat, 32);
    EXPECT_EQ(d.hResolution, 300u);
    EXPECT_EQ(d.vResolution, 150u);
    ASSERT_EQ(d.layers.size(), layers.size());

    // The background comes back at 0,0 without a name; its pixels are made opaque.
    EXPECT_EQ(d.layers[0].desc.width, 37u);
    EXPECT_EQ(d.layers[0].desc.height, 23u);
    EXPECT_TRUE(d.layers[0].desc.name.IsEmpty());
    EXPECT_EQ(d.layers[0].desc.left, 0);
    EXPECT_EQ(d.layers[0].desc.top, 0);
    // Only every fourth byte, the alpha, is replaced in the expected copy; the colour bytes must
    // still match the random ones exactly.
    std::vector<unsigned char> opaque = layers[0].pixels;
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    EXPECT_EQ(d.layers[0].pixels, opaque);

    // Object layers keep everything, alpha included.
    for (size_t i = 1; i < layers.size(); ++i)
    {
        ExpectSameDescription(d.layers[i].desc, layers[i].desc, i);
        EXPECT_EQ(d.layers[i].pixels, layers[i].pixels) << "layer " << i;
    }
    EXPECT_EQ(d.layers[1].desc.left, -10);
    EXPECT_EQ(d.layers[1].desc.top, -20);
    EXPECT_FALSE(d.layers[2].desc.visible);
    // This name has no terminating zero in its field, so its length has to come from the field
    // size.
    EXPECT_EQ(d.layers[3].desc.name.GetLength(), 64);
}

TEST(HNI, SavedFileHasTheDocumentedLayout)
{
    std::vector<fmt_test::Layer> layers = LayeredPicture();
    const std::string path = testenv::MakeScratchDir() + "layout.hni";
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatHNI, layers, nullptr, 96, 72), 0);
    const std::string bytes = testenv::ReadFile(path);

    // The background part is 13 + 3404 + 1 = 3418 bytes, and the three blocks add 616, 428 and
    // 476, for 4938 in all. The size is asserted because the checks below index into the bytes by
    // offset.
    size_t expected = 13 + 37 * 23 * 4 + 1;
    for (size_t i = 1; i < layers.size(); ++i)
        expected += 76 + size_t(layers[i].desc.width) * layers[i].desc.height * 4;
    ASSERT_EQ(bytes.size(), expected);

    EXPECT_EQ(bytes.substr(0, 4), "HNID");
    EXPECT_EQ(BE16(bytes, 4), 37);
    EXPECT_EQ(BE16(bytes, 6), 23);
    EXPECT_EQ(BE16(bytes, 8), 96);
    EXPECT_EQ(BE16(bytes, 10), 72);
    EXPECT_EQ(uint8_t(bytes[12]), 24);
    // The background is stored as it is held, alpha included.
    EXPECT_EQ(bytes.substr(13, 37 * 23 * 4), std::string(layers[0].pixels.begin(), layers[0].pixels.end()));

    // Start of the first block head, 3417 here. Each round moves it by one head and its pixels, so
    // a wrong block size would upset every block after it.
    size_t at = 13 + 37 * 23 * 4;
    for (size_t i = 1; i < layers.size(); ++i)
    {
        SCOPED_TRACE("block " + std::to_string(i));
        const GLayerDesc& desc = layers[i].desc;
        EXPECT_EQ(uint8_t(bytes[at]), 1);
        EXPECT_EQ(BE16(bytes, at + 1), desc.width);
        EXPECT_EQ(BE16(bytes, at + 3), desc.height);
        // The field is read unsigned and has to go through int16_t to regain its sign: -10 is
        // stored as 0xfff6, which BE16 returns as 65526.
        EXPECT_EQ(int16_t(BE16(bytes, at + 5)), desc.left);
        EXPECT_EQ(int16_t(BE16(bytes, at + 7)), desc.top);
        EXPECT_EQ(uint8_t(bytes[at + 9]), desc.transparency);
        EXPECT_EQ(uint8_t(bytes[at + 10]), desc.mixOperation);
        EXPECT_EQ(uint8_t(bytes[at + 11]), desc.visible ? 0 : 1);
        std::string name = desc.name.GetData();
        // The padding length would wrap around for a name over 64 bytes; the longest name in
        // LayeredPicture is exactly 64, which leaves no padding.
        EXPECT_EQ(bytes.substr(at + 12, 64), name + std::string(64 - name.size(), '\0'));
        const size_t pixelBytes = size_t(desc.width) * desc.height * 4;
        EXPECT_EQ(bytes.substr(at + 76, pixelBytes),
                  std::string(layers[i].pixels.begin(), layers[i].pixels.end()));
        at += 76 + pixelBytes;
    }
    // After the loop the offset stands on the last byte of the file, the end marker.
    EXPECT_EQ(uint8_t(bytes[at]), 0);
}

TEST(HNI, BackgroundOnlyFilesHaveTheDocumentedSize)
{
    // Header, width x height x 4 bytes of pixels, the end byte: 2 x 1 pixels make 22 bytes.
    struct Case
    {
        uint32_t width, height;
        int64_t size;
    };
    const Case cases[] = {{1, 1, 18}, {2, 1, 22}, {3, 2, 38}};
    const std::string dir = testenv::MakeScratchDir();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<fmt_test::Layer> layers{
            fmt_test::MakeLayer(c.width, c.height, RandomPixels(c.width, c.height, 7))};
        // The widths differ from case to case, so each case gets a file of its own.
        const std::string path = dir + "bg" + std::to_string(c.width) + ".hni";
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatHNI, layers, nullptr, 72, 72), 0);
        EXPECT_EQ(FileSize(path), c.size);
        fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        ASSERT_EQ(d.layers.size(), 1u);
    }
    // The 2 x 1 file byte for byte.
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(2, 1, {1, 2, 3, 4, 5, 6, 7, 8})};
    const std::string path = dir + "tiny.hni";
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatHNI, layers, nullptr, 300, 72), 0);
    // None of these bytes is zero, which matters because Raw takes a string built from a C string
    // and would stop at the first one. The fourth and eighth bytes are alpha and are stored
    // unchanged.
    const std::string want = HniBytes().Header("HNID", 2, 1, 300, 72).Raw("\1\2\3\4\5\6\7\x08").End().bytes;
    EXPECT_EQ(testenv::ReadFile(path), want);
}

TEST(HNI, NamesAreKeptUpToSixtyFourBytesOfWholeCharacters)
{
    struct Case
    {
        int length;       // letters a to z
        const char* tail; // then these bytes
        int readBack;
    };
    // With 62 letters a two-byte character ends exactly at 64 and is kept. With 63 it would end at
    // 65, so the cut falls back to 63. Likewise 62 letters plus a three-byte character, or 61 plus
    // a four-byte one, would reach 65 and lose the whole character. The last case is an unfinished
    // sequence, so its first byte may stay alone as the 64th.
    const Case cases[] = {
        {0, "", 0},
        {1, "", 1},
        {63, "", 63},
        {64, "", 64},
        {65, "", 64},
        {200, "", 64},
        // A character beyond ASCII is kept whole or not at all.
        {62, "\xC3\xA9", 64},
        {63, "\xC3\xA9", 63},
        {62, "\xE2\x82\xAC", 62},
        {61, "\xF0\x9F\x98\x80", 61},
        // Bytes that form no character are bytes of their own.
        {63, "\xE2\x82", 64},
    };
    const std::string dir = testenv::MakeScratchDir();
    for (const Case& c : cases)
    {
        std::string name;
        // The letters run through the alphabet instead of repeating one, so a name read from a
        // shifted position would differ.
        for (int i = 0; i < c.length; ++i)
            name += char('a' + i % 26);
        name += c.tail;
        SCOPED_TRACE("name of " + std::to_string(name.size()) + " bytes");
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(4, 3, RandomPixels(4, 3, 9)),
                                            ObjectLayer(2, 2, name.c_str(), 1, 1, true, 0, 0, 10)};
        // The loop variable is a reference, so subtracting the array gives the index of the case.
        const std::string path = dir + "name" + std::to_string(&c - cases) + ".hni";
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatHNI, layers), 0);
        // In numbers: 13 + 48 + 76 + 16 + 1 = 154 bytes for every case.
        const std::string bytes = testenv::ReadFile(path);
        // The name field is exactly 64 bytes whatever the name: the block is 76 bytes plus pixels.
        EXPECT_EQ(bytes.size(), size_t(13 + 4 * 3 * 4 + 76 + 2 * 2 * 4 + 1));
        fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        ASSERT_EQ(d.layers.size(), 2u);
        EXPECT_EQ(d.layers[1].desc.name.GetLength(), c.readBack);
        EXPECT_EQ(std::string(d.layers[1].desc.name.GetData() ? d.layers[1].desc.name.GetData() : ""),
                  name.substr(0, size_t(c.readBack)));
        EXPECT_EQ(d.layers[1].pixels, layers[1].pixels);
    }
}

TEST(HNI, ReadsHandMadeFilesOfBothSignatures)
{
    // Byte 12 is not examined; transparencies beyond 100 read as 100; the hidden flag is 1 only.
    for (const char* signature : {"HNID", "HNIF"})
    {
        SCOPED_TRACE(signature);
        // The second block's name fills its field and is followed at once by pixel bytes that are
        // not zero, so a reader looking for a terminator would return more than 64 characters. The
        // first block's position uses both ends of the signed 16-bit range.
        const std::string file = HniBytes()
                                     .Header(signature, 3, 2, 200, 100, 0x20)
                                     .Pixels(3, 2, 0x11)
                                     .Block(2, 1, -32768, 32767, 250, 18, 1, "Over")
                                     .Block(1, 1, 0, 0, 100, 7, 0, Repeat('x', 64))
                                     .End()
                                     .bytes;
        fmt_test::Decoded d = fmt_test::DecodeBytes(file, ImageFormatHNI);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_EQ(d.hResolution, 200u);
        EXPECT_EQ(d.vResolution, 100u);
        ASSERT_EQ(d.layers.size(), 3u);
        // The file holds 0x11 in every background byte. Colour comes back as stored while alpha is
        // forced to 255.
        EXPECT_EQ(d.layers[0].pixels[0], 0x11);
        EXPECT_EQ(d.layers[0].pixels[3], 255);
        const GLayerDesc& over = d.layers[1].desc;
        EXPECT_EQ(over.left, -32768);
        EXPECT_EQ(over.top, 32767);
        EXPECT_EQ(over.transparency, 100);
        EXPECT_EQ(over.mixOperation, 18u);
        EXPECT_FALSE(over.visible);
        EXPECT_STREQ(over.name.GetData(), "Over");
        EXPECT_TRUE(d.layers[2].desc.visible);
        EXPECT_EQ(d.layers[2].desc.name.GetLength(), 64);
        // 2 x 1 pixels make 8 bytes, all with the value that Block writes.
        EXPECT_EQ(d.layers[1].pixels, std::vector<unsigned char>(8, 0x5a)); // object alpha kept
    }
}

TEST(HNI, DamagedFilesGiveTheirResultCodes)
{
    // This file is 130 bytes: 13 of header, 24 of background, 76 of block head, 16 of layer pixels
    // and the end byte. The cases below cut it at chosen places.
    const std::string good =
        HniBytes().Header("HNID", 3, 2).Pixels(3, 2).Block(2, 2, 1, 1, 0, 0, 0, "L").End().bytes;
    // Offset of the block marker: 13 + 24 = 37.
    const size_t blockAt = 13 + 3 * 2 * 4;
    struct Case
    {
        const char* what;
        std::string bytes;
        unsigned char header;
        size_t layers;
    };
    // Data that ends too early gives 1, a wrong signature 13, and a size that is zero or beyond
    // the limit 10. Three bytes are too few for a signature, so they count as cut, not as foreign.
    // The 16384 x 16384 background passes the limit but would need 1 GiB of pixels that the file
    // does not have, hence 1. Cutting 3 bytes from the end removes the end byte and two pixel
    // bytes. In the oversized layer, 71 zeros complete the 76-byte head after the marker and the
    // two sizes.
    const Case cases[] = {
        {"complete file", good, 0, 2},
        {"empty file", "", 1, 0},
        {"three bytes", "HNI", 1, 0},
        {"other signature", "HNIX" + good.substr(4), 13, 0},
        {"a PNG file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 13, 0},
        {"lower-case signature", "hnid" + good.substr(4), 13, 0},
        {"header cut", good.substr(0, 12), 1, 0},
        {"header without pixels", good.substr(0, 13), 1, 0},
        {"background cut", good.substr(0, 20), 1, 0},
        {"no end marker after the background", good.substr(0, blockAt), 1, 0},
        {"block head cut", good.substr(0, blockAt + 40), 1, 0},
        {"layer pixels cut", good.substr(0, good.size() - 3), 1, 0},
        {"no end marker after the last block", good.substr(0, good.size() - 1), 1, 0},
        {"zero-wide background", HniBytes().Header("HNID", 0, 2).End().bytes, 10, 0},
        {"background beyond the program's limit", HniBytes().Header("HNID", 65535, 65535).End().bytes, 10, 0},
        {"background larger than the file", HniBytes().Header("HNID", 16384, 16384).End().bytes, 1, 0},
        {"zero-high layer",
         HniBytes().Header("HNID", 1, 1).Pixels(1, 1).Block(3, 0, 0, 0, 0, 0, 0, "").End().bytes, 10, 0},
        {"layer larger than the file",
         HniBytes()
             .Header("HNID", 1, 1)
             .Pixels(1, 1)
             .U8(1)
             .U16(4000)
             .U16(4000)
             .Raw(std::string(71, '\0'))
             .End()
             .bytes,
         1, 0},
        // Anything but the block marker ends the list, as the end marker does.
        {"unknown byte after the background", good.substr(0, blockAt) + "\x07", 0, 1},
    };
    for (const Case& c : cases)
    {
        fmt_test::Decoded d = fmt_test::DecodeBytes(c.bytes, ImageFormatHNI);
        EXPECT_EQ(d.headerResult, c.header) << c.what;
        EXPECT_FALSE(d.insaneSize) << c.what;
        // The decode result is compared only where the header was accepted.
        if (c.header == 0)
        {
            EXPECT_EQ(d.decodeResult, 0) << c.what;
        }
        // A file refused at any point reports no layers at all, even when its background was
        // complete.
        EXPECT_EQ(d.layers.size(), c.layers) << c.what;
    }
}

TEST(HNI, SaverRefusesWhatTheFieldsCannotHold)
{
    struct Case
    {
        const char* what;
        // The lambdas capture nothing, which is what lets them convert to a plain function
        // pointer.
        void (*change)(std::vector<fmt_test::Layer>&);
        unsigned char result;
    };
    // Only descriptions are changed, so the buffers stay at their small size and the saver has to
    // refuse an enlarged layer before reading its pixels. Sizes must be 1 to 65535 and positions
    // -32768 to 32767; the cases stand at the edges of these ranges or just beyond.
    const Case cases[] = {
        {"unchanged", [](std::vector<fmt_test::Layer>&) {}, 0},
        {"no layer", [](std::vector<fmt_test::Layer>& l) { l.clear(); }, 6},
        {"24-bit buffer", [](std::vector<fmt_test::Layer>& l) { l[1].desc.bitsPerPixel = 24; }, 7},
        {"background 65536 wide", [](std::vector<fmt_test::Layer>& l) { l[0].desc.width = 65536; }, 10},
        {"layer 65536 high", [](std::vector<fmt_test::Layer>& l) { l[1].desc.height = 65536; }, 10},
        {"empty layer", [](std::vector<fmt_test::Layer>& l) { l[1].desc.width = 0; }, 10},
        {"left -32768", [](std::vector<fmt_test::Layer>& l) { l[1].desc.left = -32768; }, 0},
        {"left -32769", [](std::vector<fmt_test::Layer>& l) { l[1].desc.left = -32769; }, 10},
        {"top 32768", [](std::vector<fmt_test::Layer>& l) { l[1].desc.top = 32768; }, 10},
    };
    const std::string dir = testenv::MakeScratchDir();
    for (const Case& c : cases)
    {
        // Built anew for each case, so one change does not carry over into the next.
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(4, 4, RandomPixels(4, 4, 1)),
                                            ObjectLayer(2, 2, "x", 0, 0, true, 0, 0, 2)};
        c.change(layers);
        const std::string path = dir + "refuse.hni";
        EXPECT_EQ(fmt_test::EncodeFile(path, ImageFormatHNI, layers), c.result) << c.what;
        // A refused save leaves no file behind.
        EXPECT_EQ(FileSize(path) >= 0, c.result == 0) << c.what;
        // All cases share one path. A file left by a successful save would make the next refusal
        // look as if it had written something.
        remove(path.c_str());
    }

    // Resolution is a hint and is held to what the field stores; transparency to 0..100.
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(1, 1, {1, 2, 3, 4}),
                                        ObjectLayer(1, 1, "t", 0, 0, true, 140, 300, 3)};
    const std::string path = dir + "clamped.hni";
    // 100000 is held at 65535 and 140 at 100, while the mix operation 300 is not held but cut to
    // its low byte, 44.
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatHNI, layers, nullptr, 100000, 600), 0);
    fmt_test::Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.hResolution, 65535u);
    EXPECT_EQ(d.vResolution, 600u);
    EXPECT_EQ(d.layers[1].desc.transparency, 100);
    EXPECT_EQ(d.layers[1].desc.mixOperation, 300u & 0xff); // the low byte is the mix operation
}

// The first byte goes lowest, so the bytes 1, 2, 3, 4 give 0x04030201 and alpha ends up on top.
// The last byte is widened before the shift because shifting an int by 24 could reach its sign
// bit.
uint32_t Packed(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

TEST(HNI, PreviewCompositesTheVisibleLayersFromTheFile)
{
    // A 40 x 20 background with half-transparent alpha, a layer blended by difference with some
    // pixels entirely 0, a hidden white layer over everything, and one partly off the top left.
    std::vector<fmt_test::Layer> layers;
    std::vector<unsigned char> bg(40 * 20 * 4);
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 40; ++x)
        {
            unsigned char* p = &bg[(y * 40 + x) * 4];
            // The largest values are 39 * 6 = 234 and 19 * 12 = 228, so nothing wraps. Each
            // position has its own colour, and a pixel taken from the wrong place shows.
            p[0] = uint8_t(x * 6), p[1] = uint8_t(y * 12), p[2] = 100, p[3] = 0x40;
        }
    layers.push_back(fmt_test::MakeLayer(40, 20, bg));
    layers.push_back(ObjectLayer(10, 6, "diff", 10, 4, true, 25, 5, 11));
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 10; ++x)
            if ((x + y) % 3 == 0)
                memset(&layers[1].pixels[(y * 10 + x) * 4], 0, 4);
    layers.push_back(fmt_test::MakeLayer(40, 20, std::vector<unsigned char>(40 * 20 * 4, 0xff)));
    layers.back().desc.visible = 0;
    // At -6,-2 only the layer's columns 6 and 7 and rows 2 to 5 lie inside the picture. With steps
    // of 2 they appear in just two preview pixels, (0,0) and (0,1).
    layers.push_back(ObjectLayer(8, 6, "corner", -6, -2, true, 0, 0, 12));
    for (size_t i = 3; i < layers[3].pixels.size(); i += 4)
        layers[3].pixels[i] = 255; // opaque, so the normal mix shows it unchanged
    const std::string path = testenv::MakeScratchDir() + "preview.hni";
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatHNI, layers), 0);

    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    // The filler value marks the box so that writes below the preview's 10 rows can be detected.
    std::vector<unsigned char> box(20 * 20 * 4, 0xcd);
    GPreviewRequest request;
    request.maxWidth = 20;
    request.maxHeight = 20;
    request.pixels = box.data();
    // The header read alone fills the box and the preview size; no buffers are attached and Decode
    // is not called.
    ASSERT_EQ(image->ReadHeader(path.c_str(), &request), 0);
    EXPECT_EQ(image->GetLayerDescs().size(), 4u);
    ASSERT_EQ(request.width, 20u);
    ASSERT_EQ(request.height, 10u);

    // Nearest pixels at steps of 2 in both directions, then each visible layer in order.
    for (uint32_t ty = 0; ty < 20; ++ty)
        for (uint32_t tx = 0; tx < 20; ++tx)
        {
            const unsigned char* got = &box[(ty * 20 + tx) * 4];
            if (ty >= 10 || tx >= 20)
            {
                EXPECT_EQ(Packed(got), 0xcdcdcdcdu) << "outside the preview at " << tx << "," << ty;
                continue;
            }
            uint32_t want = Packed(&bg[(2 * ty * 40 + 2 * tx) * 4]);
            // The order matters, as each blend starts from the result of the one before. Index 2
            // is the hidden layer and is left out of the expected result.
            for (size_t i : {size_t(1), size_t(3)})
            {
                const GLayerDesc& desc = layers[i].desc;
                // The casts to int allow negative results: preview column 0 lies at -10 in the
                // first layer and must be skipped, not wrapped to a huge number.
                const int lx = int(2 * tx) - desc.left, ly = int(2 * ty) - desc.top;
                if (lx < 0 || ly < 0 || lx >= int(desc.width) || ly >= int(desc.height))
                    continue;
                const uint32_t pixel = Packed(&layers[i].pixels[size_t(ly * int(desc.width) + lx) * 4]);
                // A pixel is skipped only when all four bytes are 0; one with zero alpha but some
                // colour still goes to BlendPixel.
                if (pixel != 0)
                    want = BlendPixel(want, pixel, static_cast<signed char>(desc.mixOperation),
                                      desc.transparency);
            }
            EXPECT_EQ(Packed(got), want) << "at " << tx << "," << ty;
        }
    // Where only the background shows, its pixel and alpha come straight from the file.
    EXPECT_EQ(Packed(&box[(9 * 20 + 19) * 4]), Packed(&bg[(18 * 40 + 38) * 4]));
    // A pixel of the layer that is 0 leaves the background beneath: layer pixel (0,0) at preview (5,2).
    EXPECT_EQ(Packed(&box[(2 * 20 + 5) * 4]), Packed(&bg[(4 * 40 + 10) * 4]));
    // The corner layer's pixel (6,2) shows at preview (0,0), fully applied.
    EXPECT_EQ(Packed(&box[0]) & 0xffffff, Packed(&layers[3].pixels[(2 * 8 + 6) * 4]) & 0xffffff);

    // A request without a buffer or with an empty box cannot take a preview.
    for (GPreviewRequest bad :
         {GPreviewRequest{20, 20, nullptr, 0, 0}, GPreviewRequest{0, 20, box.data(), 0, 0}})
    {
        // A fresh image for each request, so the empty layer list cannot be left over from an
        // earlier read.
        std::unique_ptr<GImage> other(pool.NewImage());
        EXPECT_EQ(other->ReadHeader(path.c_str(), &bad), 10);
        EXPECT_TRUE(other->GetLayerDescs().empty());
    }
}

TEST(HNI, PreviewFitsTheBox)
{
    struct Case
    {
        uint32_t width, height, boxWidth, boxHeight, previewWidth, previewHeight;
    };
    // The first picture fits already and is not enlarged. The second is bound by its height, 100 *
    // 120 / 1000 = 12 wide. The third is bound by its width, 500 * 170 / 1000 = 85 high.
    const Case cases[] = {
        {50, 40, 160, 120, 50, 40}, {100, 1000, 160, 120, 12, 120}, {1000, 500, 170, 170, 170, 85}};
    const std::string dir = testenv::MakeScratchDir();
    GImageLoaderPool pool;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<fmt_test::Layer> layers{
            fmt_test::MakeLayer(c.width, c.height, RandomPixels(c.width, c.height, 5))};
        const std::string path = dir + "fit.hni";
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatHNI, layers), 0);
        std::unique_ptr<GImage> image(pool.NewImage());
        std::vector<unsigned char> box(size_t(c.boxWidth) * c.boxHeight * 4);
        GPreviewRequest request;
        request.maxWidth = c.boxWidth;
        request.maxHeight = c.boxHeight;
        request.pixels = box.data();
        ASSERT_EQ(image->ReadHeader(path.c_str(), &request), 0);
        EXPECT_EQ(request.width, c.previewWidth);
        EXPECT_EQ(request.height, c.previewHeight);
        // The last preview pixel is the source pixel its steps land on.
        const uint64_t xstep = (uint64_t(c.width) << 16) / c.previewWidth,
                       ystep = (uint64_t(c.height) << 16) / c.previewHeight;
        // Steps are 16.16 fixed point, rounded down. For 100 x 1000 both are 546133, so preview
        // pixel (11,119) comes from source pixel (91,991).
        const uint64_t sx = ((c.previewWidth - 1) * xstep) >> 16, sy = ((c.previewHeight - 1) * ystep) >> 16;
        // Rows in the box are boxWidth apart even when the preview is narrower, as with 12 columns
        // in a box of 160.
        EXPECT_EQ(Packed(&box[(size_t(c.previewHeight - 1) * c.boxWidth + c.previewWidth - 1) * 4]),
                  Packed(&layers[0].pixels[(sy * c.width + sx) * 4]));
    }
}

using RecordingListener = fmt_test::ProgressRecorder;

TEST(HNI, ProgressCoversEveryRowOfEveryLayer)
{
    std::vector<fmt_test::Layer> layers = LayeredPicture();
    // 48 rows in total. The hidden layer's 11 are included because hidden layers are saved and
    // loaded like the others.
    const int rows = 23 + 9 + 11 + 5;
    const std::string path = testenv::MakeScratchDir() + "progress.hni";
    GImageLoaderPool pool;
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        // No header has been read into this image, so the format is set by hand before the layers
        // are added.
        image->SetFormat(ImageFormatHNI);
        for (fmt_test::Layer& layer : layers)
            image->AddLayerDesc(layer.desc);
        RecordingListener listener;
        image->SetProgressListener(&listener);
        ASSERT_EQ(image->Encode(path.c_str()), 0);
        EXPECT_EQ(listener.begins, std::vector<int>{rows});
        ASSERT_EQ(listener.steps.size(), size_t(rows));
        // Steps count from 0, so 48 rows end at 47.
        EXPECT_EQ(listener.steps.back(), rows - 1);
    }
    std::unique_ptr<GImage> image(pool.NewImage());
    ASSERT_EQ(image->ReadHeader(path.c_str(), nullptr), 0);
    auto buffers = AttachBuffers(*image);
    RecordingListener listener;
    // Attached after the header read, so the recorder sees the decode alone.
    image->SetProgressListener(&listener);
    ASSERT_EQ(image->Decode(path.c_str()), 0);
    EXPECT_EQ(listener.begins, std::vector<int>{rows});
    ASSERT_EQ(listener.steps.size(), size_t(rows));
    // The count runs on from one layer to the next; it does not start again at 0 for each.
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(listener.steps[size_t(i)], i);
    EXPECT_EQ(listener.ends, 1);
    // Index 2 is the hidden layer, whose pixels must be decoded in full, alpha included.
    EXPECT_EQ(buffers[2], layers[2].pixels);
}

TEST(HNI, DecodeChecksTheFileAgainstTheDescriptions)
{
    // The header read of one file, the decode of another: no buffer may be overrun.
    const std::string first =
        HniBytes().Header("HNID", 3, 2).Pixels(3, 2).Block(2, 2, 0, 0, 0, 0, 0, "a").End().bytes;
    struct Case
    {
        const char* what;
        std::string bytes;
        unsigned char result;
    };
    // The buffers are sized for the first file: 24 bytes of background and 16 of layer. The 9 x 9
    // layer would put 324 bytes into those 16. A file that disagrees with the descriptions gives
    // 15, and so does a wrong signature, which the header read reports as 13. The cut case loses
    // the end byte and one whole pixel, and gives 1 as in the header read.
    const Case cases[] = {
        {"same file", first, 0},
        {"larger layer",
         HniBytes().Header("HNID", 3, 2).Pixels(3, 2).Block(9, 9, 0, 0, 0, 0, 0, "a").End().bytes, 15},
        {"larger background",
         HniBytes().Header("HNID", 4, 2).Pixels(4, 2).Block(2, 2, 0, 0, 0, 0, 0, "a").End().bytes, 15},
        {"layer missing", HniBytes().Header("HNID", 3, 2).Pixels(3, 2).End().bytes, 15},
        {"cut pixels", first.substr(0, first.size() - 5), 1},
        {"not this format", "XXXX" + first.substr(4), 15},
    };
    GImageLoaderPool pool;
    for (const Case& c : cases)
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        std::string header = first;
        GMemStream headerStream(header.data(), int(header.size()), GStream::AccessRead);
        // A stream brings no file name, so the format is passed in.
        ASSERT_EQ(image->ReadHeaderFromStream(headerStream, ImageFormatHNI, nullptr), 0);
        // Has to follow the header read, which supplies the sizes, and come before the decode,
        // which writes through these pointers.
        auto buffers = AttachBuffers(*image);
        std::string data = c.bytes;
        GMemStream stream(data.data(), int(data.size()), GStream::AccessRead);
        EXPECT_EQ(image->DecodeFromStream(stream), c.result) << c.what;
    }
}
} // namespace
