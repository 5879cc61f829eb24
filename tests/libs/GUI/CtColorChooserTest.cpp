// The colour chooser button: the built-in images and the colour field in each; copies of shared
// images, clipped to images smaller than the field; the dialog run on a click, OK and cancel, and
// the change callback after both; the button pictured with the real skin's "Color" images.
#include "CtColorChooser.h"
#include "GBitmap.h"
#include "GButtonPhases.h"
#include "GSkin.h"
#include "GuiTestSupport.h"
#include "PopupButtonSkins.h"
#include "TMyColorDialog.h"
#include "TScreen.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{

// A private message and a timer id, both handled by the host window's replaced handler in
// ClickWhileDialogRuns.
constexpr UINT kScript = WM_USER + 43;
constexpr UINT_PTR kGuard = 79;
constexpr int kX = 30;
constexpr int kY = 40;

// The whole 32-bit pixel, top byte included. Rows follow each other without padding, and x and y
// must lie inside the image.
uint32_t Pixel(const GBitmap* image, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(image->GetPixels())[y * image->GetWidth() + x];
}

GBitmap* Filled(int width, int height, uint32_t value)
{
    auto* image = new GBitmap(width, height);
    std::fill_n(reinterpret_cast<uint32_t*>(image->GetPixels()), width * height, value);
    return image;
}

// Counts the callbacks and the colour each one saw.
struct ChangeLog
{
    // Asks the chooser for its colour during the call, so the log shows whether the new colour is
    // already in place when the callback runs.
    void Changed(CtColorChooser* chooser) { colours.push_back(chooser->GetColor()); }
    std::vector<uint32_t> colours;
};

// Puts a chooser in the host window and plays the user in the modal dialog it opens. The click
// does not return until the dialog closes, so what happens in the dialog is passed in as a
// function.
class CtColorChooserTest : public guitest::GuiFixture
{
  protected:
    // The default images are shared by all choosers and belong to the test that set them, so they
    // are taken out before the next test, also after a failed ASSERT.
    void TearDown() override
    {
        CtColorChooser::SetDefaultPhases(nullptr);
        GuiFixture::TearDown();
    }
    std::unique_ptr<CtColorChooser> Docked()
    {
        auto chooser = std::make_unique<CtColorChooser>(nullptr);
        chooser->SetParentWindow(m_host.get());
        chooser->SetBounds(kX, kY, chooser->GetWidth(), chooser->GetHeight());
        chooser->Show();
        Pump();
        return chooser;
    }
    // While the dialog that a click on the chooser opens runs, `inDialog` acts on it; a guard
    // timer cancels a dialog the script left open.
    void ClickWhileDialogRuns(CtColorChooser& chooser, std::function<void(TMyColorDialog&)> inDialog)
    {
        // The release runs the click, which opens the dialog: the script is queued first, so that
        // the dialog's own message loop runs it.
        TWinControl* peer = chooser.GetPeer();
        // Both window handlers are wrapped for the length of one click and put back at the end,
        // since the new ones hold this call's script.
        TWndMethod peerProc = peer->GetWindowProc();
        peer->SetWindowProc(
            [this, peerProc](TMessage& m)
            {
                if (m.Msg == WM_LBUTTONUP)
                    PostMessageA(m_host->GetHandle(), kScript, 0, 0);
                peerProc(m);
            });
        TWndMethod previous = m_host->GetWindowProc();
        m_host->SetWindowProc(
            [this, previous, inDialog](TMessage& m)
            {
                // Looked up afresh for each message, because the dialog appears and goes while
                // this handler is in place. A script message with no dialog open goes on to the
                // old handler.
                TMyColorDialog* dialog = OpenDialog();
                if (m.Msg == kScript && dialog)
                {
                    // Let the dialog handle what is still waiting before the script acts on it.
                    Pump();
                    inDialog(*dialog);
                    // The clock is then moved 1000 ms ahead, so the 10 ms guard falls due without
                    // waiting.
                    SetTimer(m_host->GetHandle(), kGuard, 10, nullptr);
                    m_clock.Advance(1000);
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuard)
                {
                    KillTimer(m_host->GetHandle(), kGuard);
                    if (dialog)
                        dialog->SetModalResult(2);
                    return;
                }
                previous(m);
            });
        Press(kX + 10, kY + 10);
        Release(kX + 10, kY + 10);
        Pump();
        // A script that closed the dialog itself can leave the guard running.
        KillTimer(m_host->GetHandle(), kGuard);
        m_host->SetWindowProc(previous);
        peer->SetWindowProc(peerProc);
    }
    // Takes the first visible dialog of this class and passes over hidden ones. Null when there is
    // none.
    static TMyColorDialog* OpenDialog()
    {
        for (int i = 0; i < Screen->GetFormCount(); ++i)
            if (auto* dialog = dynamic_cast<TMyColorDialog*>(Screen->GetForm(i));
                dialog && dialog->GetVisible())
                return dialog;
        return nullptr;
    }
    void ClickButton(TMyColorDialog& dialog, GcButton* button)
    {
        // The point is 30 right and 12 down from the button's corner, so the button must be larger
        // than that and a direct child of the dialog, whose client area the coordinates count
        // from.
        POINT p{button->GetLeft() + 30, button->GetTop() + 12};
        ClientToScreen(dialog.GetHandle(), &p);
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
    }
};

