// The skinned question box run modally with clicks injected while it runs: the answers of its
// buttons, the remembered answers in the user settings, its layout and its look with the real skins.
#include "GcMessageDlg.h"
#include "GBitmap.h"
#include "GIniFile.h"
#include "GcButton.h"
#include "GcCheckBox.h"
#include "GcImage.h"
#include "GcTextBlock.h"
#include "GuiHost.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "ScopedGuiHost.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TApplication.h"
#include "TScreen.h"
#include "TestEnv.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{

// Private message that carries the script into the dialog's modal loop, and the id of the timer
// that ends a run which got stuck.
constexpr UINT kScript = WM_USER + 43;
constexpr UINT_PTR kGuard = 78;

// The order is that of the button row from left to right. The tests below rely on the codes Yes 3,
// No 4 and Cancel 2.
const GcMessageDlg::ButtonVector kYesNoCancel = {
    {GcMessageDlg::Yes, "Overwrite"}, {GcMessageDlg::No, "Create copy"}, {GcMessageDlg::Cancel, "Cancel"}};

// The user settings file of the test that runs; the dialogs keep their answers in it.
GIniFile* OpenUserIni()
{
    // The caller owns the returned object and has to check it for null.
    return g_guiHost.OpenUserSettings();
}

std::string ReadIniValue(const char* key)
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    return ini ? std::string(ini->ReadString("MessageDlgResult", key, "<none>").GetData()) : "<no ini>";
}

class GcMessageDlgTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The user settings go to a scratch folder of this test.
        m_toolkit = std::make_unique<guitest::ScopedGuiHost>();
        m_toolkit->UserSettings(testenv::MakeScratchDir("msgdlg") + "user.ini");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the toolkit host was set up on top of the fixture.
        m_toolkit.reset();
        GuiFixture::TearDown();
    }

    // Executes the dialog; once it shows, `script` injects its input. A guard timer, due only after
    // that input, closes a dialog that the input did not close (modal result -1). `shown` tells
    // whether the dialog ran at all.
    int ExecuteWith(GcMessageDlg& dialog, std::function<void()> script, bool* shown = nullptr)
    {
        // Set from inside the hook, which holds it by reference; this works because the hook is
        // removed before this method returns.
        bool ran = false;
        TWndMethod previous = m_host->GetWindowProc();
        GcMessageDlg* d = &dialog;
        // Execute does not return until the dialog closes, so the input has to come from within
        // its message loop. The host window's procedure is borrowed for that: the loop dispatches
        // messages for the host as well as for the dialog.
        m_host->SetWindowProc(
            [this, previous, script, d, &ran](TMessage& m)
            {
                if (m.Msg == kScript)
                {
                    ran = true;
                    script();
                    // The timer is started only after the script has queued its input, and moving
                    // the test clock on by 1000 makes the 10 ms timer due without real waiting.
                    SetTimer(m_host->GetHandle(), kGuard, 10, nullptr);
                    m_clock.Advance(1000);
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuard)
                {
                    // A window timer repeats until it is killed, so it is stopped at its first
                    // tick.
                    KillTimer(m_host->GetHandle(), kGuard);
                    // No button has the code -1, and Execute turns it into the answer 0, as
                    // ClosedAnotherWayAnswersZeroAndStaysAsked checks.
                    d->SetModalResult(-1);
                    return;
                }
                previous(m);
            });
        // Posted, not sent: a sent message would run the script at once, before the dialog shows.
        // It has to be queued before Execute, which blocks.
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
        const int result = dialog.Execute();
        // If a button closed the dialog first, the guard may still be running and would otherwise
        // tick after the hook is gone.
        KillTimer(m_host->GetHandle(), kGuard);
        // A dialog that never showed leaves the script message behind.
        MSG msg;
        // This happens when a stored answer makes Execute return without a loop. Left in the
        // queue, the message could start the script of a later ExecuteWith too early. The filter
        // takes out kScript alone.
        while (PeekMessageA(&msg, m_host->GetHandle(), kScript, kScript, PM_REMOVE))
        {
        }
        m_host->SetWindowProc(previous);
        if (shown)
            *shown = ran;
        return result;
    }

    // Takes a point in the dialog's client area and injects a full left click there. The display
    // wants screen coordinates, hence the conversion, and the pointer is moved to the spot before
    // the press.
    void ClickAt(GcMessageDlg& dialog, POINT p)
    {
        ClientToScreen(dialog.GetHandle(), &p);
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
    }
    // Clicks at half the component's height, either in the middle of its width or, with dx of 0 or
    // more, dx pixels from its left edge. A button from 20 to 130 is hit at x = 75; the check box
    // from 20 to 390 with dx 6 is hit at x = 26.
    void ClickComponent(GcMessageDlg& dialog, GcComponent* component, int dx = -1)
    {
        const GRect r = component->GetBoundsRect();
        ClickAt(dialog, {dx >= 0 ? r.left + dx : (r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    std::unique_ptr<guitest::ScopedGuiHost> m_toolkit;
};

TEST_F(GcMessageDlgTest, EachButtonAnswersItsCode)
{
    const GcMessageDlg::ButtonVector buttons = {{GcMessageDlg::Ok, "OK"},
                                                {GcMessageDlg::Cancel, "Cancel"},
                                                {GcMessageDlg::Yes, "Yes"},
                                                {GcMessageDlg::No, "No"}};
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Every round needs a dialog of its own, since an answer closes it. Message id 0 keeps an
        // answer from being remembered for the next round.
        GcMessageDlg dialog(nullptr, 350, buttons, 0, 0, "Which one?");
        ASSERT_EQ(dialog.GetButtons().size(), buttons.size());
        GcButton* button = dialog.GetButtons()[i].get();
        // The button carries its answer code in its flags.
        EXPECT_EQ(button->GetFlags(), buttons[i].answer);
        EXPECT_EQ(std::string(button->GetButtonCaption().GetData()),
                  std::string(buttons[i].caption.GetData()));
        bool shown = false;
        EXPECT_EQ(ExecuteWith(
                      dialog, [&] { ClickComponent(dialog, button); }, &shown),
                  buttons[i].answer);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(dialog.GetVisible());
    }
}

TEST_F(GcMessageDlgTest, TickedBoxRemembersTheAnswerAndLaterRunsDoNotShow)
{
    {
        GcMessageDlg dialog(nullptr, 350, kYesNoCancel, 0, 7, "Overwrite the original?");
        ASSERT_NE(dialog.GetCheckBox(), nullptr);
        EXPECT_EQ(std::string(dialog.GetCheckBox()->GetCaption().GetData()), "Do not display message again");
        // The box must be ticked first, because the click on the button ends the dialog. Button 1
        // is "Create copy", which answers No.
        const int answer = ExecuteWith(dialog,
                                       [&]
                                       {
                                           // On the box itself, at its left.
                                           ClickComponent(dialog, dialog.GetCheckBox(), 6);
                                           ClickComponent(dialog, dialog.GetButtons()[1].get());
                                       });
        EXPECT_TRUE(dialog.GetCheckBox()->IsChecked());
        EXPECT_EQ(answer, GcMessageDlg::No);
    }
    // The answer is filed under the message id as a decimal number; No is 4.
    EXPECT_EQ(ReadIniValue("7"), "4");
    EXPECT_EQ(GcMessageDlg::GetStoredResult(7), 4);
    // Another question is not answered by it.
    EXPECT_EQ(GcMessageDlg::GetStoredResult(8), 0);

    GcMessageDlg again(nullptr, 350, kYesNoCancel, 0, 7, "Overwrite the original?");
    // Starts as true so that the check below proves ExecuteWith has set it to false. The script
    // would press Yes, which is 3, so an answer of 4 can come only from the settings.
    bool shown = true;
    EXPECT_EQ(ExecuteWith(
                  again, [&] { ClickComponent(again, again.GetButtons()[0].get()); }, &shown),
              4);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(again.GetVisible());
}

TEST_F(GcMessageDlgTest, UntickedBoxStoresNothing)
{
    GcMessageDlg dialog(nullptr, 350, kYesNoCancel, 0, 7, "Overwrite the original?");
    EXPECT_EQ(ExecuteWith(dialog, [&] { ClickComponent(dialog, dialog.GetButtons()[0].get()); }), 3);
    // The key was not written at all, which differs from a stored 0.
    EXPECT_EQ(ReadIniValue("7"), "<none>");
}

TEST_F(GcMessageDlgTest, ClosedAnotherWayAnswersZeroAndStaysAsked)
{
    GcMessageDlg::StoreResult(7, 3);
    // Storing 0 takes the earlier answer 3 back: 0 counts as no answer, so the dialog below shows
    // again.
    GcMessageDlg::StoreResult(7, 0);
    GcMessageDlg dialog(nullptr, 350, kYesNoCancel, 0, 7, "Overwrite the original?");
    bool shown = false;
    // The box is ticked, no button is pressed: the guard closes the dialog.
    EXPECT_EQ(ExecuteWith(
                  dialog, [&] { ClickComponent(dialog, dialog.GetCheckBox(), 6); }, &shown),
              0);
    EXPECT_TRUE(shown);
    // Neither the guard's -1 nor any other code was stored, although the box was ticked.
    EXPECT_EQ(ReadIniValue("7"), "0");
    EXPECT_EQ(GcMessageDlg::GetStoredResult(7), 0);
}

TEST_F(GcMessageDlgTest, IdZeroNeverRemembers)
{
    // Even an answer left under key "0" is not used.
    {
        // The inner block destroys this settings object before the dialog code opens the file for
        // itself.
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        ASSERT_TRUE(ini && ini->WriteInt("MessageDlgResult", "0", 3));
    }
    EXPECT_EQ(GcMessageDlg::GetStoredResult(0), 0);
    // Id 0 is ignored in both directions: reading gives 0 despite the 3 in the file, and storing 4
    // leaves that 3 in place.
    GcMessageDlg::StoreResult(0, 4);
    EXPECT_EQ(ReadIniValue("0"), "3");

    GcMessageDlg dialog(nullptr, 350, kYesNoCancel, 0, 0, "Include the objects?");
    // Without an id there is nothing to remember the answer under, so the check box is not made.
    EXPECT_EQ(dialog.GetCheckBox(), nullptr);
    bool shown = false;
    EXPECT_EQ(ExecuteWith(
                  dialog, [&] { ClickComponent(dialog, dialog.GetButtons()[2].get()); }, &shown),
              2);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ReadIniValue("0"), "3");
}

TEST_F(GcMessageDlgTest, IdsDoNotWrapAsBytes)
{
    GcMessageDlg::StoreResult(200, 3);
    EXPECT_EQ(ReadIniValue("200"), "3");
    // 200 as a signed byte would be -56.
    EXPECT_EQ(GcMessageDlg::GetStoredResult(-56), 0);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(200), 3);
    // A negative id is an ordinary key of its own, and writing it must not change the answer of
    // 200.
    GcMessageDlg::StoreResult(-56, 4);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(200), 3);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(-56), 4);

    GcMessageDlg dialog(nullptr, 350, kYesNoCancel, 0, 200, "Big id");
    EXPECT_EQ(dialog.GetMessageId(), 200);
    bool shown = true;
    // The script can stay empty because the stored 3 is returned without showing. Should the
    // dialog show after all, the guard would end it with 0 and the check would fail.
    EXPECT_EQ(ExecuteWith(
                  dialog, [] {}, &shown),
              3);
    EXPECT_FALSE(shown);
}

