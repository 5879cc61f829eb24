/*
 * Checks the effect driver from both sides: the earlier tests call RunEffectDriver in this process
 * over a table of two test effects, and the last two start the built program through the shell.
 * SetUp makes a picture and a mask with ImageMagick for each test, the driver writes its result
 * beside them, and ImageMagick turns that file back into raw RGBA bytes. Those bytes are compared
 * with a separately computed inversion or with the bytes of the input. Failing runs are judged by
 * exit code, message text and, for the in-process runs, by no output file existing.
 */
#include "EffectDriver.h"
#include "FxTestFailing.h"
#include "FxTestInvert.h"
#include "OracleTools.h"
#include "PixelMemory.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const char* const kConvert = "convert-im6.q16";
const EffectRegistration kTestEffects[] = {
    {FxTestInvert::kId, &FxTestInvert::Create},
    {FxTestFailing::kId, &FxTestFailing::Create},
};
constexpr int kWidth = 40, kHeight = 30;

// Wraps text in single quotes for the shell. A quote inside cannot be escaped there, so it closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// ImageMagick's 8-bit RGBA bytes of the picture; empty when it cannot read it.
std::string Rgba(const std::string& path)
{
    int status = 0;
    const std::string bytes = testenv::RunCommand(
        std::string(kConvert) + " " + Quote(path) + " -depth 8 rgba:- 2>/dev/null", &status);
    return status == 0 ? bytes : std::string();
}

bool Convert(const std::string& args)
{
    int status = 0;
    testenv::RunCommand(std::string(kConvert) + " " + args + " 2>/dev/null", &status);
    return status == 0;
}

// The largest difference of red, green or blue between two RGBA dumps; 256 when their sizes differ
// or they are empty.
int MaxColourDifference(const std::string& a, const std::string& b)
{
    // 256 is one more than two bytes can differ, so it fails every tolerance; the empty check
    // keeps two unreadable pictures from counting as equal.
    if (a.size() != b.size() || a.empty())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3)
            worst = std::max(worst, std::abs((unsigned char)a[i] - (unsigned char)b[i]));
    return worst;
}

// A PNG whose header claims width x height pixels, followed by no pixel data.
std::string PngHeaderOnly(uint32_t width, uint32_t height)
{
    // Most significant byte first, as PNG stores integers: 100000 becomes 00 01 86 A0.
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // The explicit length 5 keeps the zero bytes, at which a plain C string would end. Width,
    // height and these five make the 13 bytes announced as the chunk length below.
    const std::string chunk = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
    // The CRC covers the chunk type and data but not the length field. It has to match, so that
    // the claimed size is the only odd thing in the header.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : chunk)
    {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + chunk + be32(~crc);
}

// gtest builds a new fixture object for each test, so message streams are not shared between
// tests.
class EffectDriverTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        REQUIRE_TOOLS(kConvert);
        testenv::UsePixelMemory();
        dir = testenv::MakeScratchDir("fxdriver");
        input = dir + "in.png";
        mask = dir + "mask.png";
        // Colours with an alpha ramp from top to bottom, and a grey mask ramp from left to right.
        ASSERT_TRUE(Convert("-size " + Size() +
                            " -seed 7 plasma: \\( +clone -fx j/h \\) -alpha off -compose "
                            "CopyOpacity -composite -depth 8 " +
                            Quote(input)));
        // The gradient runs from top to bottom, so it is made 30 wide and 40 high and then turned,
        // which gives the picture's 40x30.
        ASSERT_TRUE(Convert("-size " + std::to_string(kHeight) + "x" + std::to_string(kWidth) +
                            " gradient: -rotate 90 -depth 8 -colorspace Gray " + Quote(mask)));
        // ExpectedInvert indexes these bytes by kWidth and kHeight, so a picture of another size
        // must stop the test here.
        ASSERT_EQ(Rgba(input).size(), size_t(kWidth * kHeight * 4));
    }

    static std::string Size() { return std::to_string(kWidth) + "x" + std::to_string(kHeight); }

    // Returns the path even when the write fails: gtest's ASSERT macros need a void function, so a
    // failure is only recorded here.
    std::string WriteIni(const std::string& name, const std::string& text)
    {
        const std::string path = dir + name;
        EXPECT_TRUE(testenv::WriteFile(path, text));
        return path;
    }

    int Run(const std::vector<std::string>& args)
    {
        // Emptied before each run, so that a message check cannot match text from an earlier case
        // in a loop.
        out.str("");
        err.str("");
        return RunEffectDriver(args, kTestEffects, out, err);
    }

    std::string dir, input, mask;
    std::ostringstream out, err;
};

