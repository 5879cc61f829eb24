// The free rotation: where the preview puts the turned picture (against an independent
// computation), the dial and the edit in step, the dialog's smallest size, and the command that
// rotates only by an angle other than 0.
#include "TRotateDialog.h"
#include "PictureMenuCommands.h"

#include "GcNumEdit.h"
#include "MainFormSettings.h"
#include "ObjectDialogsFixture.h"
#include "Png.h"
#include "TBitmap.h"
#include "TCallbackPreview.h"
#include "TCheckBox.h"
#include "TDirectionControl.h"
#include "TPicture.h"
#include "windows.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace
{

// The fields stand in the order in which the script prints its numbers, and FromScript reads them
// in that order. A change in one place needs the same change in the other.
struct Expected
{
    int left, top, right, bottom, cropLeft, cropRight, cropTop, cropBottom;
    double corners[3][2];
    double scale;
};

// The script's answer for the same picture, preview and angle.
Expected FromScript(int w, int h, int pw, int ph, double degrees)
{
    // The script takes the angle in degrees, whereas RotatePreviewGeometry::Compute takes radians.
    std::ostringstream command;
    command << "python3 " << ROTATE_GEOMETRY_SCRIPT << ' ' << w << ' ' << h << ' ' << pw << ' ' << ph << ' '
            << degrees;
    // Zeroed, so that the early return below gives defined values.
    Expected e{};
    FILE* pipe = popen(command.str().c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used in one that returns a
    // value, so the null pipe needs its own return.
    if (!pipe)
        return e;
    // Just the first line of the output is read. If nothing comes, the buffer stays an empty
    // string and the check after parsing fails as well.
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    // The exit status is known only once the pipe is closed; 0 means that the script ended
    // normally.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_TRUE(read);
    std::istringstream in(line);
    in >> e.left >> e.top >> e.right >> e.bottom >> e.cropLeft >> e.cropRight >> e.cropTop >> e.cropBottom;
    for (auto& c : e.corners)
        in >> c[0] >> c[1];
    in >> e.scale;
    // Once an extraction fails the stream stays failed, so this one check covers all 15 numbers:
    // eight edges, three corner pairs and the scale.
    EXPECT_FALSE(in.fail()) << line;
    return e;
}

// The remembered crop state and the dialog size in g_config outlive a dialog. SetUp gives both a
// fixed start, so no test depends on the one that ran before it.
class TRotateDialogTest : public apptest::ObjectDialogsFixture
{
  protected:
    void SetUp() override
    {
        ObjectDialogsFixture::SetUp();
        TRotateDialog::RememberedCrop() = false;
        // The outer size for which the preview comes out at about 250 x 266, the size used in the
        // geometry tests.
        g_config.rotDlgWidth = 412;
        g_config.rotDlgHeight = 378;
    }
    void TearDown() override
    {
        // A test that ends with OK and the box ticked leaves true here, so it is cleared again.
        TRotateDialog::RememberedCrop() = false;
        ObjectDialogsFixture::TearDown();
    }
    // Runs the rotate command; the script gets the dialog once it shows.
    void RunRotate(const std::function<void(TRotateDialog*)>& script)
    {
        // The command does not return until its modal dialog is closed, so the script runs inside
        // that call. It has to end the dialog with OkClick or CancelClick.
        WhileModal([this] { m_form->PictureMenu().PicRotateItemClick(nullptr); },
                   [&](TCustomForm* form)
                   {
                       // Another kind of form gives null and fails the test. The ASSERT leaves
                       // just this lambda, not the test that called RunRotate.
                       auto* dialog = dynamic_cast<TRotateDialog*>(form);
                       ASSERT_NE(dialog, nullptr);
                       script(dialog);
                   });
    }
    // Stands for typing: the value is set, then the change event is raised, on which the dialog
    // takes over the angle and computes the geometry anew.
    static void TypeAngle(TRotateDialog* dialog, double degrees)
    {
        dialog->AngleEdit->SetValue(degrees);
        dialog->AngleEdit->FireChange();
    }
};

TEST_F(TRotateDialogTest, PreviewGeometryOfA400x300PictureMatchesTheIndependentComputation)
{
    for (double degrees : {0.0, 45.0})
    {
        SCOPED_TRACE(degrees);
        const Expected e = FromScript(400, 300, 250, 266, degrees);
        // 45 degrees go in as about 0.785 radians. The edges are whole pixels and must match
        // exactly, while corners and scale are fractions and get a tiny tolerance.
        const RotatePreviewGeometry g =
            RotatePreviewGeometry::Compute(400, 300, 250, 266, degrees * M_PI / 180);
        ASSERT_TRUE(g.valid);
        EXPECT_EQ(g.left, e.left);
        EXPECT_EQ(g.top, e.top);
        EXPECT_EQ(g.right, e.right);
        EXPECT_EQ(g.bottom, e.bottom);
        EXPECT_EQ(g.cropLeft, e.cropLeft);
        EXPECT_EQ(g.cropRight, e.cropRight);
        EXPECT_EQ(g.cropTop, e.cropTop);
        EXPECT_EQ(g.cropBottom, e.cropBottom);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(g.corners[i][0], e.corners[i][0], 1e-9);
            EXPECT_NEAR(g.corners[i][1], e.corners[i][1], 1e-9);
        }
        EXPECT_NEAR(g.scale, e.scale, 1e-12);
        // The inverse map takes the turned corners back to the picture's.
        double u = -1, v = -1;
        // The corners have a fixed order: number 1 is the picture's top right, (400, 0), and
        // number 2 its bottom left, (0, 300). The start value of -1 matches neither, so an output
        // left unwritten would be noticed.
        ASSERT_TRUE(g.ToPicture(g.corners[1][0], g.corners[1][1], u, v));
        EXPECT_NEAR(u, 400, 1e-9);
        EXPECT_NEAR(v, 0, 1e-9);
        ASSERT_TRUE(g.ToPicture(g.corners[2][0], g.corners[2][1], u, v));
        EXPECT_NEAR(u, 0, 1e-9);
        EXPECT_NEAR(v, 300, 1e-9);
    }
}

TEST_F(TRotateDialogTest, PreviewsTooSmallForTheirFrameComputeNothing)
{
    // A side of 2 is already too small even when the other is 100, and zero or negative sides are
    // refused too.
    for (GPoint preview : {GPoint(2, 100), GPoint(100, 2), GPoint(0, 0), GPoint(-5, 40)})
        EXPECT_FALSE(RotatePreviewGeometry::Compute(400, 300, preview.x, preview.y, 0.3).valid);
    // Here the preview is large enough, but a picture without width gives no geometry either.
    EXPECT_FALSE(RotatePreviewGeometry::Compute(0, 300, 250, 266, 0.3).valid);
}

TEST_F(TRotateDialogTest, ASmallPictureIsShownAtItsOwnSizeCentred)
{
    // The picture fits, so the scale stays 1 and is not raised to fill the preview. The edges are
    // (250 - 100) / 2 = 75 and (266 - 50) / 2 = 108.
    const RotatePreviewGeometry g = RotatePreviewGeometry::Compute(100, 50, 250, 266, 0);
    EXPECT_EQ(g.scale, 1);
    EXPECT_EQ(g.left, 75);
    EXPECT_EQ(g.right, 175);
    EXPECT_EQ(g.top, 108);
    EXPECT_EQ(g.bottom, 158);
}

TEST_F(TRotateDialogTest, DialogPreviewsTheActivePictureInItsDesignedBox)
{
    // The picture is opened before the dialog is made, because the dialog previews the active one.
    TPicFrame* frame = Open(GPoint(400, 300));
    ASSERT_NE(frame, nullptr);
    TRotateDialog dialog(m_form.get());
    dialog.Show();
    Pump();
    // The designed box, give or take the skin frame's height (the outer size is the one remembered).
    const int pw = dialog.Preview->GetWidth();
    const int ph = dialog.Preview->GetHeight();
    EXPECT_EQ(pw, 250);
    EXPECT_NEAR(ph, 266, 4);
    EXPECT_EQ(dialog.GetAngle(), 0);
    EXPECT_EQ(dialog.DegControl->GetDirection(), 0);
    EXPECT_FALSE(dialog.CropBox->GetChecked());

    TypeAngle(&dialog, 45);
    EXPECT_EQ(dialog.GetAngle(), 45);
    // The dial counts in hundredths of a degree, so 45 degrees are 4500.
    EXPECT_EQ(dialog.DegControl->GetDirection(), 4500);
    // The script gets the preview's real size, so the few pixels of tolerance in its height do not
    // disturb the exact comparison.
    const Expected e = FromScript(400, 300, pw, ph, 45);
    const RotatePreviewGeometry& g = dialog.GetGeometry();
    EXPECT_EQ(g.left, e.left);
    EXPECT_EQ(g.top, e.top);
    EXPECT_EQ(g.bottom, e.bottom);
    EXPECT_EQ(g.cropLeft, e.cropLeft);
    EXPECT_EQ(g.cropBottom, e.cropBottom);

    // The preview's centre shows the picture's centre, the corners outside the turned picture black.
    TBitmap* bitmap = dialog.Preview->GetPicture()->GetBitmap();
    // Reads a 32-bit pixel from the bitmap's row and drops the top byte, leaving the colour.
    auto at = [&](int x, int y) { return static_cast<uint32_t*>(bitmap->GetScanLine(y))[x] & 0xFFFFFF; };
    double u = 0, v = 0;
    ASSERT_TRUE(g.ToPicture(pw / 2, ph / 2, u, v));
    // The inverse map gives fractions; cutting them to whole numbers names the picture pixel that
    // holds the point.
    EXPECT_EQ(at(pw / 2, ph / 2), Pattern(int(u), int(v), 1) & 0xFFFFFF);
    // At 45 degrees the corners of the bounding box lie outside the turned picture, so a point two
    // pixels inside its top left is background.
    EXPECT_EQ(at(g.left + 2, g.top + 2), 0u);
    // The dial turned to the right-hand point is 90 degrees.
    dialog.DegControl->SetDirection(9000);
    // The handler carries the dial's 9000 over to the edit as 90, and the angle follows.
    dialog.DegControlChange();
    EXPECT_EQ(dialog.AngleEdit->GetValue(), 90);
    EXPECT_EQ(dialog.GetAngle(), 90);

    // The auto-cut outline shows at once and is the inverted picture.
    dialog.CropBox->SetChecked(true);
    dialog.CropBoxClick();
    const RotatePreviewGeometry& cut = dialog.GetGeometry();
    // Looks for a row with bit 4 set, starting a little below the outline's corner. With cropTop
    // at 20 it starts at 24, where the bit is clear, and stops at 28. The inverted pixel is
    // checked on such a row.
    int y = cut.cropTop + 4;
    while (!(y & 4))
        ++y;
    ASSERT_TRUE(cut.ToPicture(cut.cropLeft, y, u, v));
    // The inversion comes before the mask, so the top byte, which the inversion changes too, is
    // dropped on both sides.
    EXPECT_EQ(at(cut.cropLeft, y), ~Pattern(int(u), int(v), 1) & 0xFFFFFF);
    EXPECT_FALSE(TRotateDialog::RememberedCrop()) << "only OK keeps the box's state";

    // The picture file is written only when the variable names a folder.
    if (const char* shots = std::getenv("BROVISTA_SHOTS"))
    {
        EXPECT_TRUE(display::SavePng(win32::ReadWindowPixels(dialog.GetHandle()),
                                     std::string(shots) + "/rotate-dialog.png", display::PngAlpha::Opaque));
    }
    dialog.Hide();
}

TEST_F(TRotateDialogTest, TheDialogCannotBeMadeTinyAndKeepsItsSizeAfterCancel)
{
    ASSERT_NE(Open(GPoint(400, 300)), nullptr);
    {
        // The inner block ends the dialog's life before the remembered size is read from g_config.
        TRotateDialog dialog(m_form.get());
        dialog.Show();
        Pump();
        dialog.SetBounds(dialog.GetLeft(), dialog.GetTop(), 20, 10);
        Pump();
        EXPECT_GE(dialog.GetWidth(), TRotateDialog::kMinWidth);
        EXPECT_GE(dialog.GetHeight(), TRotateDialog::kMinHeight);
        // The smallest window must still leave a usable preview, one for which the geometry can be
        // computed.
        EXPECT_GT(dialog.Preview->GetWidth(), 60);
        EXPECT_GT(dialog.Preview->GetHeight(), 60);
        EXPECT_TRUE(dialog.GetGeometry().valid);
        dialog.SetBounds(dialog.GetLeft(), dialog.GetTop(), 500, 420);
        Pump();
        // The window is 500 - 412 = 88 pixels wider than at the start, and the preview takes all
        // of that.
        EXPECT_EQ(dialog.Preview->GetWidth(), 250 + 88);
        dialog.Hide();
    }
    EXPECT_EQ(g_config.rotDlgWidth, 500);
    EXPECT_EQ(g_config.rotDlgHeight, 420);
    // A second dialog, closed with Cancel, must leave the size remembered from the first as it
    // was.
    RunRotate([](TRotateDialog* dialog) { dialog->CancelClick(nullptr); });
    EXPECT_EQ(g_config.rotDlgWidth, 500);
}

TEST_F(TRotateDialogTest, RotatingByZeroChangesNothingAndLeavesNoUndoStep)
{
    TPicFrame* frame = Open(GPoint(400, 300));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();
    RunRotate(
        [](TRotateDialog* dialog)
        {
            // The box is ticked although the angle stays 0: cutting alone must not touch the
            // picture, yet OK still keeps the box's state for the next time.
            dialog->CropBox->SetChecked(true);
            dialog->CropBoxClick();
            dialog->OkClick(nullptr);
        });
    EXPECT_FALSE(picture->CanUndo());
    EXPECT_EQ(picture->GetSize(), GPoint(400, 300));
    // The whole pixel is compared, top byte included, so a picture redrawn with slight changes
    // would fail.
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(17, 23), Pattern(17, 23, 1));
    EXPECT_TRUE(TRotateDialog::RememberedCrop());
}

