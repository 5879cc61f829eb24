/*
 * Joins window handles to CWnd objects and carries each message from the window system to the
 * object's handlers. AfxWndProc looks the handle up in the thread's permanent map, notes the
 * message in the thread state and calls WindowProc, which tries the message map and then the
 * default procedure. Creation, attaching and subclassing fill the map, and WM_NCDESTROY empties it
 * again through FinishNcDestroy. The maps are per thread, so an object is found only on the thread
 * that attached it. Modal loops, data exchange and thin wrappers over window calls build on this.
 */
#include "CWnd.h"

#include "AfxGlobals.h"
#include "AfxModuleState.h"
#include "AfxMsgMap.h"
#include "CDataExchange.h"
#include "CMenu.h"
#include "CToolTipCtrl.h"
#include "CWinApp.h"

#include <cstdio>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace afx
{

void EnsureCbtHook();

} // namespace afx

CWnd::~CWnd()
{
    if (!m_hWnd)
        return;
    // Only the permanent owner takes its window along; a temporary object just lets go of the
    // handle.
    if (FromHandlePermanent(m_hWnd) == this && ::IsWindow(m_hWnd))
    {
        // The window goes with its object; what arrives meanwhile is this class's part only.
        ::DestroyWindow(m_hWnd);
    }
    if (m_hWnd)
        Detach();
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd ? afx::ThreadState().wnds.LookupPermanent(hWnd) : nullptr;
}

// Looks for the permanent object first, then a temporary one, and otherwise makes a temporary one
// for a live window. The caller doesn't own the result, and a temporary object lasts only until
// the thread's next DeleteTempMaps.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    auto& map = afx::ThreadState().wnds;
    if (CWnd* p = map.LookupPermanent(hWnd))
        return p;
    if (CWnd* p = map.LookupTemporary(hWnd))
        return p;
    if (!::IsWindow(hWnd))
        return nullptr;
    afx::EnsureCbtHook();
    auto* temp = new CWnd;
    temp->m_hWnd = hWnd;
    map.temporary[hWnd] = temp;
    return temp;
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // A window has at most one permanent object per thread, and an object at most one window.
    if (!hWndNew || m_hWnd || FromHandlePermanent(hWndNew))
        return FALSE;
    afx::EnsureCbtHook();
    auto& map = afx::ThreadState().wnds;
    // A temporary object of the same window gives way to the permanent one.
    auto it = map.temporary.find(hWndNew);
    if (it != map.temporary.end())
    {
        // With the handle cleared, the destructor returns at its first test. Pointers to the
        // temporary object that callers still hold are invalid from here on.
        it->second->m_hWnd = nullptr;
        delete it->second;
        map.temporary.erase(it);
    }
    m_hWnd = hWndNew;
    map.permanent[hWndNew] = this;
    return TRUE;
}

