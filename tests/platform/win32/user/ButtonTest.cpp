// The "Button" class: clicks by mouse and keyboard, the auto types, notifications, owner drawing,
// keyboard cues and its classic look.
#include "Png.h"
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wndtest;

namespace
{

// Drives real button windows through injected mouse and key input or direct messages, then checks
// what the parent was told, what state the button reports and which pixels it shows. The fixture
// makes one parent window for each test, and the buttons are its children. Injected input takes
// effect when the messages are pumped, while sent messages act at once. Tests clear the recorded
// messages after setting up, so that the notifications they compare come from the action under
// test. Handlers put on the parent capture local variables and are taken off before those go out
// of scope.
class Button : public WindowFixture
{
  protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A frameless popup at the screen origin, so child coordinates are also the screen
        // coordinates that the injected input uses.
        m_parent = Make(0, 0, 300, 200, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
    }

    // The default place covers x 10 to 109 and y 10 to 33, so Click(20, 20) hits it. For a child
    // window the menu argument of CreateWindowExA carries the control id.
    HWND Child(const char* text, DWORD style, int id, int x = 10, int y = 10, int w = 100, int h = 24)
    {
        HWND h2 = CreateWindowExA(0, "Button", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_parent,
                                  reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
        EXPECT_NE(h2, nullptr);
        return h2;
    }

    void Click(int x, int y)
    {
        // Press and release are both queued before the pump, so a test that looks at the pressed
        // state has to inject them separately.
        m_display->InjectButton(x, y, 1, true);
        m_display->InjectButton(x, y, 1, false);
        Pump();
    }

    void Key(UINT vk)
    {
        m_display->InjectKey(vk, true);
        Pump();
        m_display->InjectKey(vk, false);
        Pump();
    }

    // The parent's WM_COMMAND notifications as (id, code) pairs, then forgets them.
    std::vector<std::pair<int, int>> Commands()
    {
        std::vector<std::pair<int, int>> out;
        for (const Record& r : Of(m_parent, {WM_COMMAND}))
            out.emplace_back(LOWORD(r.wParam), HIWORD(r.wParam));
        // Drops the records of other messages and windows too, so take anything else needed from
        // them before calling this.
        ClearRecords();
        return out;
    }

    HWND m_parent = nullptr;
};

using Cmds = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(Button, AMouseClickInsideSendsBNClickedAndReleasingOutsideDoesNot)
{
    HWND b = Child("OK", BS_PUSHBUTTON, 7);
    // Handles the messages of creation first, so that the records hold nothing but the click.
    Pump();
    ClearRecords();
    Click(20, 20);
    EXPECT_EQ(Commands(), (Cmds{{7, BN_CLICKED}}));
    EXPECT_EQ(GetFocus(), b);

    // Pressed, dragged out (no longer drawn pressed), released outside: no click.
    m_display->InjectButton(20, 20, 1, true);
    Pump();
    EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    m_display->InjectMouseMove(200, 150);
    Pump();
    EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    m_display->InjectButton(200, 150, 1, false);
    Pump();
    EXPECT_EQ(Commands(), Cmds{});
    // The capture taken on the press must be given up even though no click followed.
    EXPECT_EQ(GetCapture(), nullptr);

    // Disabled: nothing.
    EnableWindow(b, FALSE);
    Click(20, 20);
    SendMessageA(b, BM_CLICK, 0, 0);
    EXPECT_EQ(Commands(), Cmds{});
}

TEST_F(Button, SpaceClicksOnReleaseAndKeepsTheButtonPushedWhileHeld)
{
    HWND b = Child("Go", BS_PUSHBUTTON, 3);
    SetFocus(b);
    Pump();
    ClearRecords();
    m_display->InjectKey(VK_SPACE, true);
    Pump();
    // Both bits are masked and compared together, so the test fails if either the pushed or the
    // focus state is missing.
    EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0) & (BST_PUSHED | BST_FOCUS), BST_PUSHED | BST_FOCUS);
    EXPECT_EQ(Commands(), Cmds{});
    m_display->InjectKey(VK_SPACE, false);
    Pump();
    EXPECT_EQ(Commands(), (Cmds{{3, BN_CLICKED}}));
    EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(Button, TheAutoTypesChangeTheirStateBeforeTheParentHearsOfTheClick)
{
    struct Case
    {
        DWORD style;
        std::vector<LRESULT> afterClicks; // BM_GETCHECK after each of four clicks
    };
    // The three-state type goes from checked to indeterminate to unchecked, so its fourth click
    // ends at checked again. BS_CHECKBOX stays unchecked because changing it is left to the
    // parent.
    const Case cases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_PUSHBUTTON, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        HWND b = Child("Box", c.style, 5);
        // What the parent sees when BN_CLICKED arrives.
        std::vector<LRESULT> seen;
        SetHandler(m_parent,
                   [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT>
                   {
                       // Asks the button while its notification is still being handled. A button
                       // that changed its state after notifying would report the old value here.
                       if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED)
                           seen.push_back(SendMessageA(reinterpret_cast<HWND>(l), BM_GETCHECK, 0, 0));
                       return std::nullopt;
                   });
        for (int i = 0; i < 4; ++i)
            Click(20, 20);
        EXPECT_EQ(seen, c.afterClicks);
        // The handler refers to seen, which ends with this pass of the loop, so it must go first.
        SetHandler(m_parent, nullptr);
        DestroyWindow(b);
    }
}

