// The message path: WindowProc replacements chained in order, Perform and Dispatch, the window
// made on demand from CreateParams (a platform class subclassed), messages reflected to child
// controls, text, colour and font passed down to the children.
#include "ControlTestSupport.h"
#include "EInvalidOperation.h"
#include "TWinControl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

constexpr UINT kProbe = WM_USER + 17;

// Logs what its own WndProc sees of the probe message.
class Logged : public TWinControl
{
  public:
    explicit Logged(TComponent* owner, std::vector<std::string>* log = nullptr)
        : TWinControl(owner), m_log(log)
    {
    }

  protected:
    void WndProc(TMessage& m) override
    {
        if (m.Msg == kProbe && m_log)
        {
            m_log->push_back("own");
            m.Result = 7;
            return;
        }
        TWinControl::WndProc(m);
    }

  private:
    std::vector<std::string>* m_log;
};

// Installs a WindowProc replacement that logs its name and calls the one it replaced.
void Hook(TControl& c, std::vector<std::string>& log, const std::string& name, bool passOn = true)
{
    TWndMethod previous = c.GetWindowProc();
    c.SetWindowProc(
        [&log, name, previous, passOn](TMessage& m)
        {
            if (m.Msg == kProbe)
                log.push_back(name);
            if (passOn || m.Msg != kProbe)
                previous(m);
        });
}

class ControlMessages : public ControlFixture
{
};

TEST_F(ControlMessages, WindowProcReplacementsChainInOrder)
{
    std::vector<std::string> log;
    Logged c(nullptr, &log);
    c.SetBounds(10, 10, 50, 50);
    c.SetParentWindow(m_host);
    Hook(c, log, "first");
    Hook(c, log, "second");

    // From the window system and from Perform alike: the last installed first.
    EXPECT_EQ(SendMessageA(c.GetHandle(), kProbe, 0, 0), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "own"}));
    log.clear();
    EXPECT_EQ(c.Perform(kProbe, 0, 0), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "own"}));

    // Dispatch goes past the replacements to the handlers.
    log.clear();
    TMessage m{kProbe, 0, 0, 0};
    c.Dispatch(m);
    EXPECT_EQ(log, (std::vector<std::string>{"own"}));

    // A replacement that keeps the message to itself ends the chain there.
    log.clear();
    Hook(c, log, "third", false);
    c.Perform(kProbe, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"third"}));
}

TEST_F(ControlMessages, HandleMadeOnDemandFromCreateParams)
{
    struct Params : TWinControl
    {
        using TWinControl::TWinControl;
        void CreateParams(TCreateParams& p) override
        {
            TWinControl::CreateParams(p);
            p.ExStyle |= WS_EX_CLIENTEDGE;
            p.Style |= WS_BORDER;
        }
    };
    Params c(nullptr);
    c.SetBounds(5, 6, 70, 40);
    c.SetText("made late");
    EXPECT_FALSE(c.HandleAllocated());
    // No parent window: no window can be made.
    EXPECT_THROW(c.HandleNeeded(), EInvalidOperation);

    c.SetVisible(false);
    c.SetParentWindow(m_host);
    EXPECT_FALSE(c.HandleAllocated()); // hidden: made when first asked for
    HWND h = c.GetHandle();
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(GetParent(h), m_host);
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_BORDER);
    EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(IsWindowVisible(h));
    char text[32] = {};
    GetWindowTextA(h, text, sizeof text);
    EXPECT_STREQ(text, "made late");
    char cls[32] = {};
    GetClassNameA(h, cls, sizeof cls);
    EXPECT_STREQ(cls, "TWinControl");
    EXPECT_EQ(TWinControl::FindControl(h), &c);

    // Text set on the window survives making the window anew.
    SetWindowTextA(h, "typed");
    c.RecreateWnd();
    EXPECT_NE(c.GetHandle(), nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(c.GetText(), AnsiString("typed"));
    c.Show();
    EXPECT_TRUE(IsWindowVisible(c.GetHandle()));
}

TEST_F(ControlMessages, DerivedClassWithAnotherWindowClassLookGetsItsOwnClass)
{
    // No cursor of the class: the control sets the cursor itself.
    struct NoCursor : TWinControl
    {
        using TWinControl::TWinControl;
        void CreateParams(TCreateParams& p) override
        {
            TWinControl::CreateParams(p);
            p.WindowClass.hCursor = nullptr;
        }
    };
    TWinControl plain(nullptr);
    plain.SetParentWindow(m_host);
    NoCursor bare(nullptr);
    bare.SetParentWindow(m_host);
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(plain.GetHandle(), GCLP_HCURSOR)),
              LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(GetClassLongPtrA(bare.GetHandle(), GCLP_HCURSOR), 0);
    // Each goes through its control all the same.
    EXPECT_EQ(TWinControl::FindControl(bare.GetHandle()), &bare);
    NoCursor again(nullptr);
    again.SetParentWindow(m_host);
    EXPECT_EQ(GetClassLongPtrA(again.GetHandle(), GCLP_HCURSOR), 0);
}

