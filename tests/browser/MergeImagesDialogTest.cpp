// The panorama dialog on the headless display: strips cut from one picture merged back exactly,
// the cross-fade against an independent model, the joint controls, ranges and the reset after a
// removal, zoom and panning, a picture closed while the dialog holds it, the automatic stitching
// through a recording panorama library of the tests' own (and through the real one), the
// temporary files, and the hand-over to the stand-alone program as an argument list.
#include "BrowserHost.h"
#include "FileListTestSupport.h"
#include "GIniFile.h"
#include "GTmpFileStream.h"
#include "GcButton.h"
#include "Layer.h"
#include "MergeElem.h"
#include "MergeTempFiles.h"
#include "MergedPicture.h"
#include "OracleTools.h"
#include "Panorama.h"
#include "PanoramaLibrary.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "TCallbackPreview.h"
#include "TComboBox.h"
#include "TIntEdit.h"
#include "TMenuItem.h"
#include "TMergeImagesDialog.h"
#include "TPopupMenu.h"
#include "TProgressDialog.h"
#include "TTrackBar.h"
#include "registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

using browsertest::Quote;
using browsertest::RunOk;

namespace
{

const char* const kConvert = "convert-im6.q16";
const char* const kCompare = "compare-im6.q16";

// A file that cannot be opened gives an empty list, not an error: the first getline fails and the
// loop is never entered. Tests that index into the result therefore check its size first.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// lstat looks at the name itself, so a link whose target is gone still counts as existing. A
// leftover of that kind would show in the checks that temporary files have been removed.
bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Common ground of the dialog tests. ImageMagick makes the input files in a scratch folder, the
// dialog takes them into its static input list, and pictures handed to the host land in m_opened.
// Program folder and host hooks are process-wide, so SetUp sets them and TearDown puts them back
// for the next test.
class MergeDialogTest : public browsertest::ViewFixture
{
  protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        REQUIRE_TOOLS(kConvert, kCompare, "python3");
        testenv::UsePixelMemory();
        m_dir = testenv::MakeScratchDir("merge");
        // The program's folder holds the real panorama library unless a test says otherwise.
        UseLibraryFrom(PANO_DIR);
        // The raw pointer handed over is owned here from now on: m_opened keeps it in a
        // unique_ptr, so result pictures live until the fixture goes and are then deleted.
        g_browserHost.openPictureWindow = [this](BV::Picture* picture) { m_opened.emplace_back(picture); };
        // Counts up before returning, so the first untitled picture of a test gets number 1. The
        // stitching test relies on this for the name "Panorama1".
        g_browserHost.nextUntitledNumber = [this] { return ++m_untitled; };
    }
    void TearDown() override
    {
        // The hooks hold this fixture's address, and one test adds a hook that refers to its own
        // local picture. Left in place, they would point at dead objects in the next test.
        g_browserHost = BrowserHost{};
        PanoramaLibrary::Unload();
        unsetenv("BROVISTA_PROGRAM_DIR");
        unsetenv("FAKEPANO_MODE");
        unsetenv("FAKEPANO_LOG");
        ViewFixture::TearDown();
    }

    void UseLibraryFrom(const std::string& folder)
    {
        // Unload comes before the change of folder, so that a library loaded from the former
        // folder is not kept and the next dialog has to look in the new one.
        PanoramaLibrary::Unload();
        setenv("BROVISTA_PROGRAM_DIR", folder.c_str(), 1);
    }

    std::unique_ptr<TMergeImagesDialog> Make()
    {
        auto dialog = std::make_unique<TMergeImagesDialog>(nullptr);
        dialog->Show();
        Pump();
        return dialog;
    }

    // The seed names the file and fixes the fractal, so a run can be repeated; two photos with the
    // same seed in one test would overwrite each other. The fractal varies in both directions, so
    // a strip placed a pixel off shows as a difference, and an uncompressed true colour BMP loses
    // nothing on the way.
    std::string Photo(int width, int height, int seed)
    {
        const std::string path = m_dir + "photo" + std::to_string(seed) + ".bmp";
        EXPECT_TRUE(RunOk(std::string(kConvert) + " -seed " + std::to_string(seed) + " -size " +
                          std::to_string(width) + "x" + std::to_string(height) +
                          " plasma:fractal -type TrueColor BMP3:" + Quote(path)));
        return path;
    }
    // Cuts w x h pixels at x, y: 250, 280, 200, 0 becomes "-crop 250x280+200+0". The plus signs
    // are fixed text, so x and y must not be negative. +repage drops the offset that a crop leaves
    // in the image, and extra goes unquoted into the command after the crop, so it may hold
    // several options.
    std::string Strip(const std::string& from, const std::string& name, int w, int h, int x, int y,
                      const std::string& extra = "")
    {
        const std::string path = m_dir + name + ".bmp";
        EXPECT_TRUE(RunOk(std::string(kConvert) + " " + Quote(from) + " -crop " + std::to_string(w) + "x" +
                          std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                          " +repage " + extra + " -type TrueColor BMP3:" + Quote(path)));
        return path;
    }

    // Sets a joint through its controls: the link chosen in the box, the bars moved.
    static void SetJoint(TMergeImagesDialog& d, int link, int overlap, int offset, int width, int position)
    {
        // Links count from 1 and box entries from 0. The change handler is called by hand so that
        // the bars belong to the chosen joint before they move; otherwise the new values would go
        // to the joint shown before. The width is set ahead of the position because the position
        // bar is disabled while the fade covers the whole overlap.
        d.LinkBox->SetItemIndex(link - 1);
        d.LinkBoxChange(d.LinkBox);
        d.HorzBar->SetPosition(overlap);
        d.VertBar->SetPosition(offset);
        d.GradientWBar->SetPosition(width);
        d.GradientPosBar->SetPosition(position);
    }

