// Our codec engine: the information files it reads, and what the bridge answers with it.
#include "BridgeAllocator.h"
#include "BridgeImage.h"
#include "BridgeObject.h"
#include "BridgeTestSupport.h"
#include "JpxCodecEngine.h"
#include "JpxSidecar.h"

#include "ScopedEnv.h"
#include "TestEnv.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace bridgetest;

namespace
{

// A picture file whose information file holds text (no information file when text is null).
std::string PictureWith(const char* text, const std::string& title = "photo.jpg")
{
    // Just the information file is ever written. The picture's name is enough, because its pixels
    // are handed to the bridge as a block.
    std::string folder = testenv::MakeScratchDir("pictures");
    std::string picture = folder + title;
    if (text)
    {
        // EXPECT instead of ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(testenv::WriteFile(JpxSidecar::PathFor(picture), text));
    }
    return picture;
}

// TearDown runs after the test body, when its ScopedBridge objects are gone, so a block still live
// here was leaked by the engine or the bridge.
class JpxCodec : public ::testing::Test
{
  protected:
    void TearDown() override { EXPECT_EQ(listener.live, 0); }

    // Our engine, whatever the environment says.
    testenv::ScopedEnv codec{"BROVISTA_JPX_CODEC", nullptr};
    CountingListener listener;
};

// Pixel n of the test picture: blue n, green n + 100, red 50, alpha 7.
std::string NumberedPixels(int32_t width, int32_t height)
{
    // Each pixel names its own source position, so a test can read from the result where a pixel
    // came from. Alpha 7 differs from the 255 expected in results, which shows that the source's
    // alpha is not passed on. Numbers must stay below 156 for green not to wrap.
    std::string pixels;
    for (int32_t i = 0; i < width * height; ++i)
        pixels += {char(i), char(i + 100), char(50), char(7)};
    return pixels;
}

} // namespace

TEST_F(JpxCodec, QuarterTurnOfAJpegSizedPicture)
{
    std::string picture = PictureWith("Brovista JPX 1\nrotate 90\n");
    ScopedBridge bridge(&listener);
    int32_t flag = 0;
    ASSERT_TRUE(bridge->HasJpxInfo(picture.c_str(), &flag));
    EXPECT_EQ(flag, 1);
    int32_t width = 640, height = 480;
    ASSERT_TRUE(bridge->GetJpxSize(picture.c_str(), &width, &height));
    // GetJpxSize takes the picture's size in and answers the result's size in the same variables;
    // a quarter turn exchanges them.
    EXPECT_EQ(width, 480);
    EXPECT_EQ(height, 640);

    std::string source = PixelsOf(640, 480, 11), target(size_t(480) * 640 * 4, '\0');
    ASSERT_TRUE(bridge->ApplyJpx(picture.c_str(), 1, 640, 480, source.data(), 480, 640, target.data()));
    // Target row ty is source column ty, read from the bottom. Target pixel (0, 0) comes from
    // source column 0, row 479, and target pixel (479, 0) from source column 0, row 0.
    for (int32_t ty = 0; ty < 640; ++ty)
        for (int32_t tx = 0; tx < 480; ++tx)
        {
            // Clockwise: the target's top row is the source's left column read upwards.
            const size_t s = (size_t(479 - tx) * 640 + size_t(ty)) * 4,
                         t = (size_t(ty) * 480 + size_t(tx)) * 4;
            // Three bytes are compared, since alpha is replaced and checked separately.
            ASSERT_EQ(std::memcmp(&source[s], &target[t], 3), 0) << tx << "," << ty;
            ASSERT_EQ(uint8_t(target[t + 3]), 255);
        }
}

