// Forms: the modal loop and its results, closing with OnCloseQuery/OnClose and the close actions,
// the owner disabled while a modal form runs, KeyPreview, where a form first shows, the client
// size before the window exists, aligned and anchored controls on a resized form, and the form's own
// scroll bars with AutoScroll, and a Scaled form laid out for another resolution.
#include "ControlTestSupport.h"
#include "EInvalidOperation.h"
#include "ShortCut.h"
#include "TApplication.h"
#include "TCustomControl.h"
#include "TForm.h"
#include "TScreen.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using vcltest::ControlFixture;

// Drives real form windows and compares what the form object reports with what the window system
// says. ShowModal blocks the test, so the steps to take inside it are prepared first: Script hooks
// the form's window procedure, Post queues kScript messages, and the modal loop then hands them to
// the script in the order posted. Tests without a modal loop show the form, let the application
// process its messages and look at the outcome. Box stands in for a focusable child control
// wherever focus, keys, layout or ownership matter.
constexpr UINT kScript = WM_APP + 1;
constexpr UINT_PTR kGuardTimer = 77;

// The hook, the guard timer and the posted messages belong to one window handle. Call Script
// before Post and ShowModal, after the settings that would make a form create its window anew, or
// the timer and the queued steps are lost with the old window.
class FormTest : public ControlFixture
{
  protected:
    // Messages posted to the form as kScript reach `script` (wParam, lParam); a guard timer ends
    // a modal loop that would otherwise wait for ever.
    void Script(TCustomForm& form, std::function<void(WPARAM, LPARAM)> script)
    {
        // The old procedure is kept by value, because the hook runs long after Script has
        // returned; without passing messages on to it the form would handle nothing itself.
        TWndMethod previous = form.GetWindowProc();
        TCustomForm* f = &form;
        form.SetWindowProc(
            [previous, script, f](TMessage& m)
            {
                if (m.Msg == kScript)
                {
                    // Scripts capture the test's locals by reference, which works because they run
                    // inside ShowModal, while those locals are still alive.
                    script(m.WParam, m.LParam);
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuardTimer)
                {
                    // Whatever the handlers say: the test fails rather than hangs.
                    f->SetModalResult(-1);
                    // A modal result alone can be refused by OnCloseQuery or by caNone, and the
                    // loop would go on; terminating the application ends it regardless.
                    Application->Terminate();
                    return;
                }
                previous(m);
            });
        // Asking for the handle creates the window now, so that messages can be posted to it
        // before the form is shown. The timer goes away with the window, so no test has to stop
        // it.
        SetTimer(form.GetHandle(), kGuardTimer, 3000, nullptr);
    }
    // Returns at once; the script sees the message when a loop next dispatches it.
    void Post(TCustomForm& form, WPARAM w, LPARAM l = 0) { PostMessageA(form.GetHandle(), kScript, w, l); }
    void ClickAt(TCustomForm& form, int x, int y)
    {
        // The injected input takes screen coordinates, hence the conversion. The click is merely
        // queued here, so OnClick runs after this method has returned.
        TPoint p = form.ClientToScreen(TPoint(x, y));
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
    }
};

class Box : public TCustomControl
{
  public:
    // The parent is also the owner, so a Box made with new is freed by it. The parent is set last,
    // when bounds and alignment are already known to the layout it starts. Accepting controls lets
    // one Box hold another, and the tab stop lets it take part in the form's focus handling.
    Box(TWinControl* parent, TRect bounds, TAlign align = alNone) : TCustomControl(parent)
    {
        SetControlStyle(GetControlStyle() | csAcceptsControls);
        SetBoundsRect(bounds);
        SetAlign(align);
        SetTabStop(true);
        SetParent(parent);
    }
};

TEST_F(FormTest, ShowModalReturnsTheResultSetWhileItRuns)
{
    // The result code travels as the message's wParam, so one script serves each of the codes; a
    // new form for each keeps the close count at one.
    for (TModalResult expected : {mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo, mrAll})
    {
        TForm form(nullptr);
        form.SetBounds(50, 50, 200, 120);
        int closes = 0;
        bool visibleInLoop = false;
        form.OnClose = [&](TObject*, TCloseAction& action)
        {
            ++closes;
            // The action arrives already set to the default for a modal form; left alone, it hides
            // the form and the object stays usable after ShowModal.
            EXPECT_EQ(action, caHide);
        };
        Script(form,
               [&](WPARAM w, LPARAM)
               {
                   visibleInLoop = IsWindowVisible(form.GetHandle()) != 0;
                   form.SetModalResult(static_cast<TModalResult>(w));
               });
        Post(form, expected);
        EXPECT_EQ(form.ShowModal(), expected) << expected;
        EXPECT_TRUE(visibleInLoop) << expected;
        EXPECT_EQ(closes, 1) << expected;
        EXPECT_FALSE(form.GetVisible()) << expected;
        EXPECT_FALSE(IsWindowVisible(form.GetHandle())) << expected;
        EXPECT_FALSE(form.IsModal());
    }
}

