// The application: CreateForm's order and main form, Run ending when the main form closes,
// idle processing, OnMessage, exceptions that reach the loop, the message box, stay-on-top
// forms stepping back while another window is in front, and the main form's shortcuts taken in
// any form of the program.
#include "ControlTestSupport.h"
#include "EConvertError.h"
#include "ShortCut.h"
#include "TApplication.h"
#include "TCustomControl.h"
#include "TEdit.h"
#include "TForm.h"
#include "TScreen.h"
#include "TThread.h"
#include "scripted.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using vcltest::ControlFixture;

// Lies in the WM_APP range, which the system leaves to applications, so the replaced window
// procedures and the OnMessage handler below can't mistake a system message for it.
constexpr UINT kScript = WM_APP + 2;

class ApplicationTest : public ControlFixture
{
  protected:
    // Runs the application; should the run not end as it should, a timer ends it (and the
    // test's expectations tell).
    void RunGuarded()
    {
        // The timer has no window, so its messages land in this thread's queue and the callback
        // runs from inside Run's own loop. For the same reason the id passed in is ignored, and
        // the one returned has to be kept for KillTimer.
        const UINT_PTR guard =
            SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { Application->Terminate(); });
        Application->Run();
        // Left running, the timer could fire while a later test handles messages and terminate the
        // application there.
        KillTimer(nullptr, guard);
    }
    void TearDown() override
    {
        // Application outlives the test, while the handlers hold references to locals of the test
        // body, which are gone by now. They are cleared before the base class handles the
        // remaining messages.
        Application->OnIdle = nullptr;
        Application->OnMessage = nullptr;
        Application->OnException = nullptr;
        ControlFixture::TearDown();
    }
};

class OrderForm : public TForm
{
  public:
    explicit OrderForm(TComponent* owner) : TForm(owner)
    {
        // The list is filled when OnCreate fires, not when the constructor runs, so it shows the
        // order of the events.
        OnCreate = [](TObject* sender) { Created().push_back(static_cast<TForm*>(sender)); };
    }
    static std::vector<TForm*>& Created()
    {
        // One list serves every OrderForm of the process and is never emptied by itself. It can
        // still hold pointers to deleted forms, so entries may be compared but not dereferenced.
        static std::vector<TForm*> list;
        return list;
    }
};

TEST_F(ApplicationTest, CreateFormMakesTheFirstFormTheMainFormAndRunEndsWhenItCloses)
{
    OrderForm::Created().clear();
    // Screen is shared too, so counts and indexes are taken relative to what is there already.
    // With before = 0, main is form 0, second is form 1 and the count is 2.
    const int before = Screen->GetFormCount();
    OrderForm* main = nullptr;
    OrderForm* second = nullptr;
    Application->Initialize();
    Application->CreateForm(main);
    Application->CreateForm(second);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Application->GetMainForm(), main);
    EXPECT_EQ(main->GetOwner(), Application);
    EXPECT_EQ(OrderForm::Created(), (std::vector<TForm*>{main, second}));
    EXPECT_EQ(Screen->GetFormCount(), before + 2);
    EXPECT_EQ(Screen->GetForm(before), main);

    // Driven by posted messages: the second form is closed first (the run goes on), then the
    // main one (the run ends).
    std::vector<std::string> events;
    second->OnClose = [&](TObject*, TCloseAction&) { events.push_back("second"); };
    main->OnClose = [&](TObject*, TCloseAction&) { events.push_back("main"); };
    main->HandleNeeded();
    second->HandleNeeded();
    // Both messages are queued before the loop starts and come out in the order posted. If closing
    // the second form ended the run, "main" would be missing from events.
    PostMessageA(second->GetHandle(), WM_CLOSE, 0, 0);
    PostMessageA(main->GetHandle(), WM_CLOSE, 0, 0);
    RunGuarded();
    // This holds as well when the guard timer ended the run; the comparison of events is what
    // tells a proper close from a timeout.
    EXPECT_TRUE(Application->GetTerminated());
    EXPECT_EQ(events, (std::vector<std::string>{"second", "main"}));

    // Deleting the main form must also clear it in Application, since the other tests count on
    // their first CreateForm giving the main form again.
    delete second;
    delete main;
    EXPECT_EQ(Application->GetMainForm(), nullptr);
    EXPECT_EQ(Screen->GetFormCount(), before);
}

