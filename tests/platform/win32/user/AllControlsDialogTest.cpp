// The dialog holding every standard control, run modally with input injected on the display:
// Tab and Shift+Tab follow the tab stops, arrows stay in the radio group, Enter presses the
// default button, Escape ends with IDCANCEL and a mnemonic presses its button. Also its look
// under a real X server.
#include "AllControlsTemplate.h"
#include "OracleTools.h"
#include "Png.h"
#include "WindowTestSupport.h"
#include "X11.h"
#include "XvfbDriverSupport.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace wndtest;
using namespace alldlg;

namespace
{

// One key of the script, and where the focus is after it (0: not checked).
struct Step
{
    UINT vk;
    bool shift;
    int focus;
};

// What a run of the modal dialog saw, shared with its procedure.
struct ScriptRun
{
    std::vector<Step> steps;
    std::function<void(display::Headless&)> last; // the key that ends the dialog
    size_t next = 0;
    int ticks = 0;
    std::vector<int> focus;    // the focused control after each step
    std::vector<WORD> clicked; // BN_CLICKED of the buttons, in order
    std::vector<int> checkedAfterArrows;
    display::Headless* display = nullptr;
};
ScriptRun* g_run = nullptr;

// The dialog control holding the focus (the drop-down combo's edit stands for its combo box).
int FocusedId(HWND hDlg)
{
    HWND f = GetFocus();
    while (f && GetParent(f) && GetParent(f) != hDlg)
        f = GetParent(f);
    return f ? GetDlgCtrlID(f) : 0;
}

void Key(display::Headless& d, UINT vk, bool shift)
{
    if (shift)
        d.InjectKey(VK_SHIFT, true);
    d.InjectKey(vk, true);
    d.InjectKey(vk, false);
    if (shift)
        d.InjectKey(VK_SHIFT, false);
}

// Each timer tick comes when the input of the step before is handled: note the focus, then
// inject the next key; after the script, the key that ends the dialog.
INT_PTR CALLBACK ScriptProc(HWND hDlg, UINT m, WPARAM w, LPARAM)
{
    ScriptRun& run = *g_run;
    switch (m)
    {
    case WM_INITDIALOG:
        FillAllControls(hDlg);
        SetTimer(hDlg, 1, 1, nullptr);
        return TRUE;
    case WM_TIMER:
        if (++run.ticks > 200) // a script that went wrong must not hang the test
        {
            KillTimer(hDlg, 1);
            EndDialog(hDlg, -2);
            return TRUE;
        }
        if (run.next > 0 && run.focus.size() < run.next)
            run.focus.push_back(FocusedId(hDlg));
        if (run.next < run.steps.size())
        {
            const Step& s = run.steps[run.next++];
            Key(*run.display, s.vk, s.shift);
        }
        else if (run.last)
        {
            for (int id : {kSmall, kMedium, kLarge})
                run.checkedAfterArrows.push_back(IsDlgButtonChecked(hDlg, id));
            auto last = std::move(run.last);
            run.last = nullptr;
            last(*run.display);
        }
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(w) == BN_CLICKED)
            run.clicked.push_back(LOWORD(w));
        if (HIWORD(w) == BN_CLICKED && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL || LOWORD(w) == kApply))
        {
            KillTimer(hDlg, 1);
            EndDialog(hDlg, LOWORD(w));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

class AllControlsDialog : public WindowFixture
{
  protected:
    INT_PTR RunModal(ScriptRun& run)
    {
        run.display = m_display;
        g_run = &run;
        AllControlsTemplate t;
        const INT_PTR result = DialogBoxIndirectParamA(nullptr, t.Get(), nullptr, ScriptProc, 0);
        g_run = nullptr;
        return result;
    }
};

} // namespace

TEST_F(AllControlsDialog, TabAndArrowsMoveTheFocusAndEnterPressesTheDefaultButton)
{
    ScriptRun run;
    std::vector<int> expected;
    const std::vector<int> order = TabOrder();
    // Forward round the ring and one past its end, then back again.
    for (size_t i = 1; i <= order.size(); ++i)
    {
        run.steps.push_back({VK_TAB, false, order[i % order.size()]});
        expected.push_back(order[i % order.size()]);
    }
    for (size_t i = order.size(); i-- > 0;)
    {
        run.steps.push_back({VK_TAB, true, order[i]});
        expected.push_back(order[i]);
    }
    // Into the radio group, then the arrows move within it and wrap at its ends.
    for (int i = 0; i < 3; ++i)
    {
        run.steps.push_back({VK_TAB, false, 0});
        expected.push_back(order[static_cast<size_t>(i) + 1]);
    }
    const std::vector<std::pair<UINT, int>> arrows = {{VK_DOWN, kMedium}, {VK_DOWN, kLarge},
                                                      {VK_DOWN, kSmall},  {VK_UP, kLarge},
                                                      {VK_RIGHT, kSmall}, {VK_LEFT, kLarge}};
    for (auto [vk, id] : arrows)
    {
        run.steps.push_back({vk, false, id});
        expected.push_back(id);
    }
    run.last = [](display::Headless& d) { Key(d, VK_RETURN, false); };

    EXPECT_EQ(RunModal(run), IDOK);
    EXPECT_EQ(run.focus, expected);
    // An automatic radio button is checked as the arrows reach it, the others cleared.
    EXPECT_EQ(run.checkedAfterArrows, (std::vector<int>{BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED}));
    ASSERT_FALSE(run.clicked.empty());
    EXPECT_EQ(run.clicked.back(), IDOK);
    EXPECT_EQ(std::count(run.clicked.begin(), run.clicked.end(), static_cast<WORD>(IDOK)), 1);
}

TEST_F(AllControlsDialog, EscapeEndsWithCancelAndAMnemonicPressesItsButton)
{
    struct Case
    {
        const char* name;
        std::vector<Step> before;
        std::function<void(display::Headless&)> key;
        INT_PTR result;
    } cases[] = {
        {"Escape", {}, [](display::Headless& d) { Key(d, VK_ESCAPE, false); }, IDCANCEL},
        {"Alt+A",
         {},
         [](display::Headless& d)
         {
             d.InjectKey(VK_MENU, true);
             d.InjectKey('A', true);
             d.InjectKey('A', false);
             d.InjectKey(VK_MENU, false);
         },
         kApply},
        {"A alone in a button's focus", // without Alt a letter is still a mnemonic where the focus takes no
                                        // chars
         {{VK_TAB, true, IDCANCEL}},
         [](display::Headless& d)
         {
             d.InjectKey('A', true, "a");
             d.InjectKey('A', false);
         },
         kApply},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptRun run;
        run.steps = c.before;
        run.last = c.key;
        EXPECT_EQ(RunModal(run), c.result);
        EXPECT_EQ(run.focus.size(), c.before.size());
        for (size_t i = 0; i < run.focus.size(); ++i)
            EXPECT_EQ(run.focus[i], c.before[i].focus);
        ASSERT_EQ(run.clicked.size(), 1u);
        EXPECT_EQ(run.clicked[0], c.result);
    }
}

TEST_F(AllControlsDialog, EnterOnAnEditTypedIntoStillPressesTheDefaultButton)
{
    ScriptRun run;
    run.last = [](display::Headless& d)
    {
        d.InjectKey('X', true, "x");
        d.InjectKey('X', false);
        Key(d, VK_RETURN, false);
    };
    EXPECT_EQ(RunModal(run), IDOK);
    EXPECT_EQ(run.clicked, (std::vector<WORD>{IDOK}));
}

// Under Xvfb: the X server shows the dialog as drawn; the picture goes to the folder that
// BROVISTA_SHOTS names.
TEST(AllControlsDialogX11, TheServerShowsTheDialog)
{
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    display::X11& driver = *xvfb.Driver();
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);

    AllControlsTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE);
    HWND hDlg = CreateDialogIndirectParamA(
        nullptr, t.Get(), nullptr,
        [](HWND h, UINT m, WPARAM, LPARAM) -> INT_PTR
        {
            if (m == WM_INITDIALOG)
                FillAllControls(h);
            return m == WM_INITDIALOG;
        },
        0);
    ASSERT_NE(hDlg, nullptr);
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    UpdateWindow(hDlg);
    driver.Sync();

    raster::OwnedSurface drawn = win32::ReadWindowPixels(hDlg);
    ASSERT_FALSE(drawn.IsEmpty());
    XImage* image = XGetImage(x, win32::NativeIdOfWindow(hDlg), 0, 0, static_cast<unsigned>(drawn.width),
                              static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    raster::OwnedSurface shown(drawn.width, drawn.height);
    int differ = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x0 = 0; x0 < drawn.width; ++x0)
        {
            const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
            shown.Row(y)[x0] = 0xFF000000u | p;
            differ += p != (drawn.Row(y)[x0] & 0xFFFFFF);
        }
    XDestroyImage(image);
    EXPECT_EQ(differ, 0);
    // WS_VSCROLL of a combo box is its list's: the box itself has no scroll bar beside it.
    for (int id : {kCombo, kDropList})
    {
        RECT client, frame;
        GetClientRect(GetDlgItem(hDlg, id), &client);
        GetWindowRect(GetDlgItem(hDlg, id), &frame);
        EXPECT_EQ(client.right, frame.right - frame.left) << id;
    }
    // The client area is the 3D face where no control lies (between the edit and the group box).
    RECT edit;
    GetWindowRect(GetDlgItem(hDlg, kSingleEdit), &edit);
    const POINT gap{edit.right + 2, edit.top + 2};
    RECT win;
    GetWindowRect(hDlg, &win);
    EXPECT_EQ(PixelAt(shown, gap.x - win.left, gap.y - win.top),
              win32::PixelOf(GetSysColor(COLOR_3DFACE)) & 0xFFFFFFu);
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        EXPECT_TRUE(display::SavePng(shown, std::string(dir) + "/all-controls.png"));
    }

    DestroyWindow(hDlg);
}
