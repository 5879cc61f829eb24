// Popup menus: Popup runs the platform's menu loop (answered by scripted input here) and clicks
// the chosen item before it returns; WM_CANCELMODE closes the menu; a control shows its popup menu
// on WM_CONTEXTMENU; owner-drawn items show their images, checks and shortcuts.
#include "ControlTestSupport.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TImageList.h"
#include "TPopupList.h"
#include "TPopupMenu.h"

#include "scripted.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

// Popup does not return until the menu closes, so each test installs a handler with
// SetScriptedAnswers that runs while the menu is open. There it can inspect the menu window and
// answer with a command to choose, 0 to dismiss, or nothing, which leaves the loop to typed keys
// and messages. Clicks are recorded in a log local to the test, and comparing that log after Popup
// returns shows both what ran and in which order.
class PopupMenus : public ControlFixture
{
  protected:
    void TearDown() override
    {
        // The handlers hold references to locals of the finished test, so none may stay installed
        // for the next one.
        win32::SetScriptedAnswers({});
        ControlFixture::TearDown();
    }
};

// The handler keeps the caption pointer and a reference to the log, so both must outlive the item;
// callers pass literals and declare the log before the menu. The caption is logged as written,
// ampersand included.
TMenuItem* NewItem(TPopupMenu& menu, const char* caption, std::vector<std::string>& log)
{
    auto* item = new TMenuItem(&menu);
    item->SetCaption(caption);
    item->OnClick = [&log, caption](TObject*) { log.push_back(std::string("click ") + caption); };
    menu.GetItems()->Add(item);
    return item;
}

TEST_F(PopupMenus, TheChosenItemIsClickedBeforePopupReturns)
{
    std::vector<std::string> log;
    TPopupMenu menu(nullptr);
    TMenuItem* cut = NewItem(menu, "Cu&t", log);
    TMenuItem* copy = NewItem(menu, "&Copy", log);
    TMenuItem* paste = NewItem(menu, "&Paste", log);
    TMenuItem* more = NewItem(menu, "More", log);
    // Built by hand because NewItem would add it to the top level. Its command must be found
    // although it lies in a submenu.
    TMenuItem* deep = new TMenuItem(&menu);
    deep->SetCaption("Deep");
    deep->OnClick = [&](TObject*) { log.push_back("click Deep"); };
    more->Add(deep);
    paste->SetEnabled(false);
    menu.OnPopup = [&](TObject* sender)
    {
        EXPECT_EQ(sender, &menu);
        log.push_back("popup");
    };

    // The handler reads this variable by reference, so each case changes the answer without
    // installing a new handler.
    std::optional<INT_PTR> answer;
    int asked = 0;
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            ++asked;
            EXPECT_EQ(kind, win32::ModalKind::Menu);
            // The menu has an active window only while Popup runs; after each case the same call
            // must give null.
            EXPECT_EQ(window, win32::ActiveMenuWindow(menu.GetHandle()));
            RECT r{};
            GetWindowRect(window, &r);
            EXPECT_EQ(r.left, 120);
            EXPECT_EQ(r.top, 90);
            log.push_back("shown");
            return answer;
        });
    struct Case
    {
        std::optional<INT_PTR> answer;
        std::vector<std::string> log;
    } cases[] = {
        {copy->GetCommand(), {"popup", "shown", "click &Copy"}},
        {deep->GetCommand(), {"popup", "shown", "click Deep"}},
        {paste->GetCommand(), {"popup", "shown"}}, // disabled: nothing
        {0, {"popup", "shown"}},                   // dismissed
        {cut->GetCommand(), {"popup", "shown", "click Cu&t"}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        answer = c.answer;
        menu.Popup(120, 90);
        EXPECT_EQ(log, c.log) << "answer " << *c.answer;
        EXPECT_EQ(win32::ActiveMenuWindow(menu.GetHandle()), nullptr);
    }
    // One question for each of the five cases: the handler is not asked again once it has
    // answered.
    EXPECT_EQ(asked, 5);

    // Typed keys answer the loop as well: down twice skips nothing, Enter picks.
    answer.reset();
    log.clear();
    // The keys are queued before Popup because the call blocks. With no scripted answer the loop
    // reads them: the first Down selects Cut, the second Copy, and Enter chooses it.
    m_display->InjectKey(VK_DOWN, true);
    m_display->InjectKey(VK_DOWN, false);
    m_display->InjectKey(VK_DOWN, true);
    m_display->InjectKey(VK_DOWN, false);
    m_display->InjectKey(VK_RETURN, true);
    m_display->InjectKey(VK_RETURN, false);
    menu.Popup(120, 90);
    EXPECT_EQ(log, (std::vector<std::string>{"popup", "shown", "click &Copy"}));
}

