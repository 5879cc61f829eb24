/*
 * Checks lossless JPEG turning and flipping, both on files in place and on data in memory, by
 * running the same input through the jpegtran tool and comparing the bytes. Source pictures are
 * generated as PPM text and compressed with cjpeg. Small parsers here then read marker segments,
 * frame sizes and EXIF directories back from the results, so the code under test does not judge
 * itself. A second group spoils files, folders or process limits and requires the original photo
 * to survive unchanged with no extra file beside it. The last group compresses and decompresses
 * BGRA pixels in memory and compares the result with djpeg.
 */
#include "JpegTransform.h"
#include "FormatTestSupport.h"
#include "JpegMemory.h"
#include "OracleTools.h"
#include "PeerProcess.h"
#include "TestEnv.h"
#include "TransformJpegFileInPlace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using testenv::ReadFile;
using testenv::RunCommand;
using testenv::WriteFile;

// For tests that start from cjpeg pictures or compare with djpeg or jpegtran. Tests that need just
// the library or a path, such as TemporaryName, do without it.
#define REQUIRE_JPEG_TOOLS() REQUIRE_TOOLS("cjpeg", "djpeg", "jpegtran")

// A picture whose every pixel differs from its neighbours and whose mirror images differ from
// it: gradients in different directions with a pseudo-random texture.
std::string Ppm(int width, int height, unsigned seed = 1)
{
    // Binary PPM: a text header, then three bytes per pixel in red, green, blue order. The maximum
    // of 255 is what makes each sample a single byte.
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    // Unsigned arithmetic wraps by definition, so the same seed gives the same picture on each
    // run. A thumbnail made with another seed has a different texture from the main picture.
    unsigned state = seed * 2654435761u + 12345u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // A linear congruential step modulo 2^32. The noise comes from the top six bits
            // because the low bits of such a generator repeat after very short periods.
            state = state * 1103515245u + 12345u;
            const int noise = int(state >> 26); // 0..63
            // Red rises from left to right up to 255 * 3 / 4 = 191, and with noise of at most 63
            // it reaches 254, so the gradient does not wrap. The width test avoids dividing by
            // zero for a picture one pixel wide.
            out += char((x * 255 / (width > 1 ? width - 1 : 1) * 3 / 4 + noise) & 0xff);
            // Green rises from top to bottom in the same way, with half the noise: at most 191 +
            // 31 = 222.
            out += char((y * 255 / (height > 1 ? height - 1 : 1) * 3 / 4 + (noise >> 1)) & 0xff);
            // Blue follows a diagonal and is meant to wrap: at x = 36, y = 22 the sum is 80 * 5 =
            // 400 before noise, and the mask keeps the low byte.
            out += char(((x + 2 * y) * 5 + noise * 2) & 0xff);
        }
    return out;
}

// Compresses the test picture with cjpeg; "-sample 2x2" and the like go into args.
std::string MakeJpeg(const std::string& dir, const std::string& name, int width, int height,
                     const std::string& args, unsigned seed = 1)
{
    // The PPM stays in the folder next to the JPEG. A test that lists the folder has to delete it
    // first, as PrepareFolder does.
    const std::string ppm = dir + name + ".ppm";
    const std::string jpg = dir + name + ".jpg";
    EXPECT_TRUE(WriteFile(ppm, Ppm(width, height, seed)));
    int status = -1;
    // A failed run is recorded as a test failure but the path is still returned, so callers that
    // need the picture check what they read from it.
    RunCommand("cjpeg " + args + " -outfile " + fmt_test::Quote(jpg) + " " + fmt_test::Quote(ppm), &status);
    EXPECT_EQ(status, 0) << "cjpeg " << args;
    return jpg;
}

// Gives the jpegtran switch for a transform code. The table is indexed by the code itself, so its
// order has to follow the numbering 0 to 7, and a code outside that range would read past it. Code
// 0 has no switch: jpegtran then rewrites the file without turning it.
std::string JpegtranSwitch(JpegTransform code)
{
    static const char* const switches[] = {
        "",           "-flip horizontal", "-flip vertical", "-transpose", "-transverse",
        "-rotate 90", "-rotate 180",      "-rotate 270"};
    return switches[code];
}

// jpegtran's result for the code with trimming; empty when it fails.
std::string Jpegtran(const std::string& input, JpegTransform code, const std::string& copy,
                     const std::string& extra = "")
{
    // The result is left beside the input, so a test that lists the folder afterwards has to
    // remove the ".jpegtran.jpg" file itself.
    const std::string output = input + ".jpegtran.jpg";
    // Starts as a failure, so that a command that sets no status is not taken for a success.
    int status = -1;
    RunCommand("jpegtran -copy " + copy + " -trim " + extra + " " + JpegtranSwitch(code) + " -outfile " +
                   fmt_test::Quote(output) + " " + fmt_test::Quote(input),
               &status);
    return status == 0 ? ReadFile(output) : std::string();
}

// The pixels djpeg decodes from the data (PNM, header included); empty when it fails.
std::string Decode(const std::string& jpeg, const std::string& args = "")
{
    // Numbers the temporary files, so successive calls in one process do not share a name.
    static int counter = 0;
    const std::string dir = testenv::SandboxDir();
    const std::string in = dir + "decode" + std::to_string(++counter) + ".jpg";
    const std::string out = in + ".pnm";
    WriteFile(in, jpeg);
    int status = -1;
    RunCommand("djpeg -pnm " + args + " -outfile " + fmt_test::Quote(out) + " " + fmt_test::Quote(in),
               &status);
    // The pixels have to be read before the files are removed below.
    std::string pixels = status == 0 ? ReadFile(out) : std::string();
    unlink(in.c_str());
    unlink(out.c_str());
    return pixels;
}

// One marker segment as read by Segments: the second marker byte, such as 0xe1 for APP1, and the
// payload.
struct Segment
{
    int marker = 0;
    std::string data; // without the length field
};

// The marker segments before the first scan.
std::vector<Segment> Segments(const std::string& jpeg)
{
    std::vector<Segment> out;
    // Skips the two bytes of the start-of-image marker, which has no length field.
    size_t i = 2;
    while (i + 4 <= jpeg.size() && (unsigned char)jpeg[i] == 0xff)
    {
        const int marker = (unsigned char)jpeg[i + 1];
        // The length is big-endian and counts its own two bytes but not the marker. For ff e0 00
        // 10 it is 16, the payload is 14 bytes and the next segment starts 18 bytes further on.
        const size_t length = size_t((unsigned char)jpeg[i + 2]) << 8 | (unsigned char)jpeg[i + 3];
        // A length below 2 could not cover its own field, and the subtraction below would wrap to
        // a huge size. A segment running past the end also stops the walk; what was collected so
        // far is returned.
        if (length < 2 || i + 2 + length > jpeg.size())
            break;
        out.push_back({marker, jpeg.substr(i + 4, length - 2)});
        // The scan header is still recorded, but entropy-coded data without a length follows it,
        // so the walk cannot go on.
        if (marker == 0xda)
            break;
        i += 2 + length;
    }
    return out;
}

// Picture size and the horizontal and vertical sampling factors of each component, in file order.
// It stays at zero and empty when no frame header is found.
struct Frame
{
    int width = 0, height = 0;
    std::vector<std::pair<int, int>> sampling;
};

// Reads the frame header: one byte of precision, height, width, the component count, then three
// bytes per component. The accepted markers are baseline (c0), extended (c1) and progressive (c2).
Frame ReadFrame(const std::string& jpeg)
{
    Frame frame;
    for (const Segment& s : Segments(jpeg))
        if ((s.marker == 0xc0 || s.marker == 0xc1 || s.marker == 0xc2) && s.data.size() >= 6)
        {
            const auto* d = reinterpret_cast<const unsigned char*>(s.data.data());
            frame.height = d[1] << 8 | d[2];
            frame.width = d[3] << 8 | d[4];
            // The second of a component's three bytes packs both factors: 0x22 gives {2, 2} and
            // 0x21 gives {2, 1}. The bound drops a component that is not completely inside the
            // segment, whatever the count byte claims.
            for (int c = 0; c < d[5] && 6 + 3 * c + 2 < int(s.data.size()); ++c)
                frame.sampling.push_back({d[7 + 3 * c] >> 4, d[7 + 3 * c] & 15});
        }
    return frame;
}

