// Message maps: derived entries win over their base's, unhandled messages reach the default,
// reflected notifications and colours reach the control before its parent, registered messages
// arrive at their entry, and objects let go of their windows.
#include "MfcTestSupport.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

using mfctest::MfcFixture;

// Checks in which order, and in which object, window messages are handled. Handlers append a short
// text to g_calls, and a test compares the whole list, so a handler that runs too often, too late
// or not at all shows up as a difference. Return values differ from handler to handler, which also
// tells who answered. The fixture empties the list before each test; tests that create controls
// whose set-up may log clear it once more.
std::vector<std::string> g_calls;
// A registered message gets its number at run time, so the map refers to this variable rather than
// to a constant. It is set before any test runs.
const UINT g_registered = ::RegisterWindowMessageA("MfcTest registered message");

class CBaseWnd : public CWnd
{
  public:
    afx_msg LRESULT OnApp(WPARAM, LPARAM)
    {
        g_calls.push_back("base app");
        return 1;
    }
    afx_msg LRESULT OnApp1(WPARAM, LPARAM)
    {
        g_calls.push_back("base app1");
        return 11;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_MESSAGE(WM_APP, OnApp)
ON_MESSAGE(WM_APP + 1, OnApp1)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd
{
  public:
    afx_msg LRESULT OnAppDerived(WPARAM w, LPARAM)
    {
        g_calls.push_back("derived app");
        // Doubling the parameter shows that wParam arrived: 21 must come back as 42.
        return static_cast<LRESULT>(w) * 2;
    }
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM l)
    {
        g_calls.push_back("registered");
        return static_cast<LRESULT>(w + l);
    }
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        g_calls.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
        // The event is logged before the base handler runs, so the size stands ahead of whatever
        // that might add.
        CBaseWnd::OnSize(nType, cx, cy);
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Many messages come through here during a window's life; logging a single test message
        // keeps the list predictable.
        if (message == WM_APP + 7)
            g_calls.push_back("default");
        return CBaseWnd::DefWindowProc(message, wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

// The search starts in this map and moves to the base's when nothing matches. WM_APP is found
// here, which hides the base entry; WM_APP + 1 is not, so CBaseWnd answers it.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_MESSAGE(WM_APP, OnAppDerived)
ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
ON_WM_SIZE()
END_MESSAGE_MAP()

// A control that answers its own notifications and colours.
class CReflectingStatic : public CStatic
{
  public:
    afx_msg void OnClickedReflect(NMHDR*, LRESULT* pResult)
    {
        // The value set through pResult becomes what the sender of WM_NOTIFY gets back.
        g_calls.push_back("child notify");
        *pResult = 77;
    }
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        g_calls.push_back("child colour " + std::to_string(nCtlColor));
        pDC->SetTextColor(RGB(200, 0, 0));
        // A brush returned here settles the colour, and the parent is not asked. The brush is a
        // member because the caller goes on using its handle after the return.
        return m_brush;
    }
    CBrush m_brush{RGB(1, 2, 3)};
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingStatic, CStatic)
ON_NOTIFY_REFLECT(NM_CLICK, OnClickedReflect)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// An owner-drawn button and list box that draw and measure themselves.
class COwnButton : public CButton
{
  public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        // Nothing is painted; the id in the log shows that the right structure reached the right
        // object.
        g_calls.push_back("button draw " + std::to_string(dis->CtlID));
    }
};

class COwnListBox : public CListBox
{
  public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        g_calls.push_back("list draw " + std::to_string(dis->itemID));
    }
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        g_calls.push_back("list measure");
        // The height goes back to the sender through the structure, so the test can look for 23
        // there.
        mis->itemHeight = 23;
    }
};

class CParentWnd : public CWnd
{
  public:
    afx_msg void OnChildClick(NMHDR*, LRESULT* pResult)
    {
        g_calls.push_back("parent notify");
        *pResult = 5;
    }
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT)
    {
        g_calls.push_back("parent colour");
        return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    DECLARE_MESSAGE_MAP()
};