    std::string Save(BV::Picture* picture, const std::string& name)
    {
        const std::string path = m_dir + name;
        // A result of 0 means saved. EXPECT is used since ASSERT returns without a value and
        // cannot stand in a function that returns a string.
        EXPECT_EQ(m_loader.Get().Save(GFileName(path.c_str()), picture, 1, nullptr, true, false), 0);
        return path;
    }

    std::string m_dir;
    std::vector<std::unique_ptr<BV::Picture>> m_opened;
    int m_untitled = 0;
};

TEST_F(MergeDialogTest, StripsMergeBackToTheirSourceExactly)
{
    // The strips cover source columns 0-249, 200-449 and 400-649, so neighbours share 50 columns.
    // They start at rows 10, 0 and 15, which gives the joints something to correct vertically.
    const std::string source = Photo(650, 300, 4);
    const std::string a = Strip(source, "a", 250, 280, 0, 10);
    const std::string b = Strip(source, "b", 250, 280, 200, 0);
    const std::string c = Strip(source, "c", 250, 280, 400, 15);
    auto d = Make();
    d->AddFileElem(a.c_str());
    d->AddFileElem(b.c_str());
    d->AddFileElem(c.c_str());
    ASSERT_EQ(TMergeImagesDialog::GetMergeElems().size(), 3u);
    // An offset is the right strip's top against its left neighbour's, not against the first
    // strip: b starts at row 0 and a at 10, giving -10; c starts at 15 and b at 0, giving 15. Fade
    // width 0 leaves a hard edge, which an exact comparison needs.
    SetJoint(*d, 1, 50, -10, 0, 0);
    SetJoint(*d, 2, 50, 15, 0, 0);
    MergeElemVector& elems = TMergeImagesDialog::GetMergeElems();
    EXPECT_EQ(elems[1]->overlap, 50);
    EXPECT_EQ(elems[1]->verticalOffset, -10);
    EXPECT_EQ(elems[2]->verticalOffset, 15);
    EXPECT_EQ(elems[2]->blendWidth, 0);

    // Cut to the rows all three cover: the source's rows 15 to 279.
    std::unique_ptr<BV::Picture> merged(CreateMergedPicture(elems, d->GetCrop()));
    ASSERT_NE(merged, nullptr);
    // Width is 3 * 250 - 2 * 50 = 650. The strips end before rows 290, 280 and 295, so the common
    // rows run from 15 up to 280, which makes 265.
    EXPECT_EQ(merged->GetSize(), GPoint(650, 265));
    const std::string result = Save(merged.get(), "merged.bmp");
    const std::string expected = Strip(source, "expected", 650, 265, 0, 15);
    int status = -1;
    // The AE metric is the number of differing pixels. compare prints it to the error stream,
    // hence the redirection, and null: throws the difference picture away. An error message in
    // place of the count fails the check as well.
    const std::string ae = testenv::RunCommand(std::string(kCompare) + " -metric AE " + Quote(expected) +
                                                   " " + Quote(result) + " null: 2>&1",
                                               &status);
    EXPECT_EQ(ae, "0") << ae;
}

TEST_F(MergeDialogTest, CrossFadeFollowsTheModel)
{
    const std::string source = Photo(700, 260, 6);
    const std::string a = Strip(source, "a", 260, 220, 0, 20);
    // The later strips darker and lighter, so that the fade shows in every overlap column.
    const std::string b = Strip(source, "b", 240, 230, 200, 0, "-evaluate multiply 0.6");
    const std::string c = Strip(source, "c", 300, 200, 380, 40, "-evaluate add 20%");
    auto d = Make();
    for (const std::string& s : {a, b, c})
        d->AddFileElem(s.c_str());
    // The first joint fades over its whole overlap, the second over part of it with the position
    // at 50, so both forms are tested. The second overlap of 80 is wider than the 60 columns b and
    // c really share (380 to 439); that is fine here, as the result is compared with the model and
    // not with the source.
    SetJoint(*d, 1, 60, -20, 100, 0);
    SetJoint(*d, 2, 80, 40, 40, 50);
    // No cropping this time, so rows that some strip does not reach are part of the comparison
    // too.
    std::unique_ptr<BV::Picture> merged(CreateMergedPicture(TMergeImagesDialog::GetMergeElems(), false));
    ASSERT_NE(merged, nullptr);
    const std::string result = Save(merged.get(), "merged.bmp");
    ASSERT_TRUE(RunOk(std::string(kConvert) + " " + Quote(result) + " " + Quote(m_dir + "merged.ppm")));
    for (const char* s : {"a", "b", "c"})
        ASSERT_TRUE(
            RunOk(std::string(kConvert) + " " + Quote(m_dir + s + ".bmp") + " " + Quote(m_dir + s + ".ppm")));
    // The argument order is the merged picture, the first strip, then for each joint its overlap,
    // offset, fade width and fade position followed by the strip to its right. The four values
    // must repeat those given to SetJoint above. The error stream is joined in, so a script that
    // breaks off cannot pass as "0".
    const std::string out =
        testenv::RunCommand("python3 " + Quote(std::string(BROWSER_TEST_DIR) + "/merge_oracle.py") + " " +
                            Quote(m_dir + "merged.ppm") + " " + Quote(m_dir + "a.ppm") + " 60 -20 100 0 " +
                            Quote(m_dir + "b.ppm") + " 80 40 40 50 " + Quote(m_dir + "c.ppm") + " 2>&1");
    EXPECT_EQ(out, "0\n");
}