TEST_F(Button, SetCheckKeepsTheGreyStateOnlyForThreeStateButtons)
{
    HWND two = Child("two", BS_CHECKBOX, 1);
    HWND three = Child("three", BS_3STATE, 2, 10, 40);
    HWND push = Child("push", BS_PUSHBUTTON, 3, 10, 70);
    for (HWND b : {two, three, push})
        SendMessageA(b, BM_SETCHECK, BST_INDETERMINATE, 0);
    // A two-state box takes the indeterminate value as checked, and a push button ignores it.
    EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Setting the state never notifies.
    EXPECT_EQ(Commands(), Cmds{});
}

TEST_F(Button, AnAutoRadioButtonClearsTheOthersOfItsGroupOnly)
{
    // WS_GROUP on a and on d bounds the group in creation order: a, b and c belong together.
    HWND a = Child("a", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 1, 10, 10);
    HWND b = Child("b", BS_AUTORADIOBUTTON, 2, 10, 40);
    HWND c = Child("c", BS_AUTORADIOBUTTON, 3, 10, 70);
    HWND d = Child("d", BS_AUTORADIOBUTTON | WS_GROUP, 4, 10, 100); // the next group
    SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
    // The button of the next group is checked too, so that clearing too many would show.
    SendMessageA(d, BM_SETCHECK, BST_CHECKED, 0);
    Pump();
    ClearRecords();
    Click(20, 80); // c
    EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(d, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Commands(), (Cmds{{3, BN_CLICKED}}));
    // The checked one is where Tab lands in the group.
    EXPECT_TRUE(GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP);
    // The tab stop was set on a at creation and has moved to c with the check.
    EXPECT_FALSE(GetWindowLongA(a, GWL_STYLE) & WS_TABSTOP);
    // Radio buttons report a double click.
    m_display->InjectButton(20, 50, 1, true);
    m_display->InjectButton(20, 50, 1, false);
    m_display->InjectButton(20, 50, 1, true);
    m_display->InjectButton(20, 50, 1, false);
    Pump();
    // The second press at the same spot arrives as a double click and gives BN_DOUBLECLICKED
    // instead of another BN_CLICKED.
    EXPECT_EQ(Commands(), (Cmds{{2, BN_CLICKED}, {2, BN_DOUBLECLICKED}}));
}

TEST_F(Button, AButtonDestroyedByItsOwnClickIsNotTouchedAfterwards)
{
    for (DWORD style : {BS_PUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON})
    {
        // BS_NOTIFY makes the button send focus notifications as well, so the handler has to pick
        // out BN_CLICKED by its code.
        HWND b = Child("Close", style | BS_NOTIFY, 9);
        SetHandler(m_parent,
                   [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT>
                   {
                       // Destroys the button while its own click code is still running. After the
                       // notification returns, that code must not use the window or its data
                       // again.
                       if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED)
                           DestroyWindow(reinterpret_cast<HWND>(l));
                       return std::nullopt;
                   });
        Click(20, 20);
        EXPECT_FALSE(IsWindow(b));
        EXPECT_EQ(GetCapture(), nullptr);
        b = Child("Close", style | BS_NOTIFY, 9);
        // The same again through BM_CLICK, which reaches the notification without injected mouse
        // input.
        SendMessageA(b, BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindow(b));
        SetHandler(m_parent, nullptr);
        Pump();
    }
}

