// The form's menu bar (commands and owner-drawn items reach the TMainMenu, the bar survives a new
// window) and its dialog keys: Enter and Escape through the default and cancel buttons, a label's
// mnemonic focusing its control, and Alt with a letter of the menu bar opening the bar first.
#include "ControlTestSupport.h"
#include "StdCtrls.h"
#include "TApplication.h"
#include "TButton.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TMainMenu.h"
#include "scripted.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

constexpr UINT_PTR kKeysTimer = 91;
constexpr UINT_PTR kGuardTimer = 92;

class FormMenuTest : public ControlFixture
{
  protected:
    // Runs `keys` once the modal form is up and taking input; a guard ends a loop the keys did not.
    int ShowModalThen(TForm& form, std::function<void()> keys)
    {
        form.HandleNeeded();
        TWndMethod previous = form.GetWindowProc();
        TForm* f = &form;
        form.SetWindowProc(
            [previous, keys, f](TMessage& m)
            {
                if (m.Msg == WM_TIMER && m.WParam == kKeysTimer)
                {
                    KillTimer(f->GetHandle(), kKeysTimer);
                    keys();
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuardTimer)
                {
                    KillTimer(f->GetHandle(), kGuardTimer);
                    f->SetModalResult(-1);
                    return;
                }
                previous(m);
            });
        SetTimer(form.GetHandle(), kKeysTimer, 10, nullptr);
        SetTimer(form.GetHandle(), kGuardTimer, 800, nullptr);
        return form.ShowModal();
    }
    void Tap(UINT vk)
    {
        m_display->InjectKey(vk, true);
        m_display->InjectKey(vk, false);
    }
};

TMenuItem* NewItem(TComponent* owner, const char* caption, int* clicks)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->OnClick = [clicks](TObject*) { ++*clicks; };
    return item;
}

TEST_F(FormMenuTest, APostedMenuCommandClicksItsItemOnly)
{
    TForm form(nullptr);
    auto* menu = new TMainMenu(&form);
    int openClicks = 0;
    int saveClicks = 0;
    int fileClicks = 0;
    TMenuItem* file = NewItem(menu, "&File", &fileClicks);
    menu->GetItems()->Add(file);
    TMenuItem* open = NewItem(menu, "&Open", &openClicks);
    TMenuItem* save = NewItem(menu, "&Save", &saveClicks);
    file->Add(open);
    file->Add(save);
    form.SetMenu(menu);
    form.Show();
    Application->ProcessMessages();
    ASSERT_EQ(GetMenu(form.GetHandle()), menu->GetHandle());

    struct Case
    {
        WPARAM wParam;
        LPARAM lParam;
        int open;
        int save;
    };
    const Case cases[] = {
        {MAKEWPARAM(open->GetCommand(), 0), 0, 1, 0},
        {MAKEWPARAM(save->GetCommand(), 0), 0, 1, 1},
        // A control's notification with the same number is not the menu's.
        {MAKEWPARAM(open->GetCommand(), BN_CLICKED), reinterpret_cast<LPARAM>(form.GetHandle()), 1, 1},
        {MAKEWPARAM(0xFFF0, 0), 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        PostMessageA(form.GetHandle(), WM_COMMAND, c.wParam, c.lParam);
        Application->ProcessMessages();
        EXPECT_EQ(openClicks, c.open) << c.wParam;
        EXPECT_EQ(saveClicks, c.save) << c.wParam;
    }
    EXPECT_EQ(fileClicks, 0);
}

// A form built in code is given its client size, then its menu: the bar takes its room from the frame,
// so the client keeps the size given, in the window too. A menu set on a shown form keeps the window's
// size instead, as the platform does.
TEST_F(FormMenuTest, TheClientSizeGivenBeforeTheMenuHolds)
{
    TForm form(nullptr);
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    TMainMenu* menu = new TMainMenu(&form);
    int clicks = 0;
    menu->GetItems()->Add(NewItem(menu, "&File", &clicks));
    form.SetMenu(menu);
    EXPECT_EQ(form.GetClientHeight(), 200);
    form.Show();
    RECT client{};
    GetClientRect(form.GetHandle(), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);

    const int height = form.GetHeight();
    form.SetMenu(nullptr);
    EXPECT_EQ(form.GetHeight(), height);
    EXPECT_GT(form.GetClientHeight(), 200);
}

TEST_F(FormMenuTest, TheBarOutlivesANewWindowAndTheForm)
{
    TMainMenu menu(nullptr);
    int clicks = 0;
    TMenuItem* file = NewItem(&menu, "&File", &clicks);
    menu.GetItems()->Add(file);
    TMenuItem* quit = NewItem(&menu, "&Quit", &clicks);
    file->Add(quit);
    {
        TForm form(nullptr);
        form.Show();
        form.SetMenu(&menu);
        EXPECT_EQ(form.GetMenu(), &menu);
        EXPECT_EQ(GetMenu(form.GetHandle()), menu.GetHandle());
        // A new frame makes a new window: the bar goes with it, not down with the old one.
        HWND before = form.GetHandle();
        form.SetBorderStyle(bsDialog);
        ASSERT_NE(form.GetHandle(), before);
        ASSERT_TRUE(IsMenu(menu.GetHandle()));
        EXPECT_EQ(GetMenu(form.GetHandle()), menu.GetHandle());
        PostMessageA(form.GetHandle(), WM_COMMAND, quit->GetCommand(), 0);
        Application->ProcessMessages();
        EXPECT_EQ(clicks, 1);
        form.SetMenu(nullptr);
        EXPECT_EQ(GetMenu(form.GetHandle()), nullptr);
        form.SetMenu(&menu);
    }
    EXPECT_TRUE(IsMenu(menu.GetHandle()));
    EXPECT_EQ(menu.GetItems()->GetCount(), 1);
}

TEST_F(FormMenuTest, TheBarTakesItsRoomFromTheClientArea)
{
    TForm form(nullptr);
    form.SetBounds(40, 40, 240, 120);
    auto* menu = new TMainMenu(&form);
    int clicks = 0;
    menu->GetItems()->Add(NewItem(menu, "&File", &clicks));
    menu->GetItems()->Add(NewItem(menu, "&Help", &clicks));
    form.Show();
    Application->ProcessMessages();
    const int without = form.GetClientRect().Height();
    form.SetMenu(menu);
    Application->ProcessMessages();
    EXPECT_LT(form.GetClientRect().Height(), without);
    UpdateWindow(form.GetHandle());
    Application->ProcessMessages();
    Save(win32::ReadWindowPixels(form.GetHandle()), "form-menu-bar");
    form.SetMenu(nullptr);
    Application->ProcessMessages();
    EXPECT_EQ(form.GetClientRect().Height(), without);
}

TEST_F(FormMenuTest, OwnerDrawnItemsAreMeasuredThroughTheForm)
{
    TForm form(nullptr);
    auto* menu = new TMainMenu(&form);
    int clicks = 0;
    TMenuItem* file = NewItem(menu, "&File", &clicks);
    menu->GetItems()->Add(file);
    TMenuItem* open = NewItem(menu, "&Open a long caption", &clicks);
    file->Add(open);
    menu->SetOwnerDraw(true);
    form.SetMenu(menu);
    form.HandleNeeded();
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = open->GetCommand();
    mis.itemData = reinterpret_cast<ULONG_PTR>(open);
    EXPECT_EQ(SendMessageA(form.GetHandle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)), TRUE);
    EXPECT_GT(mis.itemWidth, 0u);
    EXPECT_GT(mis.itemHeight, 0u);
}