// Separates the object from a window that lives on. The window procedure is left alone;
// UnsubclassWindow is the call that puts the former one back.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h)
    {
        auto& map = afx::ThreadState().wnds.permanent;
        auto it = map.find(h);
        // A temporary object for the same handle must not remove another object's permanent entry.
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Attaching comes before the procedure is swapped, because AfxWndProc finds its object through
    // the permanent map.
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // If the window already used AfxWndProc, storing it as the former procedure would make
    // DefWindowProc call back into AfxWndProc without end. m_pfnSuper then stays as it was.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    HWND item = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    // Must precede Detach, which clears m_hWnd. If there is no former procedure, AfxWndProc stays
    // in place and passes messages of the now unknown window to DefWindowProcA.
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// Overrides may change cs before the window is made, or return FALSE to stop the creation. Without
// a class name, a default class is registered that has the arrow cursor and reports double clicks.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

// Marks this object as the one whose window is about to be created. CreateEx makes no Attach call
// of its own, so the marker must be set before CreateWindowExA and cleared right after it, or a
// later window could be taken for this object's.
void CWnd::HookWindowCreate()
{
    afx::EnsureCbtHook();
    afx::ThreadState().wndInit = this;
}

void PASCAL CWnd::UnhookWindowCreate()
{
    afx::ThreadState().wndInit = nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs))
    {
        // A class that deletes itself in PostNcDestroy is freed on this path too, so after FALSE
        // the caller can't assume that such an object still exists.
        PostNcDestroy();
        return FALSE;
    }
    HookWindowCreate();
    HWND hWnd =
        ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                          cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    UnhookWindowCreate();
    if (!hWnd)
    {
        // A window that failed after its first message has been detached already.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Edges become a position and a size: {10, 20, 110, 70} gives x 10, y 20, width 100, height
    // 50. A child's ID travels in the menu parameter, as CreateWindowExA expects.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*)
{
    // A child window always: Create is for children, CreateEx for every kind.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    // Asked before the destruction, which removes the map entry. A permanent object may also
    // delete itself in PostNcDestroy, so afterwards its members are read only if it was not
    // permanent.
    const bool permanent = FromHandlePermanent(h) == this;
    const BOOL ok = ::DestroyWindow(h);
    // An object only attached (not subclassed) hears nothing of the destruction.
    if (!permanent && m_hWnd == h)
        m_hWnd = nullptr;
    return ok;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // OnWndMsg answers FALSE when no handler took the message; only then does the default
    // procedure supply the result.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window falls back on the procedure it had before, which keeps a standard
    // control's own behaviour.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Repeats the message AfxWndProc noted, with its original parameters. A handler that passes
// changed arguments to its base handler therefore doesn't change what the default procedure sees;
// calling DefWindowProc directly does.
LRESULT CWnd::Default()
{
    const MSG& m = afx::ThreadState().lastSentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* PASCAL CWnd::GetCurrentMessage()
{
    return &afx::ThreadState().lastSentMsg;
}

// The last call an object gets for its window, with m_hWnd already null. An override may delete
// the object here.
void CWnd::PostNcDestroy() {}

void CWnd::FinishNcDestroy()
{
    HWND h = m_hWnd;
    // A null handle means the work is done already, so a second call does nothing.
    if (!h)
        return;
    auto& ts = afx::ThreadState();
    // The remembered tooltip hit names this handle and must not outlast the window.
    if (ts.toolTip && ts.lastHitWnd == h)
    {
        ts.lastHitWnd = nullptr;
        ts.lastHit = -1;
    }
    if (m_pfnSuper)
        ::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    Detach();
    PostNcDestroy();
}

void CWnd::OnNcDestroy()
{
    // The default processing needs m_hWnd and m_pfnSuper, both of which FinishNcDestroy clears.
    // The object may be gone after that second call, so nothing may follow it.
    Default();
    FinishNcDestroy();
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    auto& ts = afx::ThreadState();
    // Handlers often cause further messages before they return. If OnSize moves a child, that
    // child's messages overwrite lastSentMsg; putting the saved copy back lets a later Default in
    // OnSize still forward WM_SIZE.
    const MSG saved = ts.lastSentMsg;
    ts.lastSentMsg = MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
    LRESULT result = 0;
    try
    {
        result = pWnd->WindowProc(nMsg, wParam, lParam);
    }
    catch (CException* e)
    {
        // A handler's failure is told, never carried through the window system.
        e->ReportError();
        e->Delete();
        // The answer -1 to WM_CREATE makes the window system abandon the creation.
        result = nMsg == WM_CREATE ? -1 : 0;
    }
    ts.lastSentMsg = saved;
    if (nMsg == WM_NCDESTROY)
    {
        // A class whose map left WM_NCDESTROY out still lets go of its window; the object may be
        // gone already, so only the map is asked.
        if (CWnd* still = CWnd::FromHandlePermanent(hWnd); still == pWnd)
            pWnd->FinishNcDestroy();
    }
    return result;
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip code only looks at the message; FALSE lets it continue to its window.
    if (m_bToolTips)
        FilterToolTipMessage(pMsg);
    return FALSE;
}

// Offers the message to the permanent objects from its window upwards and stops at the first that
// takes it. hWndStop itself is still asked, since the test comes after the call; a null hWndStop
// lets the walk run to the top. A message without a window is offered to nobody.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h))
    {
        if (CWnd* w = FromHandlePermanent(h))
        {
            if (w->PreTranslateMessage(pMsg))
                return TRUE;
        }
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

// Runs a nested message loop until EndModalLoop clears the flag, then returns the result given
// there. It returns -1 when WM_QUIT ends the loop.
int CWnd::RunModalLoop(DWORD dwFlags)
{
    m_bContinueModal = TRUE;
    m_nModalResult = -1;
    const bool show = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    if (show)
    {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
    }
    // An answer from the script ends the loop before its first turn: with the base ContinueModal,
    // the while below is never entered.
    if (std::optional<INT_PTR> answer = win32::AskScriptedAnswer(m_hWnd, win32::ModalKind::Dialog))
        EndModalLoop(static_cast<int>(*answer));
    else if (IsWindowVisible() && !win32::CanAskUser() && !win32::HasScriptedAnswers())
    {
        // Nobody can answer a window shown on the headless display: never wait.
        std::fprintf(stderr, "A modal window nobody can answer was cancelled.\n");
        EndModalLoop(IDCANCEL);
    }
    LONG idleCount = 0;
    bool idle = !(dwFlags & MLF_NOIDLEMSG);
    while (ContinueModal())
    {
        MSG msg;
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (idle)
            {
                CWinThread* thread = AfxGetThread();
                // The count rises with each idle call and returns to 0 after a message. Once
                // OnIdle returns FALSE, the loop sleeps in WaitMessage.
                idle = thread && thread->OnIdle(idleCount++);
                if (idle)
                    continue;
            }
            // OnIdle may have ended the loop, so this is checked before going to sleep.
            if (!ContinueModal())
                break;
            ::WaitMessage();
            continue;
        }
        if (!AfxPumpMessage())
        {
            // The pump has already taken WM_QUIT from the queue; posting it again lets the
            // enclosing loop end as well.
            AfxPostQuitMessage(0);
            return -1;
        }
        idle = !(dwFlags & MLF_NOIDLEMSG);
        idleCount = 0;
    }
    m_bContinueModal = FALSE;
    return m_nModalResult;
}

BOOL CWnd::ContinueModal()
{
    return m_bContinueModal;
}

void CWnd::EndModalLoop(int nResult)
{
    // Stored even when no loop is running; the loop's start resets it to -1.
    m_nModalResult = nResult;
    if (m_bContinueModal)
    {
        m_bContinueModal = FALSE;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0); // wakes the loop
    }
}

void CWnd::DoDataExchange(CDataExchange*) {}

// TRUE moves data from the controls into the members and validates it, FALSE fills the controls. A
// CUserException from DoDataExchange is the sign of a failed exchange and becomes FALSE; other
// exceptions pass on to the caller.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try
    {
        DoDataExchange(&dx);
    }
    catch (CUserException* e)
    {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    const DWORD old = GetStyle();
    // Removal comes first, so a bit named in both masks ends up set: old 5, remove 4, add 2 gives
    // 3. An unchanged style returns FALSE and skips the SetWindowPos call.
    const DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(now));
    // Moves and resizes nothing; it only carries the caller's flags, such as SWP_FRAMECHANGED
    // after a change to the border styles.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    // The same rules as in ModifyStyle, applied to the extended style.
    const DWORD old = GetExStyle();
    const DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(now));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::GetWindowText(CString& rString) const
{
    // The length leaves out the terminator, hence n + 1 for the copy: "OK" gives 2 and needs 3
    // characters. It can exceed the text actually copied, so ReleaseBuffer sets the real length
    // afterwards.
    const int n = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, rString.GetBufferSetLength(n), n + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Emptied first, so a missing control gives an empty string and 0.
    rString.Empty();
    if (HWND item = ::GetDlgItem(m_hWnd, nID))
        CWnd::FromHandle(item)->GetWindowText(rString);
    return rString.GetLength();
}

// Treats the rectangle as two points and shifts both in place: with the client origin at screen
// (100, 50), {0, 0, 20, 10} becomes {100, 50, 120, 60}.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // Null equals HWND_TOP, so a caller who wants to keep the stacking order must pass
    // SWP_NOZORDER.
    HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    RECT self;
    ::GetWindowRect(m_hWnd, &self);
    RECT area;
    HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    // A child is centred on its parent, even if another owner was passed. A window with neither
    // parent nor owner uses the work area.
    if (GetStyle() & WS_CHILD)
        center = ::GetParent(m_hWnd);
    if (center)
        ::GetWindowRect(center, &area);
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // Half of what is left beside the window: an area from 0 to 1000 and a width of 200 give x =
    // 400.
    int x = (area.left + area.right - (self.right - self.left)) / 2;
    int y = (area.top + area.bottom - (self.bottom - self.top)) / 2;
    // SetWindowPos takes a child's position in its parent's client coordinates, while the sums
    // above are in screen coordinates.
    if (GetStyle() & WS_CHILD)
    {
        POINT p{x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::ReleaseDC(CDC* pDC)
{
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        ::SendMessageA(child, message, wParam, lParam);
        // Only children that have children of their own are wrapped and descended into; each child
        // gets the message before its descendants.
        if (bDeep && ::GetWindow(child, GW_CHILD))
            CWnd::FromHandle(child)->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    // The application's name stands in for a missing caption, because MessageBoxA would title a
    // null one "Error".
    if (!lpszCaption)
    {
        CWinApp* app = AfxGetApp();
        lpszCaption = app && app->m_pszAppName ? app->m_pszAppName : "";
    }
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}

// The handlers of CWnd's own map, and those a derived map names without overriding.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    // The result matters: -1 from here stops the creation of the window.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    // The system's default for WM_CLOSE destroys the window, so an override that leaves this out
    // keeps it open.
    Default();
}
void CWnd::OnPaint()
{
    // The default processing validates the update region. An override must do so too, usually with
    // a paint DC, or WM_PAINT keeps coming.
    Default();
}
void CWnd::OnNcPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    // Nonzero says the background has been erased.
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseHover(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    // The system's default passes the wheel message on to the parent window.
    return static_cast<BOOL>(Default());
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    // For a subclassed control this is the control's own answer about the keys it wants from a
    // dialog.
    return static_cast<UINT>(Default());
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    // TRUE ends the search for a cursor.
    return static_cast<BOOL>(Default());
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT)
{
    Default();
}
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    // The system's default sends WM_SIZE and WM_MOVE from here, so an override that omits it
    // silences OnSize and OnMove.
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    // Moving, sizing and closing through the window menu are done by the default processing; an
    // override must forward the commands it doesn't handle.
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}