// Closes the main form from a second thread. Execute makes a single Synchronize call, which blocks
// until the main thread has run the lambda, so the thread ends only if the main thread serves such
// calls.
class Closer : public TThread
{
  public:
    // Created suspended: nothing runs until Start, so Execute can't reach ranOn before it is
    // constructed.
    Closer() : TThread(true) {}
    ~Closer() override
    {
        // The wait belongs in this destructor and not in the base class's, because ranOn and the
        // Execute override are gone once that one runs.
        Terminate();
        WaitFor();
    }
    std::vector<std::thread::id> ranOn;

  protected:
    void Execute() override
    {
        Synchronize(
            [this]
            {
                // Written on the main thread and read there after the run, so the vector needs no
                // lock.
                ranOn.push_back(std::this_thread::get_id());
                Application->GetMainForm()->Close();
            });
    }
};

// A control that takes the focus and counts the plain keys it sees.
class KeyBox : public TCustomControl
{
  public:
    explicit KeyBox(TWinControl* parent) : TCustomControl(parent)
    {
        SetBounds(10, 10, 80, 40);
        SetTabStop(true);
        SetParent(parent);
        OnKeyDown = [this](TObject*, WORD& key, TShiftState)
        {
            // Compares the key code alone, without modifiers: Ctrl+S counts here as well if no
            // form has taken it, while the press of Ctrl itself does not.
            if (key == 'S')
                ++keys;
        };
    }
    int keys = 0;
};

// Ctrl+S taken by the form's OnShortCut, counted.
void TakeCtrlS(TCustomForm& form, int& count)
{
    // The handler keeps a reference to count, so the variable has to live for as long as keys can
    // reach the form.
    form.OnShortCut = [&count](TWMKey& key, bool& handled)
    {
        // Both sides combine key and modifiers, so a plain S or Ctrl+Shift+S doesn't match;
        // handled then stays as it was and the key goes on.
        if (ShortCut(key.CharCode, KeyDataToShiftState(key.KeyData)) ==
            ShortCut('S', TShiftState() << ssCtrl))
        {
            ++count;
            handled = true;
        }
    };
}

