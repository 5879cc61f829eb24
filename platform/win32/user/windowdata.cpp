// Windows: the values kept with a window (window longs and words, extra bytes), properties,
// window regions.
#include "window.h"
#include "windowimpl.h"

#include "error.h"
#include "gdiobj.h"
#include "input.h"
#include "layered.h"
#include "wndtree.h"

#include <algorithm>
#include <cstring>

using namespace win32::wnd;
namespace input = win32::input;

namespace win32::wnd
{
namespace
{
// Keeps and hands out the values stored with a window: its longs and words, extra bytes, named
// properties and shape. The entry points take the lock with Guard, turn the handle into a Window
// with Get and then work on that record. Whatever may run the program's own code, such as style
// messages, property callbacks or SetWindowPos, is called after the lock is released, so a window
// needed afterwards is looked up again. FindProp is the one place that matches property keys: an
// atom key matches only entries with an empty name, a string key only entries that have one.
Prop* FindProp(Window* w, LPCSTR name)
{
    for (Prop& p : w->props)
    {
        if (IS_INTRESOURCE(name))
        {
            if (p.name.empty() && p.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name)))
                return &p;
        }
        else if (!p.name.empty() && NameEquals(p.name, name))
            return &p;
    }
    return nullptr;
}

// Reads a full LONG_PTR where one fits at index, else a sign-extended LONG, else fails and leaves
// out as it was. With 12 extra bytes and an 8-byte LONG_PTR, index 4 reads 8 bytes, index 8 reads
// 4 (8 + 8 > 12, 8 + 4 = 12), and index 9 fails. The index must not be negative, because it is
// cast to size_t.
bool ReadExtra(const Window* w, int index, LONG_PTR& out)
{
    const size_t at = static_cast<size_t>(index);
    if (at + sizeof(LONG_PTR) <= w->extra.size())
    {
        std::memcpy(&out, w->extra.data() + at, sizeof out);
        return true;
    }
    if (at + sizeof(LONG) <= w->extra.size())
    {
        LONG v;
        std::memcpy(&v, w->extra.data() + at, sizeof v);
        out = v;
        return true;
    }
    return false;
}

// Picks the width by the same two tests as ReadExtra, so a value is read back at the width it was
// written. In the 4-byte case the upper half of value is dropped.
bool WriteExtra(Window* w, int index, LONG_PTR value, LONG_PTR& old)
{
    const size_t at = static_cast<size_t>(index);
    if (at + sizeof(LONG_PTR) <= w->extra.size())
    {
        std::memcpy(&old, w->extra.data() + at, sizeof old);
        std::memcpy(w->extra.data() + at, &value, sizeof value);
        return true;
    }
    if (at + sizeof(LONG) <= w->extra.size())
    {
        LONG o;
        const LONG v = static_cast<LONG>(value);
        std::memcpy(&o, w->extra.data() + at, sizeof o);
        std::memcpy(w->extra.data() + at, &v, sizeof v);
        old = o;
        return true;
    }
    return false;
}