// A control built on the platform's button: its window is of that class, subclassed.
class Button : public TWinControl
{
  public:
    using TWinControl::TWinControl;
    std::vector<UINT> reflected;

  protected:
    void CreateParams(TCreateParams& p) override
    {
        TWinControl::CreateParams(p);
        CreateSubClass(p, "BUTTON");
        p.Style |= BS_PUSHBUTTON;
    }
    void WndProc(TMessage& m) override
    {
        if (m.Msg >= CN_BASE && m.Msg < CN_BASE + 0x400)
            reflected.push_back(m.Msg);
        TWinControl::WndProc(m);
    }
};

TEST_F(ControlMessages, PlatformClassSubclassedAndNotificationsReflected)
{
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.SetParentWindow(m_host);
    auto* button = new Button(&form);
    button->SetBounds(20, 30, 80, 24);
    button->SetText("Push");
    button->SetParent(&form);
    HWND h = button->GetHandle();
    char cls[32] = {};
    GetClassNameA(h, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, "BUTTON");
    EXPECT_EQ(TWinControl::FindControl(h), button);
    std::vector<UINT> seen;
    TWndMethod previous = button->GetWindowProc();
    button->SetWindowProc(
        [&](TMessage& m)
        {
            seen.push_back(m.Msg);
            previous(m);
        });

    Click(25, 35);
    Pump();
    // The button's own procedure still works (it notified its parent), the parent passed the
    // notification back to the control, and the replacement saw the click first.
    EXPECT_EQ(std::count(button->reflected.begin(), button->reflected.end(), CN_COMMAND), 1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_LBUTTONDOWN)), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(CN_COMMAND)), seen.end());
    // Its colour reaches the window through CN_CTLCOLORBTN.
    button->reflected.clear();
    HDC dc = GetDC(form.GetHandle());
    button->SetColor(clRed);
    LRESULT brush = SendMessageA(form.GetHandle(), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(h));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(GetBkColor(dc), RGB(255, 0, 0));
    ReleaseDC(form.GetHandle(), dc);
    EXPECT_EQ(button->reflected, std::vector<UINT>{CN_CTLCOLORBTN});
}

TEST_F(ControlMessages, NotificationsGoToTheControlTheyAreAbout)
{
    TWinControl form(nullptr);
    form.SetParentWindow(m_host);
    auto* child = new TWinControl(&form);
    child->SetParent(&form);
    std::vector<TMessage> got;
    TWndMethod previous = child->GetWindowProc();
    child->SetWindowProc(
        [&](TMessage& m)
        {
            if (m.Msg == CN_NOTIFY || m.Msg == CN_COMMAND || m.Msg == CN_HSCROLL)
            {
                got.push_back(m);
                m.Result = 42;
                return;
            }
            previous(m);
        });
    NMHDR from{child->GetHandle(), 7, 0x1234};
    EXPECT_EQ(SendMessageA(form.GetHandle(), WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&from)), 42);
    EXPECT_EQ(
        SendMessageA(form.GetHandle(), WM_HSCROLL, SB_LINELEFT, reinterpret_cast<LPARAM>(child->GetHandle())),
        42);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Msg, CN_NOTIFY);
    EXPECT_EQ(got[0].LParam, reinterpret_cast<LPARAM>(&from));
    EXPECT_EQ(got[1].Msg, CN_HSCROLL);
    EXPECT_EQ(got[1].WParam, WPARAM(SB_LINELEFT));
    // About a window of no control (the host) or about none: nothing is passed on.
    got.clear();
    NMHDR foreign{m_host, 1, 0};
    EXPECT_EQ(SendMessageA(form.GetHandle(), WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&foreign)), 0);
    EXPECT_EQ(SendMessageA(form.GetHandle(), WM_COMMAND, 1, 0), 0);
    EXPECT_TRUE(got.empty());
}