// Each case builds fresh forms, puts the focus in one of three boxes and types Ctrl+S. The form
// with the focus is expected to have the first say, then the main form, then the focused control.
// A running modal form is imitated by disabling the main form's window.
TEST_F(ApplicationTest, TheMainFormsShortCutsWorkInEveryFormUnlessAModalFormRuns)
{
    enum Where
    {
        InMain,
        InForm,     // a form inside the main form, as a document window
        InToolForm, // a top-level form of its own
    };
    struct Case
    {
        const char* name;
        Where where;
        // Gives the form that holds the focus its own Ctrl+S handler; the main form's handler is
        // set in every case.
        bool innerTakesIt;
        bool mainDisabled;
        // At most one of the two expected counts is 1. When both are 0, as with the disabled main
        // form, the focused box has to see the key instead.
        int mainExpected;
        int innerExpected;
    };
    const Case cases[] = {
        {"main form", InMain, false, false, 1, 0},
        {"form inside", InForm, false, false, 1, 0},
        {"form inside, its own shortcut", InForm, true, false, 0, 1},
        {"tool form", InToolForm, false, false, 1, 0},
        {"tool form, its own shortcut", InToolForm, true, false, 0, 1},
        {"tool form, main form disabled", InToolForm, false, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        OrderForm* main = nullptr;
        Application->CreateForm(main);
        // Holds on each pass only because mainOwned deleted the previous main form at the end of
        // the pass before.
        ASSERT_EQ(Application->GetMainForm(), main);
        std::unique_ptr<OrderForm> mainOwned(main); // goes last, after the forms and boxes in it
        main->SetBounds(20, 20, 500, 400);
        KeyBox mainBox(main);
        TForm inner(nullptr);
        inner.SetBorderStyle(bsNone);
        inner.SetBounds(120, 80, 200, 150);
        // Placed by window handle, not through SetParent, so the form is a child window of the
        // main form without being one of its child controls.
        inner.SetParentWindow(main->GetHandle());
        KeyBox innerBox(&inner);
        TForm tool(nullptr);
        tool.SetBounds(560, 40, 200, 150);
        KeyBox toolBox(&tool);
        int mainKeys = 0, innerKeys = 0;
        TakeCtrlS(*main, mainKeys);
        main->Show();
        inner.Show();
        KeyBox* focused = &mainBox;
        if (c.where == InForm)
            focused = &innerBox;
        if (c.where == InToolForm)
        {
            tool.Show();
            focused = &toolBox;
        }
        if (c.innerTakesIt)
            TakeCtrlS(c.where == InForm ? static_cast<TCustomForm&>(inner) : tool, innerKeys);
        // The messages caused by showing the forms are handled before SetFocus, so that a late
        // activation can't move the focus away again.
        Application->ProcessMessages();
        focused->SetFocus();
        Application->ProcessMessages();
        ASSERT_EQ(GetFocus(), focused->GetHandle()) << c.name;
        if (c.mainDisabled)
            EnableWindow(main->GetHandle(), FALSE);

        // S is handled while Ctrl is still down; the releases are injected only afterwards, S
        // first.
        m_display->InjectKey(VK_CONTROL, true);
        m_display->InjectKey('S', true);
        Application->ProcessMessages();
        m_display->InjectKey('S', false);
        m_display->InjectKey(VK_CONTROL, false);
        Application->ProcessMessages();
        EXPECT_EQ(mainKeys, c.mainExpected) << c.name;
        EXPECT_EQ(innerKeys, c.innerExpected) << c.name;
        // A key no form takes is not lost: the control has it.
        EXPECT_EQ(focused->keys, c.mainExpected + c.innerExpected == 0 ? 1 : 0) << c.name;
        // The sum over all boxes equals the focused one's count only if the other two saw nothing.
        EXPECT_EQ(mainBox.keys + innerBox.keys + toolBox.keys, focused->keys) << c.name;

        // A plain key is no shortcut: it goes to the focused control.
        if (c.mainDisabled)
            EnableWindow(main->GetHandle(), TRUE);
        // The count starts at 1 in the case with the disabled main form, where the box got Ctrl+S,
        // and at 0 in the others.
        const int before = focused->keys;
        m_display->InjectKey('S', true);
        Application->ProcessMessages();
        m_display->InjectKey('S', false);
        Application->ProcessMessages();
        EXPECT_EQ(focused->keys, before + 1) << c.name;
        EXPECT_EQ(mainKeys, c.mainExpected) << c.name;
    }
}

// The edit and the box sit on the same tool form, so the only difference between the two plain E
// presses is the kind of control that has the focus.
TEST_F(ApplicationTest, PlainKeysTypedIntoAnEditOfAToolFormAreNoMainFormShortCuts)
{
    OrderForm* main = nullptr;
    Application->CreateForm(main);
    std::unique_ptr<OrderForm> mainOwned(main);
    main->SetBounds(20, 20, 500, 400);
    // The main form takes the plain key E (as the tools' keys are) and Ctrl+S.
    int plain = 0, ctrlS = 0;
    main->OnShortCut = [&](TWMKey& key, bool& handled)
    {
        const TShortCut code = ShortCut(key.CharCode, KeyDataToShiftState(key.KeyData));
        // The comma keeps both steps under the if. The empty shift state means that Shift+E is not
        // taken.
        if (code == ShortCut('E', TShiftState()))
            ++plain, handled = true;
        if (code == ShortCut('S', TShiftState() << ssCtrl))
            ++ctrlS, handled = true;
    };
    TForm tool(nullptr);
    tool.SetBounds(560, 40, 200, 150);
    TEdit edit(&tool);
    edit.SetParent(&tool);
    edit.SetBounds(10, 10, 150, 22);
    KeyBox box(&tool);
    // KeyBox puts itself at y = 10, where the edit is; the edit ends at 10 + 22 = 32, so 60 clears
    // it.
    box.SetTop(60);
    main->Show();
    tool.Show();
    Application->ProcessMessages();
    edit.SetFocus();
    Application->ProcessMessages();
    ASSERT_EQ(GetFocus(), edit.GetHandle());
    // The third argument is the text the key types, which the edit is expected to hold afterwards.
    m_display->InjectKey('E', true, "e");
    m_display->InjectKey('E', false);
    Application->ProcessMessages();
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(std::string(edit.GetText().c_str()), "e");
    // With Ctrl it is a shortcut still, also from the edit.
    m_display->InjectKey(VK_CONTROL, true);
    // Ctrl is up again before ProcessMessages runs, so the shortcut is found only if the shift
    // state is the one that held when S went down.
    m_display->InjectKey('S', true);
    m_display->InjectKey('S', false);
    m_display->InjectKey(VK_CONTROL, false);
    Application->ProcessMessages();
    EXPECT_EQ(ctrlS, 1);
    // Outside an edit the plain key is the main form's, as before.
    box.SetFocus();
    Application->ProcessMessages();
    m_display->InjectKey('E', true, "e");
    m_display->InjectKey('E', false);
    Application->ProcessMessages();
    EXPECT_EQ(plain, 1);
}

TEST_F(ApplicationTest, RunServesAThreadsSynchronizeCalls)
{
    OrderForm* main = nullptr;
    Application->CreateForm(main);
    Closer closer;
    // Started only once the main form exists, because the lambda uses GetMainForm without a check.
    // The call it makes is served inside Run, and the Close in it ends the run.
    closer.Start();
    RunGuarded();
    EXPECT_EQ(closer.ranOn, (std::vector<std::thread::id>{TThread::MainThreadID()}));
    delete main;
}

TEST_F(ApplicationTest, OnIdleRunsWhenTheQueueIsEmpty)
{
    TForm form(nullptr);
    form.HandleNeeded();
    std::vector<std::string> order;
    TWndMethod previous = form.GetWindowProc();
    // Sits in front of the form's own window procedure: kScript is recorded and stops here,
    // everything else has to go on to previous for the form to work.
    form.SetWindowProc(
        [&](TMessage& m)
        {
            if (m.Msg == kScript)
            {
                order.push_back("message");
                return;
            }
            previous(m);
        });
    Application->OnIdle = [&](TObject*, bool& done)
    {
        order.push_back("idle");
        done = false; // no wait: the test goes on at once
    };
    PostMessageA(form.GetHandle(), kScript, 0, 0);
    // Each call does one step: the first takes the posted message, the second finds the queue
    // empty and goes idle.
    Application->HandleMessage();
    Application->HandleMessage();
    EXPECT_EQ(order, (std::vector<std::string>{"message", "idle"}));
}

TEST_F(ApplicationTest, OnMessageSeesMessagesFirstAndMayKeepThem)
{
    TForm form(nullptr);
    form.HandleNeeded();
    std::vector<WPARAM> dispatched;
    TWndMethod previous = form.GetWindowProc();
    form.SetWindowProc(
        [&](TMessage& m)
        {
            if (m.Msg == kScript)
                dispatched.push_back(m.WParam);
            else
                previous(m);
        });
    std::vector<WPARAM> seen;
    Application->OnMessage = [&](MSG& msg, bool& handled)
    {
        // Returning with handled untouched lets other messages be dispatched as usual.
        if (msg.message != kScript)
            return;
        seen.push_back(msg.wParam);
        // Only message 2 is kept. All three are seen, but the form's window procedure gets just 1
        // and 3.
        handled = msg.wParam == 2;
    };
    for (WPARAM w : {1, 2, 3})
        PostMessageA(form.GetHandle(), kScript, w, 0);
    Application->ProcessMessages();
    EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2, 3}));
    EXPECT_EQ(dispatched, (std::vector<WPARAM>{1, 3}));
}