TEST_F(JpxCodec, WithoutInformationTheFlagIsZeroAndTheOtherQuestionsFail)
{
    // The ways to have no usable information: no file, an empty one, another version in the first
    // line, no such line, an angle that is no quarter turn, and a crop with three numbers instead
    // of four.
    for (const char* text : {static_cast<const char*>(nullptr), "", "Brovista JPX 2\n", "rotate 90\n",
                             "Brovista JPX 1\nrotate 45\n", "Brovista JPX 1\ncrop 1 2 3\n"})
    {
        SCOPED_TRACE(text ? text : "(no file)");
        std::string picture = PictureWith(text);
        ScopedBridge bridge(&listener);
        // The starting values differ from any answer, so a flag of 0 must have been written, while
        // the size must come through the failed call as it was.
        int32_t flag = 5, width = 10, height = 20;
        // Missing information is an answer and not an error, so this call succeeds.
        ASSERT_TRUE(bridge->HasJpxInfo(picture.c_str(), &flag));
        EXPECT_EQ(flag, 0);
        EXPECT_FALSE(bridge->GetJpxSize(picture.c_str(), &width, &height));
        EXPECT_EQ(width, 10);
        EXPECT_EQ(height, 20);
        // The fill shows whether a failed call wrote into the target.
        std::string source = PixelsOf(10, 20, 1), target(source.size(), 'x');
        EXPECT_FALSE(bridge->ApplyJpx(picture.c_str(), 0, 10, 20, source.data(), 10, 20, target.data()));
        EXPECT_EQ(target, std::string(source.size(), 'x'));
    }
}

// Crop takes left, top, right and bottom, the last two exclusive: 1 1 3 3 keeps columns 1 and 2 of
// rows 1 and 2, pixels 5, 6, 9, 10. A crop that reaches outside (right 5 of 4) or is empty (left
// 2, right 2) is ignored as a whole. The order of work is fixed whatever the order of lines: crop,
// mirror, rotate. In the combined case the crop leaves 0 1 2 / 4 5 6, the mirror makes 2 1 0 / 6 5
// 4, and the turn gives 6 2 / 5 1 / 4 0.
TEST_F(JpxCodec, CropMirrorRotateAndFrameOnASmallPicture)
{
    // The 4 x 3 source is numbered 0 .. 11 row by row; -1 stands for the frame colour 12 34 56.
    const struct
    {
        // The lines after the header. An unknown key such as sharpen, comments, carriage returns
        // and surrounding blanks have no effect.
        const char* lines;
        // With 1 a frame is drawn, with 0 it is left out. The frame is painted over the edge
        // pixels and does not change the size: 1 pixel around 4 x 3 leaves 5 and 6, and 9 pixels
        // cover everything.
        uint8_t option;
        int32_t width, height;
        // Source pixel numbers in the order of the target, row by row; there must be width *
        // height of them.
        std::vector<int> pixels;
    } cases[] = {
        {"crop 1 1 3 3", 0, 2, 2, {5, 6, 9, 10}},
        {"crop 0 0 5 3", 0, 4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"crop 2 1 2 3", 0, 4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"mirror horizontal", 0, 4, 3, {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8}},
        {"mirror vertical", 0, 4, 3, {8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3}},
        {"mirror vertical\nmirror horizontal", 0, 4, 3, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"rotate 90", 0, 3, 4, {8, 4, 0, 9, 5, 1, 10, 6, 2, 11, 7, 3}},
        {"rotate 180", 0, 4, 3, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"rotate 270", 0, 3, 4, {3, 7, 11, 2, 6, 10, 1, 5, 9, 0, 4, 8}},
        {"rotate 90\nmirror horizontal\ncrop 0 0 3 2", 0, 2, 3, {6, 2, 5, 1, 4, 0}},
        {"frame 1 123456", 1, 4, 3, {-1, -1, -1, -1, -1, 5, 6, -1, -1, -1, -1, -1}},
        {"frame 1 123456", 0, 4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"frame 9 123456\nrotate 90", 1, 3, 4, std::vector<int>(12, -1)},
        {"sharpen 3\n# a comment\r\n  mirror horizontal  \r\n",
         0,
         4,
         3,
         {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8}},
    };
    const std::string source = NumberedPixels(4, 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lines);
        // The header line does not have to come first: a comment and an empty line before it are
        // allowed.
        std::string picture =
            PictureWith((std::string("# made by hand\n\nBrovista JPX 1\n") + c.lines + "\n").c_str());
        ScopedBridge bridge(&listener);
        int32_t width = 4, height = 3;
        ASSERT_TRUE(bridge->GetJpxSize(picture.c_str(), &width, &height));
        // The sizes must be right before going on, because the target is allocated from them and
        // the loop below indexes it by the expected pixels.
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        std::string target(size_t(width) * height * 4, '\0');
        ASSERT_TRUE(
            bridge->ApplyJpx(picture.c_str(), c.option, 4, 3, source.data(), width, height, target.data()));
        for (size_t i = 0; i < c.pixels.size(); ++i)
        {
            const int n = c.pixels[i];
            // Bytes run blue, green, red, alpha, while the frame colour is written red first.
            // 123456 is therefore expected as 56 34 12.
            const uint8_t expected[4] = {n < 0 ? uint8_t(0x56) : uint8_t(n),
                                         n < 0 ? uint8_t(0x34) : uint8_t(n + 100),
                                         n < 0 ? uint8_t(0x12) : uint8_t(50), 255};
            EXPECT_EQ(std::memcmp(&target[i * 4], expected, 4), 0) << "pixel " << i << " should be " << n;
        }
    }
}

