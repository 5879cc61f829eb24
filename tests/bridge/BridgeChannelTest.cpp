// The codec channel against the tests' own engine: what it sends, what it takes back, and how it
// refuses everything a broken engine hands it without reading or writing outside a block.
#include "BridgeTestSupport.h"

#include "ScopedEnv.h"
#include "TestEnv.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace bridgetest;

namespace
{

// Runs the codec channel against a scripted engine and checks both sides of each exchange. A test
// sets answers, failing steps or a kind of output in the shared control block, asks a question
// through a ScopedBridge, then compares the caller's values with what the engine recorded in that
// same block. The listener counts the picture memory and can refuse it. Bridges are locals of the
// test bodies, so they are gone before TearDown compares opens with closes and looks for blocks
// still held.
class BridgeChannel : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        control = FakeControl();
        ASSERT_NE(control, nullptr) << "the tests' engine is missing";
    }
    void TearDown() override
    {
        // Every block the channel took came back, and every session it opened was closed.
        EXPECT_EQ(listener.live, 0);
        EXPECT_EQ(control->opens, control->closes);
        EXPECT_EQ(control->closesWithUnknownId, 0);
        EXPECT_EQ(control->foreignLive, 0);
    }

    fake::Control* control = nullptr;
    // Set while the fixture is built, so it is in place before a test body makes its bridge.
    testenv::ScopedEnv codec{"BROVISTA_JPX_CODEC", FakeEnginePath().c_str()};
    CountingListener listener;
};

} // namespace

TEST_F(BridgeChannel, NameGoesWithItsZeroAndFlagComesBack)
{
    ScopedBridge bridge(&listener);
    control->infoAnswer = 7;
    int32_t flag = 99;
    ASSERT_TRUE(bridge->HasJpxInfo("/pics/abc.jpg", &flag));
    EXPECT_EQ(flag, 7);
    // Thirteen characters and the closing zero. The expected text below needs its explicit length,
    // as a plain literal would end at that zero.
    ASSERT_EQ(control->nameLength, 14);
    EXPECT_EQ(std::string(control->name, 14), std::string("/pics/abc.jpg\0", 14));
    // The answer buffer starts cleared, not with stale stack bytes.
    EXPECT_EQ(control->infoPreset, 0);
    EXPECT_EQ(control->opens, 1);
}

TEST_F(BridgeChannel, SizeBufferStartsWithTheCallersSizeAndAnswersPassAsTheyAre)
{
    ScopedBridge bridge(&listener);
    // Neither value is a possible picture size; the channel hands them on without judging them.
    control->sizeAnswer[0] = -5;
    control->sizeAnswer[1] = 0;
    int32_t width = 640, height = 480;
    ASSERT_TRUE(bridge->GetJpxSize("x.jpg", &width, &height));
    EXPECT_EQ(control->sizePreset[0], 640);
    EXPECT_EQ(control->sizePreset[1], 480);
    EXPECT_EQ(width, -5);
    EXPECT_EQ(height, 0);
}

TEST_F(BridgeChannel, FailedQuestionsLeaveTheCallersValues)
{
    for (int32_t step : {fake::FailOpen, fake::FailSendName, fake::FailFetch})
    {
        SCOPED_TRACE(step);
        control->failStep = step;
        // The engine's answers differ from the caller's 42, 17 and 19, so a value copied in spite
        // of the failure would show.
        control->infoAnswer = 1;
        control->sizeAnswer[0] = control->sizeAnswer[1] = 1;
        ScopedBridge bridge(&listener);
        int32_t flag = 42, width = 17, height = 19;
        EXPECT_FALSE(bridge->HasJpxInfo("x.jpg", &flag));
        EXPECT_FALSE(bridge->GetJpxSize("x.jpg", &width, &height));
        EXPECT_EQ(flag, 42);
        EXPECT_EQ(width, 17);
        EXPECT_EQ(height, 19);
        // A session that never opened must not be closed. The counter runs on through the loop, so
        // zero can be expected only because this step comes first.
        if (step == fake::FailOpen)
        {
            EXPECT_EQ(control->closes, 0);
        }
    }
}

TEST_F(BridgeChannel, FailedFactoryIsCalledAgainOnTheNextQuestion)
{
    // The first two questions use up the failures, the third gets its engine, and the fourth uses
    // that one again: three factory calls for four questions.
    control->factoryFailures = 2;
    control->infoAnswer = 1;
    ScopedBridge bridge(&listener);
    int32_t flag = 0;
    EXPECT_FALSE(bridge->HasJpxInfo("x.jpg", &flag));
    EXPECT_EQ(control->factoryCalls, 1);
    EXPECT_FALSE(bridge->HasJpxInfo("x.jpg", &flag));
    EXPECT_EQ(control->factoryCalls, 2);
    EXPECT_EQ(control->opens, 0);
    EXPECT_TRUE(bridge->HasJpxInfo("x.jpg", &flag));
    EXPECT_TRUE(bridge->HasJpxInfo("x.jpg", &flag));
    EXPECT_EQ(control->factoryCalls, 3);
    EXPECT_EQ(flag, 1);
}

