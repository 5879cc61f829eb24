// The histogram window: the counts of the current layer's pixels, the curves the check boxes
// switch and remember, the close button, the control's drawing and its look with the real skins.
#include "THistogrammDialog.h"

#include "CoreHost.h"
#include "GcButton.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "Layer.h"
#include "Object.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TCheckBox.h"
#include "THistogram.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>

namespace
{

// The fixture stands in for the running program: the dialog asks g_coreHost.activePicture for its
// picture, and here that call answers with m_picture, or null while a test has made none. The
// channels a dialog remembers outlive it, so they are reset before and after each test.
class THistogrammDialogTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        testenv::UsePixelMemory();
        THistogrammDialog::RememberedChannels() = THistogrammDialog::Channels();
        // The lambda reads m_picture when called, not now, so a test can make its picture after
        // SetUp.
        m_previousActive = g_coreHost.activePicture;
        g_coreHost.activePicture = [this] { return m_picture.get(); };
    }
    void TearDown() override
    {
        // The lambda holds this fixture's pointer, so the former function goes back before the
        // picture and the fixture are gone.
        g_coreHost.activePicture = m_previousActive;
        m_picture.reset();
        THistogrammDialog::RememberedChannels() = THistogrammDialog::Channels();
        GuiFixture::TearDown();
    }

    // A picture of one layer of one colour.
    void UseSingleColour(const GPoint& size, const GColor& colour)
    {
        m_picture = std::make_unique<BV::Picture>(size);
        m_picture->GetLayer(0)->GetPixels()->FillRect(GRect::FromSize(size), colour);
    }

    // The dialog's client pixels once it is shown.
    raster::OwnedSurface ClientShot(THistogrammDialog& dialog, int& originX, int& originY)
    {
        // The first pump handles the messages from showing, UpdateWindow then paints what is still
        // invalid, and only after that are the pixels read.
        Pump();
        UpdateWindow(dialog.GetHandle());
        Pump();
        RECT window;
        GetWindowRect(dialog.GetHandle(), &window);
        POINT origin = {0, 0};
        ClientToScreen(dialog.GetHandle(), &origin);
        // The shot covers the whole window, frame included. These offsets turn a client position
        // into a shot position: shot x = originX + client x.
        originX = origin.x - window.left;
        originY = origin.y - window.top;
        return win32::ReadWindowPixels(dialog.GetHandle());
    }

    // Sums the 256 levels of one channel. The 0LL start value makes the sum run in long long, as
    // accumulate adds in the type of its start value.
    static long long Total(const int* counts) { return std::accumulate(counts, counts + 256, 0LL); }

    std::unique_ptr<BV::Picture> m_picture;
    std::function<BV::Picture*()> m_previousActive;
};