TEST_F(FormTest, CloseFromOnClickEndsTheLoopWithCancel)
{
    TForm form(nullptr);
    form.SetBounds(60, 60, 240, 160);
    int clicks = 0;
    form.OnClick = [&](TObject*)
    {
        ++clicks;
        form.Close();
    };
    // The click is made from inside the loop, because before ShowModal the form is not on the
    // screen to receive it.
    Script(form, [&](WPARAM, LPARAM) { ClickAt(form, 40, 30); });
    Post(form, 0);
    // In a modal form Close sets mrCancel instead of returning a result of its own, so the loop
    // ends by the same path as a cancel button.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(IsWindowVisible(form.GetHandle()));
}

TEST_F(FormTest, OnCloseQueryFalseKeepsTheModalFormOpen)
{
    TForm form(nullptr);
    form.SetBounds(60, 60, 240, 160);
    int queries = 0;
    form.OnCloseQuery = [&](TObject*, bool& canClose)
    {
        ++queries;
        // The first query refuses mrOk and the second accepts mrYes.
        canClose = queries > 1;
    };
    std::vector<bool> visible;
    std::vector<TModalResult> before;
    Script(form,
           [&](WPARAM w, LPARAM)
           {
               visible.push_back(IsWindowVisible(form.GetHandle()) != 0);
               // Recorded before the new result is set: the second entry would be mrOk if the
               // refused close had not put the result back to mrNone.
               before.push_back(form.GetModalResult());
               form.SetModalResult(static_cast<TModalResult>(w));
           });
    // Both steps are queued up front, so the test also relies on the loop looking at the result
    // after the first message, before it takes the second.
    Post(form, mrOk);
    Post(form, mrYes);
    EXPECT_EQ(form.ShowModal(), mrYes);
    EXPECT_EQ(queries, 2);
    // The refused close left the form showing with no result.
    EXPECT_EQ(visible, (std::vector<bool>{true, true}));
    EXPECT_EQ(before, (std::vector<TModalResult>{mrNone, mrNone}));
}

TEST_F(FormTest, OnCloseCaNoneKeepsTheModalFormOpen)
{
    TForm form(nullptr);
    form.SetBounds(60, 60, 240, 160);
    int closes = 0;
    form.OnClose = [&](TObject*, TCloseAction& action)
    {
        // The refusal comes one stage later than in OnCloseQuery, but with the same effect: mrOk
        // is dropped, the loop goes on, and mrNo ends it at the second close.
        if (++closes == 1)
            action = caNone;
    };
    Script(form, [&](WPARAM w, LPARAM) { form.SetModalResult(static_cast<TModalResult>(w)); });
    Post(form, mrOk);
    Post(form, mrNo);
    EXPECT_EQ(form.ShowModal(), mrNo);
    EXPECT_EQ(closes, 2);
}

