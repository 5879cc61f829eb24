// Damaged bitmaps of every layout: cut short and with bytes changed, decoded in full and as
// previews. Every case must end in a result code without touching memory outside its buffers.
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoaderBMP.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GPreviewRequest.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace fmt_test;

namespace
{
// Writes four little-endian bytes over what is already there, so 0xf800 becomes 00 f8 00 00.
// Indexing does not grow a string: at + 4 must not exceed its size.
void PutU32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xff);
}

// A bitmap with a Windows header of the given size around the given palette, extra bytes and body.
std::string Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t compression, int paletteEntries,
                   const std::string& extra, const std::string& body, uint32_t headerSize = 40)
{
    std::string info(headerSize, '\0');
    PutU32(info, 0, headerSize);
    PutU32(info, 4, uint32_t(width));
    // A negative height wraps to its two's complement, -6 to 0xfffffffa, which marks a bitmap
    // stored top row first.
    PutU32(info, 8, uint32_t(height));
    info[12] = 1;
    info[14] = char(bits);
    PutU32(info, 16, compression);
    std::string palette;
    for (int i = 0; i < paletteEntries; ++i)
        palette += std::string{char(i * 7), char(i * 13), char(255 - i), 0};
    std::string file = "BM" + std::string(12, '\0');
    // The pixels start behind everything else. With a 40-byte header and 16 palette entries that
    // is 14 + 40 + 64 = 118.
    const uint32_t offset = uint32_t(14 + info.size() + palette.size() + extra.size());
    PutU32(file, 2, uint32_t(offset + body.size()));
    PutU32(file, 10, offset);
    return file + info + palette + extra + body;
}

// Run-length bodies that use every escape: runs, literals with and without padding, deltas,
// line ends and the end of the bitmap.
std::string RunLengthBody(int width, int height, bool fourBits)
{
    std::string body;
    // The fixed seed gives the same body on every run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y)
    {
        // The delta takes up a row of its own. Together with the line end written for each y, the
        // last pass draws one row above the top of the bitmap, and the decoder has to cope with
        // that.
        if (y == 3)
            body += std::string{0, 2, 3, 1}; // delta right 3, up 1
        int x = 0;
        // The last run may reach beyond the right edge: at width 29, a run of 9 starting at x = 28
        // leaves 8 pixels outside.
        while (x < width)
        {
            int n = 1 + int(random() % 9);
            if (random() % 2)
            {
                body += char(n);
                body += char(random());
            }
            else
            {
                // After a zero byte, the values 0, 1 and 2 mean line end, bitmap end and delta, so
                // a literal needs at least 3 pixels.
                n = std::max(n, 3);
                body += char(0);
                body += char(n);
                int bytes = fourBits ? (n + 1) / 2 : n;
                // Literal data is padded to an even byte count. Five 4-bit pixels take 3 bytes and
                // one of padding.
                for (int i = 0; i < bytes + (bytes & 1); ++i)
                    body += char(random());
            }
            x += n;
        }
        body += std::string(2, '\0');
    }
    return body + std::string{0, 1};
}

struct Corpus
{
    const char* name;
    std::string bytes;
};