TEST_F(GcMessageDlgTest, StoredValuesOutsideTheAnswersCountAsNone)
{
    // One number above the answer codes, one below them, and a text that is no number.
    for (const char* value : {"9", "-1", "yes"})
    {
        SCOPED_TRACE(value);
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        ASSERT_TRUE(ini && ini->WriteString("MessageDlgResult", "5", value));
        // The settings object above is still open here, so a written value must be visible to
        // other readers without closing it first.
        EXPECT_EQ(GcMessageDlg::GetStoredResult(5), 0);
    }
}

TEST_F(GcMessageDlgTest, Layout)
{
    auto clientWidth = [](GcMessageDlg& d) { return d.GetClientWidth(); };
    auto clientHeight = [](GcMessageDlg& d) { return d.GetClientHeight(); };

    GcMessageDlg withBox(nullptr, 350, kYesNoCancel, 0, 3, "Short text");
    GcMessageDlg withoutBox(nullptr, 350, kYesNoCancel, 0, 0, "Short text");
    EXPECT_EQ(clientWidth(withBox), 410); // 4 x 20 + 3 x 110 beats 350
    // The check box is 23 high and has a gap of 10 below it, which makes 33.
    EXPECT_EQ(clientHeight(withBox) - clientHeight(withoutBox), 33);
    // The height of a single line of text, used as the measure for the taller dialogs further
    // down.
    const int th = withoutBox.GetTextBlock()->GetHeight();
    EXPECT_GT(th, 0);
    // The 30 is three margins of 10, above the text, between text and buttons, and below the
    // buttons; 25 is the height of the button row.
    EXPECT_EQ(clientHeight(withoutBox), std::max(50, th + 30 + 25));
    EXPECT_EQ(withoutBox.GetTextBlock()->GetBoundsRect(), GRect(20, 10, 20 + 370, 10 + th));
    // The row is centred; the box sits above it, across the dialog.
    const int y = clientHeight(withBox) - 35;
    // A button of 110 and a gap of 20 make steps of 130. The third one spans 280 to 390, which
    // leaves the margin of 20 to the right edge at 410.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(withBox.GetButtons()[i]->GetBoundsRect(),
                  GRect(20 + i * 130, y, 20 + i * 130 + 110, y + 25))
            << i;
    EXPECT_EQ(withBox.GetCheckBox()->GetBoundsRect(), GRect(20, y - 33, 390, y - 10));

    GcMessageDlg four(nullptr, 100,
                      {{GcMessageDlg::Ok, "A"},
                       {GcMessageDlg::Cancel, "B"},
                       {GcMessageDlg::Yes, "C"},
                       {GcMessageDlg::No, "D"}},
                      0, 0, "x");
    // The width passed in is only a minimum: four buttons need 4 x 110 + 5 x 20 = 540, far more
    // than the 100 asked for.
    EXPECT_EQ(clientWidth(four), 540);
    GcMessageDlg wide(nullptr, 600, kYesNoCancel, 0, 0, "x");
    EXPECT_EQ(clientWidth(wide), 600);
    // The row with its outer margins takes 410, so 95 is left on each side and the first button
    // starts at 95 + 20 = 115.
    EXPECT_EQ(wide.GetButtons()[0]->GetLeft(), (600 - 410) / 2 + 20);

    std::string longText;
    for (int i = 0; i < 60; ++i)
        longText += "many words ";
    GcMessageDlg tall(nullptr, 350, kYesNoCancel, 0, 0, longText.c_str());
    EXPECT_GT(tall.GetTextBlock()->GetHeight(), 3 * th);
    // The client area grows by exactly as much as the text; margins and buttons keep their sizes.
    EXPECT_EQ(clientHeight(tall) - clientHeight(withoutBox), tall.GetTextBlock()->GetHeight() - th);
    // A word wider than the line (a long path) widens the box so that it shows whole, on one line.
    const std::string path =
        "Save changes in /tmp/a-long-folder-name/another-long-folder/" + std::string(40, 'x') + ".png?";
    GcMessageDlg withPath(nullptr, 350, kYesNoCancel, 0, 0, path.c_str());
    // Looks for the widest laid out piece of text, which is the unbroken path.
    int widest = 0;
    for (const auto& segment : withPath.GetTextBlock()->GetSegments())
        widest = std::max(widest, segment->width);
    ASSERT_GT(widest, 370) << "the path must be wider than the plain box's line";
    EXPECT_GE(withPath.GetTextBlock()->GetWidth(), widest);
    EXPECT_EQ(withPath.GetTextBlock()->GetHeight(), 2 * th) << "\"Save changes in\", then the path alone";
    // The 40 is a margin of 20 on either side of the text.
    EXPECT_EQ(clientWidth(withPath), withPath.GetTextBlock()->GetWidth() + 40);
    // The buttons stay centred under it.
    const int row = 3 * 110 + 2 * 20;
    // Here row is 370, the buttons and the gaps between them without the outer margins, so no
    // further 20 is added as in the 600 wide case.
    EXPECT_EQ(withPath.GetButtons()[0]->GetLeft(), (clientWidth(withPath) - row) / 2);
    // No icon without a skin, whatever the kind asks.
    GcMessageDlg noSkin(nullptr, 350, kYesNoCancel, 1, 0, "x");
    EXPECT_EQ(noSkin.GetIcon(), nullptr);
    // With no icon the text starts at the plain margin, and no space is kept free for one.
    EXPECT_EQ(noSkin.GetTextBlock()->GetLeft(), 20);
}