TEST_F(FormTest, ModalFormDisablesTheOtherFormsAndRestoresThem)
{
    TForm owner(nullptr);
    owner.SetBounds(20, 20, 300, 200);
    owner.Show();
    TForm other(nullptr);
    other.SetBounds(340, 20, 100, 100);
    other.Show();
    TForm alreadyOff(nullptr);
    alreadyOff.SetBounds(340, 140, 100, 100);
    alreadyOff.Show();
    // Disabled by hand beforehand, to show that the modal loop gives back just the windows it
    // disabled itself; enabling each form afterwards would wrongly switch this one on.
    EnableWindow(alreadyOff.GetHandle(), FALSE);
    Pump();

    TForm dialog(&owner);
    dialog.SetBounds(40, 40, 150, 100);
    std::vector<bool> enabledInLoop;
    Script(dialog,
           [&](WPARAM, LPARAM)
           {
               // In order: the owner, an unrelated form, the form disabled earlier and the dialog.
               // The dialog alone may take input.
               enabledInLoop = {
                   IsWindowEnabled(owner.GetHandle()) != 0, IsWindowEnabled(other.GetHandle()) != 0,
                   IsWindowEnabled(alreadyOff.GetHandle()) != 0, IsWindowEnabled(dialog.GetHandle()) != 0};
               dialog.SetModalResult(mrOk);
           });
    Post(dialog, 0);
    // The owner passed to the constructor becomes the owner window too, which keeps the dialog
    // above it.
    EXPECT_EQ(GetWindow(dialog.GetHandle(), GW_OWNER), owner.GetHandle());
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(enabledInLoop, (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
    EXPECT_TRUE(IsWindowEnabled(other.GetHandle()));
    // A window disabled before stays as it was.
    EXPECT_FALSE(IsWindowEnabled(alreadyOff.GetHandle()));
}

TEST_F(FormTest, DestroyingAFormDestroysTheFormsItOwnsOnce)
{
    // Made with new because the test is about who deletes them: the owner is deleted by hand, and
    // owned and child go with it.
    auto* owner = new TForm(nullptr);
    owner->Show();
    auto* owned = new TForm(owner);
    auto* early = new TForm(owner);
    owned->Show();
    early->Show();
    auto* child = new Box(owned, Rect(5, 5, 50, 30));
    HWND childWindow = child->GetHandle();
    HWND ownedWindow = owned->GetHandle();
    int destroyed = 0;
    owned->OnDestroy = [&](TObject*) { ++destroyed; };
    // Counted while the three forms exist, hence the drop by 3 at the end.
    const int before = Screen->GetFormCount();
    // A form freed early leaves its owner.
    delete early;
    EXPECT_EQ(owner->GetComponentCount(), 1);
    delete owner;
    // Counted rather than kept as a flag, so that a second destruction would show.
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(IsWindow(ownedWindow));
    EXPECT_FALSE(IsWindow(childWindow));
    EXPECT_EQ(Screen->GetFormCount(), before - 3);
    // Dispatches what is still queued once the windows are gone; a message reaching a deleted form
    // would show up here.
    Application->ProcessMessages();
}

TEST_F(FormTest, TerminatingTheApplicationEndsAModalFormWhateverOnCloseQuerySays)
{
    TForm form(nullptr);
    form.SetBounds(60, 60, 240, 160);
    // Refuses each close, so a loop ending through the normal close path would stay open until the
    // guard timer.
    form.OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    Script(form, [&](WPARAM, LPARAM) { Application->Terminate(); });
    Post(form, 0);
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(IsWindowVisible(form.GetHandle()));
    // The quit message the loop left behind ends no later modal loop.
    Application->ProcessMessages();
    TForm next(nullptr);
    // The second form goes through a complete modal loop: had the quit message survived, it would
    // end with mrCancel rather than mrOk.
    Script(next, [&](WPARAM w, LPARAM) { next.SetModalResult(static_cast<TModalResult>(w)); });
    Post(next, mrOk);
    EXPECT_EQ(next.ShowModal(), mrOk);
}

TEST_F(FormTest, ShowHideActivateAndDeactivateEvents)
{
    // Declared before the forms, so it is destroyed after them and stays valid for an event raised
    // while they are being destroyed.
    std::vector<std::string> events;
    TForm a(nullptr);
    TForm b(nullptr);
    a.SetBounds(10, 10, 200, 100);
    b.SetBounds(250, 10, 200, 100);
    for (auto [form, name] : {std::pair<TForm*, std::string>{&a, "a"}, {&b, "b"}})
    {
        // The name is copied into each handler because the loop variable is gone by the time the
        // events fire.
        form->OnShow = [&events, name](TObject*) { events.push_back(name + ".show"); };
        form->OnHide = [&events, name](TObject*) { events.push_back(name + ".hide"); };
        form->OnActivate = [&events, name](TObject*) { events.push_back(name + ".activate"); };
        form->OnDeactivate = [&events, name](TObject*) { events.push_back(name + ".deactivate"); };
    }
    a.Show();
    // Letting the queue empty after each step keeps the activations of one step from mixing with
    // those of the next.
    Application->ProcessMessages();
    b.Show();
    Application->ProcessMessages();
    b.Hide();
    Application->ProcessMessages();
    // Showing b raises its show event before the activation moves over from a; hiding it raises
    // hide first, then b loses the activation and a gets it back.
    const std::vector<std::string> expected = {"a.show",     "a.activate", "b.show",       "a.deactivate",
                                               "b.activate", "b.hide",     "b.deactivate", "a.activate"};
    EXPECT_EQ(events, expected);
}

TEST_F(FormTest, MenuBarAndWindowState)
{
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 1, "&File");
    TForm form(nullptr);
    form.SetBounds(20, 20, 300, 200);
    form.SetMenuHandle(bar);
    // The menu is already set, so the height of its bar is added to the frame when the outer size
    // is worked out from these 150 pixels.
    form.SetClientHeight(150);
    form.SetWindowState(wsMaximized);
    form.Show();
    EXPECT_EQ(GetMenu(form.GetHandle()), bar);
    EXPECT_TRUE(IsZoomed(form.GetHandle()));
    EXPECT_EQ(form.GetWindowState(), wsMaximized);
    // Going back to normal must bring up the size asked for before the window existed, although
    // the window was first shown maximized.
    form.SetWindowState(wsNormal);
    EXPECT_FALSE(IsZoomed(form.GetHandle()));
    // The client height asked for before the window, the menu bar counted in the frame.
    RECT client{};
    ::GetClientRect(form.GetHandle(), &client);
    EXPECT_EQ(client.bottom, 150);
    // Taken off before it is destroyed: the menu belongs to the test, and a window destroys the
    // menu still attached to it.
    form.SetMenuHandle(nullptr);
    EXPECT_EQ(GetMenu(form.GetHandle()), nullptr);
    DestroyMenu(bar);
}

TEST_F(FormTest, AFormInAnotherWindowIsAChildWindow)
{
    TForm panel(nullptr);
    panel.SetBorderStyle(bsNone);
    panel.SetBounds(30, 20, 120, 80);
    panel.SetColor(clRed);
    panel.SetParentWindow(m_host);
    panel.Show();
    ASSERT_TRUE(panel.HandleAllocated());
    EXPECT_EQ(GetParent(panel.GetHandle()), m_host);
    EXPECT_TRUE(GetWindowLongA(panel.GetHandle(), GWL_STYLE) & WS_CHILD);
    // Without a border the client area is as wide as the bounds, 120.
    EXPECT_EQ(panel.GetClientWidth(), 120);
    raster::OwnedSurface shot = Shot();
    // The form covers 30 to 149 across and 20 to 99 down in the host, so (40, 30) lies inside it
    // and (10, 10) outside.
    EXPECT_EQ(PixelAt(shot, 40, 30), 0xFF0000u);
    EXPECT_NE(PixelAt(shot, 10, 10), 0xFF0000u);
}

TEST_F(FormTest, ShowModalOfAVisibleFormRaises)
{
    TForm form(nullptr);
    form.Show();
    // No script or guard is needed, since the call raises before a loop starts.
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
}

TEST_F(FormTest, KeyPreviewLetsTheFormSeeKeysFirst)
{
    struct Case
    {
        bool preview;
        bool formEatsKey;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false, false, {"child"}},
        {true, false, {"form", "child"}},
        {true, true, {"form"}},
    };
    for (const Case& c : cases)
    {
        TForm form(nullptr);
        form.SetBounds(30, 30, 300, 200);
        // As a local it must be declared after the form: it is then destroyed first and leaves its
        // owner, which would otherwise delete an object on the stack.
        Box box(&form, Rect(10, 10, 110, 60));
        std::vector<std::string> seen;
        form.SetKeyPreview(c.preview);
        form.OnKeyDown = [&](TObject*, WORD& key, TShiftState)
        {
            if (key != 'Q')
                return;
            // With preview on, the form is asked first and the same key then goes on to the child,
            // unless it was set to zero here.
            seen.push_back("form");
            if (c.formEatsKey)
                key = 0;
        };
        box.OnKeyDown = [&](TObject*, WORD& key, TShiftState)
        {
            if (key == 'Q')
                seen.push_back("child");
        };
        form.Show();
        Application->ProcessMessages();
        box.SetFocus();
        Application->ProcessMessages();
        // The key goes to the focused window, so a wrong focus would make the cases below
        // meaningless.
        ASSERT_EQ(GetFocus(), box.GetHandle());
        m_display->InjectKey('Q', true);
        Application->ProcessMessages();
        m_display->InjectKey('Q', false);
        Application->ProcessMessages();
        EXPECT_EQ(seen, c.expected) << c.preview << c.formEatsKey;
    }
}