// The expected output of the test invert at the given strength: the inverted colours mixed in by
// strength and mask inside the rectangle, the source elsewhere, alpha always the source's.
std::string ExpectedInvert(const std::string& source, const std::string& maskRgba, int strength, int left,
                           int top, int right, int bottom)
{
    std::string expected = source;
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            const size_t at = size_t(y * kWidth + x) * 4;
            // Full weight is 100 * 255 = 25500, and an empty mask counts as 255. With s = 200 and
            // weight 15300 (strength 60, mask 255) the colour is (200 * 10200 + 55 * 15300 +
            // 12750) / 25500 = 113; the 12750 makes the division round to nearest.
            const int weight = strength * (maskRgba.empty() ? 255 : (unsigned char)maskRgba[at]);
            for (int c = 0; c < 3; ++c)
            {
                const int s = (unsigned char)source[at + c];
                expected[at + c] = char((s * (25500 - weight) + (255 - s) * weight + 12750) / 25500);
            }
        }
    }
    return expected;
}

// Index of the first differing byte, or -1.
long FirstDifference(const std::string& a, const std::string& b)
{
    // Different sizes give 0, which need not be a real difference but is still not the -1 the
    // tests expect.
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return long(i);
    return -1;
}

TEST_F(EffectDriverTest, AppliesTheEffectWithParamsMaskAndRectangleInEveryLosslessFormat)
{
    // [Other] comes first and has strength 0, so a driver that ignored the :Invert suffix would
    // leave the picture as it was and fail the comparison.
    const std::string params =
        WriteIni("invert.ini", "[Other]\nStrength=Int[1]:0\n[Invert]\nStrength=Int[1]:60\n");
    const std::string source = Rgba(input);
    const std::string maskRgba = Rgba(mask);
    ASSERT_EQ(maskRgba.size(), source.size());
    // The mask must really be a ramp, else it would not show that its bytes weigh each pixel.
    ASSERT_NE(maskRgba[0], maskRgba[(kWidth - 1) * 4]);
    // The program's TIFF writer keeps no alpha.
    const struct
    {
        const char* extension;
        bool keepsAlpha;
    } formats[] = {{"png", true}, {"tif", false}};
    for (const auto& format : formats)
    {
        SCOPED_TRACE(format.extension);
        const std::string output = dir + "out." + format.extension;
        ASSERT_EQ(Run({"--effect", "57", "--params", params + ":Invert", "--mask", mask, "--rect",
                       "3,4,30,20", input, output}),
                  kDriverOk)
            << err.str();
        // The option takes x, y, width and height while ExpectedInvert takes exclusive right and
        // bottom edges: 3,4,30,20 becomes left 3, top 4, right 33, bottom 24.
        std::string expected = ExpectedInvert(source, maskRgba, 60, 3, 4, 33, 24);
        // A file without alpha is dumped as fully opaque, so alpha is expected as 255 there; for
        // PNG the condition is false at once and the alpha ramp must survive.
        for (size_t i = 3; !format.keepsAlpha && i < expected.size(); i += 4)
            expected[i] = char(255);
        const long diff = FirstDifference(Rgba(output), expected);
        EXPECT_EQ(diff, -1) << "first differing byte " << diff << " (pixel " << diff / 4 << ")";
    }
}

