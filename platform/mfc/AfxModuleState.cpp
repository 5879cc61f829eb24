/*
 * Keeps the state of the module and of each thread, and ties window handles to their CWnd objects.
 * A thread-wide CBT hook attaches the object waiting in wndInit to the next window created, and
 * drops or detaches objects as their windows are destroyed. Temporary wrappers live in per-thread
 * maps until DeleteTempMaps or the end of the thread deletes them.
 */
#include "AfxModuleState.h"

#include "CImageList.h"

#include "CDC.h"
#include "CGdiObject.h"
#include "CMenu.h"
#include "CRuntimeClass.h"
#include "CToolTipCtrl.h"
#include "CWnd.h"

namespace afx
{

namespace
{

// The address that tells which module this copy of the library lives in.
const char kModuleMarker = 0;

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    ThreadStateData& ts = ThreadState();
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && ts.wndInit)
    {
        CWnd* pWnd = ts.wndInit;
        // Cleared before anything else runs, so that a window created from within
        // PreSubclassWindow is not attached to the same object.
        ts.wndInit = nullptr;
        if (pWnd->Attach(hWnd))
        {
            pWnd->PreSubclassWindow();
            WNDPROC old = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
            // If the window already runs through AfxWndProc, m_pfnSuper stays as it is; storing
            // AfxWndProc there would make it its own predecessor.
            if (old != &AfxWndProc)
                pWnd->m_pfnSuper = old;
        }
    }
    else if (code == HCBT_DESTROYWND)
    {
        // A temporary object goes with its window; a permanent one that does not run through our
        // procedure (attached only) is let go, so it never names a window that is gone.
        auto it = ts.wnds.temporary.find(hWnd);
        if (it != ts.wnds.temporary.end())
        {
            CWnd* temp = it->second;
            ts.wnds.temporary.erase(it);
            // With the handle cleared, deleting the object cannot act on a window that is already
            // being destroyed.
            temp->m_hWnd = nullptr;
            delete temp;
        }
        if (CWnd* p = ts.wnds.LookupPermanent(hWnd))
            if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) != &AfxWndProc)
                p->Detach();
    }
    return ::CallNextHookEx(ts.cbtHook, code, wParam, lParam);
}

} // namespace

void ModuleStateData::AddClass(CRuntimeClass* c)
{
    c->m_pNextClass = firstClass;
    firstClass = c;
}

ModuleStateData& ModuleState()
{
    // Built on the first call; instance and resource module start out the same until
    // AfxSetResourceHandle changes the latter.
    static ModuleStateData state = []
    {
        ModuleStateData s;
        s.hInstance = win32::ModuleHandleOfAddress(&kModuleMarker);
        s.hResource = s.hInstance;
        return s;
    }();
    return state;
}

ThreadStateData& ThreadState()
{
    thread_local ThreadStateData state;
    return state;
}

ThreadStateData::~ThreadStateData()
{
    if (toolTip)
    {
        // The window may have gone before the thread ends, so the handle is tested first.
        if (toolTip->m_hWnd && ::IsWindow(toolTip->m_hWnd))
            toolTip->DestroyWindow();
        delete toolTip;
        toolTip = nullptr;
    }
    for (auto& [h, p] : wnds.temporary)
    {
        p->m_hWnd = nullptr;
        delete p;
    }
    wnds.temporary.clear();
    DeleteTempMaps();
    // Removed last: destroying the tooltip's window above still passes through CbtHook.
    if (cbtHook)
        ::UnhookWindowsHookEx(cbtHook);
}

// Each handle is nulled before its wrapper is deleted, because the wrapper only borrowed it and
// must not release it. Pointers to temporary objects are invalid afterwards, so none may be kept
// across this call.
void DeleteTempMaps()
{
    ThreadStateData& ts = ThreadState();
    for (auto& [h, p] : ts.wnds.temporary)
    {
        p->m_hWnd = nullptr;
        delete p;
    }
    ts.wnds.temporary.clear();
    for (auto& [h, p] : ts.dcs.temporary)
    {
        p->m_hDC = p->m_hAttribDC = nullptr;
        delete p;
    }
    ts.dcs.temporary.clear();
    for (auto& [h, p] : ts.gdiObjects.temporary)
    {
        p->m_hObject = nullptr;
        delete p;
    }
    ts.gdiObjects.temporary.clear();
    for (auto& [h, p] : ts.menus.temporary)
    {
        p->m_hMenu = nullptr;
        delete p;
    }
    ts.menus.temporary.clear();
    for (auto& [h, p] : ts.imageLists.temporary)
    {
        p->m_hImageList = nullptr;
        delete p;
    }
    ts.imageLists.temporary.clear();
}

void EnsureCbtHook()
{
    ThreadStateData& ts = ThreadState();
    // One hook per thread, limited to that thread's windows; if installing fails, cbtHook stays
    // null and the next call tries again.
    if (!ts.cbtHook)
        ts.cbtHook = ::SetWindowsHookExA(WH_CBT, &CbtHook, ModuleState().hInstance, GetCurrentThreadId());
}

} // namespace afx