TEST_F(THistogrammDialogTest, SingleColourLayerCountsEachChannelAtItsLevel)
{
    // 4 x 3 gives 12 pixels, and three different levels make a mix-up of channels show.
    UseSingleColour(GPoint(4, 3), GColor(200, 100, 50, 255));
    THistogrammDialog dialog(nullptr);
    dialog.Show();
    Pump();
    // One array holds three blocks of 256 counts: red from 0, green from 256, blue from 512.
    const int* counts = dialog.Histogram->Counts;
    EXPECT_EQ(counts[200], 12);
    EXPECT_EQ(counts[256 + 100], 12);
    EXPECT_EQ(counts[512 + 50], 12);
    // Every other count is 0.
    EXPECT_EQ(Total(counts), 12);
    EXPECT_EQ(Total(counts + 256), 12);
    EXPECT_EQ(Total(counts + 512), 12);
    // A plot 248 wide shows level 200 at column 194, 100 at 97, 50 at 49; full scale is 12 counts
    // over 119 rows, grey the mean 12 / 3 = 4 of the three counts.
    THistogram* h = dialog.Histogram;
    EXPECT_EQ(h->LevelAt(194), 200);
    EXPECT_EQ(h->LevelAt(97), 100);
    // 49 * 256 / 248 is about 50.6, so the expected 50 means rounding down, not to the nearest
    // level.
    EXPECT_EQ(h->LevelAt(49), 50);
    EXPECT_EQ(h->CurveHeight(THistogram::CurveRed, 194), 119);
    EXPECT_EQ(h->CurveHeight(THistogram::CurveGreen, 97), 119);
    EXPECT_EQ(h->CurveHeight(THistogram::CurveBlue, 49), 119);
    // Each of these levels has 12 counts in one channel and none in the other two. 4 * 119 / 12 is
    // 39 in integer division, the height used for the drawn peak below.
    for (int column : {194, 97, 49})
        EXPECT_EQ(h->CurveHeight(THistogram::CurveGray, column), 4 * 119 / 12) << column;
    // Column 97 stands for level 100, where only green has counts. Column 100 falls near level
    // 103, where no channel has any.
    EXPECT_EQ(h->CurveHeight(THistogram::CurveRed, 97), 0);
    EXPECT_EQ(h->CurveHeight(THistogram::CurveGray, 100), 0);

    // With only grey shown, its peak at level 200 is drawn 39 rows above the bottom of the plot.
    dialog.GrayBox->SetChecked(true);
    dialog.RedBox->SetChecked(false);
    dialog.GreenBox->SetChecked(false);
    dialog.BlueBox->SetChecked(false);
    int ox = 0;
    int oy = 0;
    const raster::OwnedSurface shot = ClientShot(dialog, ox, oy);
    // The control starts at client position 8, 8 and its plot one pixel further in, so column 194
    // is drawn at x 195.
    const int peakX = ox + 8 + 195;
    // Row 119 is the lowest of the plot and stands for height 0, so height 39 lies at row 80.
    const int peakY = oy + 8 + 119 - 39;
    EXPECT_EQ(PixelAt(shot, peakX, peakY), 0x000000u);
    EXPECT_EQ(PixelAt(shot, peakX, peakY - 2), 0xDDDDDDu);
    // No red anywhere in the plot.
    for (int x = 1; x < 249; ++x)
        for (int y = 1; y < 120; ++y)
            ASSERT_NE(PixelAt(shot, ox + 8 + x, oy + 8 + y), 0xFF0000u) << x << "," << y;
    dialog.Hide();
}

TEST_F(THistogrammDialogTest, TransparentPixelsAreCountedByTheirColour)
{
    // With alpha 0 all 5 x 2 pixels must still count. The 10 expected for red is both the level
    // and the number of pixels.
    UseSingleColour(GPoint(5, 2), GColor(10, 20, 30, 0));
    THistogrammDialog dialog(nullptr);
    dialog.Show();
    Pump();
    EXPECT_EQ(dialog.Histogram->Counts[10], 10);
    EXPECT_EQ(dialog.Histogram->Counts[256 + 20], 10);
    EXPECT_EQ(dialog.Histogram->Counts[512 + 30], 10);
    dialog.Hide();
}

TEST_F(THistogrammDialogTest, CurrentObjectIsCountedAloneNotThePicture)
{
    UseSingleColour(GPoint(10, 10), GColor(1, 2, 3, 255));
    auto* object = new BV::Object(GPoint(2, 2), GPoint(3, 2), m_picture.get());
    // The rectangle is in the object's own coordinates, not offset by its position 2, 2, and
    // covers all its 6 pixels.
    object->GetPixels()->FillRect(GRect(0, 0, 3, 2), GColor(9, 8, 7, 255));
    ASSERT_TRUE(m_picture->InsertLayer(object, -1));
    // The picture's first layer is 0, so the inserted object is layer 1. It must be current, as
    // the dialog counts the current layer.
    ASSERT_TRUE(m_picture->SetCurrentLayer(1));
    THistogrammDialog dialog(nullptr);
    dialog.Show();
    Pump();
    EXPECT_EQ(dialog.Histogram->Counts[9], 6);
    // A total of 6 shows that none of the picture's 100 pixels were added.
    EXPECT_EQ(Total(dialog.Histogram->Counts), 6);
    dialog.Hide();
}

TEST_F(THistogrammDialogTest, NoActivePictureLeavesFlatCurvesAndTheBoxes)
{
    // Blue is remembered as off, so the ticked box below shows that the remembered choice is not
    // applied without a picture.
    THistogrammDialog::RememberedChannels().blue = false;
    THistogrammDialog dialog(nullptr);
    dialog.Show();
    Pump();
    EXPECT_EQ(Total(dialog.Histogram->Counts) + Total(dialog.Histogram->Counts + 256) +
                  Total(dialog.Histogram->Counts + 512),
              0);
    EXPECT_TRUE(dialog.BlueBox->GetChecked());
    dialog.Hide();
}