TEST_F(FormMenuTest, EnterAndEscapeReachTheDefaultAndCancelButtons)
{
    struct Case
    {
        UINT key;
        bool onCancel; // the focus on the cancel button rather than in the edit
        int expected;
    };
    const Case cases[] = {
        {VK_RETURN, false, mrOk},
        {VK_ESCAPE, false, mrCancel},
        {VK_ESCAPE, true, mrCancel},
        // A focused push button takes Enter itself.
        {VK_RETURN, true, mrCancel},
    };
    for (const Case& c : cases)
    {
        TForm form(nullptr);
        form.SetBounds(40, 40, 300, 200);
        auto* edit = new TEdit(&form);
        edit->SetParent(&form);
        edit->SetBounds(10, 10, 120, 24);
        auto* ok = new TButton(&form);
        ok->SetParent(&form);
        ok->SetBounds(10, 100, 80, 26);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        auto* cancel = new TButton(&form);
        cancel->SetParent(&form);
        cancel->SetBounds(100, 100, 80, 26);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        form.SetActiveControl(c.onCancel ? static_cast<TWinControl*>(cancel) : edit);
        int okClicks = 0;
        ok->OnClick = [&](TObject*) { ++okClicks; };
        EXPECT_EQ(ShowModalThen(form, [&] { Tap(c.key); }), c.expected) << c.key;
        EXPECT_EQ(okClicks, c.expected == mrOk ? 1 : 0);
    }
}

TEST_F(FormMenuTest, WithoutADefaultButtonEnterLeavesTheFormOpen)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    auto* cancel = new TButton(&form);
    cancel->SetParent(&form);
    cancel->SetTop(60);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    form.SetActiveControl(edit);
    // Enter alone does nothing; the guard then ends the loop.
    EXPECT_EQ(ShowModalThen(form, [&] { Tap(VK_RETURN); }), -1);
}

