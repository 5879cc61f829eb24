/*
 * Checks the ILBM and PBM image loader by decoding pictures whose exact pixels are known in
 * advance. A seeded random Picture supplies both the expected BGRA bytes and the input file, which
 * is either written by the netpbm tools or assembled here from bit planes, byte-run coding and IFF
 * chunks. The tests split such a file into chunks, change, reorder or drop some of them, and join
 * them again so that the form's lengths stay consistent. The decoded pixels or result codes are
 * then compared with what the change should cause. The last tests drive the loader through an
 * image, with a caller's buffer, a progress listener or a preview request.
 */
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoaderLBM.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "LBMTestFiles.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
const auto& U32 = fmt_test::BigEndian32;
using fmt_test::RandomBytes;

// A test picture: true colour, or indices into a palette of distinct colours.
struct Picture
{
    uint32_t width = 0, height = 0;
    std::string rgb;                  // 3 bytes a pixel
    // Stays empty for true colour. With a palette it runs parallel to rgb: pixel i has its index
    // here and the colour looked up for it at rgb[i * 3], so a test can check either form.
    std::vector<unsigned char> index; // with a palette
    std::string palette;              // 3 bytes an entry

    std::string Ppm() const
    {
        return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + rgb;
    }
    // Blue, green, red, opaque alpha, as the loader delivers it.
    std::vector<unsigned char> Bgra() const
    {
        std::vector<unsigned char> out;
        for (size_t i = 0; i < rgb.size(); i += 3)
            out.insert(out.end(),
                       {static_cast<unsigned char>(rgb[i + 2]), static_cast<unsigned char>(rgb[i + 1]),
                        static_cast<unsigned char>(rgb[i]), 255});
        return out;
    }
};

// With colours > 0 every one of them appears (the first pixels take them in order), so the
// saver needs all the planes they call for.
Picture RandomPicture(uint32_t width, uint32_t height, int colours, unsigned seed)
{
    // The same arguments give the same picture, so a failing case can be repeated. The promise
    // that every colour appears needs at least as many pixels as colours: 1 x 300 is enough for
    // 256 colours, 21 x 7 = 147 is not.
    std::mt19937 random(seed);
    Picture p;
    p.width = width;
    p.height = height;
    // Widened before the multiplication, so the product is not limited to 32 bits.
    const size_t count = size_t(width) * height;
    if (colours == 0)
    {
        p.rgb = RandomBytes(count * 3, seed);
        return p;
    }
    // The red byte is the entry's own number, which keeps up to 256 entries distinct whatever the
    // random green and blue are. Two different indices can therefore never decode to the same
    // colour and hide a mistake.
    for (int i = 0; i < colours; ++i)
        p.palette += {char(i), char(random()), char(random())};
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char k = static_cast<unsigned char>(i < size_t(colours) ? i : random() % colours);
        p.index.push_back(k);
        p.rgb += p.palette.substr(k * 3, 3);
    }
    return p;
}

struct Chunk
{
    std::string id;
    std::string data;
};

// The chunks of a form, and a form made of chunks (odd lengths padded).
std::vector<Chunk> Chunks(const std::string& file)
{
    std::vector<Chunk> out;
    // The first chunk starts after 12 bytes: "FORM", the form's length and its type. The condition
    // guarantees a complete 8-byte chunk header, so both substr calls start inside the file; data
    // that runs past the end is clipped to what is there.
    for (size_t at = 12; at + 8 <= file.size();)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(file.data()) + at + 4;
        const size_t length = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
        out.push_back({file.substr(at, 4), file.substr(at + 8, length)});
        // The length field leaves out the pad byte, so an odd chunk takes one byte more: 5 bytes
        // of data move the position by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return out;
}

std::string Form(const std::string& type, const std::vector<Chunk>& chunks)
{
    // The form's length covers the type as well as the chunks with their headers and pad bytes,
    // while each chunk's own length is that of its data without the pad.
    std::string body = type;
    for (const Chunk& c : chunks)
        body +=
            c.id + U32(uint32_t(c.data.size())) + c.data + (c.data.size() & 1 ? std::string(1, '\0') : "");
    return "FORM" + U32(uint32_t(body.size())) + body;
}

// Returns the first chunk with that id, or null if there is none. The pointer leads into the
// caller's vector, so it can be used to change the chunk but becomes invalid once the vector
// grows.
Chunk* Find(std::vector<Chunk>& chunks, const char* id)
{
    for (Chunk& c : chunks)
        if (c.id == id)
            return &c;
    return nullptr;
}