TEST_F(FormTest, OnShortCutTakesTheKeyBeforeTheControl)
{
    TForm form(nullptr);
    form.SetBounds(30, 30, 300, 200);
    Box box(&form, Rect(10, 10, 110, 60));
    int shortcuts = 0;
    int childKeys = 0;
    form.OnShortCut = [&](TWMKey& msg, bool& handled)
    {
        // Runs for the Ctrl key itself as well, which is why the code and the shift state are
        // compared before anything is counted.
        EXPECT_EQ(msg.Msg, static_cast<UINT>(WM_KEYDOWN));
        if (ShortCut(msg.CharCode, KeyDataToShiftState(msg.KeyData)) ==
            ShortCut('S', TShiftState() << ssCtrl))
        {
            ++shortcuts;
            handled = true;
        }
    };
    box.OnKeyDown = [&](TObject*, WORD& key, TShiftState)
    {
        if (key == 'S')
            ++childKeys;
    };
    form.Show();
    Application->ProcessMessages();
    box.SetFocus();
    // Ctrl stays down until the first S has been processed, because the shift state is read while
    // the message is handled.
    m_display->InjectKey(VK_CONTROL, true);
    m_display->InjectKey('S', true);
    Application->ProcessMessages();
    m_display->InjectKey('S', false);
    m_display->InjectKey(VK_CONTROL, false);
    // S without Ctrl does not match the shortcut and reaches the box. That is its one counted key;
    // a handled shortcut passed on as well would make it two.
    m_display->InjectKey('S', true);
    Application->ProcessMessages();
    m_display->InjectKey('S', false);
    Application->ProcessMessages();
    EXPECT_EQ(shortcuts, 1);
    EXPECT_EQ(childKeys, 1);
}