TEST_F(CtColorChooserTest, BuiltInImagesShowTheColourInTheirField)
{
    CtColorChooser chooser(nullptr);
    GButtonPhases* phases = chooser.GetPhases();
    ASSERT_NE(phases, nullptr);
    EXPECT_EQ(chooser.GetWidth(), 31);
    EXPECT_EQ(chooser.GetHeight(), 23);
    chooser.SetColor(0x00123456);
    EXPECT_EQ(chooser.GetColor(), 0x00123456u);
    // Indexed by phase, 0 to 4. The checks below pair pixels on either side of the field's edges:
    // (6, 4) and (24, 18) are its first and last, which makes it 19 x 15.
    const uint32_t fills[5] = {0xC8C8C8, 0xE6E6E6, 0xFFFFFF, 0xC8C8C8, 0xFFFFFF};
    const uint32_t borders[5] = {0, 0, 0, 0x969696, 0};
    for (int i = 0; i < 5; ++i)
    {
        const GBitmap* image = phases->Get(i);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Pixel(image, 0, 0) & 0xFFFFFF, borders[i]) << i;
        EXPECT_EQ(Pixel(image, 30, 22) & 0xFFFFFF, borders[i]) << i;
        EXPECT_EQ(Pixel(image, 5, 4) & 0xFFFFFF, fills[i]) << i;
        EXPECT_EQ(Pixel(image, 6, 3) & 0xFFFFFF, fills[i]) << i;
        EXPECT_EQ(Pixel(image, 6, 4), 0x00123456u) << i;
        EXPECT_EQ(Pixel(image, 24, 18), 0x00123456u) << i;
        EXPECT_EQ(Pixel(image, 25, 18) & 0xFFFFFF, fills[i]) << i;
        EXPECT_EQ(Pixel(image, 24, 19) & 0xFFFFFF, fills[i]) << i;
    }
}

TEST_F(CtColorChooserTest, SharedImagesAreCopiedAndClippedToTheirSize)
{
    struct Case
    {
        int width, height;
    };
    // The smallest size the field fits, a smaller one and one smaller than the field's corner.
    const Case cases[] = {{25, 19}, {20, 10}, {6, 4}, {3, 2}};
    for (const Case& c : cases)
    {
        GButtonPhases shared(Filled(c.width, c.height, 0xFF0A0B0C), Filled(c.width, c.height, 0xFF0A0B0C),
                             Filled(c.width, c.height, 0xFF0A0B0C), nullptr,
                             Filled(c.width, c.height, 0xFF0A0B0C));
        // Set before the choosers are built, so that they start from these images, and cleared at
        // the end of the round because the set is local to it.
        CtColorChooser::SetDefaultPhases(&shared);
        CtColorChooser first(nullptr);
        CtColorChooser second(nullptr);
        // Two colours on choosers of the same set: if they drew into shared images, the second
        // would overwrite the first.
        first.SetColor(0x00FF8000);
        second.SetColor(0x000000FF);
        ASSERT_NE(first.GetPhases(), &shared);
        EXPECT_EQ(first.GetPhases()->Get(3), nullptr);
        for (int state : {0, 1, 2, 4})
        {
            const GBitmap* mine = first.GetPhases()->Get(state);
            const GBitmap* other = second.GetPhases()->Get(state);
            ASSERT_EQ(mine->GetWidth(), c.width);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                {
                    // The field is cut at the image's edges: 20 x 10 leaves columns 6 to 19 and
                    // rows 4 to 9, so 84 pixels, while 6 x 4 and 3 x 2 have none and must stay
                    // wholly unchanged.
                    const bool field = x >= 6 && x < 25 && y >= 4 && y < 19;
                    EXPECT_EQ(Pixel(mine, x, y), field ? 0x00FF8000u : 0xFF0A0B0Cu)
                        << c.width << " " << x << "," << y;
                    EXPECT_EQ(Pixel(other, x, y), field ? 0x000000FFu : 0xFF0A0B0Cu);
                    EXPECT_EQ(Pixel(shared.Get(state), x, y), 0xFF0A0B0Cu)
                        << "the skin's images stay as they are";
                }
        }
        CtColorChooser::SetDefaultPhases(nullptr);
    }
}