using lbm_test::Bmhd;
using lbm_test::ByteRun;

// Interleaved bitplanes of a picture, uncompressed, one row of every plane after the other.
std::string Planes(const Picture& p, int planes)
{
    // Each plane's row is rounded up to whole 16-bit words: a width of 21 gives (21 + 15) / 16 * 2
    // = 4 bytes, of which the last 11 bits stay zero.
    const size_t planeBytes = (p.width + 15) / 16 * 2;
    std::string body;
    for (uint32_t y = 0; y < p.height; ++y)
    {
        for (int k = 0; k < planes; ++k)
        {
            std::string plane(planeBytes, '\0');
            for (uint32_t x = 0; x < p.width; ++x)
            {
                const size_t i = size_t(y) * p.width + x;
                // For true colour, planes 0 to 7 hold red, 8 to 15 green and 16 to 23 blue, lowest
                // bit first: plane 10 is bit 2 of green. With a palette, plane k is simply bit k
                // of the index.
                const unsigned value = planes == 24
                                           ? static_cast<unsigned char>(p.rgb[i * 3 + k / 8]) >> (k % 8)
                                           : p.index[i] >> k;
                // The leftmost pixel sits in the highest bit of a byte. Pixel 10 goes to byte 1
                // with the mask 0x80 >> 2 = 0x20.
                if (value & 1)
                    plane[x / 8] = char(plane[x / 8] | 0x80 >> (x % 8));
            }
            body += plane;
        }
    }
    return body;
}

std::string Shell(const std::string& command)
{
    // A failing command marks the test as failed but does not stop it, so the caller goes on with
    // whatever output there is. The tool's messages on stderr are dropped; the command line itself
    // appears in the failure.
    int status = 0;
    std::string out = testenv::RunCommand(command + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << command;
    return out;
}

std::string Q(const std::string& path)
{
    return fmt_test::Quote(path);
}

// Guards the parts of tests that use the tools only as an extra check, so the rest of such a test
// still runs where they are not installed.
bool HaveTools()
{
    return testenv::HaveTool("convert-im6.q16") && testenv::HaveTool("ppmtoilbm") &&
           testenv::HaveTool("ilbmtoppm");
}

fmt_test::Decoded DecodeLbm(const std::string& bytes)
{
    return fmt_test::DecodeBytes(bytes, ImageFormatLBM);
}

// Made by netpbm from a picture; checked against both netpbm's reader and the picture itself.
struct NetpbmCase
{
    int planes; // 24 for true colour
    bool compress;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// messages instead of raw bytes.
void PrintTo(const NetpbmCase& c, std::ostream* os)
{
    *os << c.planes << " planes" << (c.compress ? ", byte-run" : ", uncompressed");
}

class LBMOracle : public ::testing::TestWithParam<std::tuple<NetpbmCase, std::pair<uint32_t, uint32_t>>>
{
};

TEST_P(LBMOracle, DecodesTheSamePixels)
{
    REQUIRE_TOOLS("convert-im6.q16", "ppmtoilbm", "ilbmtoppm");
    const NetpbmCase& c = std::get<0>(GetParam());
    const auto [width, height] = std::get<1>(GetParam());
    // Asking for 1 << planes colours makes the tool need exactly that many planes: 5 planes mean
    // 32 colours, and 16 or fewer would fit in 4. Zero colours selects the true colour picture.
    const Picture picture =
        RandomPicture(width, height, c.planes == 24 ? 0 : 1 << c.planes, unsigned(c.planes));
    const std::string dir = testenv::MakeScratchDir("lbm");
    testenv::WriteFile(dir + "src.ppm", picture.Ppm());
    const std::string options =
        (c.planes == 24 ? std::string("-24force") : "-maxplanes " + std::to_string(c.planes)) +
        (c.compress ? " -compress" : " -nocompress");
    Shell("ppmtoilbm " + options + " " + Q(dir + "src.ppm") + " > " + Q(dir + "case.iff"));
    const std::string bytes = testenv::ReadFile(dir + "case.iff");
    // The form header (12), the chunk header (8) and the bitmap header (20) make 40 bytes. The
    // bitmap header thus starts at offset 20, with the plane count at its byte 8 and the
    // compression at its byte 10, the offsets 28 and 30 checked next. Without these checks a tool
    // that chose other settings would leave the intended case untested.
    ASSERT_GE(bytes.size(), 40u);
    ASSERT_EQ(bytes[28], char(c.planes)) << "the tool wrote another number of planes";
    ASSERT_EQ(bytes[30], char(c.compress ? 1 : 0)) << "the tool wrote another compression";

    // No format is passed here, unlike in DecodeLbm, so the format reported below is a result
    // worth checking.
    fmt_test::Decoded d = fmt_test::DecodeFile(dir + "case.iff");
    ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
    EXPECT_EQ(d.format, ImageFormatLBM);
    EXPECT_EQ(d.pixelFormat, c.planes == 24 ? 24 : 100 + c.planes);
    EXPECT_EQ(d.hResolution, 0u);
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].desc.width, width);
    EXPECT_EQ(d.layers[0].desc.height, height);
    Shell("ilbmtoppm " + Q(dir + "case.iff") + " > " + Q(dir + "back.ppm"));
    // Two separate comparisons: the first sets three channels against netpbm's reading of the same
    // file, the second sets all four bytes, alpha included, against the picture the file was made
    // from. If only one fails, it shows whether the file or the reading of it is in doubt.
    EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(dir + "back.ppm", 3), 3));
    EXPECT_EQ(d.layers[0].pixels, picture.Bgra());
}