TEST_F(Button, DialogCodesFollowTheType)
{
    // The dialog code tells a dialog how to treat the control: which push button is the default,
    // which buttons form a radio group, and that a group box counts as static text.
    const std::pair<DWORD, LRESULT> cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_CHECKBOX, DLGC_BUTTON},
        {BS_AUTO3STATE, DLGC_BUTTON},
        {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
        {BS_OWNERDRAW, DLGC_BUTTON},
    };
    for (const auto& [style, code] : cases)
    {
        HWND b = Child("x", style, 1);
        EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), code) << style;
        DestroyWindow(b);
    }
    // BM_SETSTYLE turns a push button into the default one.
    HWND b = Child("x", BS_PUSHBUTTON, 1);
    SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

TEST_F(Button, OwnerDrawnButtonsAskTheParentWithTheirState)
{
    std::vector<DRAWITEMSTRUCT> draws;
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m != WM_DRAWITEM)
                       return std::nullopt;
                   const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
                   // Copies the structure, because the pointer in the message is good only while
                   // the message is handled.
                   draws.push_back(*dis);
                   FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
                   return TRUE;
               });
    HWND b = Child("owner", BS_OWNERDRAW, 12, 10, 10, 50, 20);
    Pump();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().CtlType, UINT(ODT_BUTTON));
    EXPECT_EQ(draws.back().CtlID, 12u);
    EXPECT_EQ(draws.back().hwndItem, b);
    EXPECT_EQ(draws.back().rcItem.right, 50);
    EXPECT_EQ(draws.back().itemState & (ODS_SELECTED | ODS_DISABLED), 0u);
    // The pushed state shows up as ODS_SELECTED and the disabled window as ODS_DISABLED in the
    // next draw request.
    SendMessageA(b, BM_SETSTATE, TRUE, 0);
    EnableWindow(b, FALSE);
    // Cleared after both changes, so that the request checked below carries both states.
    draws.clear();
    const raster::OwnedSurface pixels = win32::ReadWindowPixels(b);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().itemState & (ODS_SELECTED | ODS_DISABLED), UINT(ODS_SELECTED | ODS_DISABLED));
    const COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
    // COLORREF keeps red in the low byte, the pixels keep it in the high one. RGB(10, 20, 30) is
    // 0x1E140A as a COLORREF and 0x0A141E as a pixel.
    EXPECT_EQ(PixelAt(pixels, 25, 10),
              uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c));
    SetHandler(m_parent, nullptr);
}

