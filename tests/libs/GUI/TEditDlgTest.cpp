// The input dialog run modally with input injected while it runs: typed text, the buttons, the
// typing limit, and its look with the program's real skins.
#include "TEditDlg.h"
#include "GcButton.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace
{

// A message number from the program's own range above WM_USER; the host window handles it only
// while RunWith is active.
constexpr UINT kScript = WM_USER + 41;
constexpr UINT_PTR kGuard = 77;

// Button centres in the dialog's client area.
const POINT kOk = {22 + 37, 56 + 12};
// The centre is the button's left and top plus half its size: x is 117 + 36 = 153 and y is 56 + 12
// = 68. The other button is on the same row at x 59.
const POINT kCancel = {117 + 36, 56 + 12};

// RunModal returns only when the dialog ends, so a test cannot inject input after calling it.
// RunWith therefore lets the host window run the script from inside the modal loop, and ClickAt
// and Type are the script's tools.
class TEditDlgTest : public guitest::GuiFixture
{
  protected:
    // Runs the dialog modally; once it runs, `script` injects its input. A guard timer, due only
    // after that input, ends a run that the input did not end with -1.
    int RunWith(TEditDlg& dialog, std::function<void()> script)
    {
        // Kept for two uses: the handler below passes other messages on to it, and it is put back
        // after the run.
        TWndMethod previous = m_host->GetWindowProc();
        TEditDlg* d = &dialog;
        // The script is captured by value, the dialog by pointer. The pointer is good because the
        // handler is removed before RunWith returns, while the caller's dialog still lives.
        m_host->SetWindowProc(
            [this, previous, script, d](TMessage& m)
            {
                if (m.Msg == kScript)
                {
                    script();
                    // The script has queued its input by now. The timer is set after it, and
                    // moving the clock on by 1000 makes the 10 ms due without real waiting.
                    SetTimer(m_host->GetHandle(), kGuard, 10, nullptr);
                    m_clock.Advance(1000);
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuard)
                {
                    KillTimer(m_host->GetHandle(), kGuard);
                    // The result -1 matches neither button, so a dialog that ignored its input
                    // fails the result check instead of hanging the test.
                    d->SetModalResult(-1);
                    return;
                }
                previous(m);
            });
        // Posted, not sent: a sent message would run the script at once, before the dialog is
        // shown and can take input.
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
        const int result = dialog.RunModal();
        // A run ended by its own input leaves the timer set. Left alone, it could fire in the next
        // run and end that dialog early.
        KillTimer(m_host->GetHandle(), kGuard);
        m_host->SetWindowProc(previous);
        return result;
    }

    // The point is in the dialog's client area and the display wants screen coordinates, so the
    // by-value copy is converted first. The move comes before the press, as with a real mouse.
    void ClickAt(TEditDlg& dialog, POINT p)
    {
        ClientToScreen(dialog.GetHandle(), &p);
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
    }
    // Sends one byte at a time, so it suits plain ASCII only; a longer UTF-8 character would be
    // torn apart.
    void Type(const std::string& text)
    {
        for (char c : text)
            m_display->InjectChar(std::string(1, c));
    }
};

TEST_F(TEditDlgTest, ScriptedRuns)
{
    const std::string sixty(60, 'x');
    struct Case
    {
        const char* name;
        std::string proposed;
        std::string typed;
        // Chooses the button the script clicks: OK, which gives 1, or Cancel, which gives 2.
        bool ok;
        int result;
        std::string text;
    };
    // The proposed text is selected when the edit takes the focus, so typing replaces it.
    const Case cases[] = {
        {"ok with typed text", "Preset 1", "Sunset", true, 1, "Sunset"},
        {"ok with the proposal", "Preset 1", "", true, 1, "Preset 1"},
        {"cancel keeps the edit's text", "Preset 1", "Dusk", false, 2, "Dusk"},
        {"typing stops at 48", "", sixty, true, 1, std::string(48, 'x')},
        {"a longer proposal is shown whole", sixty, "", true, 1, sixty},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so no text or result is carried over.
        TEditDlg dialog(nullptr, "Name:", "New preset");
        dialog.SetText(c.proposed.c_str());
        const int result = RunWith(dialog,
                                   [&]
                                   {
                                       // An empty text injects nothing, so the selected proposal
                                       // stays as it is.
                                       Type(c.typed);
                                       ClickAt(dialog, c.ok ? kOk : kCancel);
                                   });
        EXPECT_EQ(result, c.result);
        // The limit of 48 holds for typing only: sixty typed letters leave 48, while sixty set
        // through SetText all stay. Cancel does not restore the proposal, so a caller must look at
        // the result before using the text.
        EXPECT_EQ(std::string(dialog.GetText().GetData()), c.text);
        EXPECT_FALSE(dialog.GetVisible());
    }
}

TEST_F(TEditDlgTest, EmptyEditGivesEmptyText)
{
    TEditDlg dialog(nullptr, "Name:", "New preset");
    // Checked without showing the dialog: the text, caption and size are there right after
    // construction.
    EXPECT_TRUE(dialog.GetText().IsEmpty());
    EXPECT_EQ(dialog.GetCaption(), "New preset");
    EXPECT_EQ(dialog.GetClientWidth(), 205);
    EXPECT_EQ(dialog.GetClientHeight(), 85);
}

using testenv::SkinsFolder;

TEST_F(TEditDlgTest, LooksWithTheRealSkins)
{
    const std::string folder = SkinsFolder();
    // The generated skins may be absent, and then the test is skipped instead of failing.
    if (folder.empty() || !std::filesystem::exists(folder + "PicWin.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    // The instance is global, so the one before is remembered and put back at the end.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    {
        // The skin server is set before the dialog is built, since the dialog already has its skin
        // right after construction. The inner block destroys the dialog while the skins it uses
        // are still installed.
        TEditDlg dialog(nullptr, "Name:", "New preset");
        EXPECT_TRUE(dialog.IsSkinApplied());
        dialog.SetText("Preset 1");
        dialog.Show();
        Pump();
        const raster::OwnedSurface shot = win32::ReadWindowPixels(dialog.GetHandle());
        Save(shot, "input-dialog");
        // Skinned frame around the designed client area.
        EXPECT_EQ(shot.width, 205 + dialog.GetFrameWidth(false));
        // The frame's size is asked from the dialog because it depends on the skin; only the
        // client size, 205 by 85, is fixed.
        EXPECT_EQ(shot.height, 85 + dialog.GetFrameHeight(false));
        dialog.Hide();
    }
    // Without this the global pointer would go on pointing to the local skins after they are
    // destroyed.
    SkinSrv::SetInstance(previous);
}

} // namespace