std::vector<NetpbmCase> AllCases()
{
    // Nine depths with and without compression give 18 cases, and the four sizes below make 72
    // tests of them.
    std::vector<NetpbmCase> cases;
    for (int planes : {1, 2, 3, 4, 5, 6, 7, 8, 24})
        for (bool compress : {false, true})
            cases.push_back({planes, compress});
    return cases;
}

// The widths cover a partly used last word (37 and 1), exactly one word (16) and whole words
// (320). Each size has at least 256 pixels, the smallest being 1 x 300, so that even the 8-plane
// picture contains all its colours; a smaller size could make the tool write fewer planes.
INSTANTIATE_TEST_SUITE_P(
    Files, LBMOracle,
    ::testing::Combine(::testing::ValuesIn(AllCases()),
                       ::testing::Values(std::make_pair(37u, 23u), std::make_pair(16u, 20u),
                                         std::make_pair(1u, 300u), std::make_pair(320u, 200u))),
    [](const auto& info)
    {
        // Test names may hold only letters, digits and underscores, and must be unique, so all
        // three parts of the parameter go into the name: "5planes_byterun_37x23".
        const NetpbmCase& c = std::get<0>(info.param);
        return std::to_string(c.planes) + "planes_" + (c.compress ? "byterun_" : "raw_") +
               std::to_string(std::get<1>(info.param).first) + "x" +
               std::to_string(std::get<1>(info.param).second);
    });

// Files built here from a picture, for the variants netpbm does not write.
struct Built
{
    Picture picture;
    std::string bytes;
};

// The chunk order matters to the tests that index the result of Chunks: 0 is the bitmap header, 1
// the colour map and 2 the rows. With 24 planes there is no colour map, and the rows are chunk 1.
Built BuildIlbm(int planes, bool compress, uint32_t width = 21, uint32_t height = 7, unsigned seed = 5)
{
    Built b;
    b.picture = RandomPicture(width, height, planes == 24 ? 0 : 1 << planes, seed);
    std::string body = Planes(b.picture, planes);
    if (compress)
    {
        // Each plane's row coded on its own, as the format's writers do.
        const size_t planeBytes = (width + 15) / 16 * 2;
        std::string coded;
        for (size_t at = 0; at < body.size(); at += planeBytes)
            coded += ByteRun(body.substr(at, planeBytes));
        body = coded;
    }
    std::vector<Chunk> chunks{{"BMHD", Bmhd(width, height, planes, compress)}};
    if (planes != 24)
        chunks.push_back({"CMAP", b.picture.palette});
    chunks.push_back({"BODY", body});
    b.bytes = Form("ILBM", chunks);
    return b;
}