TEST_F(TRotateDialogTest, OkRotatesByTheAngleAsOneStepCutWhenAsked)
{
    TPicFrame* frame = Open(GPoint(400, 300));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();
    RunRotate(
        [](TRotateDialog* dialog)
        {
            TypeAngle(dialog, 30);
            dialog->OkClick(nullptr);
        });
    // Uncut, the picture grows to the turned bounds.
    EXPECT_GT(picture->GetWidth(), 400);
    // At 30 degrees the turned bounds are about 400 x 0.866 + 300 x 0.5 = 496 wide and 400 x 0.5 +
    // 300 x 0.866 = 460 high.
    EXPECT_GT(picture->GetHeight(), 300);
    // The turn and the growth of the picture are taken back together by a single undo.
    EXPECT_EQ(UndoAll(*picture), 1);
    EXPECT_EQ(picture->GetSize(), GPoint(400, 300));

    RunRotate(
        [](TRotateDialog* dialog)
        {
            TypeAngle(dialog, 30);
            // The angle is typed again because this is a new dialog, and the undone picture gives
            // it the same start as the first run.
            dialog->CropBox->SetChecked(true);
            dialog->OkClick(nullptr);
        });
    EXPECT_LT(picture->GetWidth(), 400);
    EXPECT_LT(picture->GetHeight(), 300);

    // Cancel rotates nothing.
    const GPoint before = picture->GetSize();
    RunRotate(
        [](TRotateDialog* dialog)
        {
            // An angle other than 0 is entered, so it is Cancel and not the zero rule that leaves
            // the picture alone.
            TypeAngle(dialog, 30);
            dialog->CancelClick(nullptr);
        });
    EXPECT_EQ(picture->GetSize(), before);
}

} // namespace