TEST_F(JpxCodec, IdentityRoundTripsEveryColourByteWithOpaqueAlpha)
{
    // A header without further lines is valid and asks for no change.
    std::string picture = PictureWith("Brovista JPX 1\n");
    // The 24-bit rows in between need 1, 2, 3, 1 and 3 padding bytes for these widths. 4099 pixels
    // take 12297 bytes, rounded up to 12300. A mistake in the row length would shift the second
    // and third rows.
    for (int32_t width : {1, 2, 3, 5, 4099})
    {
        SCOPED_TRACE(width);
        ScopedBridge bridge(&listener);
        // Source alpha is random like the other bytes, so the expected copy has each fourth byte
        // set to 255.
        std::string source = PixelsOf(width, 3, uint32_t(width)), expected = source;
        for (size_t i = 3; i < expected.size(); i += 4)
            expected[i] = char(255);
        std::string target(source.size(), '\0');
        ASSERT_TRUE(bridge->ApplyJpx(picture.c_str(), 1, width, 3, source.data(), width, 3, target.data()));
        EXPECT_EQ(target, expected);
        // The same block as source and target.
        ASSERT_TRUE(bridge->ApplyJpx(picture.c_str(), 1, width, 3, source.data(), width, 3, source.data()));
        // The source itself now holds the result, alpha included, so working in place gives the
        // same as separate blocks.
        EXPECT_EQ(source, expected);
    }
}

TEST(JpxSidecarFile, InformationFileNames)
{
    // The part after the last dot of the file name is replaced, so a.tar.gz keeps its .tar. A dot
    // in a folder's name does not count, and a name without an extension gets one added.
    EXPECT_EQ(JpxSidecar::PathFor("/dir/title.ext"), "/dir/title.jpx");
    EXPECT_EQ(JpxSidecar::PathFor("/dir/a.tar.gz"), "/dir/a.tar.jpx");
    EXPECT_EQ(JpxSidecar::PathFor("/dir.d/title"), "/dir.d/title.jpx");
    EXPECT_EQ(JpxSidecar::PathFor("title.JPG"), "title.jpx");
}