TEST_F(MergeDialogTest, JointControlsRangesAndTheResetAfterRemovingTheFirst)
{
    const std::string source = Photo(700, 300, 2);
    const std::string a = Strip(source, "a", 250, 280, 0, 0);
    const std::string b = Strip(source, "b", 200, 260, 200, 0);
    const std::string c = Strip(source, "c", 300, 240, 350, 0);
    auto d = Make();
    // Fewer than two inputs: every joint control off, at 0, over 0..100.
    for (int n = 0; n < 2; ++n)
    {
        EXPECT_FALSE(d->LinkBox->GetEnabled());
        EXPECT_FALSE(d->HorzBar->GetEnabled());
        EXPECT_FALSE(d->GradientPosBar->GetEnabled());
        EXPECT_EQ(d->HorzBar->GetPosition(), 0);
        EXPECT_EQ(d->VertBar->GetMin(), 0);
        EXPECT_EQ(d->VertBar->GetMax(), 100);
        EXPECT_EQ(d->HorzBar->GetMax(), 100);
        EXPECT_EQ(d->GradientWBar->GetPosition(), 0);
        EXPECT_EQ(d->DeleteImageButton->IsEnabled(), n == 1);
        // Added after the checks, so pass n looks at a dialog with exactly n inputs. When the loop
        // ends, a and b are both in and the first joint exists.
        d->AddFileElem(n == 0 ? a.c_str() : b.c_str());
    }
    d->AddFileElem(c.c_str());
    ASSERT_EQ(d->LinkBox->GetItems()->GetCount(), 2);
    EXPECT_STREQ(d->LinkBox->GetItems()->GetStrings(0).c_str(), "[1]<->[2]");
    EXPECT_STREQ(d->LinkBox->GetItems()->GetStrings(1).c_str(), "[2]<->[3]");
    EXPECT_EQ(d->GetCurrentLink(), 1);
    // The first joint: no more overlap than the narrower picture, offsets from -height(right)
    // to height(left); a new joint fades over its whole overlap, so the position controls rest.
    EXPECT_EQ(d->HorzBar->GetMax(), 200);
    // In numbers: the widths 250 and 200 allow an overlap of 200, the right picture is 260 high
    // and the left one 280.
    EXPECT_EQ(d->VertBar->GetMin(), -260);
    EXPECT_EQ(d->VertBar->GetMax(), 280);
    EXPECT_EQ(d->GradientWBar->GetPosition(), 100);
    EXPECT_FALSE(d->GradientPosBar->GetEnabled());
    EXPECT_EQ(d->HorzBar->GetFrequency(), 20);

    // For the second joint the widths are 200 and 300 and the heights 260 and 240, hence an
    // overlap up to 200 and offsets from -240 to 260. The values set here lie inside these ranges,
    // so they must arrive unchanged.
    SetJoint(*d, 2, 120, -30, 30, 70);
    // A reference to the dialog's own list, not a copy: the checks after the removal further down
    // see the changed list through it. A reference to a single element would not survive that as
    // well.
    MergeElemVector& elems = TMergeImagesDialog::GetMergeElems();
    EXPECT_EQ(d->GetCurrentLink(), 2);
    EXPECT_EQ(d->HorzBar->GetMax(), 200);
    EXPECT_EQ(d->VertBar->GetMin(), -240);
    EXPECT_EQ(d->VertBar->GetMax(), 260);
    EXPECT_EQ(elems[2]->overlap, 120);
    EXPECT_EQ(elems[2]->verticalOffset, -30);
    EXPECT_EQ(elems[2]->blendWidth, 30);
    EXPECT_EQ(elems[2]->blendPosition, 70);
    EXPECT_TRUE(d->GradientPosBar->GetEnabled());
    EXPECT_EQ(d->HorzEdit->GetPosition(), 120);
    EXPECT_EQ(d->VertEdit->GetPosition(), -30);
    // The first joint kept its own values.
    EXPECT_EQ(elems[1]->overlap, 0);
    // Going back loads the first joint's values into the bars. Moving the bars for that must not
    // write into the joint just left, so its overlap has to be 120 still.
    d->LinkBox->SetItemIndex(0);
    d->LinkBoxChange(d->LinkBox);
    EXPECT_EQ(d->HorzBar->GetPosition(), 0);
    EXPECT_EQ(elems[2]->overlap, 120);
    // Gives the first joint an overlap and offset other than the defaults, so that the reset after
    // the removal can be seen at all.
    SetJoint(*d, 1, 40, 10, 100, 0);

    // The remove menu has one item per input; removing the first makes the second the first,
    // its joint values reset.
    ASSERT_EQ(d->RemoveMenu->GetItems()->GetCount(), 3);
    EXPECT_STREQ(d->RemoveMenu->GetItems()->GetItem(2)->GetCaption().c_str(), "Image 3");
    d->RemoveMenuItemClick(d->RemoveMenu->GetItems()->GetItem(0));
    ASSERT_EQ(elems.size(), 2u);
    EXPECT_EQ(elems[0]->width, 200);
    EXPECT_EQ(elems[0]->overlap, 0);
    EXPECT_EQ(elems[0]->verticalOffset, 0);
    EXPECT_EQ(elems[0]->blendWidth, 100);
    EXPECT_EQ(elems[0]->blendPosition, 0);
    // The third picture has moved up to index 1 and keeps its joint, because its left neighbour is
    // still the same picture.
    EXPECT_EQ(elems[1]->overlap, 120);
    EXPECT_EQ(d->LinkBox->GetItems()->GetCount(), 1);
    EXPECT_EQ(d->GetCurrentLink(), 1);
    EXPECT_EQ(d->HorzBar->GetPosition(), 120);
    EXPECT_EQ(d->RemoveMenu->GetItems()->GetCount(), 2);
}