TEST(LBMTest, BuiltFilesDecodeAlike)
{
    // The hand-built files must agree with netpbm too, so the variants below build on solid ground.
    for (int planes : {1, 4, 8, 24})
        for (bool compress : {false, true})
        {
            Built b = BuildIlbm(planes, compress);
            fmt_test::Decoded d = DecodeLbm(b.bytes);
            ASSERT_TRUE(d.Ok()) << planes;
            EXPECT_EQ(d.layers[0].pixels, b.picture.Bgra()) << planes << " " << compress;
            // The comparison with the picture above needs no tools; only this second opinion
            // depends on netpbm being installed.
            if (HaveTools())
            {
                const std::string dir = testenv::MakeScratchDir("built");
                testenv::WriteFile(dir + "b.iff", b.bytes);
                Shell("ilbmtoppm " + Q(dir + "b.iff") + " > " + Q(dir + "b.ppm"));
                EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(dir + "b.ppm", 3), 3))
                    << planes;
            }
        }
}

TEST(LBMTest, ChunksAreSkippedByTheirLength)
{
    Built b = BuildIlbm(5, true);
    std::vector<Chunk> chunks = Chunks(b.bytes);
    // An odd-length chunk of no interest between the bitmap header and the colour map, and others
    // after the rows.
    chunks.insert(chunks.begin() + 1, {"CRNG", std::string("\x01\x02\x03\x04\x05", 5)});
    // Inserted at the same place, this chunk lands before the previous one, giving BMHD, XYZW,
    // CRNG, CMAP, BODY. Lengths 777, 5 and 11 are all odd, so a reader that forgets a pad byte
    // looks for the next chunk one byte too early.
    chunks.insert(chunks.begin() + 1, {"XYZW", RandomBytes(777, 3)});
    chunks.push_back({"DPPS", RandomBytes(11, 4)});
    fmt_test::Decoded d = DecodeLbm(Form("ILBM", chunks));
    ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
    EXPECT_EQ(d.pixelFormat, 105);
    EXPECT_EQ(d.layers[0].pixels, b.picture.Bgra());
    // The bitmap header may be longer than its 20 bytes, odd too.
    chunks = Chunks(b.bytes);
    // Now 23 bytes and a pad. A reader that moves on by a fixed 20 bytes would take "abc" for the
    // start of the next chunk id.
    chunks[0].data += "abc";
    d = DecodeLbm(Form("ILBM", chunks));
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.layers[0].pixels, b.picture.Bgra());
}

TEST(LBMTest, ColourMapAfterTheRowsOrLongerThanThePlanesNeed)
{
    Built b = BuildIlbm(5, true);
    std::vector<Chunk> chunks = Chunks(b.bytes);
    // A 256-entry map whose first 32 entries are the picture's: only those are used.
    std::vector<Chunk> longer = chunks;
    // 32 entries and 224 more make 256, or 768 bytes, and the text then goes beyond the largest
    // map that 8-bit indices can address.
    longer[1].data += RandomBytes(3 * 224, 9);
    longer[1].data += "more than 768 bytes are ignored";
    fmt_test::Decoded d = DecodeLbm(Form("ILBM", longer));
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.layers[0].pixels, b.picture.Bgra());
    // The map after the rows still colours them.
    std::vector<Chunk> after{chunks[0], chunks[2], chunks[1]};
    d = DecodeLbm(Form("ILBM", after));
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.layers[0].pixels, b.picture.Bgra());
    // Without any map the indices are grey levels; indices beyond a short map are black.
    d = DecodeLbm(Form("ILBM", {chunks[0], chunks[2]}));
    ASSERT_TRUE(d.Ok());
    for (size_t i = 0; i < b.picture.index.size(); ++i)
    {
        // Five planes give indices 0 to 31, spread over 0 to 255 with the fraction dropped: index
        // 16 becomes 16 * 255 / 31 = 131, index 31 becomes 255.
        const unsigned char grey = static_cast<unsigned char>(b.picture.index[i] * 255 / 31);
        ASSERT_EQ(d.layers[0].pixels[i * 4], grey) << i;
        ASSERT_EQ(d.layers[0].pixels[i * 4 + 2], grey) << i;
    }
    std::vector<Chunk> shortMap = chunks;
    // Keeps 4 entries of the 32, so indices 0 to 3 keep their colours and 4 to 31 have none.
    shortMap[1].data.resize(3 * 4);
    d = DecodeLbm(Form("ILBM", shortMap));
    ASSERT_TRUE(d.Ok());
    for (size_t i = 0; i < b.picture.index.size(); ++i)
    {
        const unsigned char* p = &d.layers[0].pixels[i * 4];
        // Black must still be opaque. For the entries that remain, the red byte is compared: third
        // in the decoded pixel, first in the palette entry.
        if (b.picture.index[i] >= 4)
            ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255) << i;
        else
            ASSERT_EQ(p[2], static_cast<unsigned char>(b.picture.palette[b.picture.index[i] * 3])) << i;
    }
}