TEST_F(BridgeChannel, RowsArePaddedToFourBytesBottomUpWithZeroPadding)
{
    // The stride is three bytes a pixel rounded up to a multiple of four: width 5 needs 15 bytes
    // and gets 16, while width 4 needs exactly 12 and has no padding.
    const struct
    {
        int32_t width;
        uint32_t stride;
    } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        ScopedBridge bridge(&listener);
        const int32_t height = 3;
        control->outWidth = c.width;
        control->outHeight = height;
        std::string source = PixelsOf(c.width, height, uint32_t(c.width)), target(source.size(), '\0');
        ASSERT_TRUE(
            bridge->ApplyJpx("x.jpg", 1, c.width, height, source.data(), c.width, height, target.data()));
        EXPECT_EQ(control->option, 1);
        EXPECT_EQ(control->inputWidth, c.width);
        EXPECT_EQ(control->inputHeight, height);
        ASSERT_EQ(control->inputSizeImage, c.stride * height);
        for (int32_t y = 0; y < height; ++y)
        {
            // The picture's top row is the block's last.
            const uint8_t* row = control->input + size_t(height - 1 - y) * c.stride;
            // The source has four bytes a pixel and the block three, so the fourth is left out.
            // For width 5, pixel 1 of row 2 starts at source byte 44 and at byte 3 of the block's
            // first row.
            for (int32_t x = 0; x < c.width; ++x)
                for (int b = 0; b < 3; ++b)
                    ASSERT_EQ(row[x * 3 + b], uint8_t(source[(size_t(y) * c.width + x) * 4 + b]));
            for (uint32_t pad = uint32_t(c.width) * 3; pad < c.stride; ++pad)
                EXPECT_EQ(row[pad], 0) << "padding byte " << pad << " of row " << y;
        }
    }
}

TEST_F(BridgeChannel, GoodOutputIsWrittenTopDownWithOpaqueAlpha)
{
    ScopedBridge bridge(&listener);
    // The output size differs from the 3 by 2 input, so mixing up the two sizes would show.
    control->outWidth = 5;
    control->outHeight = 4;
    std::string source = PixelsOf(3, 2, 9), target(5 * 4 * 4, '\0');
    ASSERT_TRUE(bridge->ApplyJpx("x.jpg", 0, 3, 2, source.data(), 5, 4, target.data()));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
        {
            // The tests' engine paints each pixel with its own column and row. Pixel 3 of row 2
            // lies at byte 52 and must hold 3 and 2, which fails if the rows stay bottom up.
            const uint8_t* p = reinterpret_cast<const uint8_t*>(target.data()) + (y * 5 + x) * 4;
            EXPECT_EQ(p[0], x);
            EXPECT_EQ(p[1], y);
            EXPECT_EQ(p[2], 0x80);
            // The engine's rows carry no alpha, so the channel has to fill it in.
            EXPECT_EQ(p[3], 255);
        }
}

TEST_F(BridgeChannel, TheInputHandedBackAtTheSameSizeIsAccepted)
{
    ScopedBridge bridge(&listener);
    control->outputMode = fake::OutputInput;
    std::string pixels = PixelsOf(7, 3, 4), expected = pixels;
    // Alpha is lost on the way through the three-byte rows, so even an unchanged picture comes
    // back with 255 in every fourth byte.
    for (size_t i = 3; i < expected.size(); i += 4)
        expected[i] = char(255);
    // One block as source and target.
    ASSERT_TRUE(bridge->ApplyJpx("x.jpg", 0, 7, 3, pixels.data(), 7, 3, pixels.data()));
    EXPECT_EQ(pixels, expected);
}

TEST_F(BridgeChannel, BrokenOutputsAreRefusedAndTheTargetStaysUntouched)
{
    const int32_t modes[] = {
        fake::OutputWrongWidth,     fake::OutputWrongHeight,       fake::OutputNullImage,
        fake::OutputNullBits,       fake::OutputForeignNullHeader, fake::OutputForeignImage,
        fake::OutputBitCount32,     fake::OutputCompressed,        fake::OutputNegativeHeight,
        fake::OutputShortSizeImage, fake::OutputShortBlock,        fake::OutputHugeClaim};
    for (int32_t mode : modes)
    {
        SCOPED_TRACE(mode);
        control->outputMode = mode;
        // The size is the one asked for below, so only the mode can be the reason for a refusal.
        control->outWidth = 6;
        control->outHeight = 5;
        ScopedBridge bridge(&listener);
        // A filling other than zero also reveals a target that was merely cleared.
        std::string source = PixelsOf(6, 5, 2), target(6 * 5 * 4, char(0x5A));
        EXPECT_FALSE(bridge->ApplyJpx("x.jpg", 1, 6, 5, source.data(), 6, 5, target.data()));
        EXPECT_EQ(target, std::string(6 * 5 * 4, char(0x5A)));
        // Checked here as well as in TearDown, so that a leak is reported with the mode that
        // caused it.
        EXPECT_EQ(listener.live, 0);
    }
}