TEST_F(MergeDialogTest, AutomaticButtonForOneToSixInputsWithTheLibrary)
{
    const std::string source = Photo(300, 100, 3);
    const std::string a = Strip(source, "a", 100, 100, 0, 0);
    auto d = Make();
    EXPECT_FALSE(d->AutoButton->IsEnabled());
    // The checks run after the add, so n is the number of inputs: one to six turn the button on,
    // the seventh turns it off again.
    for (int n = 1; n <= 7; ++n)
    {
        d->AddFileElem(a.c_str());
        EXPECT_EQ(d->AutoButton->IsEnabled(), n <= 6) << n;
    }
    // The same file added twice is two inputs.
    EXPECT_EQ(TMergeImagesDialog::GetMergeElems().size(), 7u);
    // The input list is static and outlives the dialog object, so the dialog has to empty it as it
    // goes. Otherwise the next dialog would start with seven inputs.
    d.reset();
    EXPECT_TRUE(TMergeImagesDialog::GetMergeElems().empty());

    // Without the library beside the program the button stays off.
    UseLibraryFrom(testenv::MakeScratchDir("nolibrary"));
    d = Make();
    d->AddFileElem(a.c_str());
    EXPECT_FALSE(d->AutoButton->IsEnabled());
}

TEST_F(MergeDialogTest, ZoomAndPanning)
{
    const std::string source = Photo(900, 400, 5);
    auto d = Make();
    EXPECT_EQ(d->GetZoom(), -4);
    // Twenty clicks are more than the 12 steps from -4 to 8, and more than the 16 steps back down
    // to -8, so both loops run into the limit and show that it holds.
    for (int i = 0; i < 20; ++i)
        d->ZoomInButtonClick(nullptr);
    EXPECT_EQ(d->GetZoom(), 8);
    for (int i = 0; i < 20; ++i)
        d->ZoomOutButtonClick(nullptr);
    EXPECT_EQ(d->GetZoom(), -8);
    // Smaller than the preview: dragging leaves the view where it is.
    d->AddFileElem(source.c_str());
    // The first move with the button down sets the point the drag starts from; the second would
    // then pan by the difference.
    d->CallbackPreviewMouseMove(nullptr, 100, 100, true);
    d->CallbackPreviewMouseMove(nullptr, 40, 20, true);
    EXPECT_EQ(d->GetScrollX(), 0);
    EXPECT_EQ(d->GetScrollY(), 0);
    // At 1:1 the content follows the mouse, and stops where the panorama ends.
    for (int i = 0; i < 8; ++i)
        d->ZoomInButtonClick(nullptr);
    EXPECT_EQ(d->GetZoom(), 0);
    // Ends the drag. Without it the next move would count from the old point 40, 20 instead of
    // starting a new drag.
    d->CallbackPreviewMouseUp(nullptr);
    d->CallbackPreviewMouseMove(nullptr, 300, 150, true);
    d->CallbackPreviewMouseMove(nullptr, 250, 140, true);
    // The mouse went left by 300 - 250 = 50 and up by 150 - 140 = 10. The content goes with it, so
    // the scroll position grows by the same amounts.
    EXPECT_EQ(d->GetScrollX(), 50);
    EXPECT_EQ(d->GetScrollY(), 10);
    d->CallbackPreviewMouseMove(nullptr, -2000, -2000, true);
    // The last scroll position is the one where the panorama's right edge meets the preview's: at
    // 1:1 the picture's 900 columns less those the preview shows, and likewise for the 400 rows.
    EXPECT_EQ(d->GetScrollX(), 900 - d->CallbackPreview->GetWidth());
    EXPECT_EQ(d->GetScrollY(), 400 - d->CallbackPreview->GetHeight());
    // Zooming in doubles the scroll position.
    d->CallbackPreviewMouseUp(nullptr);
    const int x = d->GetScrollX();
    d->ZoomInButtonClick(nullptr);
    EXPECT_EQ(d->GetScrollX(), 2 * x);
}