TEST(LBMTest, MaskPlaneIsReadPast)
{
    for (bool compress : {false, true})
    {
        // Built uncompressed in both passes, because the rows are cut out below at fixed offsets;
        // any compression is applied afterwards, with the mask in place.
        Built b = BuildIlbm(3, false);
        std::vector<Chunk> chunks = Chunks(b.bytes);
        chunks[0].data[9] = 1; // masking: a mask plane follows each row's planes
        chunks[0].data[10] = char(compress);
        // At a width of 21 a plane's row takes 4 bytes, so the three planes take 12 and the mask
        // makes each stored row 16 bytes long.
        const size_t planeBytes = (b.picture.width + 15) / 16 * 2, rowBytes = planeBytes * 3;
        std::string body;
        for (uint32_t y = 0; y < b.picture.height; ++y)
        {
            // The mask is random, so it can't pass for padding. A reader that didn't step over it
            // would start the second row 4 bytes too early and get wrong pixels from there on.
            std::string row = chunks[2].data.substr(y * rowBytes, rowBytes) + RandomBytes(planeBytes, y);
            // The planes and the mask are coded in one go, so a run may cross from one plane into
            // the next within the row.
            body += compress ? ByteRun(row) : row;
        }
        chunks[2].data = body;
        fmt_test::Decoded d = DecodeLbm(Form("ILBM", chunks));
        ASSERT_TRUE(d.Ok()) << compress;
        EXPECT_EQ(d.layers[0].pixels, b.picture.Bgra()) << compress;
    }
}

TEST(LBMTest, ByteRunControl128IsIgnoredAndRunsStayInTheirRow)
{
    Built b = BuildIlbm(4, false, 40, 6);
    std::vector<Chunk> chunks = Chunks(b.bytes);
    chunks[0].data[10] = 1;
    // Width 40 takes 6 bytes a plane, so a row of 4 planes is 24 bytes and the 6 rows make 144.
    const size_t rowBytes = chunks[2].data.size() / 6;
    std::string body;
    // Control 128 stands before and after the data of every row, so the loader meets it both at
    // the start of a row and between two rows. It must neither produce bytes nor consume the byte
    // after it.
    for (uint32_t y = 0; y < 6; ++y)
        body += char(128) + ByteRun(chunks[2].data.substr(y * rowBytes, rowBytes)) + char(128);
    chunks[2].data = body;
    fmt_test::Decoded d = DecodeLbm(Form("ILBM", chunks));
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.layers[0].pixels, b.picture.Bgra());

    // A repeat of 128 bytes 0x55 for a row of 24 (4 planes of 6 bytes): the rest of the run is
    // dropped, and the next row starts with its own control byte.
    const std::string body2 = std::string{char(129), char(0x55), char(23)} + std::string(24, char(0xff));
    // Control 129 repeats the next byte 257 - 129 = 128 times, and control 23 copies the next 24
    // bytes. Were the other 104 bytes of the run carried over, the second row would show 0x55
    // instead of 0xff.
    d = DecodeLbm(Form("ILBM", {{"BMHD", Bmhd(40, 2, 4, 1)}, {"BODY", body2}}));
    ASSERT_TRUE(d.Ok());
    // Without a colour map the indices are grey: bits 0101... give 0 and 15 by turns.
    for (int x = 0; x < 40; ++x)
    {
        // In 0x55 the odd pixels are set, in all four planes alike, which gives index 15 and grey
        // 15 * 255 / 15 = 255; the even pixels get index 0. The second row is 0xff throughout,
        // hence white.
        EXPECT_EQ(d.layers[0].pixels[x * 4], x % 2 ? 255 : 0) << x;
        EXPECT_EQ(d.layers[0].pixels[(40 + x) * 4], 255) << x;
    }

    // A literal of 6 bytes for a row of 2 ends the row there, unread: it comes out as index 0.
    const std::string body3 =
        std::string{char(5), char(0xff), char(0xff), char(0xff), char(0xff), char(0xff), char(0xff)};
    d = DecodeLbm(Form("ILBM", {{"BMHD", Bmhd(16, 1, 1, 1)}, {"BODY", body3}}));
    ASSERT_TRUE(d.Ok());
    // Had the first two literal bytes been used, all 16 pixels would be 255.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(d.layers[0].pixels[x * 4], 0) << x;
}

