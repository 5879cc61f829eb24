/*
 * Keeps the registry that maps windows to drop targets and runs the modal drag loop over it.
 * RegisterDragDrop needs an earlier OleInitialize on the same thread; the registry itself is
 * shared by all threads under one mutex. DoDragDrop pumps the thread's messages and turns mouse
 * and key input into steps: ask the source, find the target under the pointer, tell the target,
 * give feedback to the source. The loop holds a reference to the current target from the step that
 * finds it until the pointer leaves it or the drag ends.
 */
#include "ole.h"

#include "cursor.h"
#include "focus.h"
#include "gdiobj.h"
#include "globalmem.h"
#include "keyboard.h"
#include "message.h"
#include "mouse.h"
#include "window.h"

#include <map>
#include <mutex>

// The interface ids as published.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace
{

// Per thread, so initializing one thread does not let another register targets.
thread_local int t_oleInits = 0;

// An entry in targets stands for one reference, taken by RegisterDragDrop and given back by
// RevokeDragDrop. externalLocks counts the references CoLockObjectExternal has taken on an object.
struct Registry
{
    std::mutex lock;
    std::map<HWND, IDropTarget*> targets;
    std::map<IUnknown*, int> externalLocks;
};

Registry& R()
{
    // Allocated and never deleted, so it stays usable while static objects are being destroyed at
    // exit.
    static Registry* r = new Registry;
    return *r;
}

// The registered target of the window or its nearest ancestor, with a reference added.
IDropTarget* TargetAt(POINT pt, HWND& window)
{
    window = nullptr;
    HWND w = win32::OwnWindowFromPoint(pt);
    Registry& r = R();
    for (; w; w = GetAncestor(w, GA_PARENT))
    {
        {
            std::lock_guard<std::mutex> guard(r.lock);
            auto it = r.targets.find(w);
            if (it != r.targets.end())
            {
                window = w;
                // The reference is added under the lock, so a RevokeDragDrop on another thread
                // cannot release the target between finding it and holding it.
                it->second->AddRef();
                return it->second;
            }
        }
        // A child without a target passes the search on to its parent; continue runs the
        // GetAncestor step of the loop.
        if (GetWindowLongA(w, GWL_STYLE) & WS_CHILD)
            continue;
        break; // top-level windows end the search
    }
    return nullptr;
}

DWORD KeyStateNow()
{
    DWORD state = 0;
    if (GetKeyState(VK_LBUTTON) < 0)
        state |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0)
        state |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0)
        state |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) < 0)
        state |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        state |= MK_CONTROL;
    if (GetKeyState(VK_MENU) < 0)
        state |= 0x20; // MK_ALT
    return state;
}

bool IsClientMouseMessage(UINT m)
{
    return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
}

bool IsNonClientMouseMessage(UINT m)
{
    return m >= WM_NCMOUSEMOVE && m <= WM_NCXBUTTONDBLCLK;
}

} // namespace

void ReleaseStgMedium(LPSTGMEDIUM pmedium)
{
    if (!pmedium)
        return;
    // When pUnkForRelease is set, the handle must not be freed here as well, or the data would be
    // released twice.
    if (pmedium->pUnkForRelease)
        pmedium->pUnkForRelease->Release();
    else if (pmedium->tymed == TYMED_HGLOBAL && pmedium->hGlobal)
        GlobalFree(pmedium->hGlobal);
    else if (pmedium->tymed == TYMED_GDI && pmedium->hBitmap)
        DeleteObject(pmedium->hBitmap);
    pmedium->tymed = TYMED_NULL;
    // hGlobal shares a union with the other handles, so this clears them too. With tymed and
    // pUnkForRelease also reset, a second call on the same medium does nothing.
    pmedium->hGlobal = nullptr;
    pmedium->pUnkForRelease = nullptr;
}

HRESULT OleInitialize(LPVOID)
{
    return t_oleInits++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize()
{
    // Surplus calls are ignored. A count of -1 would pass the test for 0 in RegisterDragDrop.
    if (t_oleInits > 0)
        --t_oleInits;
}

HRESULT RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget)
{
    if (t_oleInits == 0)
        return CO_E_NOTINITIALIZED;
    if (!pDropTarget)
        return E_INVALIDARG;
    if (!hwnd || !IsWindow(hwnd))
        return DRAGDROP_E_INVALIDHWND;
    Registry& r = R();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.targets.find(hwnd);
        if (it != r.targets.end())
            return DRAGDROP_E_ALREADYREGISTERED;
        r.targets[hwnd] = pDropTarget;
    }
    pDropTarget->AddRef();
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd)
{
    IDropTarget* target = nullptr;
    Registry& r = R();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.targets.find(hwnd);
        if (it == r.targets.end())
            return DRAGDROP_E_NOTREGISTERED;
        target = it->second;
        r.targets.erase(it);
    }
    // Released after the lock is gone, because the last Release may run the object's own cleanup,
    // which could call back into this registry.
    target->Release();
    return S_OK;
}

HRESULT CoLockObjectExternal(LPUNKNOWN pUnk, BOOL fLock, BOOL)
{
    if (!pUnk)
        return E_INVALIDARG;
    Registry& r = R();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        // operator[] creates a zero entry for an unknown object, so an unlock without a lock has
        // to erase it again. That path returns early and skips the Release below, which would
        // otherwise take away a reference this function never added.
        int& count = r.externalLocks[pUnk];
        if (fLock)
            ++count;
        else if (count == 0)
        {
            r.externalLocks.erase(pUnk);
            return S_OK; // nothing held: nothing to give back
        }
        else if (--count == 0)
            r.externalLocks.erase(pUnk);
    }
    if (fLock)
        pUnk->AddRef();
    else
        pUnk->Release();
    return S_OK;
}