TEST_F(MergeDialogTest, PreviewRowsWiderThanTenThousandPixels)
{
    const std::string source = m_dir + "wide.bmp";
    // Turning a 60 x 6000 gradient gives 6000 x 60 pixels whose colour changes from left to right,
    // so a pixel fetched from a column far off has the wrong colour.
    ASSERT_TRUE(RunOk(std::string(kConvert) +
                      " -size 60x6000 gradient:red-blue -rotate 90 -type TrueColor BMP3:" + Quote(source)));
    auto d = Make();
    d->AddFileElem(source.c_str());
    d->AddFileElem(source.c_str());
    // Four steps from the starting zoom of -4 to 0, where one preview column stands for one
    // picture column.
    for (int i = 0; i < 4; ++i)
        d->ZoomInButtonClick(nullptr);
    ASSERT_EQ(d->GetZoom(), 0);
    // Two inputs of 6000 columns with a new joint's overlap of 0 make 12000, and the preview is
    // made just as wide. Its bitmap is recreated for the new size, and the row buffer below needs
    // an entry for each column.
    d->CallbackPreview->SetBounds(0, 0, 12000, 20);
    d->CallbackPreview->RecreateBitmap();
    std::vector<uint32_t> row(12000, 0);
    d->MergePreviewRow(5, row.data());
    // The input's pixels lie row after row without a gap, so row 5, column 5000 is at 5 * 6000 +
    // 5000. Preview column 11000 is 6000 + 5000, hence the second input.
    const uint32_t* source0 = TMergeImagesDialog::GetMergeElems()[1]->pixels;
    // Column 11000 shows column 5000 of the second input, as the display shows it.
    EXPECT_EQ(row[11000] & 0xFFFFFF, source0[5 * 6000 + 5000] & 0xFFFFFF);
    EXPECT_EQ(row[11000] >> 24, 0u);
}

TEST_F(MergeDialogTest, AClosedPictureLeavesTheDialog)
{
    const std::string source = Photo(300, 200, 8);
    auto picture = std::make_unique<BV::Picture>(GPoint(320, 200));
    picture->SetFileName("Open picture");
    // Has to be set before the dialog is made, which fills its list of open pictures from this
    // hook.
    g_browserHost.openPictures = [&] { return std::vector<BV::Picture*>{picture.get()}; };
    auto d = Make();
    ASSERT_EQ(d->ThumbView->GetItems()->GetCount(), 1);
    d->ThumbView->SetSelected(d->ThumbView->GetItems()->GetItem(0));
    // Added before and after the file, the picture is input 0 and input 2. Closing it must take
    // out two inputs that are not neighbours and keep the one between them.
    d->ThumbViewDblClick(nullptr);
    d->AddFileElem(source.c_str());
    d->ThumbViewDblClick(nullptr);
    MergeElemVector& elems = TMergeImagesDialog::GetMergeElems();
    ASSERT_EQ(elems.size(), 3u);
    EXPECT_TRUE(elems[0]->isPicture);
    EXPECT_EQ(elems[0]->fileName, GString("Open picture"));

    // The window closes: its inputs and its list item go before the picture does.
    TMergeImagesDialog::PictureClosing(picture.get());
    picture.reset();
    ASSERT_EQ(elems.size(), 1u);
    EXPECT_FALSE(elems[0]->isPicture);
    EXPECT_EQ(d->ThumbView->GetItems()->GetCount(), 0);
    // The picture is already deleted here. Drawing, updating and a double click on the empty list
    // would each reach for it if the dialog had kept a pointer.
    d->CallbackPreview->Redraw();
    d->UpdateControls();
    d->ThumbViewDblClick(nullptr);
    EXPECT_EQ(elems.size(), 1u);
    std::unique_ptr<BV::Picture> merged(CreateMergedPicture(elems, true));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetSize(), GPoint(300, 200));
}