// Chunky pictures: one byte a pixel (three for true colour), rows padded to an even length.
Built BuildPbm(int planes, bool compress, uint32_t width, uint32_t height)
{
    Built b;
    b.picture = RandomPicture(width, height, planes == 24 ? 0 : 1 << planes, 21);
    // The colour depth changes only the palette size here: a picture of 4 planes still spends a
    // whole byte on each index.
    const size_t used = planes == 24 ? width * 3 : width;
    std::string body;
    for (uint32_t y = 0; y < height; ++y)
    {
        std::string row = planes == 24 ? b.picture.rgb.substr(y * used, used)
                                       : std::string(b.picture.index.begin() + y * width,
                                                     b.picture.index.begin() + (y + 1) * width);
        // Rounds up to an even length: 7 becomes 8, and one true colour pixel of 3 bytes becomes
        // 4. An even row stays as it is. The pad is not zero, so it shows up if it is taken for a
        // pixel or a colour byte.
        row.resize((used + 1) & ~size_t(1), char(0xa5));
        body += compress ? ByteRun(row) : row;
    }
    std::vector<Chunk> chunks{{"BMHD", Bmhd(width, height, planes, compress)}};
    if (planes != 24)
        chunks.push_back({"CMAP", b.picture.palette});
    chunks.push_back({"BODY", body});
    b.bytes = Form("PBM ", chunks);
    return b;
}

TEST(LBMTest, ChunkyPicturesOfOddWidthHaveAPadByte)
{
    // Widths 7 and 1 need the pad at every depth, as 21 and 3 bytes are odd too; width 8 never
    // does. With nine rows, a pad that is missed shifts all the rows after the first.
    for (int planes : {8, 4, 24})
        for (bool compress : {false, true})
            for (uint32_t width : {7u, 8u, 1u})
            {
                Built b = BuildPbm(planes, compress, width, 9);
                fmt_test::Decoded d = DecodeLbm(b.bytes);
                ASSERT_TRUE(d.Ok()) << planes << " " << compress << " " << width;
                EXPECT_EQ(d.pixelFormat, planes == 24 ? 24 : 100 + planes);
                EXPECT_EQ(d.layers[0].pixels, b.picture.Bgra()) << planes << " " << compress << " " << width;
            }
}

struct ErrorCase
{
    const char* name;
    std::string bytes;
    unsigned char header;
    unsigned char decode; // checked when the header succeeds
};