// Looks just at the segments up to and including the first scan header, so a marker between the
// later scans of a progressive file is not found.
bool HasMarker(const std::string& jpeg, int marker)
{
    for (const Segment& s : Segments(jpeg))
        if (s.marker == marker)
            return true;
    return false;
}

// Where two byte strings first differ, for the failure messages.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    // When one string is the beginning of the other, the reported position is the length of the
    // shorter one.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at byte " + std::to_string(i);
}

// Byte strings compared without printing them: pictures make unreadable messages.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << FirstDifference(actual, expected);
}

// Names without "." and "..", in a set so that the order of readdir does not matter. A folder that
// cannot be opened gives an empty set, the same as an empty folder.
std::set<std::string> ListFolder(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str()))
    {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Our file transform on a copy of the input; the transformed bytes, or empty when it fails.
std::string TransformCopy(const std::string& input, JpegTransform code)
{
    // Working on a copy leaves the input as it was, so one source picture can serve all eight
    // codes.
    const std::string copy = input + ".ours.jpg";
    WriteFile(copy, ReadFile(input));
    if (!TransformJpegFileInPlace(GString(copy.c_str()), code))
        return std::string();
    return ReadFile(copy);
}

std::string TransformBytes(const std::string& jpeg, JpegTransform code)
{
    // The length goes in as the input size and comes back as the size of the result.
    unsigned long length = jpeg.size();
    unsigned char* out =
        JpegLosslessTransform(reinterpret_cast<const unsigned char*>(jpeg.data()), length, code);
    if (!out)
        return std::string();
    std::string result(reinterpret_cast<char*>(out), length);
    // The transform hands over a malloc buffer, so it is released with free once the bytes are
    // copied.
    std::free(out);
    return result;
}

// ----- every code against jpegtran --------------------------------------------------------------

struct SourceKind
{
    // Used in test names as well as file names, so it has to be unique and made of letters, digits
    // or underscores, which is what GoogleTest accepts.
    const char* name;
    const char* cjpegArgs;
    // Restricts the kind to the first entry of kSizes, which saves 24 of the 32 combinations.
    bool extraScans;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SourceKind. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const SourceKind& kind, std::ostream* os)
{
    *os << kind.name;
}

const SourceKind kKinds[] = {
    {"420", "-sample 2x2 -quality 90", false},
    {"444", "-sample 1x1 -quality 90", false},
    {"422", "-sample 2x1 -quality 90", false},
    {"grey", "-grayscale -quality 90", false},
    {"420progressive", "-sample 2x2 -quality 85 -progressive", true},
    {"444restart", "-sample 1x1 -quality 85 -restart 1", true},
};

// With 2 x 2 sampling an iMCU is 16 x 16 pixels. Then 37 x 23 leaves 5 columns and 7 rows over, 48
// x 32 is exactly 3 by 2, 10 x 10 has no whole iMCU, and 70 x 9 has four across but none down.
struct Size
{
    int width, height;
};

// Not whole iMCUs in either direction, whole iMCUs for every sampling, narrower than one iMCU.
const Size kSizes[] = {{37, 23}, {48, 32}, {10, 10}, {70, 9}};

// jpegtran's results for every code, trimmed, with "-copy all" (all: true) and "-copy none",
// made in one shell to keep the number of processes down.
void JpegtranAllCodes(const std::string& input, std::string all[8], std::string none[8])
{
    // Makes the shell stop at the first jpegtran that fails. Without it the status would be that
    // of the last command alone, and an earlier failure would go unnoticed.
    std::string script = "set -e";
    // Builds sixteen commands whose outputs are named after the input, such as ".all5" and
    // ".none5"; the loop at the end reads them back by the same names.
    for (JpegTransform code = 0; code <= 7; ++code)
        for (const char* copy : {"all", "none"})
            script += "; jpegtran -copy " + std::string(copy) + " -trim " + JpegtranSwitch(code) +
                      " -outfile " + fmt_test::Quote(input + "." + copy + std::to_string(code)) + " " +
                      fmt_test::Quote(input);
    int status = -1;
    RunCommand(script, &status);
    // ASSERT macros need a void function and leave just this one. The caller carries on with empty
    // strings, which is why the tests assert that an expected result is not empty where that
    // matters.
    ASSERT_EQ(status, 0);
    for (JpegTransform code = 0; code <= 7; ++code)
    {
        all[code] = ReadFile(input + ".all" + std::to_string(code));
        none[code] = ReadFile(input + ".none" + std::to_string(code));
    }
}

// Carries the source kind as its parameter; there is no shared state to set up.
class JpegTransformCodes : public ::testing::TestWithParam<SourceKind>
{
};

// Runs each size and code twice: through the file transform against "-copy all", and through the
// in-memory transform against "-copy none". The source file is made once per size and stays
// unchanged.
TEST_P(JpegTransformCodes, MatchJpegtranPixelsAndBytes)
{
    REQUIRE_JPEG_TOOLS();
    const SourceKind& kind = GetParam();
    const std::string dir = testenv::MakeScratchDir("codes");
    // Counts the combinations really compared, so a wrong skip in the loop cannot make the test
    // pass with nothing checked.
    int cases = 0;
    // Iterating by reference matters: the skip below compares the element's address with the start
    // of kSizes, and a copy would have an address of its own.
    for (const Size& size : kSizes)
    {
        // The scan structure does not depend on the size: one size is enough for it.
        if (kind.extraScans && &size != kSizes)
            continue;
        const std::string name =
            std::string(kind.name) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::string input = MakeJpeg(dir, name, size.width, size.height, kind.cjpegArgs);
        const std::string original = ReadFile(input);
        ASSERT_FALSE(original.empty());
        std::string expectedAll[8], expectedNone[8];
        JpegtranAllCodes(input, expectedAll, expectedNone);
        for (JpegTransform code = 0; code <= 7; ++code)
        {
            SCOPED_TRACE(name + " code " + std::to_string(code));
            // The file transform copies every marker, as "-copy all" does.
            const std::string& expected = expectedAll[code];
            ASSERT_FALSE(expected.empty());
            const std::string ours = TransformCopy(input, code);
            ASSERT_FALSE(ours.empty());
            // Both use the library's defaults after copying the critical parameters, so the
            // files are the same byte for byte; the pixels are compared where they are not.
            EXPECT_TRUE(SameBytes(ours, expected));
            // Decoding starts two more processes, so it is done just after a mismatch, to tell a
            // difference in coding from a difference in the picture.
            if (ours != expected)
            {
                const std::string expectedPixels = Decode(expected);
                ASSERT_FALSE(expectedPixels.empty());
                EXPECT_TRUE(SameBytes(Decode(ours), expectedPixels)) << "decoded pixels";
            }
            // The in-memory transform copies no marker, as "-copy none" does.
            EXPECT_TRUE(SameBytes(TransformBytes(original, code), expectedNone[code]));
            ++cases;
        }
    }
    // Eight for a kind limited to one size, 4 * 8 = 32 for the others.
    EXPECT_EQ(cases, (kind.extraScans ? 1 : int(std::size(kSizes))) * 8);
}

// The name generator puts the kind into the test name, such as "420progressive", instead of a bare
// index.
INSTANTIATE_TEST_SUITE_P(Sources, JpegTransformCodes, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<SourceKind>& info)
                         { return std::string(info.param.name); });