TEST_F(MergeDialogTest, FilesWhoseHeaderClaimsTooMuchAreRefused)
{
    // 70000 x 70000 pixels would need more than 4 GiB in a 32-bit product.
    std::string bmp(54, '\0');
    // Copies the number in the machine's byte order, which fits the little-endian BMP format on a
    // little-endian machine. The 54 bytes are the 14-byte file header and the 40-byte info header;
    // no pixel data follows.
    const auto put32 = [&](int at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    // At 4 bytes a pixel this size needs 19,600,000,000 bytes. Cut to 32 bits that is
    // 2,420,130,816, a size that might well be allocated and then be far too small.
    put32(18, 70000);
    put32(22, 70000);
    bmp[26] = 1;
    bmp[28] = 32;
    ASSERT_TRUE(testenv::WriteFile(m_dir + "huge.bmp", bmp));
    auto d = Make();
    d->AddFileElem((m_dir + "huge.bmp").c_str());
    d->AddFileElem((m_dir + "missing.bmp").c_str());
    EXPECT_TRUE(TMergeImagesDialog::GetMergeElems().empty());
}

// ---- the automatic stitching and the temporary files

class AutoStitchTest : public MergeDialogTest
{
  protected:
    // A failed assertion or a skip in the base SetUp only leaves that function, so it is asked for
    // here before going on. The recording library then replaces the real one set by the base, and
    // the two strips share the 20 columns from 100 to 119.
    void SetUp() override
    {
        MergeDialogTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        UseLibraryFrom(FAKEPANO_DIR);
        m_log = m_dir + "pano.log";
        setenv("FAKEPANO_LOG", m_log.c_str(), 1);
        const std::string source = Photo(300, 100, 1);
        m_a = Strip(source, "a", 120, 100, 0, 0);
        m_b = Strip(source, "b", 120, 100, 100, 0);
    }

    // One whole run with two inputs. Mode and log are prepared before the dialog exists, and the
    // old log is removed so that the lines returned belong to this run. The dialog is handed back
    // through d, because the callers look at its state after the stitching has returned.
    std::vector<std::string> Run(const char* mode, std::unique_ptr<TMergeImagesDialog>& d)
    {
        setenv("FAKEPANO_MODE", mode, 1);
        std::remove(m_log.c_str());
        d = Make();
        d->AddFileElem(m_a.c_str());
        d->AddFileElem(m_b.c_str());
        EXPECT_TRUE(d->AutoButton->IsEnabled());
        d->AutoStitchClick(nullptr);
        return ReadLines(m_log);
    }
    // rfind with position 0 can match at the start of the line only, so this counts lines that
    // begin with the prefix, whatever arguments follow.
    static int Count(const std::vector<std::string>& log, const std::string& prefix)
    {
        int n = 0;
        for (const std::string& line : log)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> Added(const std::vector<std::string>& log)
    {
        std::vector<std::string> files;
        for (const std::string& line : log)
            if (line.rfind("AddImage ", 0) == 0)
                files.push_back(line.substr(9));
        // The file names are what follows the nine characters of "AddImage ", in the order the
        // library received them.
        return files;
    }

    std::string m_log;
    std::string m_a;
    std::string m_b;
};

TEST_F(AutoStitchTest, CallsTheLibraryInOrderAndOpensItsResult)
{
    std::unique_ptr<TMergeImagesDialog> d;
    const std::vector<std::string> log = Run("ok", d);
    const std::vector<std::string> texts = {
        "SetText 6000 Reshape image %d ...",     "SetText 6001 Search for overlapping image %d and %d...",
        "SetText 6004 Estimate focal length...", "SetText 6007 Search for overlapping image %d and %d...",
        "SetText 6011 Fade %d and %d...",        "SetText 6012 Detail adjustment image %d and %d...",
        "SetText 6013 Prepare panorama",         "SetText 6014 Crop"};
    // One InitPano, eight texts, two AddImage, then Stitch, TempPath, GetResult and Release make
    // 15 lines. Fewer must end the test here, before the lines are read by index.
    ASSERT_GE(log.size(), 15u);
    EXPECT_EQ(log[0], "InitPano");
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 9), texts);
    EXPECT_EQ(log[9].rfind("AddImage ", 0), 0u);
    EXPECT_EQ(log[10].rfind("AddImage ", 0), 0u);
    EXPECT_EQ(log[11], "Stitch");
    EXPECT_EQ(log[12].rfind("TempPath /", 0), 0u);
    EXPECT_EQ(log[13], "GetResult");
    EXPECT_EQ(log[14], "Release");
    EXPECT_EQ(Count(log, "Release"), 1);
    EXPECT_EQ(Count(log, "NoRow"), 0);

    // The inputs went as temporary BMP copies, the first named without digits; they are gone.
    const std::vector<std::string> files = Added(log);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].substr(files[0].rfind('/') + 1), "~panorama.bmp");
    // The library must get a copy and not the user's own file, since the files passed to it are
    // deleted after the run.
    EXPECT_NE(files[1], m_b);
    EXPECT_EQ(files[1].substr(files[1].rfind('/') + 1, 9), "~panorama");
    for (const std::string& f : files)
        EXPECT_FALSE(Exists(f)) << f;

    ASSERT_EQ(m_opened.size(), 1u);
    BV::Picture* result = m_opened[0].get();
    EXPECT_EQ(result->GetSize(), GPoint(40, 30));
    EXPECT_TRUE(result->IsModified());
    EXPECT_EQ(GString(result->GetName()), GString("Panorama1"));
    PixMapARGB32* pixels = result->GetLayer(0)->GetPixels();
    // Green grows with the row and blue with the column, up to 29 * 8 = 232 and 39 * 6 = 234, so
    // no byte overflows and no two pixels are alike. A flipped, shifted or channel-swapped result
    // fails, and so does one that is not fully opaque.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const uint32_t p = *pixels->GetPixelPtr(x, y);
            ASSERT_EQ(p, 0xFF000000u | 200u << 16 | uint32_t(y * 8) << 8 | uint32_t(x * 6)) << x << "," << y;
        }
    // Cancel is the dialog's result even after a successful run: the panorama has already gone out
    // through openPictureWindow.
    EXPECT_EQ(d->GetModalResult(), mrCancel);
    EXPECT_EQ(Panorama::GetCurrent(), nullptr);
}

TEST_F(AutoStitchTest, ReleasedOnceWhateverGoesWrong)
{
    struct Case
    {
        const char* mode;
        int adds;
        bool stitched;
    };
    // In each mode both inputs are passed on. After "refuse" the stitching is not begun, after
    // "fail" and "huge" it is begun but no result is fetched.
    for (const Case& c : {Case{"refuse", 2, false}, Case{"fail", 2, true}, Case{"huge", 2, true}})
    {
        // A new dialog for each case: the old one empties the shared input list as it is
        // destroyed, so each run starts with its own two inputs.
        std::unique_ptr<TMergeImagesDialog> d;
        const std::vector<std::string> log = Run(c.mode, d);
        EXPECT_EQ(Count(log, "AddImage"), c.adds) << c.mode;
        EXPECT_EQ(Count(log, "Stitch"), c.stitched ? 1 : 0) << c.mode;
        // A size no picture may have is never made.
        EXPECT_EQ(Count(log, "GetResult"), 0) << c.mode;
        EXPECT_EQ(Count(log, "Release"), 1) << c.mode;
        // Not only once but last: no call may reach the library after it has been released.
        EXPECT_EQ(log.back(), "Release") << c.mode;
        EXPECT_TRUE(m_opened.empty()) << c.mode;
        EXPECT_EQ(d->GetModalResult(), mrCancel) << c.mode;
        for (const std::string& f : Added(log))
            EXPECT_FALSE(Exists(f)) << f;
    }
}