TEST(LBMTest, ResultCodesForBadFiles)
{
    Built good = BuildIlbm(4, true, 40, 30);
    std::vector<Chunk> chunks = Chunks(good.bytes);
    // Replaces the data of one chunk in a copy and rebuilds the form, so its lengths match the new
    // data and only the intended fault remains. The chunk must exist, since the result of Find is
    // used without a check.
    auto with = [&](const char* id, std::string data)
    {
        std::vector<Chunk> c = chunks;
        Find(c, id)->data = data;
        return Form("ILBM", c);
    };
    // Sets one byte of the bitmap header, and a second one to the same value if given. A width of
    // zero needs both, as the width is a 16-bit field in bytes 0 and 1.
    auto bmhdByte = [&](int at, int value, int at2 = -1)
    {
        std::string data = chunks[0].data;
        data[size_t(at)] = char(value);
        if (at2 >= 0)
            data[size_t(at2)] = char(value);
        return with("BMHD", data);
    };
    // Patched in place rather than rebuilt, because Form would write the true length. The rows
    // themselves are all present, which is why this file is expected to decode.
    std::string longBody = good.bytes;
    const size_t bodyAt = longBody.find("BODY");
    longBody.replace(bodyAt + 4, 4, U32(0x7fffffff));
    std::string noBmhd = Form("ILBM", {chunks[1], chunks[0], chunks[2]});
    std::string noBody = Form("ILBM", {chunks[0], chunks[1], {"BODZ", chunks[2].data}});
    std::string cut = good.bytes.substr(0, good.bytes.size() - 40);
    // The body's length says less than the rows need; another chunk follows it.
    std::vector<Chunk> shortBody = chunks;
    shortBody[2].data.resize(shortBody[2].data.size() - 30);
    // 0x81 is itself a valid run control, so a decoder that read on past the body's end would find
    // usable data here instead of running out of file.
    shortBody.push_back({"ANNO", std::string(200, char(0x81))});
    // The header result is about what is known before the rows are read; a missing or short body
    // shows only in the decode result. Cutting at 10 bytes ends within the form type, cutting at
    // 30 within the bitmap header, which spans bytes 20 to 39. Setting byte 2 to 0x7f turns the
    // height of 30 into 0x7f1e = 32542 rows, far more than this small file could supply, and that
    // is refused before decoding.
    const ErrorCase cases[] = {
        {"empty", "", LoaderWrongFormat, 0},
        {"not a form", "RIFF" + good.bytes.substr(4), LoaderWrongFormat, 0},
        {"cut in the signature", "FOR", LoaderWrongFormat, 0},
        {"no form type", good.bytes.substr(0, 10), LoaderUnsupported, 0},
        {"animation", good.bytes.substr(0, 8) + "ANIM" + good.bytes.substr(12), LoaderUnsupported, 0},
        {"bitmap header not first", noBmhd, LoaderBadHeader, 0},
        {"bitmap header of 19 bytes", with("BMHD", chunks[0].data.substr(0, 19)), LoaderBadHeader, 0},
        {"cut in the bitmap header", good.bytes.substr(0, 30), LoaderBadHeader, 0},
        {"no planes", bmhdByte(8, 0), LoaderBadHeader, 0},
        {"9 planes", bmhdByte(8, 9), LoaderBadHeader, 0},
        {"16 planes", bmhdByte(8, 16), LoaderBadHeader, 0},
        {"32 planes", bmhdByte(8, 32), LoaderBadHeader, 0},
        {"compression 2", bmhdByte(10, 2), LoaderUnsupported, 0},
        {"width 0", bmhdByte(0, 0, 1), LoaderBadHeader, 0},
        {"more rows than the file can hold", bmhdByte(2, 0x7f), LoaderUnsupported, 0},
        {"no body", noBody, LoaderOk, LoaderUnsupported},
        {"cut in the body", cut, LoaderOk, LoaderUnsupported},
        {"body shorter than its rows", Form("ILBM", shortBody), LoaderOk, LoaderUnsupported},
        {"body length beyond the file, rows complete", longBody, LoaderOk, LoaderOk},
        {"good", good.bytes, LoaderOk, LoaderOk},
    };
    for (const ErrorCase& c : cases)
    {
        fmt_test::Decoded d = DecodeLbm(c.bytes);
        EXPECT_EQ(int(d.headerResult), int(c.header)) << c.name;
        // Checked for every case, including the one with 32542 rows: the header must be turned
        // down by its result code, not by the size check of the test support.
        EXPECT_FALSE(d.insaneSize) << c.name;
        if (c.header == LoaderOk)
        {
            EXPECT_EQ(int(d.decodeResult), int(c.decode)) << c.name;
        }
    }
    if (HaveTools())
    {
        // A colour map alone has no planes.
        const std::string dir = testenv::MakeScratchDir("cmaponly");
        testenv::WriteFile(dir + "p.ppm", RandomPicture(5, 5, 4, 1).Ppm());
        Shell("ppmtoilbm -cmaponly " + Q(dir + "p.ppm") + " > " + Q(dir + "map.iff"));
        EXPECT_EQ(fmt_test::DecodeFile(dir + "map.iff").headerResult, LoaderBadHeader);
    }
}

TEST(LBMTest, DecodeRefusesAnotherSizeThanTheBuffer)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    // Room for 6 rows of 21 pixels, 504 bytes, while the file has 7 rows. Decoding it anyway would
    // write 84 bytes beyond the buffer.
    std::vector<unsigned char> buffer(21 * 6 * 4);
    GLayerDesc desc;
    desc.width = 21;
    desc.height = 6;
    desc.bitsPerPixel = 32;
    desc.pixels = buffer.data();
    image->AddLayerDesc(desc);
    GImageLoaderLBM loader;
    std::string bytes = BuildIlbm(2, true).bytes; // 21 x 7
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    EXPECT_EQ(loader.Decode(stream, *image), LoaderUnsupported);
}

class RowCounter : public GProgressListener
{
  public:
    void progressBegin(int total) override { begun = total; }
    bool progressStep(int index) override
    {
        steps.push_back(index);
        return true;
    }
    void progressEnd() override {}
    // Starts at -1, a total no picture has, so a listener that was never told to begin can be
    // recognised.
    int begun = -1;
    // Keeps the indices themselves and not just their number, so a test also notices a row that is
    // repeated, left out or out of order.
    std::vector<int> steps;
};