// The parent listens to both child ids. Its silence for 100 therefore means that the child took
// the notification, not that an entry was lacking.
BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
ON_NOTIFY(NM_CLICK, 100, OnChildClick)
ON_NOTIFY(NM_CLICK, 101, OnChildClick)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// Counts its deletions: a self-deleting window object.
int g_deleted = 0;
class CSelfDeleting : public CWnd
{
  public:
    ~CSelfDeleting() override { ++g_deleted; }
    // PostNcDestroy is the last call a window object gets for its window, so it may delete itself
    // there. Such an object must come from new, and nothing may touch it afterwards.
    void PostNcDestroy() override { delete this; }
};

// Routes WM_APP + 3 through the subclassing object.
class CSubclassingStatic : public CStatic
{
  public:
    afx_msg LRESULT OnApp3(WPARAM, LPARAM)
    {
        g_calls.push_back("subclass");
        return 3;
    }
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam)
    {
        g_calls.push_back("gettext");
        // Default passes the current message with its own parameters to the window's earlier
        // procedure. The product is zero and merely makes use of the two arguments.
        return Default() + 0 * static_cast<LRESULT>(wParam + lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSubclassingStatic, CStatic)
ON_MESSAGE(WM_APP + 3, OnApp3)
ON_MESSAGE(WM_GETTEXT, OnGetText)
END_MESSAGE_MAP()

class CQuietWnd : public CWnd
{
  public:
    afx_msg LRESULT OnDone(WPARAM w, LPARAM)
    {
        // The wParam of the message becomes the result of RunModalLoop.
        EndModalLoop(static_cast<int>(w));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CQuietWnd, CWnd)
ON_MESSAGE(WM_APP + 9, OnDone)
END_MESSAGE_MAP()

CRect Rect(int l, int t, int r, int b)
{
    return CRect(l, t, r, b);
}

class MessageMaps : public MfcFixture
{
  protected:
    void SetUp() override
    {
        MfcFixture::SetUp();
        // The list is global, so entries of an earlier test would otherwise spoil the comparison.
        g_calls.clear();
    }
};

} // namespace

TEST_F(MessageMaps, DerivedEntryOverridesBaseAndUnhandledGoesToDefault)
{
    CDerivedWnd w;
    // Creation already sends a size message, which is why "size 50x40" heads the list before any
    // test message. A popup without a border has a client area as large as the window.
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "maps", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
    EXPECT_EQ(w.SendMessage(WM_APP, 21), 42);
    EXPECT_EQ(w.SendMessage(WM_APP + 1), 11) << "the base entry still serves what the derived map lacks";
    // No map has an entry for this message, so DefWindowProc logs it and the default answer 0
    // comes back.
    EXPECT_EQ(w.SendMessage(WM_APP + 7), 0);
    EXPECT_EQ(w.SendMessage(g_registered, 3, 4), 7);
    w.MoveWindow(0, 0, 80, 60);
    // "base app" is missing from the list: the derived handler ran in place of the base's, not in
    // addition to it.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"size 50x40", "derived app", "base app1", "default",
                                                 "registered", "size 80x60"}));
    w.DestroyWindow();
    EXPECT_EQ(w.m_hWnd, nullptr);
}