// The WORD at nIndex lies wholly within the window's extra bytes; else ERROR_INVALID_INDEX.
bool ExtraWordFits(const Window* w, int nIndex)
{
    // The sign is tested before the cast: -2 as size_t plus 2 would wrap to 0 and pass the size
    // test. With 8 extra bytes, index 6 is the last that fits (6 + 2 = 8).
    if (nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(WORD) <= w->extra.size())
        return true;
    SetLastError(ERROR_INVALID_INDEX);
    return false;
}
} // namespace
} // namespace win32::wnd

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return 0;
    if (nIndex >= 0)
    {
        LONG_PTR v = 0;
        if (!ReadExtra(w, nIndex, v))
            SetLastError(ERROR_INVALID_INDEX);
        return v;
    }
    switch (nIndex)
    {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    // One index serves two relations: a child reports its parent, any other window its owner,
    // whatever its style.
    case GWLP_HWNDPARENT:
        if (w->IsChild())
            return reinterpret_cast<LONG_PTR>(w->parent->hwnd);
        return reinterpret_cast<LONG_PTR>(w->owner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
        // The cast through LONG sign-extends, so with a 64-bit LONG_PTR a style with WS_POPUP
        // (0x80000000) comes back as a negative number.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// The two styles take a path of their own, since messages go out before and after the change.
// Other indexes are swapped under a single lock and return the old value. A return of 0 can
// therefore be a stored zero as well as a failure.
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
    {
        STYLESTRUCT ss{};
        {
            Guard guard(Lock());
            Window* w = Get(hWnd);
            if (!w)
                return 0;
            ss.styleOld = nIndex == GWL_STYLE ? w->style : w->exStyle;
        }
        ss.styleNew = static_cast<DWORD>(dwNewLong);
        // Sent without the lock, as it runs the window procedure. The handler gets a pointer to ss
        // and may alter styleNew; the altered value is the one stored below.
        SendMessageA(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&ss));
        bool visibilityChanged = false, nowVisible = false;
        {
            Guard guard(Lock());
            // Looked up afresh because the WM_STYLECHANGING handler may have destroyed the window,
            // which would leave the earlier pointer dangling.
            Window* w = Get(hWnd);
            if (!w)
                return 0;
            if (nIndex == GWL_STYLE)
            {
                // Compared with the style the window has now, not with styleOld, since the handler
                // may have changed it meanwhile. It has to come before the assignment, after which
                // the two would be equal.
                visibilityChanged = ((w->style ^ ss.styleNew) & WS_VISIBLE) != 0;
                w->style = ss.styleNew;
                nowVisible = (w->style & WS_VISIBLE) != 0;
                if (w->native && visibilityChanged)
                {
                    if (nowVisible)
                        SyncSurfaceSize(w);
                    // ShowsNatively decides here, not the bare WS_VISIBLE bit, and it is asked
                    // after the new style is stored.
                    display::GetDriver().SetVisible(w->native, ShowsNatively(w));
                }
                GeometryChanged(w);
            }
            else
            {
                const bool layeredChanged = ((w->exStyle ^ ss.styleNew) & WS_EX_LAYERED) != 0;
                w->exStyle = ss.styleNew;
                // Reset runs only when the WS_EX_LAYERED bit flips; changing other extended bits
                // leaves the layered state alone.
                if (layeredChanged)
                    layered::Reset(w);
                if (w->native)
                {
                    display::GetDriver().SetStyle(w->native, NativeStyleOf(w));
                    display::GetDriver().SetVisible(w->native, ShowsNatively(w));
                }
            }
        }
        if (visibilityChanged)
            input::OnWindowVisibilityChanged(hWnd, nowVisible);
        SendMessageA(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&ss));
        return static_cast<LONG_PTR>(static_cast<LONG>(ss.styleOld));
    }
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    if (nIndex >= 0)
    {
        if (!WriteExtra(w, nIndex, dwNewLong, old))
            SetLastError(ERROR_INVALID_INDEX);
        return old;
    }
    switch (nIndex)
    {
    case GWLP_WNDPROC:
        // A null procedure is refused before anything is stored, so the window keeps the one it
        // has.
        if (!dwNewLong)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
        return old;
    case GWLP_HWNDPARENT:
        // For a child this index reads the parent but cannot set it; moving a child in the tree is
        // the work of SetParent, which also repaints and relinks.
        if (w->IsChild())
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(w->owner);
        w->owner = reinterpret_cast<HWND>(dwNewLong);
        if (w->native)
            display::GetDriver().SetStyle(w->native, NativeStyleOf(w));
        return old;
    case GWLP_ID:
        old = static_cast<LONG_PTR>(w->id);
        w->id = static_cast<UINT_PTR>(dwNewLong);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = dwNewLong;
        return old;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

WORD GetWindowWord(HWND hWnd, int nIndex)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return 0;
    if (!ExtraWordFits(w, nIndex))
        return 0;
    WORD v;
    // Copied bytewise because the index may be odd, and a WORD must not be read through a
    // misaligned pointer.
    std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
    return v;
}

WORD SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return 0;
    if (!ExtraWordFits(w, nIndex))
        return 0;
    WORD v;
    std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
    std::memcpy(w->extra.data() + nIndex, &wNewWord, sizeof wNewWord);
    return v;
}

BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData)
{
    if (MissingArg(lpString))
        return FALSE;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return FALSE;
    // An existing entry is overwritten in place, so a key is not added twice and RemovePropA has
    // one entry to take out.
    if (Prop* p = FindProp(w, lpString))
    {
        p->data = hData;
        return TRUE;
    }
    Prop p;
    if (IS_INTRESOURCE(lpString))
        p.atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(lpString));
    else
        p.name = lpString;
    p.data = hData;
    w->props.push_back(std::move(p));
    return TRUE;
}