TEST(LBMTest, ReportsEveryRow)
{
    std::string bytes = BuildIlbm(24, true, 9, 4).bytes;
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    RowCounter counter;
    image->SetProgressListener(&counter);
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    ASSERT_EQ(image->ReadHeaderFromStream(stream, ImageFormatLBM, nullptr), LoaderOk);
    std::vector<unsigned char> buffer(9 * 4 * 4);
    // Reading the header has created the layer description; the caller then supplies the pixel
    // depth and a buffer for 9 x 4 pixels of 4 bytes before decoding.
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    image->GetLayerDescs()[0].pixels = buffer.data();
    // The header has already been consumed, so the stream goes back to the start before decoding.
    stream.Seek(0, GStream::SeekStart);
    ASSERT_EQ(image->DecodeFromStream(stream), LoaderOk);
    EXPECT_EQ(counter.begun, 4);
    EXPECT_EQ(counter.steps, (std::vector<int>{0, 1, 2, 3}));
}

TEST(LBMTest, PreviewTakesTheNearestPixels)
{
    for (int planes : {24, 6})
    {
        std::string bytes = BuildIlbm(planes, true, 640, 400, 13).bytes;
        fmt_test::Decoded full = DecodeLbm(bytes);
        ASSERT_TRUE(full.Ok());

        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        // Filled with a marker value, so that bytes the preview doesn't write can be told apart
        // from those it does.
        std::vector<unsigned char> box(160 * 120 * 4, 0xee);
        GPreviewRequest request;
        request.maxWidth = 160;
        request.maxHeight = 120;
        request.pixels = box.data();
        GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
        ASSERT_EQ(image->ReadHeaderFromStream(stream, ImageFormatLBM, &request), LoaderOk);
        // 640 x 400 must shrink by 4 to fit the width and by 3.33 to fit the height. The larger
        // factor applies to both, giving 160 x 100 and leaving the last 20 rows of the box unused.
        ASSERT_EQ(request.width, 160u);
        ASSERT_EQ(request.height, 100u);
        EXPECT_EQ(image->GetPixelFormat(), planes == 24 ? 24 : 106);
        for (uint32_t y = 0; y < 100; ++y)
            for (uint32_t x = 0; x < 160; ++x)
            {
                const unsigned char* got = &box[(y * 160 + x) * 4];
                // Preview pixel (3, 2) must equal full-size pixel (12, 8) exactly; an average of
                // neighbours would fail on this random picture.
                const unsigned char* want = &full.layers[0].pixels[((y * 4) * 640 + x * 4) * 4];
                ASSERT_EQ(memcmp(got, want, 3), 0) << x << "," << y;
                ASSERT_EQ(got[3], 0xee) << "alpha is left alone";
            }
        // The first byte after the hundredth row still holds the marker, so nothing was written
        // below the preview.
        EXPECT_EQ(box[100 * 160 * 4], 0xee);
    }
    // A preview of a file without rows fails.
    Built b = BuildIlbm(2, false);
    std::vector<Chunk> chunks = Chunks(b.bytes);
    std::string noBody = Form("ILBM", {chunks[0], chunks[1]});
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    std::vector<unsigned char> box(16 * 16 * 4);
    GPreviewRequest request;
    request.maxWidth = request.maxHeight = 16;
    request.pixels = box.data();
    GMemStream stream(noBody.data(), int(noBody.size()), GStream::AccessRead);
    // With a preview request the rows are needed during the header call itself, so their absence
    // is reported here and not by a later decode.
    EXPECT_EQ(image->ReadHeaderFromStream(stream, ImageFormatLBM, &request), LoaderUnsupported);
}

TEST(LBMTest, PoolAnswers)
{
    GImageLoaderLBM loader;
    // Written as a plain number, so the test fails if the format's value changes, which a
    // comparison with ImageFormatLBM would not notice.
    EXPECT_EQ(loader.GetFormat(), 16);
    EXPECT_FALSE(loader.CanSave());
    EXPECT_FALSE(loader.HasEncodeOptions());
    EXPECT_FALSE(loader.SupportsAlpha());
    EXPECT_TRUE(loader.IsStreamLoader());
}
} // namespace
