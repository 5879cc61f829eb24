// Menus from templates (the MENU and MENUEX layouts) and the system menu of a window.
#include "menu.h"

#include "error.h"
#include "menuimpl.h"
#include "resource.h"

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace
{

// Reads a template with every access checked against its size.
class Reader
{
  public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The bytes are copied rather than read through a cast pointer, since a field may start at an
    // odd address. On failure neither w nor the position changes.
    bool Word(WORD& w)
    {
        if (m_size - m_pos < 2 || m_pos > m_size)
            return false;
        std::memcpy(&w, m_data + m_pos, 2);
        m_pos += 2;
        return true;
    }
    bool Dword(DWORD& d)
    {
        if (m_size - m_pos < 4 || m_pos > m_size)
            return false;
        std::memcpy(&d, m_data + m_pos, 4);
        m_pos += 4;
        return true;
    }
    // A zero-terminated UTF-16 text, kept as UTF-8.
    bool Text(std::string& out)
    {
        // On a false return out keeps the part decoded so far, so callers must drop it.
        out.clear();
        for (;;)
        {
            WORD c;
            if (!Word(c))
                return false;
            if (c == 0)
                return true;
            uint32_t cp = c;
            if (c >= 0xD800 && c < 0xDC00)
            {
                // A high surrogate consumes the next unit whatever it is. D83D DE00 gives 0x10000
                // + (0x3D << 10) + 0x200 = 0x1F600, while a second unit that is no low surrogate
                // turns the pair into one U+FFFD.
                WORD lo;
                if (!Word(lo))
                    return false;
                cp = (lo >= 0xDC00 && lo < 0xE000) ? 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00) : 0xFFFD;
            }
            if (cp < 0x80)
                out += static_cast<char>(cp);
            else if (cp < 0x800)
            {
                // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
                out += static_cast<char>(0xC0 | (cp >> 6));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            }
            else if (cp < 0x10000)
            {
                // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
                out += static_cast<char>(0xE0 | (cp >> 12));
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            }
            else
            {
                // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
                out += static_cast<char>(0xF0 | (cp >> 18));
                out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
    }
    bool Skip(size_t n)
    {
        // The position is compared first because the unsigned subtraction would wrap if it lay
        // past the end. Comparing n with what is left also avoids an overflow in m_pos + n.
        if (m_pos > m_size || m_size - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    // Alignment counts from the start of the template, not from the memory address. At position 6
    // it skips (4 - 2) % 4 = 2 bytes; at 8 the outer % 4 turns 4 into 0.
    bool AlignDword() { return Skip((4 - m_pos % 4) % 4); }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Bounds the recursion, whose depth is set by the template's data. The top level is 0, so levels 0
// to 16 are read and a popup at level 17 fails the whole load.
constexpr int kMaxDepth = 16;

// Appends items to menu until one carries MF_END. A popup's items follow its text directly, so the
// recursive call consumes them up to their own MF_END and the loop goes on with the popup's next
// sibling. On false, menu may hold some items already; the caller destroys it.
bool ReadPlain(Reader& r, HMENU menu, int depth)
{
    if (depth > kMaxDepth)
        return false;
    for (;;)
    {
        WORD flags;
        if (!r.Word(flags))
            return false;
        std::string text;
        HMENU sub = nullptr;
        WORD id = 0;
        // A popup item has no id word in this layout, so reading one here would take the first
        // character of its text.
        if (flags & MF_POPUP)
        {
            if (!r.Text(text))
                return false;
            sub = CreatePopupMenu();
            if (!ReadPlain(r, sub, depth + 1))
            {
                // The submenu is not attached to its parent yet, so destroying the parent would
                // not reach it.
                DestroyMenu(sub);
                return false;
            }
        }
        else if (!r.Word(id) || !r.Text(text))
            return false;
        // MF_END only marks the last item in the template and must not reach the menu. MF_POPUP is
        // put back below together with the submenu handle.
        UINT add = flags & ~(MF_END | MF_POPUP);
        // An empty normal item with id 0 is how the template writes a separator.
        if (!sub && id == 0 && text.empty())
            add |= MF_SEPARATOR;
        const BOOL ok = sub ? AppendMenuA(menu, add | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str())
                            : AppendMenuA(menu, add, id, text.c_str());
        if (!ok)
            return false;
        // Tested after the append, because the item with the end mark is itself part of the menu.
        if (flags & MF_END)
            return true;
    }
}

// Same contract as ReadPlain, for items with wider fields that each start on a DWORD boundary. Bit
// 0x01 of resInfo announces a nested list and bit 0x80 the last item of the current one.
bool ReadExtended(Reader& r, HMENU menu, int depth)
{
    if (depth > kMaxDepth)
        return false;
    for (;;)
    {
        DWORD type, state, id;
        WORD resInfo;
        std::string text;
        // The short-circuit chain reads the fields in the order they are stored, so its terms
        // cannot be rearranged.
        if (!r.AlignDword() || !r.Dword(type) || !r.Dword(state) || !r.Dword(id) || !r.Word(resInfo) ||
            !r.Text(text))
            return false;
        MENUITEMINFOA mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
        mii.fType = type;
        mii.fState = state;
        mii.wID = id;
        // The text of the other kinds is still read, to move past it, but not handed on.
        if (!(type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)))
        {
            mii.fMask |= MIIM_STRING;
            mii.dwTypeData = text.data();
        }
        HMENU sub = nullptr;
        if (resInfo & 0x01)
        {
            // The help id stands between the text and the nested items. It is read only to reach
            // them and its value is dropped.
            DWORD helpId;
            if (!r.AlignDword() || !r.Dword(helpId))
                return false;
            sub = CreatePopupMenu();
            if (!ReadExtended(r, sub, depth + 1))
            {
                DestroyMenu(sub);
                return false;
            }
            mii.fMask |= MIIM_SUBMENU;
            mii.hSubMenu = sub;
        }
        // Position -1 with TRUE (by position) appends at the end. The submenu belongs to this
        // function until the insert succeeds, hence the cleanup on failure.
        if (!InsertMenuItemA(menu, static_cast<UINT>(-1), TRUE, &mii))
        {
            if (sub)
                DestroyMenu(sub);
            return false;
        }
        if (resInfo & 0x80)
            return true;
    }
}

} // namespace

namespace win32
{

HMENU LoadMenuFromBytes(const void* data, std::size_t size)
{
    if (!data)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Reader r(static_cast<const uint8_t*>(data), size);
    WORD version, offset;
    if (!r.Word(version) || !r.Word(offset))
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // Created before the layout is known, so each failure from here on goes through the common
    // cleanup below.
    HMENU menu = CreateMenu();
    bool ok = false;
    // The offset counts from the end of the two header words. In version 1 it must cover at least
    // the 4-byte help id there: offset 4 puts the first item at byte 2 + 2 + 4 = 8. Another
    // version leaves ok false.
    if (version == 0 && r.Skip(offset))
        ok = ReadPlain(r, menu, 0);
    else if (version == 1 && offset >= 4 && r.Skip(offset))
        ok = ReadExtended(r, menu, 0);
    if (!ok)
    {
        DestroyMenu(menu);
        // Set after DestroyMenu, so that nothing done there can replace the code the caller sees.
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return menu;
}

} // namespace win32

HMENU LoadMenuIndirectA(const void* lpMenuTemplate)
{
    // The caller's own memory, of a size it does not say: read it as far as it is well formed.
    return win32::LoadMenuFromBytes(lpMenuTemplate, SIZE_MAX / 2);
}

HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName)
{
    HRSRC res = FindResourceA(hInstance, lpMenuName, RT_MENU);
    if (!res)
        return nullptr;
    // A null pointer from LockResource is caught by the check in LoadMenuFromBytes, which reports
    // ERROR_INVALID_PARAMETER.
    const void* bytes = LockResource(LoadResource(hInstance, res));
    return win32::LoadMenuFromBytes(bytes, SizeofResource(hInstance, res));
}

namespace
{
// Guards g_systemMenus. It is not recursive and is held while menus are made and destroyed, so
// code reached from there must not call GetSystemMenu.
std::mutex g_systemLock;
std::map<HWND, HMENU> g_systemMenus;

HMENU MakeSystemMenu()
{
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    // FALSE makes SC_CLOSE a command id rather than a position.
    SetMenuDefaultItem(m, SC_CLOSE, FALSE);
    win32::menus::With(m, [](win32::menus::Menu& menu) { menu.system = true; });
    return m;
}
} // namespace

// Menus are made on first request and kept per window, so repeated calls return the same handle
// and the caller's changes to it last until a revert.
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert)
{
    if (!IsWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::lock_guard g(g_systemLock);
    auto it = g_systemMenus.find(hWnd);
    // The menu may have been destroyed through its handle elsewhere. The dead entry is dropped and
    // the iterator reset, since erase invalidates it and the code below tests it again.
    if (it != g_systemMenus.end() && !IsMenu(it->second))
    {
        g_systemMenus.erase(it);
        it = g_systemMenus.end();
    }
    // Reverting only discards the menu and returns null; the next call with bRevert false builds a
    // fresh one.
    if (bRevert)
    {
        if (it != g_systemMenus.end())
        {
            DestroyMenu(it->second);
            g_systemMenus.erase(it);
        }
        return nullptr;
    }
    if (it != g_systemMenus.end())
        return it->second;
    HMENU m = MakeSystemMenu();
    g_systemMenus[hWnd] = m;
    return m;
}