TEST_F(EffectDriverTest, ParamsComeFromTheNamedSectionOrElseTheFirst)
{
    // [Weak] is first and differs from the default of 100, so the case without a section name
    // shows whether the first section was read or the parameters were ignored.
    const std::string params =
        WriteIni("two.ini", "; comment\n[Weak]\nStrength=Int[1]:25\n[Full]\nStrength=Int[1]:100\n");
    const std::string source = Rgba(input);
    struct Case
    {
        std::vector<std::string> extra;
        int strength;
    } cases[] = {
        {{}, 100}, // no params: the effect's defaults
        {{"--params", params}, 25},
        {{"--params", params + ":Full"}, 100},
        {{"--params", params + ":Weak"}, 25},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> args = {"--effect", "57"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(input);
        args.push_back(dir + "out.png");
        SCOPED_TRACE(c.strength);
        ASSERT_EQ(Run(args), kDriverOk) << err.str();
        EXPECT_EQ(FirstDifference(Rgba(dir + "out.png"),
                                  ExpectedInvert(source, "", c.strength, 0, 0, kWidth, kHeight)),
                  -1);
    }
}

TEST_F(EffectDriverTest, BadArgumentsAndUnreadableFilesExitWithTwoAndSayWhy)
{
    const std::string text = WriteIni("text.png", "this is no picture\n");
    const std::string png = testenv::ReadFile(input);
    // The first half of a real PNG still begins like a picture, so here the trouble lies in the
    // missing pixel data and not in recognising the format.
    const std::string cut = dir + "cut.png";
    ASSERT_TRUE(testenv::WriteFile(cut, png.substr(0, png.size() / 2)));
    // At four bytes a pixel this claim would need 40,000,000,000 bytes, while the file itself is
    // tiny; the driver has to refuse it with a message.
    const std::string huge = dir + "huge.png";
    ASSERT_TRUE(testenv::WriteFile(huge, PngHeaderOnly(100000, 100000)));
    const std::string smallMask = dir + "small.png";
    ASSERT_TRUE(Convert("-size 10x10 xc:white " + Quote(smallMask)));
    const std::string noSection = WriteIni("nosection.ini", "Strength=Int[1]:5\n");
    const std::string untyped = WriteIni("untyped.ini", "[Invert]\nStrength=5\n");
    const std::string out = dir + "out.png";
    // Several rows sit just past a limit: id 256 is one more than a byte holds, rectangle
    // 30,0,11,5 ends at column 41 of 40, and 0,1,40,30 ends at row 31 of 30. The width 2147483647
    // is the largest int.
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "--effect is missing"},
        {{"--effect"}, "--effect needs a value"},
        {{"--effect", "x", input, out}, "effect id"},
        {{"--effect", "256", input, out}, "effect id"},
        {{"--effect", "-1", input, out}, "effect id"},
        {{"--effect", "57", input}, "got 1 file"},
        {{"--effect", "57", input, out, out}, "got 3 file"},
        {{"--effect", "57", "--colour", "red", input, out}, "unknown option --colour"},
        {{"--effect", "57", "--rect", "1,2,3", input, out}, "--rect takes"},
        {{"--effect", "57", "--rect", "0,0,0,5", input, out}, "--rect takes"},
        {{"--effect", "57", "--rect", "-1,0,2,2", input, out}, "--rect takes"},
        {{"--effect", "57", "--rect", "1,1,2,2x", input, out}, "--rect takes"},
        {{"--effect", "57", "--rect", "30,0,11,5", input, out}, "does not lie inside"},
        {{"--effect", "57", "--rect", "0,1,40,30", input, out}, "does not lie inside"},
        {{"--effect", "57", "--rect", "0,0,2147483647,1", input, out}, "does not lie inside"},
        {{"--effect", "57", dir + "missing.png", out}, "missing.png: not a readable picture"},
        {{"--effect", "57", text, out}, "text.png: not a readable picture"},
        {{"--effect", "57", cut, out}, "cut.png"},
        {{"--effect", "57", huge, out}, "huge.png: not a readable picture"},
        {{"--effect", "57", "--mask", dir + "nomask.png", input, out}, "nomask.png: not a readable picture"},
        {{"--effect", "57", "--mask", smallMask, input, out}, "the mask is 10x10, the picture 40x30"},
        {{"--effect", "57", "--params", dir + "none.ini", input, out}, "none.ini: cannot be read"},
        {{"--effect", "57", "--params", noSection, input, out}, "no section"},
        {{"--effect", "57", "--params", untyped + ":Other", input, out}, "no parameters in section [Other]"},
        {{"--effect", "57", "--params", untyped, input, out}, "Strength: not a parameter line"},
        {{"--effect", "57", input, dir + "out.xyz"}, "cannot write pictures of that file extension"},
        {{"--effect", "57", input, dir + "no/such/folder/out.png"}, "cannot be written"},
    };
    for (const Case& c : cases)
    {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(Run(c.args), kDriverBadArgument);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        // Nonzero means the file does not exist. The cases share this path, so a file left by one
        // would also fail those after it.
        EXPECT_NE(access(out.c_str(), F_OK), 0) << "an output was written";
    }
}