TEST_F(ApplicationTest, ExceptionsReachingTheLoopGoToOnException)
{
    OrderForm* main = nullptr;
    Application->CreateForm(main);
    main->HandleNeeded();
    TWndMethod previous = main->GetWindowProc();
    main->SetWindowProc(
        [&](TMessage& m)
        {
            if (m.Msg == kScript)
                throw EConvertError("'x' is not a number");
            previous(m);
        });
    std::vector<std::string> caught;
    Application->OnException = [&](TObject* sender, const Exception& e)
    {
        EXPECT_EQ(sender, Application);
        caught.push_back(e.Message().c_str());
    };
    PostMessageA(main->GetHandle(), kScript, 0, 0);
    // Queued behind the message that throws, so it is reached only if the loop goes on after the
    // exception; it then ends the run.
    PostMessageA(main->GetHandle(), WM_CLOSE, 0, 0);
    RunGuarded();
    EXPECT_EQ(caught, (std::vector<std::string>{"'x' is not a number"}));
    delete main;
}

TEST_F(ApplicationTest, MessageBoxGivesTheAnswerAndShowExceptionUsesIt)
{
    std::vector<HWND> boxes;
    // The callback answers in place of a user, so the boxes close without input. It refers to the
    // local boxes, which is why the old answers are put back before the test ends.
    win32::ScriptedAnswer old = win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            EXPECT_EQ(kind, win32::ModalKind::MessageBox);
            boxes.push_back(window);
            return IDNO;
        });
    EXPECT_EQ(Application->MessageBox("Save the changes?", "Brovista", MB_YESNO), IDNO);
    Application->ShowException(Exception("Bad value"));
    win32::SetScriptedAnswers(old);
    // One box comes from MessageBox, the other can only come from ShowException.
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ApplicationTest, TopMostFormsStepBackWhileNormalizedAndNestedCallsCount)
{
    TForm top(nullptr);
    top.SetFormStyle(fsStayOnTop);
    top.Show();
    TForm plain(nullptr);
    plain.Show();
    auto isTopMost = [&] { return (GetWindowLongA(top.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    ASSERT_TRUE(isTopMost());
    // The calls nest: the depth goes 1, 2, 1, 0, and the form is topmost again only at 0. The
    // first restore therefore changes nothing.
    Application->NormalizeTopMosts();
    EXPECT_FALSE(isTopMost());
    Application->NormalizeTopMosts();
    Application->RestoreTopMosts();
    EXPECT_FALSE(isTopMost());
    Application->RestoreTopMosts();
    EXPECT_TRUE(isTopMost());
    EXPECT_FALSE(GetWindowLongA(plain.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(ApplicationTest, FormsAreOwnedByTheHiddenApplicationWindow)
{
    TForm form(nullptr);
    form.Show();
    HWND app = Application->GetHandle();
    // The form has no owning component, so this owner window comes from the application and not
    // from the constructor's argument.
    EXPECT_EQ(GetWindow(form.GetHandle(), GW_OWNER), app);
    EXPECT_FALSE(IsWindowVisible(app));
    Application->Minimize();
    EXPECT_TRUE(IsIconic(form.GetHandle()));
    Application->Restore();
    EXPECT_FALSE(IsIconic(form.GetHandle()));
}

} // namespace