TEST_F(MessageMaps, ReflectedNotifyAndCtlColorReachTheChildFirst)
{
    CParentWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CReflectingStatic reflecting;
    ASSERT_TRUE(reflecting.Create("r", WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 20), &parent, 100));
    CStatic plain;
    ASSERT_TRUE(plain.Create("p", WS_CHILD | WS_VISIBLE, Rect(60, 0, 110, 20), &parent, 101));

    // The header is built by hand and sent to the parent, just as a control would notify it.
    NMHDR hdr{reflecting.m_hWnd, 100, NM_CLICK};
    // The answer 77 is the child's; the parent's own handler would have given 5.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&hdr)), 77);
    NMHDR hdr2{plain.m_hWnd, 101, NM_CLICK};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&hdr2)), 5);

    CClientDC dc(&reflecting);
    const LRESULT brush = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC),
                                             reinterpret_cast<LPARAM>(reflecting.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(reflecting.m_brush));
    // The child set this colour on the very device context the message carried, so it can be read
    // back from dc.
    EXPECT_EQ(dc.GetTextColor(), RGB(200, 0, 0));
    // This control has no reflecting entry, so the question falls through to the parent, which
    // answers with the stock brush. The handle in lParam says which control is meant, so the same
    // device context serves again.
    const LRESULT plainBrush = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC),
                                                  reinterpret_cast<LPARAM>(plain.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(plainBrush), static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"child notify", "parent notify",
                                        "child colour " + std::to_string(CTLCOLOR_STATIC), "parent colour"}));
}

TEST_F(MessageMaps, OwnerDrawMessagesReachTheControlsOwnDrawItemAndMeasureItem)
{
    CParentWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    COwnButton button;
    ASSERT_TRUE(button.Create("b", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Rect(0, 0, 50, 20), &parent, 102));
    COwnListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, Rect(0, 30, 100, 90), &parent, 103));
    // Creating owner-drawn controls can already make them ask for measures or drawing; whatever
    // that logged is dropped here.
    g_calls.clear();

    CClientDC dc(&button);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 102;
    dis.hwndItem = button.m_hWnd;
    dis.hDC = dc.m_hDC;
    // The message goes to the parent, as Windows sends it, and the parent hands it to the object
    // of the control named by hwndItem.
    EXPECT_EQ(parent.SendMessage(WM_DRAWITEM, 102, reinterpret_cast<LPARAM>(&dis)), TRUE);
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = 103;
    dis.itemID = 4;
    dis.hwndItem = list.m_hWnd;
    EXPECT_EQ(parent.SendMessage(WM_DRAWITEM, 103, reinterpret_cast<LPARAM>(&dis)), TRUE);
    // A measure names its control by id only: the parent finds the child.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = 103;
    EXPECT_EQ(parent.SendMessage(WM_MEASUREITEM, 103, reinterpret_cast<LPARAM>(&mis)), TRUE);
    EXPECT_EQ(mis.itemHeight, 23u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"button draw 102", "list draw 4", "list measure"}));
}

TEST_F(MessageMaps, SubclassedDialogItemRoutesThroughTheObjectAndBackWhenUnsubclassed)
{
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    // The control is made by a plain system call, so no object belongs to it yet. For a child
    // window the menu argument carries the control id, here 42.
    HWND item = ::CreateWindowExA(0, "STATIC", "label", WS_CHILD, 0, 0, 60, 20, parent.m_hWnd,
                                  reinterpret_cast<HMENU>(uintptr_t{42}), nullptr, nullptr);
    ASSERT_NE(item, nullptr);
    // Kept to prove later that unsubclassing puts back exactly this procedure.
    const LONG_PTR before = ::GetWindowLongPtrA(item, GWLP_WNDPROC);
    CSubclassingStatic sub;
    ASSERT_TRUE(sub.SubclassDlgItem(42, &parent));
    EXPECT_EQ(sub.m_hWnd, item);
    EXPECT_EQ(CWnd::FromHandlePermanent(item), &sub);
    EXPECT_EQ(::SendMessageA(item, WM_APP + 3, 0, 0), 3);
    char text[16] = {};
    // The call sends WM_GETTEXT, which the object logs and passes on. The five characters of
    // "label" come from the procedure that was there before.
    EXPECT_EQ(::GetWindowTextA(item, text, sizeof text), 5) << "the static's own procedure still answers";
    EXPECT_STREQ(text, "label");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"subclass", "gettext"}));
    EXPECT_EQ(sub.UnsubclassWindow(), item);
    EXPECT_EQ(::GetWindowLongPtrA(item, GWLP_WNDPROC), before);
    EXPECT_EQ(CWnd::FromHandlePermanent(item), nullptr);
    // The static control itself does not know this message and answers 0, where the object gave 3.
    EXPECT_EQ(::SendMessageA(item, WM_APP + 3, 0, 0), 0);
    EXPECT_EQ(g_calls.size(), 2u);
    ::GetWindowTextA(item, text, sizeof text);
    EXPECT_EQ(g_calls.size(), 2u) << "nothing reaches the object any more";
}