// Presses the progress window's Cancel as the user does, from inside the run's message loop, and
// tries the dialog's other actions meanwhile.
struct CancelPress
{
    // The window procedure is a static function without an object, so it finds the current press
    // through this pointer. While it is null, the message does nothing.
    static CancelPress* s_current;
    TMergeImagesDialog* dialog = nullptr;
    display::Headless* display = nullptr;
    bool pressed = false;
    bool othersWereOff = false;

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_APP && s_current)
            s_current->Press();
        return DefWindowProcA(w, m, wp, lp);
    }
    void Press()
    {
        Panorama* run = Panorama::GetCurrent();
        TProgressDialog* progress = run ? run->GetProgressDialog() : nullptr;
        // Without a running stitch or its window there is nothing to press. pressed then stays
        // false and the test fails on it instead of crashing here.
        if (!progress || !progress->CancelButton)
            return;
        othersWereOff = !dialog->OkButton->IsEnabled() && !dialog->AutoButton->IsEnabled() &&
                        !dialog->DeleteImageButton->IsEnabled() && !dialog->AddFilesButton->IsEnabled();
        // A second run would replace the current stitcher: it does not start.
        dialog->AutoStitchClick(nullptr);
        // The click goes to the middle of the button in screen coordinates. It is only injected
        // here; the run's own message loop delivers it after this function has returned.
        HWND button = progress->CancelButton->GetPeer()->GetHandle();
        RECT r{};
        GetClientRect(button, &r);
        POINT p{r.right / 2, r.bottom / 2};
        ClientToScreen(button, &p);
        display->InjectMouseMove(p.x, p.y);
        display->InjectButton(p.x, p.y, 1, true);
        display->InjectButton(p.x, p.y, 1, false);
        pressed = true;
    }
};
CancelPress* CancelPress::s_current = nullptr;

TEST_F(AutoStitchTest, ACancelKeepsTheDialogAndItsInputs)
{
    // A window class can be registered once per process under a name. The static keeps a repeated
    // run of this test from registering it again and failing.
    static const bool registered = []
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = CancelPress::Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CancelPress";
        return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND helper = CreateWindowExA(0, "CancelPress", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    CancelPress press;
    press.display = m_display;
    CancelPress::s_current = &press;

    setenv("FAKEPANO_MODE", "cancel", 1);
    std::remove(m_log.c_str());
    auto d = Make();
    press.dialog = d.get();
    d->AddFileElem(m_a.c_str());
    d->AddFileElem(m_b.c_str());
    SetJoint(*d, 1, 20, 0, 100, 0);
    // Posted before the click handler, which does not return until the run is over; the message
    // waits in the queue until the run's loop takes it out. It also has to come after Make, whose
    // Pump could deliver it too early, and after press.dialog is set.
    PostMessageA(helper, WM_APP, 0, 0);
    d->AutoStitchClick(nullptr);
    CancelPress::s_current = nullptr;
    DestroyWindow(helper);

    EXPECT_TRUE(press.pressed);
    EXPECT_TRUE(press.othersWereOff);
    const std::vector<std::string> log = ReadLines(m_log);
    // The second AutoStitchClick made during the run must not have started the library again, so
    // one InitPano is expected.
    EXPECT_EQ(Count(log, "InitPano"), 1);
    EXPECT_EQ(Count(log, "Cancelled after"), 1);
    EXPECT_EQ(Count(log, "Release"), 1);
    for (const std::string& f : Added(log))
        EXPECT_FALSE(Exists(f)) << f;
    // The dialog stays, with its inputs and settings, and works again.
    EXPECT_EQ(d->GetModalResult(), 0);
    ASSERT_EQ(TMergeImagesDialog::GetMergeElems().size(), 2u);
    // The overlap of 20 was set by hand before the run; the default 0 here would mean that the
    // cancel had reset the joint.
    EXPECT_EQ(TMergeImagesDialog::GetMergeElems()[1]->overlap, 20);
    EXPECT_TRUE(d->AutoButton->IsEnabled());
    EXPECT_TRUE(d->OkButton->IsEnabled());
}

TEST_F(AutoStitchTest, TheRealLibraryStitchesShiftedStrips)
{
    UseLibraryFrom(PANO_DIR);
    const std::string source = m_dir + "photo.png";
    // Shapes over a fractal: corners enough for the features.
    std::string draw;
    const char* colours[] = {"white", "black", "yellow", "red", "blue", "green", "orange", "purple"};
    // 700 * 260 / 600 gives 303 shapes, about one for each 600 pixels.
    for (int i = 0; i < 700 * 260 / 600; ++i)
    {
        // The multipliers scatter the shapes without a random source, so each run draws the same
        // picture. For i = 1 this is x = 219, y = 141, r = 4, drawn as "circle 219,141 223,141",
        // centre and a point on the edge; for i = 2 it is "rectangle 438,22 443,27", two corners.
        const int x = (i * 7919) % 700, y = (i * 104729 / 7) % 260, r = 3 + i % 9;
        draw += std::string(" -fill ") + colours[i % 8] + " -draw '" + (i % 2 ? "circle " : "rectangle ") +
                std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x + r) + "," +
                std::to_string(y + (i % 2 ? 0 : r)) + "'";
    }
    ASSERT_TRUE(RunOk(std::string(kConvert) + " -seed 3 -size 700x260 plasma:fractal -blur 0x1" + draw + " " +
                      Quote(source)));
    auto d = Make();
    // The strips start 200 columns apart and are 300 wide, so neighbours share 100 columns and
    // together they cover all 700. No joint is set: the library has to find the shifts itself.
    d->AddFileElem(Strip(source, "s1", 300, 260, 0, 0).c_str());
    d->AddFileElem(Strip(source, "s2", 300, 260, 200, 0).c_str());
    d->AddFileElem(Strip(source, "s3", 300, 260, 400, 0).c_str());
    ASSERT_TRUE(d->AutoButton->IsEnabled());
    d->AutoStitchClick(nullptr);
    ASSERT_EQ(m_opened.size(), 1u);
    // The shifts are estimated from the picture's content, so the size may be off by a few pixels.
    EXPECT_NEAR(m_opened[0]->GetWidth(), 700, 3);
    EXPECT_NEAR(m_opened[0]->GetHeight(), 260, 3);
    EXPECT_EQ(d->GetModalResult(), mrCancel);
}