TEST_F(PopupMenus, TheAlignmentPlacesTheMenuAgainstThePoint)
{
    std::vector<std::string> log;
    TPopupMenu menu(nullptr);
    NewItem(menu, "A rather long caption", log);
    RECT shown{};
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
        {
            GetWindowRect(window, &shown);
            // Answering 0 closes the menu as soon as its rectangle has been taken.
            return 0;
        });
    const int x = 300, y = 100;
    struct Case
    {
        TPopupAlignment alignment;
        const char* edge;
    } cases[] = {{paLeft, "left"}, {paRight, "right"}, {paCenter, "centre"}};
    for (const Case& c : cases)
    {
        menu.SetAlignment(c.alignment);
        menu.Popup(x, y);
        EXPECT_EQ(shown.top, y) << c.edge;
        // Picks the part of the menu that should lie at x = 300: its left edge, its right edge or
        // its middle. The tolerance of 1 allows for the halving in whole numbers.
        const int at = c.alignment == paLeft    ? shown.left
                       : c.alignment == paRight ? shown.right
                                                : (shown.left + shown.right) / 2;
        EXPECT_NEAR(at, x, 1) << c.edge;
        // A width over 60 keeps the edges more than 30 pixels from the middle, so no alignment can
        // pass for another.
        EXPECT_GT(shown.right - shown.left, 60) << c.edge;
    }
}

TEST_F(PopupMenus, CancelModeToThePopupListWindowClosesTheOpenMenu)
{
    std::vector<std::string> log;
    TPopupMenu first(nullptr);
    TPopupMenu menu(nullptr);
    NewItem(menu, "One", log);
    // One window for every popup menu: who closes the menu need not know which one is open.
    HWND list = PopupList().GetWindow();
    EXPECT_EQ(first.GetWindowHandle(), list);
    EXPECT_EQ(menu.GetWindowHandle(), list);
    HWND shown = nullptr;
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
        {
            shown = window;
            EXPECT_EQ(GetWindow(window, GW_OWNER), list);
            // The message is posted rather than sent, so it waits in the queue until the handler
            // returns without an answer and the menu loop goes on.
            PostMessageA(list, WM_CANCELMODE, 0, 0);
            return std::nullopt;
        });
    menu.Popup(10, 10);
    EXPECT_NE(shown, nullptr);
    // Closing may destroy the window or merely hide it; either will do.
    EXPECT_FALSE(IsWindow(shown) && IsWindowVisible(shown));
    EXPECT_TRUE(log.empty());

    // A command sent to the window reaches the menu that holds it.
    TMenuItem* item = menu.GetItems()->GetItem(0);
    // The first menu has no items, so the list has to pass the command on to the second.
    SendMessageA(list, WM_COMMAND, item->GetCommand(), 0);
    EXPECT_EQ(log, std::vector<std::string>{"click One"});
}

TEST_F(PopupMenus, AControlShowsItsPopupMenuOnContextMenu)
{
    std::vector<std::string> log;
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.SetParentWindow(m_host);
    auto* box = new TWinControl(&form);
    box->SetBounds(20, 30, 100, 80);
    box->SetParent(&form);
    auto* menu = new TPopupMenu(&form);
    TMenuItem* item = NewItem(*menu, "Rotate", log);
    box->SetPopupMenu(menu);
    POINT at{};
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
        {
            RECT r{};
            GetWindowRect(window, &r);
            at = {r.left, r.top};
            // Choosing the item each time means that any menu that opens leaves a click in the
            // log, which the last check of this test relies on.
            return item->GetCommand();
        });
    // The control lies at 20, 30 in the form and measures 100 x 80, so its middle is 50 and 40
    // further on: 70, 70 from the host's origin. Windows sends -1, -1 when the menu is asked for
    // by keyboard.
    struct Case
    {
        POINT sent;
        POINT shown;
    } cases[] = {
        {{kHostX + 40, kHostY + 50}, {kHostX + 40, kHostY + 50}},
        {{-1, -1}, {kHostX + 20 + 50, kHostY + 30 + 40}}, // the keyboard: the middle of the control
    };
    for (const Case& c : cases)
    {
        log.clear();
        // Cleared so that a position left by the previous case cannot pass.
        at = {};
        SendMessageA(box->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box->GetHandle()),
                     MAKELPARAM(c.sent.x, c.sent.y));
        EXPECT_EQ(log, std::vector<std::string>{"click Rotate"});
        EXPECT_EQ(at.x, c.shown.x);
        EXPECT_EQ(at.y, c.shown.y);
        EXPECT_EQ(menu->GetPopupComponent(), box);
    }

    // Without AutoPopup, or when OnContextPopup handles it, the menu stays closed.
    menu->SetAutoPopup(false);
    log.clear();
    SendMessageA(box->GetHandle(), WM_CONTEXTMENU, 0, MAKELPARAM(kHostX + 40, kHostY + 50));
    // Switched on again so that only the OnContextPopup handler can keep the second menu closed.
    menu->SetAutoPopup(true);
    box->OnContextPopup = [](TObject*, TPoint, bool& handled) { handled = true; };
    SendMessageA(box->GetHandle(), WM_CONTEXTMENU, 0, MAKELPARAM(kHostX + 40, kHostY + 50));
    EXPECT_TRUE(log.empty());
}