// Drives the transform steps by hand, because neither TransformJpegFileInPlace nor
// JpegLosslessTransform takes an option for greyscale. The order of the libjpeg calls is part of
// what has to be kept when this is changed.
TEST(JpegTransformTest, ForcedGreyscaleMatchesJpegtran)
{
    REQUIRE_JPEG_TOOLS();
    const std::string dir = testenv::MakeScratchDir("grey");
    for (const char* args : {"-sample 2x2", "-sample 1x1", "-grayscale"})
    {
        const std::string input = MakeJpeg(dir, std::string("g") + args[9], 37, 23, args);
        const std::string original = ReadFile(input);
        for (JpegTransform code : {JpegTransformNone, JpegFlipHorizontal, JpegRotate90, JpegTransverse})
        {
            SCOPED_TRACE(std::string(args) + " code " + std::to_string(code));
            const std::string expected = Jpegtran(input, code, "none", "-grayscale");
            ASSERT_FALSE(expected.empty());
            // The same steps as the in-memory transform, with the greyscale option.
            jpeg_decompress_struct src;
            jpeg_compress_struct dst;
            jpeg_error_mgr err;
            // Both objects share one error manager. The standard one ends the process on a fatal
            // libjpeg error, so such an error would stop the whole test program rather than fail
            // one case.
            src.err = jpeg_std_error(&err);
            dst.err = &err;
            jpeg_create_decompress(&src);
            jpeg_create_compress(&dst);
            // A null pointer with length zero makes libjpeg allocate the output buffer itself. It
            // grows with malloc and belongs to the caller, hence the free below.
            unsigned char* out = nullptr;
            unsigned long outLength = 0;
            jpeg_mem_src(&src, reinterpret_cast<const unsigned char*>(original.data()), original.size());
            jpeg_mem_dest(&dst, &out, &outLength);
            JpegTransformOptions options;
            options.transform = code;
            options.forceGreyscale = true;
            // Must come before the header is read, because libjpeg meets the markers during that
            // call and has to know by then which ones to save.
            JpegCopyMarkersSetup(&src, MarkerCopyNone);
            jpeg_read_header(&src, TRUE);
            // The workspace arrays must be requested between the header and
            // jpeg_read_coefficients: their size depends on the header, and that later call
            // allocates all the virtual arrays requested so far.
            JpegTransformRequestWorkspace(&src, options);
            jvirt_barray_ptr* srcArrays = jpeg_read_coefficients(&src);
            // Copies size, sampling and quantisation from the source first; the adjusting call
            // after it then changes the destination for the turn. In the reverse order the copy
            // would overwrite those changes.
            jpeg_copy_critical_parameters(&src, &dst);
            jvirt_barray_ptr* dstArrays = JpegTransformAdjustParameters(&src, &dst, srcArrays, options);
            // Writes the start of the file and remembers the arrays, but codes no coefficients
            // yet. Saved markers can therefore still follow, and the arrays may be filled by the
            // transform afterwards.
            jpeg_write_coefficients(&dst, dstArrays);
            JpegCopyMarkersExecute(&src, &dst, MarkerCopyNone);
            JpegTransformExecute(&src, &dst, srcArrays, options);
            // The coefficients are entropy-coded here, so the transform must have filled the
            // arrays by now. The buffer pointer and its length are final once this returns.
            jpeg_finish_compress(&dst);
            jpeg_destroy_compress(&dst);
            jpeg_destroy_decompress(&src);
            const std::string ours(reinterpret_cast<char*>(out), outLength);
            std::free(out);
            // The colour sources start with three components, so a single one shows that the
            // chroma was dropped.
            EXPECT_EQ(ReadFrame(ours).sampling.size(), 1u);
            EXPECT_TRUE(SameBytes(ours, expected));
        }
    }
}

// Checks which edge each transform trims. A partial iMCU can stay at the right or bottom edge but
// cannot move to the left or top, so just the dimensions that get reversed are cut to whole iMCUs.
TEST(JpegTransformTest, SizesAfterTrimming)
{
    REQUIRE_JPEG_TOOLS();
    const std::string dir = testenv::MakeScratchDir("sizes");
    struct Case
    {
        int width, height;
        JpegTransform code;
        int expectedWidth, expectedHeight;
    };
    // With 2 x 2 sampling the step is 16 pixels: 1000 / 16 = 62 whole iMCUs give 992, and 750 / 16
    // = 46 give 736. A turn by 90 degrees reverses the old height, which becomes the width 736,
    // and keeps 1000 as the height. A turn by 270 degrees reverses the old width instead, which
    // gives 750 x 992.
    const Case cases[] = {
        {1024, 768, JpegRotate90, 768, 1024},  // whole iMCUs: nothing trimmed
        {1000, 750, JpegRotate90, 736, 1000},  // the new right edge trimmed to 16-pixel iMCUs
        {1000, 750, JpegTranspose, 750, 1000}, // nothing moves to the other side
        {1000, 750, JpegRotate180, 992, 736},
        {1000, 750, JpegRotate270, 750, 992},
        {1000, 750, JpegTransverse, 736, 992},
        {1000, 750, JpegFlipHorizontal, 992, 750},
        {1000, 750, JpegFlipVertical, 1000, 736},
        {10, 10, JpegFlipHorizontal, 10, 10}, // narrower than one iMCU: kept
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " code " +
                     std::to_string(c.code));
        const std::string input =
            MakeJpeg(dir, "s" + std::to_string(c.width), c.width, c.height, "-sample 2x2 -quality 75");
        const std::string out = TransformCopy(input, c.code);
        ASSERT_FALSE(out.empty());
        const Frame frame = ReadFrame(out);
        EXPECT_EQ(frame.width, c.expectedWidth);
        EXPECT_EQ(frame.height, c.expectedHeight);
        if (c.code == JpegRotate90 || c.code == JpegTranspose)
        {
            // Sampling follows the turn: a 2 x 1 layout would become 1 x 2; 2 x 2 stays.
            ASSERT_EQ(frame.sampling.size(), 3u);
            EXPECT_EQ(frame.sampling[0], std::make_pair(2, 2));
        }
    }
}

// A 10 x 10 picture with 2 x 2 sampling lies within a single partial iMCU of 16 x 16. There is no
// whole iMCU to mirror and trimming would leave nothing, so the flip succeeds and the pixels stay
// as they were.
TEST(JpegTransformTest, NarrowPictureIsNotMirrored)
{
    REQUIRE_JPEG_TOOLS();
    const std::string dir = testenv::MakeScratchDir("narrow");
    const std::string input = MakeJpeg(dir, "n", 10, 10, "-sample 2x2");
    const std::string out = TransformCopy(input, JpegFlipHorizontal);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(SameBytes(Decode(out), Decode(ReadFile(input))));
}

// The first half turn trims the right and bottom edges to whole iMCUs; the second has nothing left
// to trim and puts the rest back. The result must equal the top left part of the original.
TEST(JpegTransformTest, TurningBackGivesTheTrimmedPicture)
{
    REQUIRE_JPEG_TOOLS();
    const std::string dir = testenv::MakeScratchDir("back");
    for (const char* args : {"-sample 2x2", "-sample 2x1", "-grayscale"})
    {
        SCOPED_TRACE(args);
        const std::string input = MakeJpeg(dir, "b", 37, 23, args);
        const std::string original = ReadFile(input);
        // Turns the source file itself, so its original bytes had to be read before.
        ASSERT_TRUE(TransformJpegFileInPlace(GString(input.c_str()), JpegRotate180));
        ASSERT_TRUE(TransformJpegFileInPlace(GString(input.c_str()), JpegRotate180));
        const std::string twice = ReadFile(input);
        const Frame frame = ReadFrame(twice);
        const Frame before = ReadFrame(original);
        // An iMCU is 8 pixels times the sampling factor of the first component, which has the
        // largest factors in these files: 16 x 16, 16 x 8 and 8 x 8. From 37 x 23 all three come
        // to 32 x 16.
        const int mcuWidth = 8 * before.sampling[0].first, mcuHeight = 8 * before.sampling[0].second;
        EXPECT_EQ(frame.width, 37 / mcuWidth * mcuWidth);
        EXPECT_EQ(frame.height, 23 / mcuHeight * mcuHeight);
        // Without smoothing, each decoded pixel depends only on its own blocks: the top left of the
        // original decodes to the same pixels.
        const std::string turned = Decode(twice, "-nosmooth");
        const std::string whole = Decode(original, "-nosmooth");
        // djpeg writes a PGM with one byte per pixel for a grey JPEG and a PPM with three for a
        // colour one.
        const int channels = std::string(args) == "-grayscale" ? 1 : 3;
        // The pixels are the last part of a PNM file, so the header length is whatever remains in
        // front of them, without parsing its text.
        const size_t headerTurned = turned.size() - size_t(frame.width) * frame.height * channels;
        const size_t headerWhole = whole.size() - size_t(37) * 23 * channels;
        // The rows have different strides: in colour a turned row has 32 * 3 = 96 bytes and an
        // original row 37 * 3 = 111, of which the first 96 are compared.
        for (int y = 0; y < frame.height; ++y)
            ASSERT_TRUE(SameBytes(
                turned.substr(headerTurned + size_t(y) * frame.width * channels,
                              size_t(frame.width) * channels),
                whole.substr(headerWhole + size_t(y) * 37 * channels, size_t(frame.width) * channels)))
                << "row " << y;
    }
}