TEST_F(FormTest, PositionPlacesTheFormWhenItFirstShows)
{
    TForm owner(nullptr);
    owner.SetBounds(50, 60, 400, 300);
    owner.Show();
    const TRect monitor = Screen->MonitorRectFor(dmPrimary, false);
    struct Case
    {
        TPosition position;
        TPoint expected;
    };
    // For the owner's centre: 50 + (400 - 200) / 2 = 150 across and 60 + (300 - 100) / 2 = 160
    // down. The designed position stays as set.
    const Case cases[] = {
        {poDesigned, TPoint(7, 9)},
        {poScreenCenter,
         TPoint(monitor.left + (monitor.Width() - 200) / 2, monitor.top + (monitor.Height() - 100) / 2)},
        {poOwnerFormCenter, TPoint(150, 160)},
    };
    for (const Case& c : cases)
    {
        TForm form(&owner);
        form.SetBounds(7, 9, 200, 100);
        form.SetPosition(c.position);
        form.Show();
        RECT r{};
        GetWindowRect(form.GetHandle(), &r);
        EXPECT_EQ(TPoint(r.left, r.top), c.expected) << c.position;
        // The position is chosen while showing, so the form's own properties have to follow the
        // window.
        EXPECT_EQ(TPoint(form.GetLeft(), form.GetTop()), c.expected) << c.position;
        EXPECT_EQ(r.right - r.left, 200);
        // Shown again, it stays where it was moved to.
        form.Hide();
        // With a centring position this would be undone if the placement were repeated on the
        // second show.
        form.SetBounds(11, 13, 200, 100);
        form.Show();
        EXPECT_EQ(form.GetLeft(), 11);
    }
}

TEST_F(FormTest, DefaultSizeOnlyKeepsThePositionAndTakesTheSystemsSize)
{
    TForm form(nullptr);
    // A width of 1 cannot pass for a size the system chose, so the later check for more than 1
    // shows that it was replaced.
    form.SetBounds(33, 44, 1, 1);
    form.SetPosition(poDefaultSizeOnly);
    form.Show();
    RECT r{};
    GetWindowRect(form.GetHandle(), &r);
    EXPECT_EQ(r.left, 33);
    EXPECT_EQ(r.top, 44);
    EXPECT_GT(r.right - r.left, 1);
    EXPECT_EQ(form.GetWidth(), r.right - r.left);
}

