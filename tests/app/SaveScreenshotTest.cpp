// Screen captures are stored as the next free "Screenshot<nnn>" of their folder, past 999 too.
#include "SaveScreenshot.h"

#include "GFileName.h"
#include "GImageLoaderBMP.h"
#include "LoaderSrv.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "TestEnv.h"
#include "msgbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Each test gets a scratch folder, a loader and a message box handler that stores the text and
// answers IDOK, so errors can be checked as data and no test waits for a click.
class SaveScreenshotTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        dir = testenv::MakeScratchDir("shots");
        // The handler captures this, so TearDown has to put the previous one back before the
        // fixture goes.
        m_previousHandler = win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                boxes.push_back(text);
                return IDOK;
            });
        // The settings path lies in a scratch folder of its own, apart from the folder whose files
        // are counted.
        loader = std::make_unique<LoaderSrv>(
            GFileName((testenv::MakeScratchDir("ini") + "ImportExport.ini").c_str()));
    }
    void TearDown() override { win32::SetMessageBoxHandler(m_previousHandler); }

    // A failed ASSERT leaves just this helper; the calling test is marked as failed but runs on.
    void Touch(const std::string& name) { ASSERT_TRUE(testenv::WriteFile(dir + name, "x")); }
    bool Exists(const std::string& name) const { return GFileName((dir + name).c_str()).FileExists(); }

    // Ends in a slash, so file names are appended as they are.
    std::string dir;
    std::vector<std::string> boxes;
    std::unique_ptr<LoaderSrv> loader;

  private:
    win32::MessageBoxHandler m_previousHandler;
};

// Each case: the files already in the folder, the name the next capture gets.
TEST_F(SaveScreenshotTest, NextNameFollowsTheHighestNumberOfAllDigits)
{
    struct Case
    {
        std::vector<std::string> existing;
        std::string next;
    };
    // The next number is the highest one found plus one, written with at least three digits: 0042
    // and 7 give 43, so "043". An empty folder counts as if 1 were taken and gives 002. The
    // extension of the existing files does not matter.
    const Case cases[] = {
        {{}, "Screenshot002.bmp"},
        {{"Screenshot009.jpg", "Screenshot010.png"}, "Screenshot011.bmp"},
        {{"Screenshot1.jpg"}, "Screenshot002.bmp"},
        {{"Screenshot999.bmp"}, "Screenshot1000.bmp"},
        {{"Screenshot999.bmp", "Screenshot1000.bmp"}, "Screenshot1001.bmp"},
        {{"Screenshot0042.bmp", "Screenshot7.bmp"}, "Screenshot043.bmp"},
        // Other names, other cases of the prefix and names without a number do not count.
        {{"screenshot050.bmp", "Shot080.bmp", "Screenshotabc.bmp", "Screenshot.bmp", "x Screenshot070.bmp"},
         "Screenshot002.bmp"},
        // A number too large for an int is read as the largest that still has a successor.
        {{"Screenshot99999999999999999999.bmp"}, "Screenshot2147483647.bmp"},
    };
    for (const Case& c : cases)
    {
        // A new folder for each case, so that the files of one case do not raise the number of the
        // next.
        const std::string folder = testenv::MakeScratchDir("names");
        for (const std::string& name : c.existing)
            ASSERT_TRUE(testenv::WriteFile(folder + name, "x"));
        EXPECT_STREQ(NextScreenshotName(GFileName(folder.c_str()), "Screenshot", "bmp").GetData(),
                     (folder + c.next).c_str())
            << testing::PrintToString(c.existing);
    }
}

TEST_F(SaveScreenshotTest, SuccessiveCapturesCountOnPast999)
{
    Touch("Screenshot998.bmp");
    // Each save leaves a file that the next round has to count. The third round is the telling
    // one: compared as text, 999 ranks above 1000, and 1000 would be handed out again.
    for (const char* expected : {"Screenshot999.bmp", "Screenshot1000.bmp", "Screenshot1001.bmp"})
    {
        BV::Picture picture(GPoint(4, 3));
        SaveScreenshot(nullptr, &picture, ImageFormatBMP, GFileName(dir.c_str()), *loader);
        EXPECT_TRUE(Exists(expected)) << expected;
        // Saving also gives the picture the full path it was stored under.
        EXPECT_STREQ(picture.GetFileName().GetData(), (dir + expected).c_str());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SaveScreenshotTest, EmptyFolderGetsNumberTwoWithTheFormatsExtension)
{
    BV::Picture picture(GPoint(4, 3));
    SaveScreenshot(nullptr, &picture, ImageFormatBMP, GFileName(dir.c_str()), *loader);
    EXPECT_TRUE(Exists("Screenshot002.bmp"));
    BV::Picture* loaded = nullptr;
    // Zero means success; the ASSERT stops the test before loaded is dereferenced below.
    ASSERT_EQ(loader->Load(GFileName((dir + "Screenshot002.bmp").c_str()), loaded, 0, false, false, nullptr),
              0);
    // The loaded picture belongs to the caller, so it is wrapped before the check.
    std::unique_ptr<BV::Picture> owned(loaded);
    EXPECT_EQ(loaded->GetSize(), GPoint(4, 3));
}

TEST_F(SaveScreenshotTest, MissingFolderShowsItsErrorAndWritesNothing)
{
    BV::Picture picture(GPoint(4, 3));
    SaveScreenshot(nullptr, &picture, ImageFormatBMP, GFileName((dir + "gone/").c_str()), *loader);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Target directory invalid!");
    EXPECT_TRUE(picture.GetFileName().IsEmpty());
}

TEST_F(SaveScreenshotTest, FailedSaveShowsItsError)
{
    // No loader writes this format.
    BV::Picture picture(GPoint(4, 3));
    SaveScreenshot(nullptr, &picture, GImageFormat(0xFF), GFileName(dir.c_str()), *loader);
    // The folder exists here, so the one box comes from the save itself and not from the folder
    // check.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error while saving! Image has not been saved.");
}

TEST_F(SaveScreenshotTest, NoPictureDoesNothing)
{
    // The folder is missing too: were it checked before the picture, a box would appear.
    SaveScreenshot(nullptr, nullptr, ImageFormatBMP, GFileName((dir + "gone/").c_str()), *loader);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