TEST_F(EffectDriverTest, UnknownAndFailingEffectsExitWithThreeAndWriteNothing)
{
    const std::string raise = WriteIni("raise.ini", "[Failing]\nRaise=Bool[1]:1\n");
    const std::string out = dir + "out.png";
    // 250 and 0 are well-formed ids that no table entry has, so they exit with 3, where 256 and -1
    // exit with 2. Effect 58 fails through its return value 2 by default and through a thrown
    // GExNoMemory once Raise is set.
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--effect", "250", input, out}, "effect 250 is unknown"},
        {{"--effect", "0", input, out}, "effect 0 is unknown"},
        {{"--effect", "58", input, out}, "effect 58 failed (result 2)"},
        {{"--effect", "58", "--params", raise, input, out}, "out of memory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Run(c.args), kDriverEffectFailed);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_NE(access(out.c_str(), F_OK), 0) << "an output was written";
    }
}

TEST_F(EffectDriverTest, HelpPrintsTheUsage)
{
    // No files are given, which would otherwise be a bad argument, so --help has to win over the
    // missing files.
    EXPECT_EQ(Run({"--effect", "57", "--help"}), kDriverOk);
    EXPECT_EQ(out.str().rfind("usage: fxdriver --effect N [--params file.ini[:section]] [--mask mask.png] "
                              "[--rect x,y,w,h] in.png out.png\n",
                              0),
              0u)
        << out.str();
}

// The program itself, over the effects of the library.
TEST_F(EffectDriverTest, TheProgramRunsTheLibraryEffects)
{
    const std::string out = dir + "out.png";
    const std::string program = Quote(FXDRIVER_PATH);
    int status = -1;
    const std::string help = testenv::RunCommand(program + " --help", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(help.rfind("usage: fxdriver --effect N", 0), 0u) << help;

    // Paint renders nothing of its own: the picture comes back as it was.
    testenv::RunCommand(program + " --effect 36 " + Quote(input) + " " + Quote(out), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FirstDifference(Rgba(out), Rgba(input)), -1);

    struct Case
    {
        std::string args;
        int status;
    } cases[] = {
        {"--effect 249 " + Quote(input) + " " + Quote(dir + "unknown.png"), kDriverEffectFailed},
        {"--effect 36 " + Quote(dir + "missing.png") + " " + Quote(dir + "missing-out.png"),
         kDriverBadArgument},
        {"--effect 36", kDriverBadArgument},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args);
        // The order of the redirections matters: stderr goes to the captured stream first, then
        // stdout is dropped. The other way round both would be lost.
        const std::string errors = testenv::RunCommand(program + " " + c.args + " 2>&1 >/dev/null", &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(errors.rfind("fxdriver: ", 0), 0u) << errors;
    }
}

// Pictures pass through the program's own JPEG and TIFF codecs as they would in the program.
TEST_F(EffectDriverTest, TheProgramReadsAndWritesJpegAndTiff)
{
    const std::string program = Quote(FXDRIVER_PATH);
    const std::string jpeg = dir + "in.jpg";
    ASSERT_TRUE(Convert("-size " + Size() + " -seed 7 plasma: -quality 90 " + Quote(jpeg)));
    struct Case
    {
        std::string from, to;
        // JPEG's loss, bounded; decoding is exact (the same decoder as the oracle's).
        int tolerance;
    } cases[] = {
        {jpeg, dir + "jpeg.png", 0},
        {jpeg, dir + "jpeg.tif", 0},
        {dir + "jpeg.png", dir + "png.jpg", 16}, // the opaque picture the first case wrote
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.to);
        int status = -1;
        testenv::RunCommand(program + " --effect 36 " + Quote(c.from) + " " + Quote(c.to), &status);
        // Stops the test at the first failure, since a later case may read this one's output.
        ASSERT_EQ(status, 0);
        EXPECT_LE(MaxColourDifference(Rgba(c.to), Rgba(c.from)), c.tolerance);
    }
}

} // namespace