TEST_F(FormMenuTest, ALabelsMnemonicFocusesItsControl)
{
    struct Case
    {
        bool alt;
        bool fromEdit;
        bool moves;
    };
    const Case cases[] = {
        {true, true, true},   // Alt+N from an edit
        {false, false, true}, // N from a button, which takes no typing
        {false, true, false}, // N in an edit is typing
    };
    for (const Case& c : cases)
    {
        TForm form(nullptr);
        form.SetBounds(40, 40, 300, 200);
        auto* first = new TEdit(&form);
        first->SetParent(&form);
        first->SetBounds(10, 10, 120, 24);
        auto* button = new TButton(&form);
        button->SetParent(&form);
        button->SetBounds(10, 130, 80, 26);
        auto* label = new TLabel(&form);
        label->SetParent(&form);
        label->SetBounds(10, 60, 60, 16);
        label->SetCaption("&Name:");
        auto* name = new TEdit(&form);
        name->SetParent(&form);
        name->SetBounds(80, 60, 120, 24);
        label->SetFocusControl(name);
        form.Show();
        Application->ProcessMessages();
        TWinControl* start = c.fromEdit ? static_cast<TWinControl*>(first) : button;
        start->SetFocus();
        Application->ProcessMessages();
        ASSERT_EQ(GetFocus(), start->GetHandle());
        if (c.alt)
            m_display->InjectKey(VK_MENU, true);
        m_display->InjectKey('N', true);
        Pump();
        m_display->InjectKey('N', false);
        if (c.alt)
            m_display->InjectKey(VK_MENU, false);
        Pump();
        EXPECT_EQ(GetFocus(), c.moves ? name->GetHandle() : start->GetHandle()) << c.alt << c.fromEdit;
        if (!c.moves && c.fromEdit)
        {
            EXPECT_EQ(std::string(first->GetText().c_str()), "n");
        }
    }
}

TEST_F(FormMenuTest, AltLetterOpensTheMenuBarFirstThenALabelsMnemonic)
{
    struct Case
    {
        UINT letter;
        bool withMenu;
        bool opensFile; // the bar's File menu opens
        int focused;    // 0 the first edit keeps the focus, 1 the Find edit, 2 the Name edit
    };
    const Case cases[] = {
        {'F', true, true, 0},   // "&File" on the bar goes before the label "&Find:"
        {'N', true, false, 2},  // no bar item has N: the label "&Name:"
        {'F', false, false, 1}, // without the bar the label takes F
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, char(c.letter)) + (c.withMenu ? " with the bar" : " without"));
        TForm form(nullptr);
        form.SetBounds(40, 40, 320, 220);
        auto* menu = new TMainMenu(&form);
        int clicks = 0;
        TMenuItem* file = NewItem(menu, "&File", &clicks);
        menu->GetItems()->Add(file);
        file->Add(NewItem(menu, "&Open", &clicks));
        TMenuItem* edit = NewItem(menu, "&Edit", &clicks);
        menu->GetItems()->Add(edit);
        edit->Add(NewItem(menu, "&Copy", &clicks));
        if (c.withMenu)
        {
            form.SetMenu(menu);
        }
        TEdit* edits[3] = {};
        const char* captions[3] = {nullptr, "&Find:", "&Name:"};
        for (int i = 0; i < 3; ++i)
        {
            edits[i] = new TEdit(&form);
            edits[i]->SetParent(&form);
            edits[i]->SetBounds(80, 10 + 40 * i, 120, 24);
            if (captions[i])
            {
                auto* label = new TLabel(&form);
                label->SetParent(&form);
                label->SetBounds(10, 14 + 40 * i, 60, 16);
                label->SetCaption(captions[i]);
                label->SetFocusControl(edits[i]);
            }
        }
        std::vector<HMENU> popups;
        TWndMethod previous = form.GetWindowProc();
        form.SetWindowProc(
            [previous, &popups](TMessage& m)
            {
                if (m.Msg == WM_INITMENUPOPUP)
                {
                    popups.push_back(reinterpret_cast<HMENU>(m.WParam));
                }
                previous(m);
            });
        // Any modal loop the keys start ends at once.
        win32::SetScriptedAnswers([](HWND, win32::ModalKind) -> std::optional<INT_PTR> { return 0; });
        form.Show();
        Application->ProcessMessages();
        edits[0]->SetFocus();
        Application->ProcessMessages();
        ASSERT_EQ(GetFocus(), edits[0]->GetHandle());

        m_display->InjectKey(VK_MENU, true);
        m_display->InjectKey(c.letter, true);
        Pump();
        m_display->InjectKey(c.letter, false);
        m_display->InjectKey(VK_MENU, false);
        Pump();
        win32::SetScriptedAnswers(nullptr);

        if (c.opensFile)
        {
            EXPECT_EQ(popups, std::vector<HMENU>{file->GetHandle()});
        }
        else
        {
            EXPECT_TRUE(popups.empty());
        }
        EXPECT_EQ(GetFocus(), edits[c.focused]->GetHandle());
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(std::string(edits[0]->GetText().c_str()), "");
    }
}

} // namespace