// Counts the pixels of the colour in the rectangle.
int Count(const raster::Surface& s, int x0, int y0, int x1, int y1, uint32_t rgb)
{
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, s.height); ++y)
    {
        for (int x = std::max(x0, 0); x < std::min(x1, s.width); ++x)
        {
            if ((s.Row(y)[x] & 0xFFFFFFu) == rgb)
                ++n;
        }
    }
    return n;
}

TEST_F(PopupMenus, ImagesChecksAndShortCutsAreDrawn)
{
    std::vector<std::string> log;
    TPopupMenu menu(nullptr);
    TImageList images(nullptr);
    TBitmap red;
    red.SetSize(16, 16);
    red.GetCanvas()->GetBrush()->SetColor(clRed);
    red.GetCanvas()->FillRect(TRect(0, 0, 16, 16));
    ASSERT_EQ(images.Add(&red, nullptr), 0);
    menu.SetImages(&images);

    TMenuItem* rotate = NewItem(menu, "&Rotate", log);
    rotate->SetImageIndex(0);
    rotate->SetShortCut(ShortCut('R', TShiftState() << ssCtrl << ssShift));
    TMenuItem* crop = NewItem(menu, "&Crop", log);
    crop->GetBitmap()->SetSize(12, 12);
    crop->GetBitmap()->GetCanvas()->GetBrush()->SetColor(clLime);
    crop->GetBitmap()->GetCanvas()->FillRect(TRect(0, 0, 12, 12));
    crop->SetBitmap(crop->GetBitmap());
    TMenuItem* grid = NewItem(menu, "Show &grid", log);
    grid->SetChecked(true);
    NewItem(menu, "-", log);
    // Both radio items keep the default group, so checking "Actual size" later has to clear this
    // one.
    TMenuItem* fit = NewItem(menu, "Fit", log);
    fit->SetRadioItem(true);
    fit->SetChecked(true);
    TMenuItem* actual = NewItem(menu, "Actual size", log);
    actual->SetRadioItem(true);
    TMenuItem* print = NewItem(menu, "Print", log);
    print->SetEnabled(false);
    print->SetShortCut(ShortCut('P', TShiftState() << ssCtrl));

    raster::OwnedSurface pixels;
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
        {
            // Makes the window paint at once. The pixels must be copied here, as the menu is
            // closed by the time Popup returns.
            UpdateWindow(window);
            pixels = win32::ReadWindowPixels(window);
            return 0;
        });
    menu.Popup(30, 30);
    ASSERT_FALSE(pixels.IsEmpty());
    Save(pixels, "popup-menu");

    // The whole red image, once; the ticks of the checked items in the left column.
    EXPECT_EQ(Count(pixels, 0, 0, pixels.width, pixels.height, 0xFF0000), 256);
    EXPECT_EQ(Count(pixels, 0, 0, pixels.width, pixels.height, 0x00FF00), 144);
    const COLORREF ink = GetSysColor(COLOR_MENUTEXT);
    // A COLORREF holds red in its lowest byte while Count expects it in the highest, so the outer
    // two are swapped: 0x0000FF becomes 0xFF0000.
    const uint32_t text = (GetRValue(ink) << 16) | (GetGValue(ink) << 8) | GetBValue(ink);
    const int checked = Count(pixels, 0, 0, 22, pixels.height, text);
    EXPECT_GT(checked, 10);
    grid->SetChecked(false);
    actual->SetChecked(true);
    EXPECT_FALSE(fit->GetChecked());
    menu.Popup(30, 30);
    // At first the column held a tick for grid and a radio mark for fit. Now it holds only the
    // mark of the other radio item, so the count must fall without reaching 0.
    EXPECT_GT(Count(pixels, 0, 0, 22, pixels.height, text), 0);
    EXPECT_LT(Count(pixels, 0, 0, 22, pixels.height, text), checked);
    EXPECT_TRUE(log.empty());
}

} // namespace