HRESULT DoDragDrop(LPDATAOBJECT pDataObj, LPDROPSOURCE pDropSource, DWORD dwOKEffects, LPDWORD pdwEffect)
{
    if (!pDataObj || !pDropSource || !pdwEffect)
        return E_INVALIDARG;
    *pdwEffect = DROPEFFECT_NONE;

    POINT pt{};
    GetCursorPos(&pt);
    // The loop needs every move and the release, wherever the pointer goes.
    HWND captured = GetCapture();
    if (!captured)
    {
        HWND under = win32::OwnWindowFromPoint(pt);
        // SetCapture works for windows of the calling thread, so a window of another thread is
        // passed over in favour of the active window.
        if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId())
            under = GetActiveWindow();
        if (under)
            SetCapture(under);
        captured = GetCapture();
    }

    IDropTarget* target = nullptr;
    HWND targetWindow = nullptr;
    DWORD effect = DROPEFFECT_NONE;
    DWORD keyState = KeyStateNow();
    bool escape = false;

    // One round of the drag. The source is asked first, and any answer but S_OK ends the loop
    // before the target hears of this input.
    auto step = [&]() -> HRESULT
    {
        const HRESULT go = pDropSource->QueryContinueDrag(escape ? TRUE : FALSE, keyState);
        if (go != S_OK)
            return go;
        HWND window = nullptr;
        IDropTarget* now = TargetAt(pt, window);
        const POINTL ptl{pt.x, pt.y};
        // The window is compared as well as the target, since one object may be registered for two
        // windows; moving between them is still a leave and an enter.
        if (now != target || window != targetWindow)
        {
            if (target)
            {
                target->DragLeave();
                target->Release();
            }
            target = now;
            targetWindow = window;
            // The effect goes in as the allowed set and comes back as the target's choice, so it
            // is refilled before each call.
            effect = dwOKEffects;
            if (!target || FAILED(target->DragEnter(pDataObj, keyState, ptl, &effect)))
                effect = DROPEFFECT_NONE;
        }
        else
        {
            // The loop already holds a reference from the step that entered this target, so the
            // extra one from TargetAt goes back.
            if (now)
                now->Release();
            effect = dwOKEffects;
            if (!target || FAILED(target->DragOver(keyState, ptl, &effect)))
                effect = DROPEFFECT_NONE;
        }
        if (pDropSource->GiveFeedback(effect) == DRAGDROP_S_USEDEFAULTCURSORS)
        {
            // DROPEFFECT_SCROLL alone does not count as taking the data, so it shows the "no"
            // cursor.
            const bool takes = (effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK)) != 0;
            SetCursor(LoadCursorA(nullptr, takes ? IDC_ARROW : IDC_NO));
        }
        return S_OK;
    };

    // Runs once before any input, so that a target already under the pointer is entered at once.
    HRESULT result = step();
    while (result == S_OK)
    {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT)
        {
            // The quit message was removed from the queue here; posting it again lets the caller's
            // own message loop see it.
            PostQuitMessage(int(msg.wParam));
            result = DRAGDROP_S_CANCEL;
            break;
        }
        if (IsClientMouseMessage(msg.message) || IsNonClientMouseMessage(msg.message))
        {
            pt = msg.pt;
            keyState = KeyStateNow();
            // The message's own button flags replace the sampled ones, and Alt, which wParam does
            // not report, is kept from the sample. Wheel messages also carry the wheel delta in
            // wParam, and non-client ones a hit code, so those use the sample alone.
            if (IsClientMouseMessage(msg.message) && msg.message != WM_MOUSEWHEEL &&
                msg.message != WM_MOUSEHWHEEL)
                keyState = (keyState & 0x20) |
                           (DWORD(msg.wParam) & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT |
                                                 MK_CONTROL | MK_XBUTTON1 | MK_XBUTTON2));
            result = step();
            continue;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
        {
            // Stays set for the rest of the drag. The loop does not cancel by itself; the source
            // decides when it is asked in the next step.
            if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == VK_ESCAPE)
                escape = true;
            keyState = KeyStateNow();
            result = step();
            continue;
        }
        // Other messages, such as paints and timers, are still dispatched, so windows stay alive
        // during the drag. Mouse and key input is consumed above and does not reach them.
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (captured && GetCapture() != captured)
            result = DRAGDROP_S_CANCEL; // someone took the mouse away: the drag cannot go on
    }

    // Drop is called only if the target's last answer accepted something. Otherwise, or on a
    // cancel or an error, the target gets DragLeave, and *pdwEffect keeps the DROPEFFECT_NONE set
    // at the start.
    if (result == DRAGDROP_S_DROP && target && effect != DROPEFFECT_NONE)
    {
        effect = dwOKEffects;
        if (FAILED(target->Drop(pDataObj, keyState, POINTL{pt.x, pt.y}, &effect)))
            effect = DROPEFFECT_NONE;
        *pdwEffect = effect;
    }
    else if (target)
        target->DragLeave();
    if (target)
        target->Release();
    // Gives the mouse up only if the same window still has it. That includes a capture which was
    // already there before the drag began.
    if (captured && GetCapture() == captured)
        ReleaseCapture();
    return result;
}

namespace win32::ole
{

// The pointer is held only by the registration, so it may dangle once RevokeDragDrop has released
// it.
IDropTarget* RegisteredTarget(HWND hwnd)
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.targets.find(hwnd);
    return it == r.targets.end() ? nullptr : it->second;
}

void Reset()
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    r.targets.clear();
    r.externalLocks.clear();
}

} // namespace win32::ole