std::vector<Corpus> MakeCorpus()
{
    std::vector<Corpus> corpus;
    const std::string dir = testenv::MakeScratchDir("bmpsweep");
    const std::string src = dir + "src.png";
    // Without the tool only the four hand-made layouts below remain, which is just what the test's
    // minimum corpus size allows.
    if (testenv::HaveTool("convert-im6.q16") &&
        Convert("-size 37x23 gradient:red-blue -fill yellow -draw 'circle 18,11 18,2' " + Quote(src)))
    {
        // Each argument string ends in a format prefix, because the quoted output path is appended
        // to it without a space.
        struct
        {
            const char* name;
            const char* args;
        } made[] = {
            {"rgb24", "-type truecolor BMP3:"},
            {"pal8", "+dither -colors 200 -type palette -compress none BMP3:"},
            {"pal4", "+dither -colors 16 -type palette -compress none BMP3:"},
            {"mono1", "+dither -colors 2 -type palette -compress none BMP3:"},
            {"rle8", "+dither -colors 40 -type palette -compress RLE BMP3:"},
            {"os2_4", "+dither -colors 16 -type palette BMP2:"},
            {"alpha32", "-alpha set -channel A -fx 'i/w' +channel -define bmp3:alpha=true BMP3:"},
        };
        for (const auto& m : made)
        {
            const std::string path = dir + m.name + ".bmp";
            EXPECT_TRUE(Convert(Quote(src) + " " + m.args + Quote(path))) << m.name;
            corpus.push_back({m.name, testenv::ReadFile(path)});
        }
    }
    // Layouts ImageMagick does not write.
    corpus.push_back({"rle4", Bitmap(29, 9, 4, 2, 16, "", RunLengthBody(29, 9, true))});
    corpus.push_back({"rle8_hand", Bitmap(29, 9, 8, 1, 40, "", RunLengthBody(29, 9, false))});
    std::string masks565;
    for (uint32_t m : {0xf800u, 0x07e0u, 0x001fu})
        masks565 += std::string{char(m & 0xff), char(m >> 8), 0, 0};
    // A row of 13 pixels takes 26 bytes and is padded to a multiple of four, hence 28 for each of
    // the 7 rows.
    corpus.push_back({"rgb565", Bitmap(13, 7, 16, 3, 0, masks565, std::string(7 * 28, '\x5a'))});
    std::string fields56 = Bitmap(11, -6, 32, 3, 0, "", std::string(11 * 6 * 4, '\x3c'), 56);
    // The 56-byte header holds the channel masks itself, from byte 40 on. The 14 added here skips
    // the file header.
    PutU32(fields56, 14 + 40, 0xff);
    PutU32(fields56, 14 + 44, 0xff00);
    PutU32(fields56, 14 + 48, 0xff0000);
    PutU32(fields56, 14 + 52, 0xff000000);
    corpus.push_back({"fields56_topdown", fields56});
    return corpus;
}

// The same cuts and changes, rendered as previews into a box with a guard band around it.
void PreviewSweep(const std::string& bytes)
{
    GImageLoaderPool pool;
    auto run = [&](std::string data, uint32_t box)
    {
        // Holds exactly the pixels of the box, 1024 bytes for a box of 16, so a row or column too
        // many lands outside the allocation.
        std::vector<unsigned char> buffer(size_t(box) * box * 4);
        GPreviewRequest request;
        request.maxWidth = request.maxHeight = box;
        request.pixels = buffer.data();
        std::unique_ptr<GImage> image(pool.NewImage());
        GMemStream stream(data.data(), int(data.size()), GStream::AccessRead);
        const unsigned char result = image->ReadHeaderFromStream(stream, ImageFormatBMP, &request);
        // A refused file is a valid outcome. The reported size is checked only when the header was
        // accepted.
        if (result == 0)
        {
            EXPECT_GE(request.width, 1u);
            EXPECT_LE(request.width, box);
            EXPECT_LE(request.height, box);
        }
    };
    // The steps grow with the length: 0, 1, 2, 3, 4, 6, 8, 11, 14, 18. Cuts are dense in the
    // headers and sparse in the pixels.
    for (size_t n = 0; n < bytes.size(); n += 1 + n / 4)
        run(bytes.substr(0, n), 16);
    std::mt19937 random(3);
    for (int i = 0; i < 80; ++i)
    {
        std::string data = bytes;
        // Makes one to three changes, about half of them aimed at the first 80 bytes, where the
        // headers are. The data must not be empty, as its size is the divisor.
        for (int f = 1 + int(random() % 3); f > 0; --f)
            data[random() % std::min<size_t>(data.size(), (random() % 2) ? 80 : data.size())] =
                char(random());
        run(data, 1 + random() % 24);
    }
}

TEST(BMPRobustness, DamagedFilesEndInAResultCode)
{
    const std::vector<Corpus> corpus = MakeCorpus();
    ASSERT_GE(corpus.size(), 4u);
    for (const Corpus& c : corpus)
    {
        SCOPED_TRACE(c.name);
        // Each undamaged file decodes, so the sweep starts from a working file.
        Decoded whole = DecodeBytes(c.bytes, ImageFormatBMP);
        // A failure here leaves the whole test, so the files after it are not swept either.
        ASSERT_TRUE(whole.Ok()) << int(whole.headerResult) << " " << int(whole.decodeResult);
        EXPECT_GT(RobustnessSweep(c.bytes, ImageFormatBMP, "bmp"), 300);
        PreviewSweep(c.bytes);
    }
}
} // namespace