// Both 64 and 48 are multiples of the 16-pixel iMCU, so none of the four turns trims anything.
// Coefficients are moved and change sign but are not quantised again, so even the file bytes must
// come back.
TEST(JpegTransformTest, FourQuarterTurnsGiveBackTheSameFile)
{
    REQUIRE_JPEG_TOOLS();
    const std::string dir = testenv::MakeScratchDir("quarter");
    const std::string input = MakeJpeg(dir, "q", 64, 48, "-sample 2x2 -quality 80");
    const std::string original = ReadFile(input);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(TransformJpegFileInPlace(GString(input.c_str()), JpegRotate90));
    EXPECT_TRUE(SameBytes(ReadFile(input), original));
}

// ----- markers and EXIF ---------------------------------------------------------------------

// A hand-made EXIF block (APP1 data: "Exif", two zero bytes, TIFF data) with IFD0 pointing to an
// Exif directory holding the picture size as SHORTs, and IFD1 naming the thumbnail.
struct ExifSpec
{
    // Selects the "MM" byte order instead of "II".
    bool bigEndian = false;
    // The height is ignored when singleEntry is set, since its entry is then not written.
    int width = 0, height = 0;
    bool singleEntry = false; // the Exif directory holds only the width
    std::string thumbnail;
};

// Appends TIFF numbers to a string in the chosen byte order. The writer holds no position:
// ExifData works out the offsets beforehand, so the appends have to follow its layout exactly.
class TiffWriter
{
  public:
    explicit TiffWriter(bool big) : m_big(big) {}
    void U16(std::string& s, unsigned v) const
    {
        if (m_big)
            s += {char(v >> 8), char(v)};
        else
            s += {char(v), char(v >> 8)};
    }
    void U32(std::string& s, uint32_t v) const
    {
        // The two halves are swapped here and the bytes within each half in U16, which together
        // gives the full 32-bit order.
        if (m_big)
        {
            U16(s, v >> 16);
            U16(s, v & 0xffff);
        }
        else
        {
            U16(s, v & 0xffff);
            U16(s, v >> 16);
        }
    }
    // Writes one directory entry of 12 bytes: tag, type, a count of one and the value field.
    void Entry(std::string& s, unsigned tag, unsigned type, uint32_t value) const
    {
        U16(s, tag);
        U16(s, type);
        U32(s, 1);
        // Type 3 is SHORT, which fills the first two bytes of the four-byte field in either byte
        // order. In big-endian form 37 is 00 25 00 00; written as a 32-bit number it would be 00
        // 00 00 25 and read back as 0.
        if (type == 3)
        {
            U16(s, value);
            U16(s, 0);
        }
        else
            U32(s, value);
    }

  private:
    bool m_big;
};

// Builds the block in one pass, with the offsets computed first. They count from the byte order
// mark, not from the "Exif" prefix that is put in front at the end.
std::string ExifData(const ExifSpec& spec)
{
    const TiffWriter w(spec.bigEndian);
    const int exifEntries = spec.singleEntry ? 1 : 3;
    // The TIFF header takes 8 bytes, and a directory takes 2 for its count, 12 per entry and 4 for
    // the link to the next one. IFD0 is thus at 8 and the Exif directory at 8 + 2 + 12 + 4 = 26.
    const uint32_t ifd0 = 8, exifIfd = ifd0 + 2 + 12 + 4;
    // With three Exif entries IFD1 is at 26 + 2 + 36 + 4 = 68 and the thumbnail at 68 + 2 + 36 + 4
    // = 110. With a single entry they are at 44 and 86.
    const uint32_t ifd1 = exifIfd + 2 + 12 * exifEntries + 4;
    const uint32_t thumbnailAt = ifd1 + 2 + 3 * 12 + 4;
    std::string t = spec.bigEndian ? "MM" : "II";
    w.U16(t, 42);
    w.U32(t, ifd0);
    w.U16(t, 1);
    // Tag 34665 holds the offset of the Exif directory, as a LONG (type 4).
    w.Entry(t, 34665, 4, exifIfd);
    // The link after the entries of IFD0 leads to IFD1, where the thumbnail is described.
    w.U32(t, ifd1);
    w.U16(t, exifEntries);
    // Tags 40962 and 40963 are the picture's width and height. Entries are written in ascending
    // tag order, as TIFF requires.
    w.Entry(t, 40962, 3, spec.width);
    if (!spec.singleEntry)
    {
        w.Entry(t, 40963, 3, spec.height);
        w.Entry(t, 41729, 7, 0x01); // SceneType, after the size
    }
    w.U32(t, 0);
    w.U16(t, 3);
    // Compression 6 marks the thumbnail as a JPEG; tags 513 and 514 give its offset and its length
    // in bytes.
    w.Entry(t, 259, 3, 6);
    w.Entry(t, 513, 4, thumbnailAt);
    w.Entry(t, 514, 4, uint32_t(spec.thumbnail.size()));
    w.U32(t, 0);
    // The explicit length 6 keeps the two zero bytes; without it the string would end after
    // "Exif".
    return std::string("Exif\0\0", 6) + t + spec.thumbnail;
}

// The file with its JFIF APP0 replaced by an APP1 of the data, as cameras write them.
std::string WithApp1(const std::string& jpeg, const std::string& data)
{
    const std::vector<Segment> segments = Segments(jpeg);
    // Position where the remaining segments begin. With a usual JFIF segment of 14 payload bytes
    // it is 2 + 4 + 14 = 20; without one, everything after the start-of-image marker is kept.
    size_t skip = 2;
    if (!segments.empty() && segments[0].marker == 0xe0)
        skip += 4 + segments[0].data.size();
    // The field counts its own two bytes and has 16 bits, so the data may hold at most 65533
    // bytes. The thumbnails used with it have to stay small enough for that.
    const size_t length = data.size() + 2;
    return jpeg.substr(0, 2) + "\xff\xe1" + char(length >> 8) + char(length & 0xff) + data +
           jpeg.substr(skip);
}

// What the test reads back from an EXIF block: every entry of the Exif directory and of IFD1.
struct ExifEntry
{
    unsigned type = 0, count = 0;
    uint32_t value = 0;
};

struct ExifRead
{
    // Entries by tag. A tag that is missing stays missing, so tests ask count() before at(), which
    // would throw.
    std::map<unsigned, ExifEntry> exif, ifd1;
    // Starts at the byte order mark, so offsets from the entries index it directly.
    std::string tiff;
    bool big = false;
};