TEST(JpxSidecarFile, KnownKeysWithBadValuesSpoilTheFile)
{
    const struct
    {
        // The header must match letter for letter, so a doubled blank or lower case spoils the
        // file. Unknown keys are ignored, but a known key needs exactly its values: rotate one,
        // crop four, frame a width that is not negative and six hex digits of either case.
        // 99999999999 is beyond the int32_t limit of 2147483647.
        const char* text;
        bool valid;
    } cases[] = {
        {"Brovista JPX 1", true},
        {"\r\n# first a comment\r\n   Brovista JPX 1   \r\nrotate 180\r\n", true},
        {"Brovista  JPX 1\n", false},
        {"brovista jpx 1\n", false},
        {"Brovista JPX 1\nlater-key with any words\n", true},
        {"Brovista JPX 1\nrotate\n", false},
        {"Brovista JPX 1\nrotate 90 180\n", false},
        {"Brovista JPX 1\nrotate -90\n", false},
        {"Brovista JPX 1\ncrop 1 2 3 x\n", false},
        {"Brovista JPX 1\ncrop 1 2 3 4 5\n", false},
        {"Brovista JPX 1\ncrop 1 2 3 99999999999\n", false},
        {"Brovista JPX 1\nmirror diagonal\n", false},
        {"Brovista JPX 1\nframe -1 000000\n", false},
        {"Brovista JPX 1\nframe 2 00000G\n", false},
        {"Brovista JPX 1\nframe 2 0000000\n", false},
        {"Brovista JPX 1\nframe 2 aBcDeF\n", true},
        {"#only comments\n\n", false},
    };
    for (const auto& c : cases)
    {
        // A new object for each text, so nothing read from an earlier one can carry over.
        JpxSidecar sidecar;
        EXPECT_EQ(sidecar.Parse(c.text), c.valid) << c.text;
    }
    JpxSidecar sidecar;
    ASSERT_TRUE(sidecar.Parse("Brovista JPX 1\nframe 2 aBcDeF\ncrop 1 1 3 3\nrotate 270\n"));
    EXPECT_EQ(sidecar.FrameColour(), 0xABCDEFu);
    int32_t width = 0, height = 0;
    // The crop from 1 to 3 leaves 2 x 2 of the 100 x 50 picture, and the turn by 270 exchanges two
    // equal sides.
    sidecar.ResultSize(100, 50, &width, &height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    // A crop beyond the picture is ignored; the turn still exchanges the sides.
    sidecar.ResultSize(2, 50, &width, &height);
    // The crop's right edge 3 lies beyond the width 2, so the full 2 x 50 is turned into 50 x 2.
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 2);
}

