/*
 * Keeps the process's window classes in one list of shared records and serves look-ups and class
 * data from them. The registration calls all end in Register, which validates the record, refuses
 * a taken name and hands out the atom. FindClass searches by name or atom and, when a name is
 * missing, lets the built-in controls register themselves and searches again. A window holds its
 * record through cls, so the class data calls need no search. The list and the records' fields are
 * read and changed under the shared Lock().
 */
#include "class.h"
#include "controls/builtin.h"

#include "error.h"
#include "wndtree.h"

#include <cstring>

namespace win32::wnd
{

namespace
{

constexpr int kMaxExtraBytes = 40; // as Windows limits cbClsExtra and cbWndExtra

struct Classes
{
    std::vector<std::shared_ptr<ClassRecord>> list;
    // Only counts up, so the atom of an unregistered class is not handed out again. Register stops
    // at 0xFFFF, which leaves 0xC000 to 0xFFFE, or 16383 registrations.
    ATOM nextAtom = 0xC000;
};

Classes& C()
{
    // Allocated once and not destroyed, so the list stays usable while static destructors run at
    // exit.
    static auto* classes = new Classes;
    return *classes;
}

bool Matches(const ClassRecord& c, LPCSTR nameOrAtom)
{
    // An atom is a small integer in the pointer's place, so it must be told apart before the
    // pointer is read as a string.
    if (IS_INTRESOURCE(nameOrAtom))
    {
        const auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(nameOrAtom));
        // The dialog class keeps the atom Windows gives it (WC_DIALOG).
        if (atom == 0x8002)
            return c.system && c.name == "#32770";
        return c.atom == atom;
    }
    return NameEquals(c.name, nameOrAtom);
}

ATOM Register(const WNDCLASSEXA& wc, bool system)
{
    // The order matters: the name is dereferenced only after the null and atom tests. A system
    // class may exceed the 40-byte limit for window bytes, but not the one for class bytes.
    if (!wc.lpfnWndProc || !wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName ||
        wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > kMaxExtraBytes ||
        (!system && wc.cbWndExtra > kMaxExtraBytes))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Guard guard(Lock());
    Classes& c = C();
    for (const auto& existing : c.list)
    {
        // A name is taken for the module that registered it; global and system classes take it
        // for everyone.
        if (NameEquals(existing->name, wc.lpszClassName) &&
            (existing->system || system || (existing->style & CS_GLOBALCLASS) ||
             (wc.style & CS_GLOBALCLASS) || existing->instance == wc.hInstance))
        {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    if (c.nextAtom == 0xFFFF)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto rec = std::make_shared<ClassRecord>();
    rec->name = wc.lpszClassName;
    rec->atom = c.nextAtom++;
    rec->style = wc.style;
    rec->proc = wc.lpfnWndProc;
    rec->clsExtraSize = wc.cbClsExtra;
    rec->wndExtraSize = wc.cbWndExtra;
    rec->instance = system ? nullptr : wc.hInstance;
    rec->icon = wc.hIcon;
    rec->iconSmall = wc.hIconSm;
    rec->cursor = wc.hCursor;
    rec->background = wc.hbrBackground;
    // A menu name given as text is copied, so the caller's buffer need not outlive the call. A
    // resource id is only a number in the pointer and is kept as it is.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName))
    {
        rec->menuNameText = wc.lpszMenuName;
        rec->menuName = nullptr; // set below, once the string has its final place
    }
    else
        rec->menuName = wc.lpszMenuName;
    rec->system = system;
    // The class bytes start at zero and their number is fixed here; the bounds checks of the class
    // data calls go by this size.
    rec->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    c.list.push_back(rec);
    if (!rec->menuNameText.empty())
        rec->menuName = rec->menuNameText.c_str();
    return rec->atom;
}

// The caller must hold the lock. A textual menu name is handed out as a pointer into the record,
// so it is good only while the record lives; cbSize is not written.
void FillInfo(const ClassRecord& c, WNDCLASSEXA& wc, LPCSTR callerName)
{
    wc.style = c.style;
    wc.lpfnWndProc = c.proc;
    wc.cbClsExtra = c.clsExtraSize;
    wc.cbWndExtra = c.wndExtraSize;
    wc.hInstance = c.instance;
    wc.hIcon = c.icon;
    wc.hCursor = c.cursor;
    wc.hbrBackground = c.background;
    wc.lpszMenuName = c.menuName;
    wc.lpszClassName = callerName;
    wc.hIconSm = c.iconSmall;
}

} // namespace

namespace
{

std::shared_ptr<ClassRecord> FindRegisteredClass(LPCSTR nameOrAtom, HINSTANCE instance)
{
    Guard guard(Lock());
    std::shared_ptr<ClassRecord> fallback;
    for (const auto& c : C().list)
    {
        if (!Matches(*c, nameOrAtom))
            continue;
        if (!c->system && !(c->style & CS_GLOBALCLASS) && c->instance == instance)
            return c; // the module's own class comes first
        // A match found so far is replaced by a later one unless it is global or system, so such a
        // class wins over a private class of another module.
        if (!fallback || (!fallback->system && !(fallback->style & CS_GLOBALCLASS)))
            fallback = c;
    }
    return fallback;
}

} // namespace

// Returns shared ownership, so the caller can go on using the record after the lock is released,
// even if the class is unregistered meanwhile.
std::shared_ptr<ClassRecord> FindClass(LPCSTR nameOrAtom, HINSTANCE instance)
{
    if (!nameOrAtom)
        return nullptr;
    std::shared_ptr<ClassRecord> found = FindRegisteredClass(nameOrAtom, instance);
    // The standard controls register themselves the first time a window of theirs is asked for.
    if (!found && !IS_INTRESOURCE(nameOrAtom) && win32::controls::EnsureBuiltinClass(nameOrAtom))
        found = FindRegisteredClass(nameOrAtom, instance);
    return found;
}

} // namespace win32::wnd

using namespace win32::wnd;

ATOM RegisterClassA(const WNDCLASSA* lpWndClass)
{
    if (!lpWndClass)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = lpWndClass->style;
    wc.lpfnWndProc = lpWndClass->lpfnWndProc;
    wc.cbClsExtra = lpWndClass->cbClsExtra;
    wc.cbWndExtra = lpWndClass->cbWndExtra;
    wc.hInstance = lpWndClass->hInstance;
    wc.hIcon = lpWndClass->hIcon;
    wc.hCursor = lpWndClass->hCursor;
    wc.hbrBackground = lpWndClass->hbrBackground;
    wc.lpszMenuName = lpWndClass->lpszMenuName;
    wc.lpszClassName = lpWndClass->lpszClassName;
    return Register(wc, false);
}

ATOM RegisterClassExA(const WNDCLASSEXA* lpwcx)
{
    if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXA))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(*lpwcx, false);
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance)
{
    if (!lpClassName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard guard(Lock());
    auto& list = C().list;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        const ClassRecord& c = **it;
        // System classes are passed over, so an attempt to unregister one ends in
        // ERROR_CLASS_DOES_NOT_EXIST.
        if (c.system || !Matches(c, lpClassName))
            continue;
        if (c.instance != hInstance && !(c.style & CS_GLOBALCLASS))
            continue;
        if (c.windows > 0)
        {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        // This drops only the list's reference; a record still held through a shared_ptr lives on.
        // The erase invalidates the iterator, so the loop must not continue.
        list.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx)
{
    if (!lpwcx || !lpszClass)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<ClassRecord> c = FindClass(lpszClass, hInstance);
    if (!c)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // FindClass has released the lock, so it is taken again while the fields are copied.
    Guard guard(Lock());
    FillInfo(*c, *lpwcx, lpszClass);
    // The atom doubles as the success value: it is at least 0xC000, so it cannot read as FALSE.
    return c->atom;
}

BOOL GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass)
{
    if (!lpWndClass)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The look-up fills a local record, so the caller's one stays untouched on failure. A null
    // class name is refused inside GetClassInfoExA.
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    const BOOL atom = GetClassInfoExA(hInstance, lpClassName, &wc);
    if (!atom)
        return FALSE;
    lpWndClass->style = wc.style;
    lpWndClass->lpfnWndProc = wc.lpfnWndProc;
    lpWndClass->cbClsExtra = wc.cbClsExtra;
    lpWndClass->cbWndExtra = wc.cbWndExtra;
    lpWndClass->hInstance = wc.hInstance;
    lpWndClass->hIcon = wc.hIcon;
    lpWndClass->hCursor = wc.hCursor;
    lpWndClass->hbrBackground = wc.hbrBackground;
    lpWndClass->lpszMenuName = wc.lpszMenuName;
    lpWndClass->lpszClassName = wc.lpszClassName;
    return atom;
}

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0)
    {
        if (w)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string& name = w->cls ? w->cls->name : std::string("#32769");
    // One place is kept for the terminator and a long name is cut without an error: "Button" with
    // nMaxCount 4 gives "But" and returns 3.
    const size_t n = std::min(name.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(lpClassName, name.data(), n);
    lpClassName[n] = '\0';
    return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtrA(HWND hWnd, int nIndex)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return 0;
    if (!w->cls)
    {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    const ClassRecord& c = *w->cls;
    if (nIndex >= 0)
    {
        const size_t at = static_cast<size_t>(nIndex);
        // A pointer-sized value is tried first, then a LONG at the tail. With 12 class bytes, an
        // 8-byte LONG_PTR and a 4-byte LONG, offset 0 reads 8 bytes, offset 8 reads the last 4
        // with sign extension, and offset 12 fails. The memcpy allows unaligned offsets.
        if (at + sizeof(LONG_PTR) <= c.extra.size())
        {
            LONG_PTR v;
            std::memcpy(&v, c.extra.data() + at, sizeof v);
            return static_cast<ULONG_PTR>(v);
        }
        if (at + sizeof(LONG) <= c.extra.size())
        {
            LONG v;
            std::memcpy(&v, c.extra.data() + at, sizeof v);
            return static_cast<ULONG_PTR>(static_cast<LONG_PTR>(v));
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    switch (nIndex)
    {
    case GCLP_MENUNAME:
        return reinterpret_cast<ULONG_PTR>(c.menuName);
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(c.wndExtraSize);
    case GCL_CBCLSEXTRA:
        return static_cast<ULONG_PTR>(c.clsExtraSize);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE:
        return c.style;
    case GCW_ATOM:
        return c.atom;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Changes the record that the windows of the class share, not just this window, and returns the
// previous value. A result of 0 can therefore be an old value as well as a failure.
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return 0;
    if (!w->cls)
    {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    ClassRecord& c = *w->cls;
    if (nIndex >= 0)
    {
        const size_t at = static_cast<size_t>(nIndex);
        if (at + sizeof(LONG_PTR) <= c.extra.size())
        {
            LONG_PTR old;
            std::memcpy(&old, c.extra.data() + at, sizeof old);
            std::memcpy(c.extra.data() + at, &dwNewLong, sizeof dwNewLong);
            return static_cast<ULONG_PTR>(old);
        }
        if (at + sizeof(LONG) <= c.extra.size())
        {
            LONG old;
            const LONG v = static_cast<LONG>(dwNewLong);
            std::memcpy(&old, c.extra.data() + at, sizeof old);
            std::memcpy(c.extra.data() + at, &v, sizeof v);
            return static_cast<ULONG_PTR>(static_cast<LONG_PTR>(old));
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    ULONG_PTR old = 0;
    switch (nIndex)
    {
    case GCLP_HBRBACKGROUND:
        old = reinterpret_cast<ULONG_PTR>(c.background);
        c.background = reinterpret_cast<HBRUSH>(dwNewLong);
        return old;
    case GCLP_HCURSOR:
        old = reinterpret_cast<ULONG_PTR>(c.cursor);
        c.cursor = reinterpret_cast<HCURSOR>(dwNewLong);
        return old;
    case GCLP_HICON:
        old = reinterpret_cast<ULONG_PTR>(c.icon);
        c.icon = reinterpret_cast<HICON>(dwNewLong);
        return old;
    case GCLP_HICONSM:
        old = reinterpret_cast<ULONG_PTR>(c.iconSmall);
        c.iconSmall = reinterpret_cast<HICON>(dwNewLong);
        return old;
    case GCLP_WNDPROC:
        // Register refuses a class without a procedure, and this keeps that rule for later
        // changes.
        if (!dwNewLong)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<ULONG_PTR>(c.proc);
        c.proc = reinterpret_cast<WNDPROC>(dwNewLong);
        return old;
    case GCL_STYLE:
        old = c.style;
        c.style = static_cast<UINT>(dwNewLong);
        return old;
    default:
        // Values that can be read but not set, such as the atom and the extra sizes, end here too.
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

WORD GetClassWord(HWND hWnd, int nIndex)
{
    if (nIndex == GCW_ATOM)
        return static_cast<WORD>(GetClassLongPtrA(hWnd, GCW_ATOM));
    Guard guard(Lock());
    Window* w = Get(hWnd);
    // The negative test must come before the sum: as a size_t, -1 plus 2 wraps round to 1 and
    // would pass the bounds check.
    if (!w || !w->cls || nIndex < 0 || static_cast<size_t>(nIndex) + sizeof(WORD) > w->cls->extra.size())
    {
        if (w)
            SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD v;
    std::memcpy(&v, w->cls->extra.data() + nIndex, sizeof v);
    return v;
}

LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A null procedure yields 0. The lock is not taken here, so this function does not hold it
    // while the procedure runs.
    if (!lpPrevWndFunc)
        return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

namespace win32
{

ATOM RegisterSystemClass(const WNDCLASSEXA& wc)
{
    return Register(wc, true);
}

} // namespace win32