TEST_F(FormTest, ClientSizeSetBeforeTheWindowHoldsForEachBorderStyle)
{
    for (TBorderStyle style : {bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin})
    {
        TForm form(nullptr);
        form.SetBorderStyle(style);
        // There is no window to measure yet, so the form has to work out the outer size from the
        // border style; a style set afterwards would need another frame.
        form.SetClientWidth(310);
        form.SetClientHeight(170);
        form.Show();
        RECT client{};
        ::GetClientRect(form.GetHandle(), &client);
        EXPECT_EQ(client.right, 310) << style;
        EXPECT_EQ(client.bottom, 170) << style;
        const LONG s = GetWindowLongA(form.GetHandle(), GWL_STYLE);
        EXPECT_EQ((s & WS_THICKFRAME) != 0, style == bsSizeable || style == bsSizeToolWin) << style;
        // WS_CAPTION is made of two bits, one of which a plain border also has, so the whole mask
        // is compared.
        EXPECT_EQ((s & WS_CAPTION) == WS_CAPTION, style != bsNone) << style;
        EXPECT_EQ((GetWindowLongA(form.GetHandle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0,
                  style == bsToolWindow || style == bsSizeToolWin)
            << style;
    }
}

TEST_F(FormTest, CloseActions)
{
    struct Case
    {
        TCloseAction action;
        bool visible;
        bool iconic;
        bool freed;
    };
    // A minimized window still counts as visible, hence true in both columns for caMinimize. For
    // caFree the visible and iconic columns are not read.
    const Case cases[] = {
        {caNone, true, false, false},
        {caHide, false, false, false},
        {caMinimize, true, true, false},
        {caFree, false, false, true},
    };
    for (const Case& c : cases)
    {
        // Made with new because caFree deletes the form by itself; in the other cases the test
        // deletes it at the end of the round.
        auto* form = new TForm(nullptr);
        form->SetBounds(40, 40, 200, 120);
        bool destroyed = false;
        form->OnDestroy = [&](TObject*) { destroyed = true; };
        form->OnClose = [&](TObject*, TCloseAction& action) { action = c.action; };
        form->Show();
        // Kept apart from the form, which may no longer exist when the window is checked.
        HWND h = form->GetHandle();
        // The close box's request arrives as WM_CLOSE.
        PostMessageA(h, WM_CLOSE, 0, 0);
        Application->ProcessMessages();
        EXPECT_EQ(destroyed, c.freed) << c.action;
        EXPECT_EQ(IsWindow(h) != 0, !c.freed) << c.action;
        if (!c.freed)
        {
            EXPECT_EQ(IsWindowVisible(h) != 0, c.visible) << c.action;
            EXPECT_EQ(IsIconic(h) != 0, c.iconic) << c.action;
            delete form;
        }
    }
}

TEST_F(FormTest, StayOnTopAndAlphaBlendReachTheWindow)
{
    TForm form(nullptr);
    form.SetBounds(40, 40, 200, 120);
    form.SetFormStyle(fsStayOnTop);
    form.SetAlphaBlend(true);
    form.SetAlphaBlendValue(128);
    form.Show();
    const LONG ex = GetWindowLongA(form.GetHandle(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(form.GetHandle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_TRUE(flags & LWA_ALPHA);
    // Both settings are undone while the window is up, and the style is read again from the form's
    // present handle.
    form.SetFormStyle(fsNormal);
    form.SetAlphaBlend(false);
    EXPECT_FALSE(GetWindowLongA(form.GetHandle(), GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_LAYERED));
}

TEST_F(FormTest, ActiveControlGetsTheFocusWhenTheFormShows)
{
    TForm form(nullptr);
    form.SetBounds(30, 30, 300, 200);
    Box first(&form, Rect(10, 10, 60, 40));
    Box second(&form, Rect(10, 60, 60, 90));
    // The second box is chosen because the first would get the focus by tab order alone.
    form.SetActiveControl(&second);
    form.Show();
    Application->ProcessMessages();
    EXPECT_EQ(GetFocus(), second.GetHandle());
    first.SetFocus();
    // Checked without processing messages: both the form and the screen object know the new
    // control as soon as SetFocus returns.
    EXPECT_EQ(form.GetActiveControl(), &first);
    EXPECT_EQ(Screen->GetActiveControl(), &first);
}

// A form gives the focus back to the control that last had it when it is activated again: after a
// modal form closes, and after another window was active. A control inside a form inside the
// form (a picture window in the main window) counts for both forms.
TEST_F(FormTest, TheFocusComesBackToTheControlThatHadIt)
{
    TForm form(nullptr);
    form.SetBounds(30, 30, 400, 300);
    Box first(&form, Rect(10, 10, 60, 40));
    TForm inner(nullptr);
    inner.SetBorderStyle(bsNone);
    // The inner form has a parent but no owner, and as a later local it is destroyed before the
    // form that holds it.
    inner.SetParent(&form);
    inner.SetBounds(100, 10, 200, 150);
    Box picture(&inner, Rect(10, 10, 100, 100));
    inner.Show();
    form.Show();
    Application->ProcessMessages();
    picture.SetFocus();
    ASSERT_EQ(GetFocus(), picture.GetHandle());
    // The inner form remembers its own control, although the window that is activated and
    // deactivated is the outer one.
    EXPECT_EQ(inner.GetActiveControl(), &picture);

    TForm dialog(&form);
    dialog.SetBounds(60, 60, 150, 100);
    Script(dialog, [&](WPARAM, LPARAM) { dialog.SetModalResult(mrOk); });
    Post(dialog, 0);
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    Application->ProcessMessages();
    EXPECT_EQ(GetActiveWindow(), form.GetHandle());
    EXPECT_EQ(GetFocus(), picture.GetHandle()) << "after the modal form";

    first.SetFocus();
    TForm other(nullptr);
    other.SetBounds(500, 30, 100, 100);
    other.Show();
    Application->ProcessMessages();
    ASSERT_EQ(GetActiveWindow(), other.GetHandle());
    // Activates the form without naming a control, so the focus can come to the first box just
    // from what the form remembered.
    SetActiveWindow(form.GetHandle());
    Application->ProcessMessages();
    EXPECT_EQ(GetFocus(), first.GetHandle()) << "after another form was active";
}

TEST_F(FormTest, OnPaintDrawsOnTheCanvasOverTheFormsColour)
{
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    // Without a border, positions in the window's picture equal client positions.
    form.SetBounds(40, 40, 120, 80);
    form.SetColor(clWhite);
    int paints = 0;
    form.OnPaint = [&](TObject*)
    {
        ++paints;
        form.GetCanvas()->GetBrush()->SetColor(clBlue);
        form.GetCanvas()->FillRect(Rect(10, 10, 30, 30));
    };
    form.Show();
    UpdateWindow(form.GetHandle());
    Application->ProcessMessages();
    raster::OwnedSurface shot = win32::ReadWindowPixels(form.GetHandle());
    // The system may ask for more than one paint, so the count has no upper limit here.
    EXPECT_GE(paints, 1);
    EXPECT_EQ(PixelAt(shot, 20, 20), 0x0000FFu);
    // Outside the filled square the form's colour shows, so the background was there before
    // OnPaint drew.
    EXPECT_EQ(PixelAt(shot, 50, 50), 0xFFFFFFu);
}

// One step of the resize: the client size to set and the bounds expected after it. The anchored
// rectangle counts from the client panel, the other three from the form.
struct Layout
{
    int clientW, clientH;
    TRect top, left, client, anchored;
};

TEST_F(FormTest, PanelsAlignedAndAnchoredFollowTheFormsClientSize)
{
    TForm form(nullptr);
    form.SetCaption("Layout");
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    Box top(&form, Rect(0, 0, 10, 40), alTop);
    Box left(&form, Rect(0, 0, 80, 10), alLeft);
    Box client(&form, Rect(0, 0, 10, 10), alClient);
    client.SetColor(clWhite);
    Box anchored(&client, Rect(230, 200, 310, 250));
    // Anchored right and bottom without left and top, the box moves with that corner and keeps its
    // 80 by 50 size.
    anchored.SetAnchors(TAnchors() << akRight << akBottom);
    anchored.SetColor(clRed);
    form.Show();
    Application->ProcessMessages();
    // From 400 by 300 to 500 by 360 the client panel grows by 100 and 60, so the anchored box goes
    // from (230, 200) to (330, 260). The last step shrinks by 200 and 160 and takes it to (130,
    // 100).
    const Layout steps[] = {
        {400, 300, Rect(0, 0, 400, 40), Rect(0, 40, 80, 300), Rect(80, 40, 400, 300),
         Rect(230, 200, 310, 250)},
        {500, 360, Rect(0, 0, 500, 40), Rect(0, 40, 80, 360), Rect(80, 40, 500, 360),
         Rect(330, 260, 410, 310)},
        {300, 200, Rect(0, 0, 300, 40), Rect(0, 40, 80, 200), Rect(80, 40, 300, 200),
         Rect(130, 100, 210, 150)},
    };
    for (const Layout& s : steps)
    {
        form.SetClientWidth(s.clientW);
        form.SetClientHeight(s.clientH);
        Application->ProcessMessages();
        EXPECT_EQ(form.GetClientWidth(), s.clientW);
        EXPECT_EQ(top.GetBoundsRect(), s.top) << s.clientW;
        EXPECT_EQ(left.GetBoundsRect(), s.left) << s.clientW;
        EXPECT_EQ(client.GetBoundsRect(), s.client) << s.clientW;
        EXPECT_EQ(anchored.GetBoundsRect(), s.anchored) << s.clientW;
    }
    // The form's pixels, caption and frame included: the client panel white, the anchored box in
    // red near its bottom right corner.
    UpdateWindow(form.GetHandle());
    Application->ProcessMessages();
    raster::OwnedSurface shot = win32::ReadWindowPixels(form.GetHandle());
    Save(shot, "form-layout");
    const TPoint origin = form.ClientToScreen(TPoint(0, 0));
    // The picture starts at the window's corner, so the frame and caption are added to each client
    // position.
    const int dx = origin.x - form.GetLeft();
    const int dy = origin.y - form.GetTop();
    EXPECT_EQ(PixelAt(shot, dx + 100, dy + 60), 0xFFFFFFu);
    // The last step left the box at 130 to 209 across and 100 to 149 down in the client panel,
    // which starts at (80, 40); (170, 125) is in it and (100, 125) is left of it.
    EXPECT_EQ(PixelAt(shot, dx + 80 + 170, dy + 40 + 125), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, dx + 80 + 100, dy + 40 + 125), 0xFFFFFFu);
}

TEST_F(FormTest, AutoScrollShowsTheFormsOwnBarsOnlyWhenTheyAreVisible)
{
    TForm form(nullptr);
    form.SetBorderStyle(bsSingle);
    form.SetBounds(60, 60, 240, 180);
    auto* big = new Box(&form, TRect(10, 20, 510, 420)); // larger than the form both ways
    form.SetAutoScroll(true);
    form.Show();
    Application->ProcessMessages();
    auto bars = [&form]
    {
        // The style is read at each call, as bars come and go.
        const LONG style = GetWindowLongA(form.GetHandle(), GWL_STYLE);
        return std::make_pair((style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0);
    };
    const int clientW = form.GetClientWidth();
    EXPECT_EQ(bars(), std::make_pair(true, true));
    // The range reaches to the far edge of the contents: 10 + 500 across and 20 + 400 down.
    EXPECT_EQ(form.GetHorzScrollBar()->GetRange(), 510);
    EXPECT_EQ(form.GetVertScrollBar()->GetRange(), 420);
    UpdateWindow(form.GetHandle());
    Save(win32::ReadWindowPixels(form.GetHandle()), "form-autoscroll");

    // Scrolling moves the child.
    form.GetVertScrollBar()->SetPosition(50);
    // 20 - 50 = -30. The position goes back to zero so that the later check of the left edge
    // starts from an unscrolled form.
    EXPECT_EQ(big->GetTop(), -30);
    form.GetVertScrollBar()->SetPosition(0);

    // Hidden bars (as the skinned forms keep them): none shows, the client area keeps its room.
    form.GetHorzScrollBar()->SetVisible(false);
    form.GetVertScrollBar()->SetVisible(false);
    Application->ProcessMessages();
    EXPECT_EQ(bars(), std::make_pair(false, false));
    EXPECT_GT(form.GetClientWidth(), clientW);
    EXPECT_EQ(big->GetLeft(), 10);

    // Shown again: the bar the contents need comes back.
    form.GetVertScrollBar()->SetVisible(true);
    Application->ProcessMessages();
    // The horizontal bar is still set invisible, so it stays away although the contents are too
    // wide.
    EXPECT_EQ(bars(), std::make_pair(false, true));

    // Without AutoScroll a form shows no bar for contents past its edges.
    TForm plain(nullptr);
    plain.SetBounds(60, 60, 240, 180);
    new Box(&plain, TRect(0, 0, 600, 500));
    plain.Show();
    Application->ProcessMessages();
    const LONG style = GetWindowLongA(plain.GetHandle(), GWL_STYLE);
    EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0);
    EXPECT_FALSE(plain.GetAutoScroll());
}

TEST_F(FormTest, AScaledFormMadeForAnotherResolutionScalesOnceWhenItFirstShows)
{
    const int screenPpi = Screen->GetPixelsPerInch();
    ASSERT_GT(screenPpi, 0);
    // An odd resolution could not be halved exactly, and the factor would no longer be 2.
    ASSERT_EQ(screenPpi % 2, 0);
    for (bool scaled : {true, false})
    {
        SCOPED_TRACE(scaled ? "Scaled" : "not Scaled");
        TForm form(nullptr);
        form.SetBorderStyle(bsSingle);
        form.SetLeft(30);
        form.SetTop(30);
        form.SetClientWidth(200);
        form.SetClientHeight(100);
        form.SetScaled(scaled);
        // Set after the sizes, which are therefore still in the design's pixels; the scaling
        // happens at the first show.
        form.SetPixelsPerInch(screenPpi / 2); // laid out for half the screen's resolution
        auto* box = new Box(&form, Bounds(10, 20, 50, 30));
        auto* inner = new Box(box, Bounds(2, 4, 10, 6));
        inner->SetParentFont(false);
        // Its own font, cut off from the parent's, shows that scaling reaches fonts set on a
        // nested control: -11 becomes -22.
        inner->GetFont()->SetHeight(-11);
        auto* bottom = new Box(&form, Bounds(0, 0, 10, 16), alBottom);
        const int k = scaled ? 2 : 1;
        form.Show();
        Application->ProcessMessages();
        EXPECT_EQ(form.GetClientWidth(), 200 * k);
        EXPECT_EQ(form.GetClientHeight(), 100 * k);
        EXPECT_EQ(box->GetBoundsRect(), Bounds(10 * k, 20 * k, 50 * k, 30 * k));
        EXPECT_EQ(inner->GetBoundsRect(), Bounds(2 * k, 4 * k, 10 * k, 6 * k));
        EXPECT_EQ(inner->GetFont()->GetHeight(), -11 * k);
        // The aligned box scales its height and is laid out again in the scaled client: 200 - 32 =
        // 168 from the top and 400 wide, or 84 and 200 unscaled.
        EXPECT_EQ(bottom->GetBoundsRect(), Bounds(0, 100 * k - 16 * k, 200 * k, 16 * k));
        // After scaling, the form carries the screen's resolution, so the two no longer differ
        // when it is shown again.
        EXPECT_EQ(form.GetPixelsPerInch(), scaled ? screenPpi : screenPpi / 2);
        // Shown again: no second scaling.
        form.Hide();
        form.Show();
        Application->ProcessMessages();
        EXPECT_EQ(box->GetBoundsRect(), Bounds(10 * k, 20 * k, 50 * k, 30 * k));
        EXPECT_EQ(form.GetClientWidth(), 200 * k);
    }
}

} // namespace

// A form placed inside another window keeps its own font, and so do the controls that take
// theirs from it; a plain control takes its parent's.
TEST_F(FormTest, AFormInsideAnotherKeepsItsOwnFont)
{
    auto host = std::make_unique<TForm>(nullptr, 0);
    host->GetFont()->SetSize(14);
    host->GetFont()->SetStyle(TFontStyles() << fsBold);
    auto* inner = new TForm(nullptr, 0);
    // Parented before the inner form goes into the host, so the child must keep its font while the
    // form above it gets a new parent.
    auto* child = new TCustomControl(inner);
    child->SetParent(inner);
    auto* plain = new TCustomControl(host.get());
    plain->SetParent(host.get());

    inner->SetParent(host.get());
    EXPECT_FALSE(inner->GetParentFont());
    // Nothing set this font, so 8 is the form's own default; 14 would mean that it had been taken
    // from the host.
    EXPECT_EQ(inner->GetFont()->GetSize(), 8);
    EXPECT_FALSE(inner->GetFont()->GetStyle().Contains(fsBold));
    EXPECT_EQ(child->GetFont()->GetSize(), 8);
    EXPECT_EQ(plain->GetFont()->GetSize(), 14);
    EXPECT_TRUE(plain->GetFont()->GetStyle().Contains(fsBold));
    // The inner form has no owner and is deleted by the test, so it is taken out of the host
    // first; its child goes with it.
    inner->SetParent(nullptr);
    delete inner;
}