// Parses the block independently of the code under test. It follows IFD0 to the Exif directory
// through tag 34665 and to IFD1 through the link behind the entries.
ExifRead ReadExif(const std::string& app1)
{
    ExifRead r;
    // Six bytes of prefix and eight of TIFF header are the least that can be read. Anything
    // shorter, including the empty string App1Data gives for a file without APP1, yields empty
    // maps.
    if (app1.size() < 14)
        return r;
    r.tiff = app1.substr(6);
    r.big = r.tiff[0] == 'M';
    const auto* p = reinterpret_cast<const unsigned char*>(r.tiff.data());
    // Neither reader checks its position; readIfd compares with the size before it uses them.
    auto u16 = [&](size_t at)
    { return r.big ? unsigned(p[at]) << 8 | p[at + 1] : unsigned(p[at + 1]) << 8 | p[at]; };
    auto u32 = [&](size_t at)
    { return r.big ? uint32_t(u16(at)) << 16 | u16(at + 2) : uint32_t(u16(at + 2)) << 16 | u16(at); };
    // Fills the map from the directory at the given offset and returns the offset of the next one,
    // or 0 when there is none or the link lies outside the data.
    auto readIfd = [&](uint32_t at, std::map<unsigned, ExifEntry>& into) -> uint32_t
    {
        if (at + 2 > r.tiff.size())
            return 0;
        const unsigned n = u16(at);
        // Stops before an entry that is not completely inside the data, so a count that is too
        // large does no harm.
        for (unsigned i = 0; i < n && at + 2 + 12 * (i + 1) <= r.tiff.size(); ++i)
        {
            const size_t e = at + 2 + 12 * i;
            ExifEntry entry{u16(e + 2), u32(e + 4), 0};
            // Counterpart of TiffWriter::Entry: a SHORT is in the first two bytes of the value
            // field, other types are taken as 32 bits.
            entry.value = entry.type == 3 ? u16(e + 8) : u32(e + 8);
            into[u16(e)] = entry;
        }
        return at + 2 + 12 * n + 4 <= r.tiff.size() ? u32(at + 2 + 12 * n) : 0;
    };
    std::map<unsigned, ExifEntry> ifd0;
    const uint32_t next = readIfd(u32(4), ifd0);
    if (ifd0.count(34665))
        readIfd(ifd0[34665].value, r.exif);
    if (next)
        readIfd(next, r.ifd1);
    return r;
}

// Returns the payload of the first APP1 segment, including its "Exif" prefix; empty when there is
// none.
std::string App1Data(const std::string& jpeg)
{
    for (const Segment& s : Segments(jpeg))
        if (s.marker == 0xe1)
            return s.data;
    return std::string();
}

// The file without its APP1 segments.
std::string WithoutApp1(const std::string& jpeg)
{
    std::string out = jpeg.substr(0, 2);
    // Runs in step with the list from Segments: each segment takes two marker bytes, two length
    // bytes and its payload. It must advance for skipped segments too.
    size_t i = 2;
    for (const Segment& s : Segments(jpeg))
    {
        if (s.marker == 0xda)
            break;
        if (s.marker != 0xe1)
            out += jpeg.substr(i, 4 + s.data.size());
        i += 4 + s.data.size();
    }
    // From the scan header on, the file is copied as it is.
    return out + jpeg.substr(i);
}

// Covers the size entries, the embedded thumbnail and the length fields for both byte orders and
// the seven real transforms. Picture data is compared with jpegtran after taking APP1 out of both
// files, and the EXIF block is checked entry by entry.
TEST(JpegTransformTest, ExifSizesAndThumbnailFollowTheTransform)
{
    REQUIRE_JPEG_TOOLS();
    const std::string dir = testenv::MakeScratchDir("exif");
    // The thumbnail has another size and seed than the main picture, so turning the wrong one of
    // the two cannot go unnoticed.
    const std::string thumbPath = MakeJpeg(dir, "thumb", 40, 30, "-sample 2x2 -quality 75", 7);
    const std::string thumbnail = ReadFile(thumbPath);
    const std::string plain = ReadFile(MakeJpeg(dir, "main", 37, 23, "-sample 2x2 -quality 90"));
    std::string thumbnailAll[8], expectedThumbnails[8];
    // The "-copy none" results are the expected thumbnails; the others are made along the way and
    // not looked at.
    JpegtranAllCodes(thumbPath, thumbnailAll, expectedThumbnails);
    for (bool big : {false, true})
    {
        ExifSpec spec;
        spec.bigEndian = big;
        spec.width = 37;
        spec.height = 23;
        spec.thumbnail = thumbnail;
        const std::string source = WithApp1(plain, ExifData(spec));
        const std::string sourcePath = dir + (big ? "big.jpg" : "little.jpg");
        ASSERT_TRUE(WriteFile(sourcePath, source));
        std::string expectedAll[8], expectedNone[8];
        JpegtranAllCodes(sourcePath, expectedAll, expectedNone);
        for (JpegTransform code = 1; code <= 7; ++code)
        {
            SCOPED_TRACE(std::string(big ? "big" : "little") + "-endian, code " + std::to_string(code));
            const std::string input = dir + "exif.jpg";
            // Written anew for each code, because the transform replaces it.
            ASSERT_TRUE(WriteFile(input, source));
            const std::string& expected = expectedAll[code];
            ASSERT_TRUE(TransformJpegFileInPlace(GString(input.c_str()), code));
            const std::string out = ReadFile(input);

            EXPECT_FALSE(HasMarker(out, 0xe0)) << "an EXIF file gets no JFIF marker";
            // jpegtran leaves the EXIF block as it was; everything else, the picture data
            // included, is the same byte for byte.
            EXPECT_TRUE(HasMarker(expected, 0xe1));
            EXPECT_TRUE(SameBytes(WithoutApp1(out), WithoutApp1(expected)));
            const Frame frame = ReadFrame(out);
            const ExifRead exif = ReadExif(App1Data(out));
            ASSERT_EQ(exif.big, big);
            ASSERT_TRUE(exif.exif.count(40962) && exif.exif.count(40963));
            // ExifData writes the sizes as SHORT (3), and the transform is expected to turn them
            // into LONG (4) entries with the trimmed size. For code 5 the 37 x 23 picture becomes
            // 16 x 37.
            EXPECT_EQ(exif.exif.at(40962).type, 4u);
            EXPECT_EQ(exif.exif.at(40962).count, 1u);
            EXPECT_EQ(exif.exif.at(40962).value, uint32_t(frame.width));
            EXPECT_EQ(exif.exif.at(40963).type, 4u);
            EXPECT_EQ(exif.exif.at(40963).value, uint32_t(frame.height));
            EXPECT_EQ(exif.exif.at(41729).value, 1u) << "other entries stay";

            // The thumbnail is turned the same way, without markers, as jpegtran turns it.
            const std::string& expectedThumbnail = expectedThumbnails[code];
            ASSERT_TRUE(exif.ifd1.count(513) && exif.ifd1.count(514));
            const ExifEntry length = exif.ifd1.at(514);
            EXPECT_EQ(length.type, 4u);
            EXPECT_EQ(length.value, expectedThumbnail.size());
            // The offset may differ from the one in the source, so it is taken from the rewritten
            // IFD1. It counts from the start of the TIFF data.
            const std::string turned = exif.tiff.substr(exif.ifd1.at(513).value, length.value);
            EXPECT_TRUE(SameBytes(turned, expectedThumbnail));
            // The block ends with the thumbnail: the APP1 length follows its size.
            EXPECT_EQ(App1Data(out).size(), 6 + exif.ifd1.at(513).value + length.value);

            // exiftool, an independent reader, agrees (asked for two codes: it is slow to start).
            if ((code == JpegRotate90 || code == JpegTransverse) && testenv::HaveTool("exiftool"))
            {
                // Three times "-s" prints bare values, one per line, and "-n" leaves them as plain
                // numbers, so the output can be compared as text.
                const std::string tags = RunCommand("exiftool -s -s -s -n -ExifImageWidth -ExifImageHeight "
                                                    "-ThumbnailLength " +
                                                    fmt_test::Quote(input));
                EXPECT_EQ(tags, std::to_string(frame.width) + "\n" + std::to_string(frame.height) + "\n" +
                                    std::to_string(expectedThumbnail.size()) + "\n");
                EXPECT_TRUE(SameBytes(RunCommand("exiftool -b -ThumbnailImage " + fmt_test::Quote(input)),
                                      expectedThumbnail));
            }
        }
    }
}

// With the width entry alone, the expected result is an untouched entry: still a SHORT holding 48,
// although the turned picture is 32 pixels wide.
TEST(JpegTransformTest, ExifWithSingleEntryKeepsItsSize)
{
    REQUIRE_JPEG_TOOLS();
    const std::string dir = testenv::MakeScratchDir("single");
    const std::string plain = ReadFile(MakeJpeg(dir, "main", 48, 32, "-sample 2x2"));
    ExifSpec spec;
    spec.width = 48;
    spec.singleEntry = true;
    spec.thumbnail = ReadFile(MakeJpeg(dir, "thumb", 16, 16, "-sample 2x2", 3));
    const std::string input = dir + "single.jpg";
    ASSERT_TRUE(WriteFile(input, WithApp1(plain, ExifData(spec))));
    ASSERT_TRUE(TransformJpegFileInPlace(GString(input.c_str()), JpegRotate90));
    const ExifRead exif = ReadExif(App1Data(ReadFile(input)));
    ASSERT_TRUE(exif.exif.count(40962));
    EXPECT_EQ(exif.exif.at(40962).type, 3u);
    EXPECT_EQ(exif.exif.at(40962).value, 48u);
}