TEST_F(THistogrammDialogTest, UntickedCurvesStayUntickedAtTheNextOpening)
{
    UseSingleColour(GPoint(2, 2), GColor(7, 7, 7, 255));
    {
        // This dialog is destroyed before the next one is made, so only RememberedChannels can
        // carry the choice over.
        THistogrammDialog dialog(nullptr);
        dialog.Show();
        Pump();
        EXPECT_TRUE(dialog.GrayBox->GetChecked());
        // A click on the box: the platform toggles it and fires its click.
        RECT box;
        GetWindowRect(dialog.GrayBox->GetHandle(), &box);
        m_display->InjectMouseMove(box.left + 6, box.top + 10);
        Pump();
        // Press and release are pumped separately, since a click is complete only with the release
        // over the box.
        m_display->InjectButton(box.left + 6, box.top + 10, 1, true);
        Pump();
        m_display->InjectButton(box.left + 6, box.top + 10, 1, false);
        Pump();
        EXPECT_FALSE(dialog.GrayBox->GetChecked());
        // The box and the control keep separate states; this checks that the click reached the
        // curve too.
        EXPECT_FALSE(dialog.Histogram->GetGray());
        dialog.Hide();
    }
    THistogrammDialog dialog(nullptr);
    dialog.Show();
    Pump();
    EXPECT_FALSE(dialog.GrayBox->GetChecked());
    EXPECT_FALSE(dialog.Histogram->GetGray());
    // Red was not touched and must stay on, so the choice is remembered per channel.
    EXPECT_TRUE(dialog.RedBox->GetChecked());
    EXPECT_TRUE(dialog.Histogram->GetRed());
    dialog.Hide();
}

TEST_F(THistogrammDialogTest, CloseButtonEndsWithResultOne)
{
    THistogrammDialog dialog(nullptr);
    dialog.Show();
    Pump();
    EXPECT_EQ(dialog.CloseButton->GetButtonCaption(), GString("Cancel"));
    EXPECT_EQ(GString(dialog.GetCaption()), GString("Histogram"));
    // A point 30, 12 inside the button, whose corner is at client position 146, 136. Injected
    // mouse input takes screen coordinates, hence the conversion.
    POINT p = {146 + 30, 136 + 12};
    ClientToScreen(dialog.GetHandle(), &p);
    m_display->InjectMouseMove(p.x, p.y);
    Pump();
    m_display->InjectButton(p.x, p.y, 1, true);
    Pump();
    m_display->InjectButton(p.x, p.y, 1, false);
    Pump();
    // The result is set although the dialog was opened with Show, without a modal loop.
    EXPECT_EQ(dialog.GetModalResult(), 1);
    dialog.Hide();
}

using testenv::SkinsFolder;

TEST_F(THistogrammDialogTest, LooksWithTheRealSkins)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "Main.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    // A gradient: each channel has a different spread of levels.
    m_picture = std::make_unique<BV::Picture>(GPoint(256, 40));
    PixMapARGB32* pixels = m_picture->GetLayer(0)->GetPixels();
    // Red has 40 pixels at every level, blue 80 at each level from 128 to 255, and green follows a
    // square curve that wraps at 256.
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 40; ++y)
            pixels->FillRect(GRect(x, y, x + 1, y + 1), GColor(x, (x * x / 255 + y) % 256, 255 - x / 2, 255));
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    {
        // The inner scope destroys the dialog while its skin service is still installed.
        THistogrammDialog dialog(nullptr);
        // The skin is already applied by the constructor, before the window is shown.
        EXPECT_TRUE(dialog.IsSkinApplied());
        dialog.Show();
        Pump();
        UpdateWindow(dialog.GetHandle());
        Pump();
        const raster::OwnedSurface shot = win32::ReadWindowPixels(dialog.GetHandle());
        Save(shot, "histogram-window");
        // The client area is 365 x 164; the skin's frame adds the rest.
        EXPECT_EQ(shot.width, 365 + dialog.GetFrameWidth(false));
        EXPECT_EQ(shot.height, 164 + dialog.GetFrameHeight(false));
        dialog.Hide();
    }
    // The service is a local object, so the global pointer must leave it before the test returns.
    SkinSrv::SetInstance(previous);
}

} // namespace