HANDLE GetPropA(HWND hWnd, LPCSTR lpString)
{
    // A null name would pass IS_INTRESOURCE and be looked up as atom 0, so it is turned away
    // first.
    if (!lpString)
        return nullptr;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return nullptr;
    Prop* p = FindProp(w, lpString);
    // A null result means either no such property or one stored with null data.
    return p ? p->data : nullptr;
}

HANDLE RemovePropA(HWND hWnd, LPCSTR lpString)
{
    if (!lpString)
        return nullptr;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return nullptr;
    for (auto it = w->props.begin(); it != w->props.end(); ++it)
    {
        // The entry is recognised by its address, so the matching rules stay in FindProp alone.
        // The data is read before erase, which invalidates the iterator, and the loop ends there.
        if (&*it == FindProp(w, lpString))
        {
            HANDLE data = it->data;
            w->props.erase(it);
            return data;
        }
    }
    return nullptr;
}

int EnumPropsExA(HWND hWnd, PROPENUMPROCEXA lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
        return -1;
    std::vector<Prop> props;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return -1;
        // The callbacks walk this copy without the lock, so they may add or remove properties.
        // Such changes don't show up in the running enumeration.
        props = w->props;
    }
    int last = -1;
    for (Prop& p : props)
    {
        // An atom entry passes its atom in place of a pointer. A string name points into the local
        // copy and is valid only until this function returns.
        LPSTR name = p.name.empty() ? reinterpret_cast<LPSTR>(static_cast<uintptr_t>(p.atom)) : p.name.data();
        last = lpEnumFunc(hWnd, name, p.data, static_cast<ULONG_PTR>(lParam));
        if (!last)
            break;
    }
    // The value of the last callback, 0 if one stopped the walk, or -1 if the window has no
    // properties.
    return last;
}

// Stores both the handle and a copy of its shape. On success the window takes over hRgn and
// deletes it when another replaces it; on failure the caller still owns it. A null hRgn removes
// the shape.
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw)
{
    raster::Region copy;
    if (hRgn)
    {
        const raster::Region* r = win32::RegionOf(hRgn);
        if (!r)
            return 0;
        copy = *r;
    }
    HRGN oldHandle = nullptr;
    bool visible = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w || w->isDesktop)
            return 0;
        visible = IsVisibleChain(w);
        if (visible && bRedraw && w->parent && !w->parent->isDesktop && !w->parent->isMessageRoot)
        {
            // What the old shape covered may show the parent now.
            Window* p = w->parent;
            // The window's rect counts from the parent's client area, but the area to invalidate
            // counts from the parent's window corner, hence the client offset: left 10 with
            // client.left 4 gives 14.
            raster::Region old(raster::Rect(w->rect.left + p->client.left, w->rect.top + p->client.top,
                                            w->rect.right + p->client.left, w->rect.bottom + p->client.top));
            InvalidateWindowArea(p, old, true, false, true);
        }
        oldHandle = w->regionHandle;
        w->regionHandle = hRgn;
        w->hasRegion = hRgn != nullptr;
        w->region = std::move(copy);
        SendShapeToNative(w);
        GeometryChanged(w);
        if (visible && bRedraw)
            InvalidateWindowArea(w, raster::Region(raster::Rect(0, 0, w->Width(), w->Height())), true, true,
                                 true);
    }
    // Setting the same handle again must not delete it, since the window still holds it.
    if (oldHandle && oldHandle != hRgn)
        DeleteObject(oldHandle);
    // Place, size, Z order and activation stay as they are, and no redraw is asked for, because
    // the affected areas were invalidated above.
    if (visible && bRedraw)
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER |
                         SWP_NOREDRAW);
    return 1;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn)
{
    raster::Region copy;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w || !w->hasRegion)
            return ERROR;
        // Copied under the lock, so that the caller's region object is touched only after it is
        // released.
        copy = w->region;
    }
    raster::Region* target = win32::MutableRegionOf(hRgn);
    if (!target)
        return ERROR;
    *target = copy;
    return win32::RegionKind(copy);
}

int GetWindowRgnBox(HWND hWnd, LPRECT lprc)
{
    if (!lprc)
        return ERROR;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w || !w->hasRegion)
        return ERROR;
    *lprc = ToRECT(w->region.Bounds());
    return win32::RegionKind(w->region);
}

BOOL FlashWindow(HWND hWnd, BOOL bInvert)
{
    (void)bInvert;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    return w && w->ncActive ? TRUE : FALSE;
}