TEST(JpegTransformTest, DamagedThumbnailStaysAndTheFileIsTransformed)
{
    REQUIRE_JPEG_TOOLS();
    const std::string dir = testenv::MakeScratchDir("damaged");
    const std::string plain = ReadFile(MakeJpeg(dir, "main", 48, 32, "-sample 2x2"));
    ExifSpec spec;
    spec.width = 48;
    spec.height = 32;
    // The table marker is followed by 0x5555 as its length, 21845 bytes, far more than the 60 that
    // exist. The thumbnail therefore cannot be decoded, while the main picture can.
    spec.thumbnail = std::string("\xff\xd8\xff\xdb", 4) + std::string(60, '\x55'); // no frame
    const std::string input = dir + "damaged.jpg";
    ASSERT_TRUE(WriteFile(input, WithApp1(plain, ExifData(spec))));
    // Has to run before the in-place transform, which overwrites the input both of them read.
    const std::string expected = Jpegtran(input, JpegRotate270, "all");
    ASSERT_TRUE(TransformJpegFileInPlace(GString(input.c_str()), JpegRotate270));
    const std::string out = ReadFile(input);
    EXPECT_TRUE(SameBytes(Decode(out), Decode(expected))) << "decoded pixels";
    const ExifRead exif = ReadExif(App1Data(out));
    // The size entries are still updated: 48 x 32 is whole iMCUs both ways, so it becomes 32 x 48
    // untrimmed.
    EXPECT_EQ(exif.exif.at(40962).value, 32u);
    EXPECT_EQ(exif.exif.at(40963).value, 48u);
    ASSERT_TRUE(exif.ifd1.count(513));
    // Taking everything from the offset to the end also shows that nothing was added after the
    // thumbnail.
    EXPECT_EQ(exif.tiff.substr(exif.ifd1.at(513).value), spec.thumbnail);
    EXPECT_EQ(exif.ifd1.at(514).value, spec.thumbnail.size());
}

TEST(JpegTransformTest, MarkersAreCopiedInOrder)
{
    REQUIRE_JPEG_TOOLS();
    const std::string dir = testenv::MakeScratchDir("markers");
    const std::string plain = ReadFile(MakeJpeg(dir, "m", 32, 32, "-sample 2x2"));
    // After the JFIF marker: a comment, an APP2 and an APP13, which all must come through.
    const std::string extra = std::string("\xff\xfe\x00\x07hello", 9) +
                              std::string("\xff\xe2\x00\x06ICC!", 8) + std::string("\xff\xed\x00\x05xyz", 7);
    // Start-of-image marker (2), APP0 marker (2) and the 16 bytes its length field covers. In the
    // segments above, each length counts itself too: "hello" has 5 bytes and the field says 7.
    // Text placed directly after a hex escape must not begin with a hex digit, or the compiler
    // would read it as part of the escape.
    const size_t afterJfif = 2 + 2 + 16;
    const std::string input = dir + "markers.jpg";
    WriteFile(input, plain.substr(0, afterJfif) + extra + plain.substr(afterJfif));
    const std::string expected = Jpegtran(input, JpegRotate90, "all");
    ASSERT_TRUE(TransformJpegFileInPlace(GString(input.c_str()), JpegRotate90));
    const std::string out = ReadFile(input);
    EXPECT_TRUE(SameBytes(out, expected));
    // Just the four markers of interest are collected; tables and frame header in between depend
    // on the coder.
    std::vector<int> order;
    for (const Segment& s : Segments(out))
        if (s.marker == 0xe0 || s.marker == 0xfe || s.marker == 0xe2 || s.marker == 0xed)
            order.push_back(s.marker);
    EXPECT_EQ(order, (std::vector<int>{0xe0, 0xfe, 0xe2, 0xed}));
}

// ----- the in-place transform's failure paths ------------------------------------------------

struct Folder
{
    // The scratch folder, the path of the photo in it and the photo's bytes before any test
    // touched it.
    std::string dir, photo, original;
};

// Leaves a folder holding the photo and nothing else, so tests can compare the complete listing
// afterwards. The source files made by cjpeg are removed for that reason.
Folder PrepareFolder(const std::string& hint, const std::string& name = "photo.jpg", int width = 37,
                     int height = 23)
{
    Folder f;
    f.dir = testenv::MakeScratchDir(hint);
    const std::string made = MakeJpeg(f.dir, "source", width, height, "-sample 2x2");
    f.original = ReadFile(made);
    unlink(made.c_str());
    unlink((f.dir + "source.ppm").c_str());
    f.photo = f.dir + name;
    WriteFile(f.photo, f.original);
    return f;
}

// Runs the transform in a child process after limit() took some of its powers; the transform's
// result (1 or 0), or 2 when limit() failed.
int TransformInChild(const std::string& path, JpegTransform code, const std::function<bool()>& limit)
{
    // Lowered limits and dropped capabilities cannot always be taken back, so they are applied in
    // a child and end with it; the test process keeps its own.
    testenv::ForkedChild child(
        [&]() -> int
        {
            if (!limit())
                return 2;
            return TransformJpegFileInPlace(GString(path.c_str()), code) ? 1 : 0;
        },
        false);
    return child.Result();
}