TEST_F(GcMessageDlgTest, CentredOnTheWorkAreaWithoutAMainWindow)
{
    // The dialog centres itself on the main window when there is one, so this test depends on none
    // being left over from another.
    ASSERT_EQ(Application->GetMainForm(), nullptr);
    GcMessageDlg dialog(nullptr, 350, kYesNoCancel, 0, 0, "Start-up error");
    const TRect work = Screen->GetWorkAreaRect();
    EXPECT_EQ(dialog.GetLeft(), work.left + (work.Width() - dialog.GetWidth()) / 2);
    EXPECT_EQ(dialog.GetTop(), work.top + (work.Height() - dialog.GetHeight()) / 2);
    EXPECT_EQ(ExecuteWith(dialog, [&] { ClickComponent(dialog, dialog.GetButtons()[0].get()); }), 3);
}

TEST_F(GcMessageDlgTest, PlacedOverTheMainWindowWithItsComponentsInTheDialog)
{
    TForm* main = nullptr;
    Application->CreateForm(main);
    ASSERT_EQ(Application->GetMainForm(), main);
    // The main window is placed before the dialog is made, because the dialog works out its
    // position in its constructor; it is checked below before Execute.
    main->SetBounds(50, 40, 700, 500);
    {
        GcMessageDlg dialog(nullptr, 350, kYesNoCancel, 0, 7, "Over the main window");
        EXPECT_EQ(dialog.GetLeft(), 50 + (700 - dialog.GetWidth()) / 2);
        EXPECT_EQ(dialog.GetTop(), 40 + (500 - dialog.GetHeight()) / 2);
        // The text block docks into the main window when made; the dialog takes it.
        EXPECT_EQ(dialog.GetTextBlock()->GetParentWindow(), &dialog);
        EXPECT_EQ(dialog.GetCheckBox()->GetParentWindow(), &dialog);
        EXPECT_EQ(dialog.GetButtons()[0]->GetParentWindow(), &dialog);
        EXPECT_EQ(ExecuteWith(dialog, [&] { ClickComponent(dialog, dialog.GetButtons()[2].get()); }), 2);
    }
    // The inner block has already destroyed the dialog, whose parts were docked over this window.
    // Deleting the form also clears the application's main form, which the work area test needs to
    // be null.
    delete main;
    EXPECT_EQ(Application->GetMainForm(), nullptr);
}