TEST_F(MergeDialogTest, TemporaryFilesAndSourceFiles)
{
    const std::string source = Photo(200, 100, 9);
    auto picture = std::make_unique<BV::Picture>(GPoint(50, 40));
    picture->SetFileName(source.c_str());
    // Set so that the later check can tell whether writing the temporary copy cleared the flag, as
    // a normal save might.
    picture->SetModified(true);
    auto d = Make();
    d->AddFileElem(source.c_str());
    d->AddOpenPictureElem(picture.get());
    d->AddFileElem(source.c_str());
    MergeElemVector& elems = TMergeImagesDialog::GetMergeElems();

    // With the source files: the file inputs and the open picture whose file exists go as they are.
    std::vector<GString> names;
    WriteMergeTempFiles(elems, names, true);
    ASSERT_EQ(names.size(), 3u);
    for (const GString& name : names)
        EXPECT_EQ(std::string(name.GetData()), source);
    // The list now holds the user's own file. Deleting must tell it from a temporary copy and
    // leave it alone.
    DeleteMergeTempFiles(names);
    EXPECT_TRUE(Exists(source));

    // Without: three fresh copies; the open picture keeps its name and modified flag.
    names.clear();
    WriteMergeTempFiles(elems, names, false);
    ASSERT_EQ(names.size(), 3u);
    // Inputs 0 and 2 come from the same file. Had they been given the same temporary name, the set
    // would hold fewer than three.
    std::set<std::string> distinct;
    for (const GString& name : names)
    {
        distinct.insert(name.GetData());
        EXPECT_TRUE(IsInTempDir(name));
        struct stat st;
        ASSERT_EQ(stat(name.GetData(), &st), 0);
        // The copies may hold private pictures in a folder shared with other users, so group and
        // others get no rights at all.
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_TRUE(picture->IsModified());
    EXPECT_EQ(std::string(picture->GetName().GetData()), source);
    Thumbnail header;
    ASSERT_TRUE(m_loader.Get().ReadImageInfo(GFileName(names[1]), header, false, GPoint(0, 0), nullptr));
    // The open picture is 50 x 40 while the file it is named after is 200 x 100, so this shows
    // that the picture in memory was written and not the file copied.
    EXPECT_EQ(header.width, 50);
    EXPECT_EQ(header.height, 40);
    DeleteMergeTempFiles(names);
    for (const GString& name : names)
        EXPECT_FALSE(Exists(name.GetData()));
    // A new dialog clears what an earlier hand-over left.
    names.clear();
    WriteMergeTempFiles(elems, names, false);
    // The dialog goes before the picture, because its inputs still refer to it. The copies written
    // above are left lying on purpose, for the new dialog to find.
    d.reset();
    picture.reset();
    d = Make();
    for (const GString& name : names)
        EXPECT_FALSE(Exists(name.GetData()));
}

TEST_F(MergeDialogTest, TheStandAloneProgramGetsEveryNameAsOneArgument)
{
    const std::string folder = testenv::MakeScratchDir("wendspan");
    const std::string out = folder + "args.txt";
    const std::string program = folder + "Wendspan.exe";
    ASSERT_TRUE(testenv::WriteFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + Quote(out) + "\n"));
    chmod(program.c_str(), 0755);
    HKEY key = nullptr;
    // The dialog finds the program's folder through the unnamed default value of this key, so it
    // has to be there before the dialog is made. The length of the string value includes its
    // closing zero.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wendspan", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             DWORD(folder.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    const std::string source = Photo(200, 100, 10);
    const std::string odd = m_dir + "a \"quoted\" name.bmp";
    ASSERT_TRUE(RunOk("cp " + Quote(source) + " " + Quote(odd)));
    auto d = Make();
    ASSERT_TRUE(d->HasPanoramaProgram());
    d->AddFileElem(odd.c_str());
    d->AddFileElem(odd.c_str());
    d->StartPanoramaProgram(nullptr);
    EXPECT_EQ(d->GetModalResult(), mrCancel);
    // The program runs on its own after the call, so the test waits for its file, at most 300 * 10
    // ms = 3 seconds.
    for (int i = 0; i < 300 && !Exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The shell creates the file before printf writes into it, so its existence does not mean that
    // the names are in it yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadLines(out), (std::vector<std::string>{odd, odd}));
    // The value would outlast this test, and later dialogs in the same registry would then find a
    // panorama program.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wendspan", 0, KEY_WRITE, &key) == ERROR_SUCCESS)
    {
        RegDeleteValueA(key, nullptr);
        RegCloseKey(key);
    }
}

} // namespace