TEST_F(MessageMaps, SelfDeletingChildDestroyedWithItsParentIsFreedOnce)
{
    // The counter is global and the fixture does not reset it.
    g_deleted = 0;
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    // The object deletes itself with its window, so it comes from new and the test does not delete
    // it.
    auto* child = new CSelfDeleting;
    ASSERT_TRUE(child->Create(AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, Rect(0, 0, 10, 10),
                              &parent, 7));
    // The handle is copied now because child points to freed memory once the parent is destroyed.
    HWND childWnd = child->m_hWnd;
    parent.DestroyWindow();
    // Exactly one: 0 would be a leak, 2 a double delete.
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(childWnd), nullptr);
    EXPECT_FALSE(::IsWindow(childWnd));
}

TEST_F(MessageMaps, TemporaryObjectsGoWithTheirWindowOrAtIdleAndAttachedObjectsAreDetached)
{
    HWND plain =
        ::CreateWindowExA(0, "STATIC", "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CWnd* temp = CWnd::FromHandle(plain);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(CWnd::FromHandle(plain), temp) << "one temporary object per window";
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    CWinThread idleThread;
    // From here on temp must not be used.
    idleThread.OnIdle(1); // frees the temporaries
    CWnd* again = CWnd::FromHandle(plain);
    // The new object is not compared with temp, because the allocator may hand out the same
    // address again.
    ASSERT_NE(again, nullptr);

    CWnd attached;
    HWND other =
        ::CreateWindowExA(0, "STATIC", "a", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(attached.Attach(other));
    CWnd second;
    // The refusal must leave both sides as they were: second stays without a handle, and the
    // window still maps to attached.
    EXPECT_FALSE(second.Attach(other)) << "a window has one permanent object";
    EXPECT_EQ(second.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(other), &attached);
    ::DestroyWindow(plain);
    ::DestroyWindow(other);
    // The attached object hears of its window's end through the window hook.
    EXPECT_EQ(attached.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(other), nullptr);
    // A destroyed window gets no fresh temporary object; the lookup gives null.
    EXPECT_EQ(CWnd::FromHandle(plain), nullptr);
}

TEST_F(MessageMaps, ModelessWindowRunByRunModalLoopUnshownEndsByEndModalLoop)
{
    CQuietWnd w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "quiet", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
    bool asked = false;
    win32::SetScriptedAnswers(
        [&](HWND, win32::ModalKind) -> std::optional<INT_PTR>
        {
            asked = true;
            // No answer is given, so the loop goes on until a message ends it; the flag records
            // that this loop asks the script as well.
            return std::nullopt;
        });
    // A worker's message ends the loop, as the installer's quiet mode does.
    std::thread worker(
        [&]
        {
            // The pause lets the loop get going first, so the message reaches a loop that is
            // already waiting. Posting puts it in the queue of the thread that owns the window,
            // where OnDone then runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::PostMessageA(w.m_hWnd, WM_APP + 9, 1602, 0);
        });
    // With no flags given, nothing tells the loop to show the window. The value 1602 travels from
    // wParam through OnDone and EndModalLoop to this result.
    const int result = w.RunModalLoop(0);
    // The worker uses w by reference and a joinable thread must not be destroyed, so it is joined
    // before the test can return.
    worker.join();
    EXPECT_EQ(result, 1602);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(w.IsWindowVisible()) << "the loop never showed the window";
}