// The engine checks what it is handed instead of trusting the caller.
TEST(JpxCodecEngineChecks, RefusesBadTransfersAndBadInput)
{
    // There is no fixture here, so the test attaches the listener and checks live itself at its
    // end.
    CountingListener listener;
    BridgeObject owner;
    owner.AttachListener(&listener);
    std::string picture = PictureWith("Brovista JPX 1\n");
    // No AddRef follows, unlike for the allocator and the input below; the one Release at the end
    // pairs with the creation.
    ICodecEngine* engine = new JpxCodecEngine;
    CodecId session{};
    int32_t extra = 0;
    // The first argument has to be the session kind; another identifier opens nothing.
    EXPECT_EQ(engine->OpenSession(codecids::ImageStreamId, &session, codecids::ImageStreamId, 0, &extra),
              E_FAIL);
    ASSERT_EQ(engine->OpenSession(codecids::SessionKindId, &session, codecids::ImageStreamId, 0, &extra),
              S_OK);

    // Sends a name the way the bridge's protocol expects it: data by a pointer to its pointer, and
    // a length that includes the terminating zero.
    auto send = [&](const char* bytes, int32_t length)
    {
        void* data = const_cast<char*>(bytes);
        return engine->Transfer(session, codecids::FileNameItemId, TransferSend, &data, &length);
    };
    EXPECT_EQ(send("abc", 3), E_FAIL);   // no terminating zero
    // The literal is five bytes with its own ending zero, so the length is right and the inner
    // zero alone is wrong.
    EXPECT_EQ(send("a\0bc", 5), E_FAIL); // a zero inside
    EXPECT_EQ(send("", 1), E_FAIL);      // no name
    EXPECT_EQ(send("abc", 0), E_FAIL);
    EXPECT_EQ(send(nullptr, 4), E_FAIL);
    int32_t flag = 0;
    // For a fetch, data points to the caller's own variable, and the engine writes the answer
    // there.
    void* data = &flag;
    int32_t length = 4;
    // Nothing to answer before a name came.
    EXPECT_EQ(engine->Transfer(session, codecids::JpxInfoItemId, TransferFetch, &data, &length), E_FAIL);
    ASSERT_EQ(send(picture.c_str(), int32_t(picture.size() + 1)), S_OK);
    // The flag takes four bytes, so a buffer of three is refused, although a name has been sent by
    // now.
    length = 3;
    EXPECT_EQ(engine->Transfer(session, codecids::JpxInfoItemId, TransferFetch, &data, &length), E_FAIL);
    length = 4;
    EXPECT_EQ(engine->Transfer(session, codecids::JpxInfoItemId, TransferFetch, &data, &length), S_OK);
    EXPECT_EQ(flag, 1);
    // The size is two int32_t values, eight bytes; a length of 4 has room for one of them and must
    // fail.
    int32_t size[2] = {3, 4};
    data = size;
    length = 4;
    EXPECT_EQ(engine->Transfer(session, codecids::JpxSizeItemId, TransferFetch, &data, &length), E_FAIL);

    // Run needs an allocator and an input whose header describes its block.
    EXPECT_EQ(engine->Run(session, 0, codecids::ImageStreamId), E_FAIL);
    auto* allocator = new BridgeAllocator(&owner);
    allocator->AddRef();
    ASSERT_EQ(engine->SetAllocator(session, allocator, 0), S_OK);
    // A 3 x 2 picture has rows of 12 bytes (9 and 3 of padding), so a true header says 24 for
    // biSizeImage.
    auto* input = new BridgeImage(&owner);
    input->AddRef();
    ImageFormatRecord format{};
    format.width = 3;
    format.height = 2;
    ASSERT_EQ(input->Allocate(&format, 0, 0, 0), S_OK);
    ASSERT_EQ(engine->SetInput(session, 0, codecids::ImageStreamId, input), S_OK);
    using Spoil = void (*)(BITMAPINFOHEADER*);
    // Each entry spoils one field. Three pixels of 32 bits also fill 12 bytes a row, so the block
    // size of 24 would still agree and the bit count needs its own check. A biSizeImage of 12
    // covers one row of two, and a negative height stands for rows stored top-down.
    const Spoil spoils[] = {
        [](BITMAPINFOHEADER* h) { h->biBitCount = 32; }, [](BITMAPINFOHEADER* h) { h->biSizeImage = 12; },
        [](BITMAPINFOHEADER* h) { h->biHeight = -2; }, [](BITMAPINFOHEADER* h) { h->biWidth = 0; },
        [](BITMAPINFOHEADER* h) { h->biCompression = 1; }};
    for (Spoil spoil : spoils)
    {
        // The header is put back after each attempt, so every refusal has a single cause and the
        // good run below starts from a true header.
        BITMAPINFOHEADER saved = *input->GetHeader();
        spoil(input->GetHeader());
        EXPECT_EQ(engine->Run(session, 0, codecids::ImageStreamId), E_FAIL);
        *input->GetHeader() = saved;
    }
    ICodecImage* output = nullptr;
    // The failed runs must not leave an output to fetch.
    EXPECT_EQ(engine->GetOutput(session, 0, &output), E_FAIL);
    ASSERT_EQ(engine->Run(session, 0, codecids::ImageStreamId), S_OK);
    ASSERT_EQ(engine->GetOutput(session, 0, &output), S_OK);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetHeader()->biWidth, 3);
    // GetOutput gave the caller a reference of its own, which is returned here.
    output->Release();
    EXPECT_EQ(engine->CloseSession(session, 0), S_OK);
    // Once closed, the identifier no longer names a session, so closing it again fails.
    EXPECT_EQ(engine->CloseSession(session, 0), E_FAIL);
    input->Release();
    allocator->Release();
    engine->Release();
    // Checked last, after the session is closed and input, allocator and engine are released,
    // since each of them could still be holding an image.
    EXPECT_EQ(listener.live, 0);
}