TEST_F(ControlMessages, TextColourFontAndHintsPassDownToChildren)
{
    TWinControl form(nullptr);
    std::vector<UINT> changes;
    auto* child = new TWinControl(&form);
    TWndMethod previous = child->GetWindowProc();
    child->SetWindowProc(
        [&](TMessage& m)
        {
            if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_FONTCHANGED || m.Msg == CM_COLORCHANGED)
                changes.push_back(m.Msg);
            previous(m);
        });
    form.SetColor(clYellow);
    form.GetFont()->SetSize(14);
    form.SetShowHint(true);
    child->SetParent(&form);
    // Taken over when parented...
    EXPECT_EQ(child->GetColor(), clYellow);
    EXPECT_EQ(child->GetFont()->GetSize(), 14);
    EXPECT_TRUE(child->GetShowHint());
    EXPECT_TRUE(child->GetParentFont());
    // ...and as the parent changes.
    changes.clear();
    form.SetColor(clAqua);
    form.GetFont()->SetName("Arial");
    form.SetShowHint(false);
    EXPECT_EQ(child->GetColor(), clAqua);
    EXPECT_EQ(child->GetFont()->GetName(), AnsiString("Arial"));
    EXPECT_FALSE(child->GetShowHint());
    EXPECT_EQ(changes, (std::vector<UINT>{CM_COLORCHANGED, CM_FONTCHANGED}));

    // A child's own setting ends the inheritance.
    child->SetColor(clLime);
    child->GetFont()->SetSize(9);
    EXPECT_FALSE(child->GetParentColor());
    EXPECT_FALSE(child->GetParentFont());
    form.SetColor(clBlack);
    form.GetFont()->SetSize(20);
    EXPECT_EQ(child->GetColor(), clLime);
    EXPECT_EQ(child->GetFont()->GetSize(), 9);
    child->SetParentColor(true);
    EXPECT_EQ(child->GetColor(), clBlack);

    changes.clear();
    child->SetText("one");
    child->SetCaption("one"); // unchanged: no message
    child->SetText("two");
    EXPECT_EQ(changes, (std::vector<UINT>{CM_TEXTCHANGED, CM_TEXTCHANGED}));
    EXPECT_EQ(child->GetText(), AnsiString("two"));
}

TEST_F(ControlMessages, OutOfRangeArgumentsGiveClearResults)
{
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 100, 100);
    auto* a = new TWinControl(&form);
    a->SetParent(&form);
    auto* b = new TWinControl(&form);
    b->SetParent(&form);

    a->SetBounds(5, 5, -20, -1);
    EXPECT_EQ(a->GetWidth(), 0);
    EXPECT_EQ(a->GetHeight(), 0);
    EXPECT_EQ(form.GetControl(-1), nullptr);
    EXPECT_EQ(form.GetControl(2), nullptr);
    EXPECT_EQ(form.ControlAtPos(TPoint(500, 500), true, true), nullptr);
    a->SetTabOrder(-5);
    EXPECT_EQ(a->GetTabOrder(), 0);
    a->SetTabOrder(100);
    EXPECT_EQ(a->GetTabOrder(), 1);
    form.SetBorderWidth(-3);
    EXPECT_EQ(form.GetBorderWidth(), 0);
    a->GetConstraints()->SetMinWidth(-4);
    EXPECT_EQ(a->GetConstraints()->GetMinWidth(), 0);
    a->GetConstraints()->SetMinWidth(50);
    a->GetConstraints()->SetMaxWidth(10); // below the minimum: raised to it
    EXPECT_EQ(a->GetConstraints()->GetMaxWidth(), 50);
    EXPECT_EQ(a->GetWidth(), 50);

    // Text read into no room, or no buffer at all.
    a->SetText("text");
    char none[1] = {'x'};
    EXPECT_EQ(a->Perform(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(none)), 0);
    EXPECT_EQ(none[0], 'x');
    EXPECT_EQ(a->Perform(WM_GETTEXT, 10, 0), 0);
    EXPECT_EQ(a->Perform(WM_GETTEXT, 1, reinterpret_cast<LPARAM>(none)), 0);
    EXPECT_EQ(none[0], '\0');
    // An empty WindowProc puts the control's own back.
    a->SetWindowProc(nullptr);
    EXPECT_EQ(a->Perform(WM_GETTEXTLENGTH, 0, 0), 4);
    // Unknown window handles find no control.
    EXPECT_EQ(TWinControl::FindControl(nullptr), nullptr);
    EXPECT_EQ(TWinControl::FindControl(m_host), nullptr);
    MSG msg{m_host, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_FALSE(TWinControl::IsKeyMsg(msg));
}

TEST_F(ControlMessages, ParentThatIsTheControlOrItsChildIsRefused)
{
    TWinControl a(nullptr);
    auto* b = new TWinControl(&a);
    b->SetParent(&a);
    EXPECT_THROW(a.SetParent(b), EInvalidOperation);
    EXPECT_THROW(a.SetParent(&a), EInvalidOperation);
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(a.GetControlCount(), 1);
}

} // namespace