// Drops the powers that let an administrator write anywhere, so folder permissions count.
bool DropFileCapabilities()
{
    // Process id 0 means the caller itself. Version 3 of the interface uses two 32-bit words per
    // set, hence the array of two below.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Reads the present sets first and clears three bits, leaving other capabilities alone. The
    // word is cap / 32 and the bit cap % 32: CAP_DAC_OVERRIDE is 1, so bit 1 of word 0. Clearing
    // the effective set is enough, since the kernel checks that one.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

TEST(JpegTransformInPlaceTest, ReplacesTheFileAndLeavesNothingElse)
{
    REQUIRE_JPEG_TOOLS();
    Folder f = PrepareFolder("replace");
    chmod(f.photo.c_str(), 0640);
    const std::string expected = Jpegtran(f.photo, JpegRotate90, "all");
    // The reference result lies in the same folder and would otherwise show up in the listing
    // below.
    unlink((f.photo + ".jpegtran.jpg").c_str());
    ASSERT_TRUE(TransformJpegFileInPlace(GString(f.photo.c_str()), JpegRotate90));
    EXPECT_TRUE(SameBytes(ReadFile(f.photo), expected));
    EXPECT_EQ(ListFolder(f.dir), std::set<std::string>{"photo.jpg"});
    struct stat info;
    ASSERT_EQ(stat(f.photo.c_str(), &info), 0);
    // The mask removes the file type bits that stat returns together with the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the permissions stay";
}

// The last character of the path is replaced by "~", or by "_" where it already is "~", so the
// result always differs from the photo's own name. An empty path stays empty.
TEST(JpegTransformInPlaceTest, TemporaryName)
{
    EXPECT_EQ(JpegInPlaceTemporaryPath("/a/photo.jpg"), "/a/photo.jp~");
    EXPECT_EQ(JpegInPlaceTemporaryPath("/a/photo.jp~"), "/a/photo.jp_");
    EXPECT_EQ(JpegInPlaceTemporaryPath("x"), "~");
    EXPECT_EQ(JpegInPlaceTemporaryPath(""), "");
}

// The name the transform would pick for its temporary file is already taken by something else. The
// transform must still succeed, and the other file must keep its contents. The second name covers
// the "_" variant.
TEST(JpegTransformInPlaceTest, UnrelatedFileOfTheTemporaryNameIsKept)
{
    REQUIRE_JPEG_TOOLS();
    for (const char* name : {"photo.jpg", "photo.jp~"})
    {
        SCOPED_TRACE(name);
        Folder f = PrepareFolder("occupied", name);
        const std::string other = JpegInPlaceTemporaryPath(GString(f.photo.c_str())).GetData();
        ASSERT_TRUE(WriteFile(other, "somebody's notes"));
        ASSERT_TRUE(TransformJpegFileInPlace(GString(f.photo.c_str()), JpegRotate180));
        EXPECT_EQ(ReadFile(other), "somebody's notes");
        EXPECT_NE(ReadFile(f.photo), f.original);
        // Photo and notes: a temporary file under some other name would be a third entry.
        EXPECT_EQ(ListFolder(f.dir).size(), 2u);
    }
}

TEST(JpegTransformInPlaceTest, SymbolicLinkStaysALink)
{
    REQUIRE_JPEG_TOOLS();
    Folder f = PrepareFolder("link");
    const std::string link = f.dir + "link.jpg";
    // The target is relative, so it is resolved from the link's own folder.
    ASSERT_EQ(symlink("photo.jpg", link.c_str()), 0);
    ASSERT_TRUE(TransformJpegFileInPlace(GString(link.c_str()), JpegFlipVertical));
    struct stat info;
    // lstat describes the link itself; stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(ReadFile(f.photo), f.original);
    EXPECT_EQ(ListFolder(f.dir), (std::set<std::string>{"link.jpg", "photo.jpg"}));
}

// Each failure keeps the original byte for byte and leaves no new file.
TEST(JpegTransformInPlaceTest, FailuresKeepTheOriginal)
{
    REQUIRE_JPEG_TOOLS();
    struct Case
    {
        const char* name;
        // Spoils the folder or the file; returns the bytes the photo must keep.
        std::string (*spoil)(Folder& f);
    };
    const Case cases[] = {
        {"truncated",
         [](Folder& f)
         {
             // Cutting the file in half leaves the headers in place but ends the scan data early.
             const std::string half = f.original.substr(0, f.original.size() / 2);
             WriteFile(f.photo, half);
             return half;
         }},
        {"corrupt scan data",
         [](Folder& f)
         {
             std::string bad = f.original;
             // Overwrites 40 bytes near the end and keeps the last 20, so the headers and the
             // end-of-image marker stay valid and the damage shows up just while the scan is
             // decoded.
             for (size_t i = bad.size() - 60; i < bad.size() - 20; ++i)
                 bad[i] = char(0xff);
             WriteFile(f.photo, bad);
             return bad;
         }},
        {"not a JPEG",
         [](Folder& f)
         {
             const std::string ppm = Ppm(8, 8);
             WriteFile(f.photo, ppm);
             return ppm;
         }},
        {"empty",
         [](Folder& f)
         {
             WriteFile(f.photo, "");
             return std::string();
         }},
        {"read-only file",
         [](Folder& f)
         {
             chmod(f.photo.c_str(), 0444);
             return f.original;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so what one spoils does not reach the next.
        Folder f = PrepareFolder("fail");
        const std::string keep = c.spoil(f);
        EXPECT_FALSE(TransformJpegFileInPlace(GString(f.photo.c_str()), JpegRotate90));
        EXPECT_TRUE(SameBytes(ReadFile(f.photo), keep));
        EXPECT_EQ(ListFolder(f.dir), std::set<std::string>{"photo.jpg"});
    }
    // Also an empty path, a file that does not exist and a folder instead of a file: each is
    // refused, and nothing is created in the folder.
    EXPECT_FALSE(TransformJpegFileInPlace(GString(""), JpegRotate90));
    const std::string dir = testenv::MakeScratchDir("missing");
    EXPECT_FALSE(TransformJpegFileInPlace(GString((dir + "nothing.jpg").c_str()), JpegRotate90));
    EXPECT_FALSE(TransformJpegFileInPlace(GString(dir.c_str()), JpegRotate90));
    EXPECT_TRUE(ListFolder(dir).empty());
}

TEST(JpegTransformInPlaceTest, UnwritableFolderKeepsTheOriginal)
{
    REQUIRE_JPEG_TOOLS();
    Folder f = PrepareFolder("readonly");
    // Read and search permission stay, so the photo can be opened, but no file can be created or
    // renamed in the folder.
    ASSERT_EQ(chmod(f.dir.c_str(), 0555), 0);
    const std::string probe = f.dir + "probe";
    const int result = TransformInChild(f.photo, JpegRotate90,
                                        [&probe]
                                        {
                                            // An administrator writes anywhere unless these powers are given
                                            // up.
                                            if (geteuid() == 0 && !DropFileCapabilities())
                                                return false;
                                            // The folder must really be closed now.
                                            const int fd =
                                                open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                                            // The probe file could be created, so the folder is
                                            // not closed to this process after all. It is removed
                                            // again, and the child reports 2.
                                            if (fd >= 0)
                                            {
                                                close(fd);
                                                unlink(probe.c_str());
                                                return false;
                                            }
                                            return true;
                                        });
    // Comes before the skip and the checks, so the folder is writable again whichever way the test
    // ends.
    chmod(f.dir.c_str(), 0755);
    if (result == 2)
        GTEST_SKIP() << "cannot close the folder to this process";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(SameBytes(ReadFile(f.photo), f.original));
    EXPECT_EQ(ListFolder(f.dir), std::set<std::string>{"photo.jpg"});
}

TEST(JpegTransformInPlaceTest, DiskFullKeepsTheOriginal)
{
    REQUIRE_JPEG_TOOLS();
    Folder f = PrepareFolder("full", "photo.jpg", 96, 64);
    // Writes beyond 600 bytes fail, as on a full disk; the photo is larger than that.
    ASSERT_GT(f.original.size(), 1200u);
    const int result = TransformInChild(f.photo, JpegRotate90,
                                        []
                                        {
                                            // Exceeding the limit sends SIGXFSZ, which would kill
                                            // the child by default. When it is ignored, the write
                                            // fails with an error the transform can handle.
                                            signal(SIGXFSZ, SIG_IGN);
                                            const rlimit limit{600, 600};
                                            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
                                        });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(SameBytes(ReadFile(f.photo), f.original));
    EXPECT_EQ(ListFolder(f.dir), std::set<std::string>{"photo.jpg"});
}

// ----- the in-memory routines ----------------------------------------------------------------

std::vector<unsigned char> Pixels(uint32_t width, uint32_t height)
{
    // BGRA, four bytes per pixel without row padding. Alpha varies from pixel to pixel, so the
    // tests can tell whether it was kept or replaced.
    std::vector<unsigned char> bgra(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            unsigned char* p = &bgra[(size_t(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(x * 255 / width);
            p[1] = static_cast<unsigned char>(y * 255 / height);
            p[2] = static_cast<unsigned char>((x ^ y) * 8);
            p[3] = static_cast<unsigned char>(x + y);
        }
    return bgra;
}

TEST(JpegMemoryTest, CompressedDataDecodesLikeDjpeg)
{
    REQUIRE_JPEG_TOOLS();
    const uint32_t width = 45, height = 31;
    const std::vector<unsigned char> pixels = Pixels(width, height);
    for (bool progressive : {false, true})
    {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        uint32_t length = 0;
        unsigned char* data =
            CompressToJpegMemory(pixels.data(), width, height, length, 80, progressive, nullptr);
        ASSERT_NE(data, nullptr);
        const std::string jpeg(reinterpret_cast<char*>(data), length);
        // The compressed data comes from malloc and is owned by the caller.
        std::free(data);
        EXPECT_FALSE(HasMarker(jpeg, 0xe0)) << "no JFIF marker";
        EXPECT_TRUE(HasMarker(jpeg, progressive ? 0xc2 : 0xc0));
        const Frame frame = ReadFrame(jpeg);
        EXPECT_EQ(frame.width, int(width));
        EXPECT_EQ(frame.height, int(height));
        // Factors of 1 x 1 for each component mean that the colour is stored at full resolution.
        EXPECT_EQ(frame.sampling, (std::vector<std::pair<int, int>>{{1, 1}, {1, 1}, {1, 1}}));

        // A filler value in all channels: finding it in alpha afterwards proves that decoding did
        // not write there.
        std::vector<unsigned char> target(pixels.size(), 0x77);
        ASSERT_TRUE(DecompressJpegMemory(reinterpret_cast<const unsigned char*>(jpeg.data()), length,
                                         target.data(), width, height));
        const std::string pnm = Decode(jpeg);
        // Takes the pixels from the end of the PPM, which leaves out the header.
        const std::string rgb = pnm.substr(pnm.size() - size_t(width) * height * 3);
        for (size_t i = 0; i < size_t(width) * height; ++i)
        {
            // The target is in blue, green, red order and djpeg's output in red, green, blue, so
            // the indices 0 and 2 are crossed.
            ASSERT_EQ(target[i * 4 + 0], (unsigned char)rgb[i * 3 + 2]) << i;
            ASSERT_EQ(target[i * 4 + 1], (unsigned char)rgb[i * 3 + 1]) << i;
            ASSERT_EQ(target[i * 4 + 2], (unsigned char)rgb[i * 3 + 0]) << i;
            ASSERT_EQ(target[i * 4 + 3], 0x77) << "alpha stays";
        }
        // The quality shows: close to the source.
        int worst = 0;
        // Finds the largest error of a single colour value; alpha, each fourth byte, is left out
        // because JPEG does not store it.
        for (size_t i = 0; i < pixels.size(); ++i)
            if (i % 4 != 3)
                worst = std::max(worst, std::abs(int(target[i]) - int(pixels[i])));
        EXPECT_LT(worst, 64);
    }
}

TEST(JpegMemoryTest, GreyDataFillsAllThreeChannels)
{
    REQUIRE_JPEG_TOOLS();
    const std::string dir = testenv::MakeScratchDir("greymem");
    const std::string jpeg = ReadFile(MakeJpeg(dir, "g", 20, 12, "-grayscale"));
    std::vector<unsigned char> target(20 * 12 * 4, 0x33);
    ASSERT_TRUE(DecompressJpegMemory(reinterpret_cast<const unsigned char*>(jpeg.data()),
                                     uint32_t(jpeg.size()), target.data(), 20, 12));
    const std::string pgm = Decode(jpeg);
    const std::string grey = pgm.substr(pgm.size() - 20 * 12);
    for (size_t i = 0; i < 20 * 12; ++i)
    {
        ASSERT_EQ(target[i * 4], (unsigned char)grey[i]);
        ASSERT_EQ(target[i * 4 + 1], (unsigned char)grey[i]);
        ASSERT_EQ(target[i * 4 + 2], (unsigned char)grey[i]);
        ASSERT_EQ(target[i * 4 + 3], 0x33);
    }
    // A target of another size is not written.
    std::vector<unsigned char> small(10 * 12 * 4, 0);
    // The buffer holds 480 bytes while the 20 x 12 picture needs 960, so the size has to be
    // compared before any row is written.
    EXPECT_FALSE(DecompressJpegMemory(reinterpret_cast<const unsigned char*>(jpeg.data()),
                                      uint32_t(jpeg.size()), small.data(), 10, 12));
    // Damaged data fails.
    EXPECT_FALSE(DecompressJpegMemory(reinterpret_cast<const unsigned char*>("\xff\xd8\xff\xc0\x00\x02"), 6,
                                      target.data(), 20, 12));
}

TEST(JpegMemoryTest, RoundTripKeepsAlphaAndReportsTheSize)
{
    const uint32_t width = 33, height = 17;
    const std::vector<unsigned char> source = Pixels(width, height);
    std::vector<unsigned char> target(source.size(), 0);
    uint32_t length = 0;
    // Compresses and decompresses in one call. The target starts with zero alpha, so matching the
    // source means that the routine carried alpha over itself.
    ASSERT_TRUE(JpegRoundTrip(source.data(), target.data(), width, height, 90, false, length, nullptr));
    uint32_t direct = 0;
    // Done just for its length: the same pixels and settings must give the size the round trip
    // reports.
    unsigned char* data = CompressToJpegMemory(source.data(), width, height, direct, 90, false, nullptr);
    ASSERT_NE(data, nullptr);
    std::free(data);
    EXPECT_EQ(length, direct);
    for (size_t i = 0; i < size_t(width) * height; ++i)
        ASSERT_EQ(target[i * 4 + 3], source[i * 4 + 3]);
    // A lower quality gives less data.
    uint32_t smaller = 0;
    ASSERT_TRUE(JpegRoundTrip(source.data(), target.data(), width, height, 20, false, smaller, nullptr));
    EXPECT_LT(smaller, length);
}

TEST(JpegMemoryTest, SavedExifBlockGetsTheSizeAndANewThumbnail)
{
    REQUIRE_JPEG_TOOLS();
    struct Case
    {
        // The expected thumbnail fits into 160 x 120, keeps the proportions and is not enlarged:
        // 400 x 300 is scaled by 0.4 to 160 x 120, 300 x 400 by 0.3 to 90 x 120, and 100 x 50
        // stays as it is.
        uint32_t width, height;
        int thumbWidth, thumbHeight;
    };
    for (const Case& c : {Case{400, 300, 160, 120}, Case{300, 400, 90, 120}, Case{100, 50, 100, 50}})
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string dir = testenv::MakeScratchDir("thumbs");
        ExifSpec spec;
        // Deliberately wrong sizes, so the right values found later must come from the compressor.
        spec.width = 1;
        spec.height = 1;
        spec.thumbnail = ReadFile(MakeJpeg(dir, "t", 16, 16, "-sample 2x2"));
        const std::string data = ExifData(spec);
        // The block is laid out like an APP1 segment without its marker: a big-endian length that
        // includes itself, then the data.
        const size_t blockLength = data.size() + 2;
        // Allocated with malloc because the compressor gets the address of the pointer and may
        // exchange the block; whatever it points to afterwards is released with free.
        unsigned char* block = static_cast<unsigned char*>(std::malloc(blockLength));
        block[0] = static_cast<unsigned char>(blockLength >> 8);
        block[1] = static_cast<unsigned char>(blockLength);
        std::memcpy(block + 2, data.data(), data.size());

        const std::vector<unsigned char> pixels = Pixels(c.width, c.height);
        uint32_t length = 0;
        unsigned char* jpegData =
            CompressToJpegMemory(pixels.data(), c.width, c.height, length, 85, false, &block);
        ASSERT_NE(jpegData, nullptr);
        const std::string jpeg(reinterpret_cast<char*>(jpegData), length);
        std::free(jpegData);
        // The length is read again from the block, since a new thumbnail changes it.
        const unsigned newLength = unsigned(block[0]) << 8 | block[1];
        const std::string written = App1Data(jpeg);
        EXPECT_EQ(written, std::string(reinterpret_cast<char*>(block) + 2, newLength - 2))
            << "the block as written";
        std::free(block);

        const ExifRead exif = ReadExif(written);
        EXPECT_EQ(exif.exif.at(40962).value, c.width);
        EXPECT_EQ(exif.exif.at(40963).value, c.height);
        const std::string thumbnail = exif.tiff.substr(exif.ifd1.at(513).value, exif.ifd1.at(514).value);
        const Frame frame = ReadFrame(thumbnail);
        EXPECT_EQ(frame.width, c.thumbWidth);
        EXPECT_EQ(frame.height, c.thumbHeight);
        EXPECT_FALSE(Decode(thumbnail).empty());
    }
}

// Neither zero bytes nor a PPM is a JPEG. Both must give a null pointer, so there is nothing to
// free.
TEST(JpegMemoryTest, LosslessTransformOfDamagedDataGivesNothing)
{
    unsigned long length = 0;
    EXPECT_EQ(JpegLosslessTransform(reinterpret_cast<const unsigned char*>(""), length, JpegRotate90),
              nullptr);
    const std::string notJpeg = Ppm(4, 4);
    length = notJpeg.size();
    EXPECT_EQ(
        JpegLosslessTransform(reinterpret_cast<const unsigned char*>(notJpeg.data()), length, JpegRotate90),
        nullptr);
    // The length is in-out, but a failure leaves it at the input size.
    EXPECT_EQ(length, notJpeg.size());
}
} // namespace