using testenv::SkinsFolder;

TEST_F(GcMessageDlgTest, WarningIconFromTheRealSkins)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "Controls.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    // The skin service and the skin colours are shared by the whole process, so both are kept here
    // and put back at the end. The dialogs live in the inner block, so they are gone before skins
    // stops being the current service.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    const SkinColors saved = g_skinColors;
    g_skinColors.Read(GFileName(folder.c_str()));
    {
        GBitmap* snippet = skins.GetControlsSkin()->GetSnippet("IconExclamation");
        ASSERT_NE(snippet, nullptr);
        const int iw = snippet->GetWidth();
        const int ih = snippet->GetHeight();

        // Kind 0 asks for no icon even though a skin is there; kind 1 below asks for the
        // exclamation mark.
        GcMessageDlg plain(nullptr, 350, kYesNoCancel, 0, 7, "Save changes in Beach.jpg?");
        EXPECT_EQ(plain.GetIcon(), nullptr);
        GcMessageDlg dialog(nullptr, 350, kYesNoCancel, 1, 7, "Save changes in Beach.jpg?");
        EXPECT_TRUE(dialog.IsSkinApplied());
        ASSERT_NE(dialog.GetIcon(), nullptr);
        // The icon shows the skin's own bitmap and not a copy, so the skin has to outlive the
        // dialog.
        EXPECT_EQ(dialog.GetIcon()->GetImage(), snippet);
        EXPECT_EQ(dialog.GetIcon()->GetBoundsRect(), GRect(20, 10, 20 + iw, 10 + ih));
        // The text starts after a margin of 20, the icon and a gap of 20.
        EXPECT_EQ(dialog.GetTextBlock()->GetLeft(), iw + 40);
        // The width stays 410 as the buttons demand it. The icon, its gap of 20 and the two outer
        // margins come off the text: an icon 32 wide would leave 410 - 92 = 318.
        EXPECT_EQ(dialog.GetTextBlock()->GetWidth(), 410 - (iw + 20 + 40));
        const int th = dialog.GetTextBlock()->GetHeight();
        // The taller of text and icon decides, the icon counting 10 extra. Added to it are the
        // three margins (30), the check box with its gap (33) and the buttons (25).
        EXPECT_EQ(dialog.GetClientHeight(), std::max(th, ih + 10) + 30 + 33 + 25);
        // With the skin the window is the client area plus the skinned frame.
        EXPECT_EQ(dialog.GetWidth(), 410 + dialog.GetFrameWidth(false));
        EXPECT_EQ(dialog.GetHeight(), dialog.GetClientHeight() + dialog.GetFrameHeight(false));

        dialog.Show();
        Pump();
        // The surface covers the whole window with its frame, while the layout is in client
        // coordinates.
        const raster::OwnedSurface shot = win32::ReadWindowPixels(dialog.GetHandle());
        Save(shot, "message-dialog");
        EXPECT_EQ(shot.width, dialog.GetWidth());
        // The icon is drawn: its area is not plain dialog background.
        POINT origin = {0, 0};
        ClientToScreen(dialog.GetHandle(), &origin);
        RECT window;
        GetWindowRect(dialog.GetHandle(), &window);
        // The distance from the window's corner to the client origin is the thickness of the frame
        // on the left and at the top; it shifts client positions into the shot.
        const int ox = origin.x - window.left;
        const int oy = origin.y - window.top;
        // Client (5, 5) lies in the margin, before the icon at (20, 10), so it serves as the
        // background colour.
        const uint32_t bg = PixelAt(shot, ox + 5, oy + 5);
        int differing = 0;
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x)
                differing += PixelAt(shot, ox + 20 + x, oy + 10 + y) != bg;
        // A quarter of the area is enough, since the icon need not fill its rectangle.
        EXPECT_GT(differing, iw * ih / 4);
        dialog.Hide();
    }
    g_skinColors = saved;
    SkinSrv::SetInstance(previous);
}

} // namespace