TEST_F(CtColorChooserTest, ChooseOpensTheDialogOnTheColourAndTakesItOnOk)
{
    auto chooser = Docked();
    ChangeLog log;
    chooser->SetOnChange(new GFunctor1_void<ChangeLog, CtColorChooser*>(&log, &ChangeLog::Changed));
    chooser->SetColor(0x00FF0000);
    // Stays 0 if the script never runs, which the check after the click then catches.
    uint32_t seen = 0;
    ClickWhileDialogRuns(*chooser,
                         [&](TMyColorDialog& dialog)
                         {
                             seen = dialog.CurrentColor;
                             ClickButton(dialog, dialog.OkButton.get());
                         });
    EXPECT_EQ(seen, 0x000000FFu) << "the dialog works in red-low order";
    EXPECT_EQ(chooser->GetColor(), 0x00FF0000u);
    // OK reports once even though the colour is the same as before.
    ASSERT_EQ(log.colours.size(), 1u);

    ClickWhileDialogRuns(*chooser,
                         [&](TMyColorDialog& dialog)
                         {
                             // In red-low order this is red 0x99, green 0x66, blue 0x33, so the
                             // chooser must end with 0x996633.
                             dialog.CurrentColor = 0x00336699;
                             ClickButton(dialog, dialog.OkButton.get());
                         });
    EXPECT_EQ(chooser->GetColor(), 0x00996633u);
    EXPECT_EQ(Pixel(chooser->GetPhases()->GetNormal(), 10, 10), 0x00996633u);
    ASSERT_EQ(log.colours.size(), 2u);
    EXPECT_EQ(log.colours[1], 0x00996633u);
}

TEST_F(CtColorChooserTest, ACancelledDialogKeepsTheColourButStillReports)
{
    auto chooser = Docked();
    ChangeLog log;
    chooser->SetOnChange(new GFunctor1_void<ChangeLog, CtColorChooser*>(&log, &ChangeLog::Changed));
    chooser->SetColor(0x00204060);
    ClickWhileDialogRuns(*chooser,
                         [&](TMyColorDialog& dialog)
                         {
                             dialog.CurrentColor = 0x00FFFFFF;
                             ClickButton(dialog, dialog.CancelButton.get());
                         });
    EXPECT_EQ(chooser->GetColor(), 0x00204060u);
    // One call, and it saw the old colour rather than the white set in the dialog.
    EXPECT_EQ(log.colours, std::vector<uint32_t>{0x00204060u});
    // A new callback replaces the old one.
    ChangeLog other;
    chooser->SetOnChange(new GFunctor1_void<ChangeLog, CtColorChooser*>(&other, &ChangeLog::Changed));
    ClickWhileDialogRuns(*chooser,
                         [&](TMyColorDialog& dialog) { ClickButton(dialog, dialog.CancelButton.get()); });
    EXPECT_EQ(log.colours.size(), 1u);
    EXPECT_EQ(other.colours.size(), 1u);
}

TEST_F(CtColorChooserTest, LooksWithTheRealSkinsColorImages)
{
    std::unique_ptr<GSkin> skin = popuptest::RealSkin("ToolParamsTbIcons.skin");
    if (!skin)
        GTEST_SKIP() << "the generated skin set is not built";
    GButtonPhases* phases = skin->GetButtonPhases("Color");
    ASSERT_NE(phases, nullptr);
    ASSERT_NE(phases->GetNormal(), nullptr);
    // Done before Docked, so that the new chooser takes its images and size from the skin.
    CtColorChooser::SetDefaultPhases(phases);
    auto chooser = Docked();
    chooser->SetColor(0x00E02040);
    Pump();
    const auto shot = Shot();
    Save(shot, "colour-chooser");
    const int w = phases->GetNormal()->GetWidth();
    const int h = phases->GetNormal()->GetHeight();
    EXPECT_EQ(chooser->GetWidth(), w);
    EXPECT_EQ(PixelAt(shot, kX + 6, kY + 4), 0xE02040u);
    // Held to the last pixel when the skin's image is smaller than the field: a width of 22 would
    // test column 21.
    EXPECT_EQ(PixelAt(shot, kX + std::min(24, w - 1), kY + std::min(18, h - 1)), 0xE02040u);
    EXPECT_NE(PixelAt(shot, kX + 5, kY + 4), 0xE02040u);
}

} // namespace