TEST_F(Button, HiddenKeyboardCuesTakeAwayTheFocusRectangle)
{
    HWND b = Child("Focus", BS_PUSHBUTTON, 1, 10, 10, 80, 24);
    SetFocus(b);
    Pump();
    // The focus rectangle runs along the inner line four pixels in; sample its top row.
    auto dotsOnFocusLine = [&]
    {
        const raster::OwnedSurface px = win32::ReadWindowPixels(b);
        // The face colour is taken two rows above the focus line, so the count holds whatever the
        // system colour is.
        const uint32_t face = PixelAt(px, 40, 2);
        int dots = 0;
        for (int x = 8; x < 72; ++x)
            dots += PixelAt(px, x, 4) != face;
        return dots;
    };
    // The loop samples 64 pixels. A line dotted at every other pixel gives about 32, so 20 leaves
    // some room.
    EXPECT_GT(dotsOnFocusLine(), 20);
    SendMessageA(b, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    EXPECT_EQ(SendMessageA(b, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS);
    // The state message alone need not repaint, so the button is marked for redrawing before its
    // pixels are read.
    InvalidateRect(b, nullptr, TRUE);
    EXPECT_EQ(dotsOnFocusLine(), 0);
    SendMessageA(b, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    EXPECT_EQ(SendMessageA(b, WM_QUERYUISTATE, 0, 0), 0);
    EXPECT_GT(dotsOnFocusLine(), 20);
}

TEST_F(Button, NotifyStyleReportsFocusChanges)
{
    HWND b = Child("n", BS_PUSHBUTTON | BS_NOTIFY, 4);
    HWND other = Child("o", BS_PUSHBUTTON, 5, 10, 50);
    Pump();
    ClearRecords();
    SetFocus(b);
    SetFocus(other);
    // No pump is needed, since SetFocus sends its messages directly. The second button lacks
    // BS_NOTIFY and so adds no entry of its own.
    EXPECT_EQ(Commands(), (Cmds{{4, BN_SETFOCUS}, {4, BN_KILLFOCUS}}));
}

TEST_F(Button, ABitmapButtonShowsItsPictureAndHandsBackThePreviousOne)
{
    std::vector<uint32_t> bits(16, 0x00FF0000); // 4 x 4, red
    HBITMAP red = CreateBitmap(4, 4, 1, 32, bits.data());
    ASSERT_NE(red, nullptr);
    HWND b = Child("", BS_PUSHBUTTON | BS_BITMAP, 1, 10, 10, 40, 24);
    // Returns the picture set before, which is none at this point.
    EXPECT_EQ(SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(red)), 0);
    EXPECT_EQ(SendMessageA(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(red));
    const raster::OwnedSurface px = win32::ReadWindowPixels(b);
    // The 4 x 4 picture is centred in the 40 x 24 button, over x 18 to 21 and y 10 to 13. The
    // point (20, 12) lies inside it, (10, 12) outside.
    EXPECT_EQ(PixelAt(px, 20, 12), 0xFF0000u);
    EXPECT_NE(PixelAt(px, 10, 12), 0xFF0000u);
    // Passing no picture takes the red one off and returns it. The caller still owns the bitmap
    // and deletes it at the end.
    EXPECT_EQ(SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(red));
    EXPECT_EQ(SendMessageA(b, BM_SETIMAGE, 77, 0), 0); // not an image kind
    DestroyWindow(b);
    DeleteObject(red);
}

TEST_F(Button, TheMnemonicIsUnderlinedUnlessTheCuesAreHidden)
{
    HWND b = Child("&Mmm", BS_CHECKBOX, 1, 10, 10, 80, 20);
    // Same size, style and letters without the mnemonic, so the underline is the one expected
    // difference between the two pictures.
    HWND plain = Child("Mmm", BS_CHECKBOX, 2, 10, 40, 80, 20);
    const raster::OwnedSurface underlined = win32::ReadWindowPixels(b);
    const raster::OwnedSurface none = win32::ReadWindowPixels(plain);
    auto differing = [&](const raster::Surface& a, const raster::Surface& c)
    {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                n += PixelAt(a, x, y) != PixelAt(c, x, y);
        return n;
    };
    EXPECT_GT(differing(underlined, none), 3); // the line under the first letter
    // The child passes WM_CHANGEUISTATE to its parent; the parent's WM_UPDATEUISTATE reaches it.
    ClearRecords();
    SendMessageA(b, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL), 0);
    EXPECT_EQ(Of(m_parent, {WM_CHANGEUISTATE}).size(), 1u);
    SendMessageA(b, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL), 0);
    EXPECT_EQ(SendMessageA(b, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);
    InvalidateRect(b, nullptr, TRUE);
    // With the cue hidden, the button must match the plain one pixel for pixel.
    EXPECT_EQ(differing(win32::ReadWindowPixels(b), none), 0);
}

TEST_F(Button, AGroupBoxLetsClicksThroughToTheControlsItFrames)
{
    // Made first, so it lies above the check box it frames in the Z order, as in a dialog
    // template that lists the frame before its controls.
    HWND group = Child("Options", BS_GROUPBOX, 5, 5, 5, 200, 100);
    // Covers x 20 to 139 and y 30 to 49 inside the frame, so the click at (30, 40) lies on both
    // windows and must reach this one.
    HWND check = Child("Sharpen", BS_AUTOCHECKBOX, 6, 20, 30, 120, 20);
    Pump();
    ClearRecords();
    Click(30, 40);
    EXPECT_EQ(Commands(), (Cmds{{6, BN_CLICKED}}));
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    // A click on the frame's own empty part reaches the parent, not the group box.
    POINT inFrame{150, 80};
    // The point is within the frame, which ends at x 204 and y 104, but right of the check box and
    // below it.
    EXPECT_EQ(WindowFromPoint(inFrame), m_parent);
    EXPECT_NE(GetFocus(), group);
}