TEST_F(BridgeChannel, AFailingCallAtAnyStepEndsTheQuestion)
{
    const int32_t steps[] = {fake::FailOpen,     fake::FailConfigure, fake::FailSetAllocator,
                             fake::FailSendName, fake::FailSetInput,  fake::FailRun,
                             fake::FailGetOutput};
    for (int32_t step : steps)
    {
        SCOPED_TRACE(step);
        control->failStep = step;
        control->outWidth = 4;
        control->outHeight = 4;
        ScopedBridge bridge(&listener);
        std::string source = PixelsOf(4, 4, 3), target = source;
        // A late failure counts like an early one: even when the engine has run, the target keeps
        // its pixels if the output cannot be fetched.
        EXPECT_FALSE(bridge->ApplyJpx("x.jpg", 0, 4, 4, source.data(), 4, 4, target.data()));
        EXPECT_EQ(target, source);
        EXPECT_EQ(listener.live, 0);
    }
}

TEST_F(BridgeChannel, NoMemoryForThePictureEndsTheQuestion)
{
    ScopedBridge bridge(&listener);
    control->outWidth = 2;
    control->outHeight = 2;
    // The listener now turns down the request for picture memory, and the question has to fail
    // without touching the target.
    listener.refuse = true;
    std::string source = PixelsOf(2, 2, 5), target(16, '\0');
    EXPECT_FALSE(bridge->ApplyJpx("x.jpg", 0, 2, 2, source.data(), 2, 2, target.data()));
    EXPECT_EQ(target, std::string(16, '\0'));
}

TEST_F(BridgeChannel, SizesBeyondTheLimitsNeverReachTheEngine)
{
    ScopedBridge bridge(&listener);
    std::string pixels(64, '\0');
    // Source width and height, then target width and height. 70000 by 1 is small in bytes but too
    // long a side; 65536 by 65536 wraps to 0 in 32 bits; 40000 by 40000 fits as a pixel count, but
    // not as 6.4 billion bytes.
    const int32_t sizes[][4] = {{0, 1, 1, 1},         {1, -1, 1, 1},        {1, 1, 0, 1},
                                {1, 1, 1, -4},        {70000, 1, 1, 1},     {1, 1, 1, 70000},
                                {65536, 65536, 1, 1}, {1, 1, 40000, 40000}, {INT32_MAX, 2, 1, 1}};
    // The buffer holds only 16 pixels, so a size has to be refused before any pixel is read.
    for (const auto& s : sizes)
        EXPECT_FALSE(bridge->ApplyJpx("x.jpg", 0, s[0], s[1], pixels.data(), s[2], s[3], pixels.data()));
    EXPECT_FALSE(bridge->ApplyJpx(nullptr, 0, 1, 1, pixels.data(), 1, 1, pixels.data()));
    EXPECT_FALSE(bridge->ApplyJpx("x.jpg", 0, 1, 1, nullptr, 1, 1, pixels.data()));
    EXPECT_FALSE(bridge->ApplyJpx("x.jpg", 0, 1, 1, pixels.data(), 1, 1, nullptr));
    // Bad arguments are found before a session is opened or memory is taken.
    EXPECT_EQ(control->opens, 0);
    EXPECT_EQ(listener.allocations, 0);
}

TEST_F(BridgeChannel, EngineOutsideTheLibrarysFolderIsRefused)
{
    std::string elsewhere = testenv::MakeScratchDir("engine") + "libFakeCodecEngine.so";
    // The same bytes in another folder: only the place can be the reason for the refusal.
    std::filesystem::copy_file(FakeEnginePath(), elsewhere);
    std::string linkInBin = testenv::MakeScratchDir("link") + "libFakeCodecEngine.so";
    std::filesystem::create_symlink(FakeEnginePath(), linkInBin);
    // The path is judged by the file it finally names: a detour through ".." is accepted, while
    // relative names and a missing file are refused.
    const struct
    {
        std::string path;
        bool accepted;
    } cases[] = {
        {elsewhere, false},
        {"libFakeCodecEngine.so", false},
        {"./libFakeCodecEngine.so", false},
        {BinDir() + "/missing.so", false},
        {BinDir() + "/../bin/libFakeCodecEngine.so", true},
        // A link elsewhere to the file in the folder still names that file.
        {linkInBin, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Covers the fixture's value for this case and has to be set before the bridge below is
        // made.
        testenv::ScopedEnv chosen("BROVISTA_JPX_CODEC", c.path.c_str());
        const int32_t callsBefore = control->factoryCalls;
        control->infoAnswer = 3;
        ScopedBridge bridge(&listener);
        int32_t flag = 0;
        EXPECT_EQ(bridge->HasJpxInfo("x.jpg", &flag), c.accepted);
        // The counter runs on over the cases, so the difference is compared. A refused engine must
        // not even have its factory called.
        EXPECT_EQ(control->factoryCalls, callsBefore + (c.accepted ? 1 : 0));
    }
}
