/*
 * Keeps two tables of key and button states and translates between virtual keys, scan codes,
 * lParam bits and typed characters. One table is shared by all threads and changes at once through
 * SetAsyncKeyDown. The other belongs to each thread and follows the messages given to
 * UpdateThreadKeyState, so GetKeyState can lag behind GetAsyncKeyState. Key changes in both go
 * through ApplyKey, which keeps left, right and generic modifiers in step. CharsForKey works only
 * from the states passed to it, not from either table.
 */
#include "keyboard.h"

#include "error.h"

#include <array>
#include <atomic>
#include <cstring>

namespace
{

using win32::keyboard::GenericOf;

enum : BYTE
{
    kDown = 0x80,
    kToggled = 0x01
};

// The system's state: bit 7 down, bit 0 toggled; and whether each key went down since the last
// GetAsyncKeyState asked for it.
std::array<std::atomic<BYTE>, 256> g_async{};
std::array<std::atomic<bool>, 256> g_pressedSince{};

// Each thread's state as of the last input message it took.
thread_local std::array<BYTE, 256> t_state{};

bool IsToggleKey(UINT vk)
{
    return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL;
}

// One key of the layout. The extended flag tells apart keys that send the same code: 0x1D is the
// left Ctrl without it and the right Ctrl with it.
struct ScanEntry
{
    BYTE vk;
    BYTE scan;
    bool extended;
};

// Set 1 scan codes of the US layout. Where two keys share a code, the first entry is the one
// MapVirtualKey gives back for it.
const ScanEntry kScanCodes[] = {
    {VK_ESCAPE, 0x01, false},     {'1', 0x02, false},         {'2', 0x03, false},
    {'3', 0x04, false},           {'4', 0x05, false},         {'5', 0x06, false},
    {'6', 0x07, false},           {'7', 0x08, false},         {'8', 0x09, false},
    {'9', 0x0A, false},           {'0', 0x0B, false},         {VK_OEM_MINUS, 0x0C, false},
    {VK_OEM_PLUS, 0x0D, false},   {VK_BACK, 0x0E, false},     {VK_TAB, 0x0F, false},
    {'Q', 0x10, false},           {'W', 0x11, false},         {'E', 0x12, false},
    {'R', 0x13, false},           {'T', 0x14, false},         {'Y', 0x15, false},
    {'U', 0x16, false},           {'I', 0x17, false},         {'O', 0x18, false},
    {'P', 0x19, false},           {VK_OEM_4, 0x1A, false},    {VK_OEM_6, 0x1B, false},
    {VK_RETURN, 0x1C, false},     {VK_CONTROL, 0x1D, false},  {VK_LCONTROL, 0x1D, false},
    {VK_RCONTROL, 0x1D, true},    {'A', 0x1E, false},         {'S', 0x1F, false},
    {'D', 0x20, false},           {'F', 0x21, false},         {'G', 0x22, false},
    {'H', 0x23, false},           {'J', 0x24, false},         {'K', 0x25, false},
    {'L', 0x26, false},           {VK_OEM_1, 0x27, false},    {VK_OEM_7, 0x28, false},
    {VK_OEM_3, 0x29, false},      {VK_SHIFT, 0x2A, false},    {VK_LSHIFT, 0x2A, false},
    {VK_OEM_5, 0x2B, false},      {'Z', 0x2C, false},         {'X', 0x2D, false},
    {'C', 0x2E, false},           {'V', 0x2F, false},         {'B', 0x30, false},
    {'N', 0x31, false},           {'M', 0x32, false},         {VK_OEM_COMMA, 0x33, false},
    {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false},    {VK_DIVIDE, 0x35, true},
    {VK_RSHIFT, 0x36, false},     {VK_MULTIPLY, 0x37, false}, {VK_SNAPSHOT, 0x37, true},
    {VK_MENU, 0x38, false},       {VK_LMENU, 0x38, false},    {VK_RMENU, 0x38, true},
    {VK_SPACE, 0x39, false},      {VK_CAPITAL, 0x3A, false},  {VK_F1, 0x3B, false},
    {VK_F2, 0x3C, false},         {VK_F3, 0x3D, false},       {VK_F4, 0x3E, false},
    {VK_F5, 0x3F, false},         {VK_F6, 0x40, false},       {VK_F7, 0x41, false},
    {VK_F8, 0x42, false},         {VK_F9, 0x43, false},       {VK_F10, 0x44, false},
    {VK_NUMLOCK, 0x45, true},     {VK_PAUSE, 0x45, false},    {VK_SCROLL, 0x46, false},
    {VK_HOME, 0x47, true},        {VK_NUMPAD7, 0x47, false},  {VK_UP, 0x48, true},
    {VK_NUMPAD8, 0x48, false},    {VK_PRIOR, 0x49, true},     {VK_NUMPAD9, 0x49, false},
    {VK_SUBTRACT, 0x4A, false},   {VK_LEFT, 0x4B, true},      {VK_NUMPAD4, 0x4B, false},
    {VK_CLEAR, 0x4C, false},      {VK_NUMPAD5, 0x4C, false},  {VK_RIGHT, 0x4D, true},
    {VK_NUMPAD6, 0x4D, false},    {VK_ADD, 0x4E, false},      {VK_END, 0x4F, true},
    {VK_NUMPAD1, 0x4F, false},    {VK_DOWN, 0x50, true},      {VK_NUMPAD2, 0x50, false},
    {VK_NEXT, 0x51, true},        {VK_NUMPAD3, 0x51, false},  {VK_INSERT, 0x52, true},
    {VK_NUMPAD0, 0x52, false},    {VK_DELETE, 0x53, true},    {VK_DECIMAL, 0x53, false},
    {VK_OEM_102, 0x56, false},    {VK_F11, 0x57, false},      {VK_F12, 0x58, false},
    {VK_LWIN, 0x5B, true},        {VK_RWIN, 0x5C, true},      {VK_APPS, 0x5D, true},
};

const ScanEntry* FindByVk(UINT vk)
{
    for (const ScanEntry& e : kScanCodes)
    {
        if (e.vk == vk)
            return &e;
    }
    return nullptr;
}

// Sets a key in a state table; a left or right key also sets its generic key, which stays down
// while either side is.
template <typename Get, typename Set> void ApplyKey(UINT vk, bool down, Get get, Set set)
{
    vk &= 0xFF;
    BYTE v = get(vk);
    // A toggle flips only when the key goes from up to down, so auto-repeat leaves it alone. Caps
    // Lock at 0x00 goes to 0x81 on the press, stays there on repeats and is 0x01 after the
    // release; the next press and release give 0x80 and 0x00.
    if (down && !(v & kDown) && IsToggleKey(vk))
        v ^= kToggled;
    v = down ? (v | kDown) : (v & ~kDown);
    set(vk, v);
    // The side was stored above, so the reads below see its new value. A generic key passed in
    // changes only its own entry.
    const UINT generic = GenericOf(vk);
    if (generic != vk)
    {
        UINT left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        // The right key's code is the left's plus one, 0xA0 and 0xA1 for Shift. With both held,
        // releasing one leaves VK_SHIFT down.
        const bool anyDown = (get(left) & kDown) || (get(left + 1) & kDown);
        BYTE g = get(generic);
        set(generic, anyDown ? (g | kDown) : (g & ~kDown));
    }
}

// The side of a generic modifier from the message's scan code and extended flag.
UINT SidedKey(UINT vk, LPARAM lParam)
{
    const UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
    const bool extended = (static_cast<UINT>(lParam) >> 24) & 1;
    switch (vk)
    {
    case VK_SHIFT:
        // Right Shift is not an extended key, so only its scan code 0x36 tells it from the left
        // one; Ctrl and Alt differ by the flag.
        return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return vk;
    }
}

void SetThreadKey(UINT vk, bool down)
{
    ApplyKey(
        vk, down, [](UINT k) { return t_state[k]; }, [](UINT k, BYTE v) { t_state[k] = v; });
}

} // namespace

SHORT GetKeyState(int nVirtKey)
{
    const BYTE v = t_state[static_cast<UINT>(nVirtKey) & 0xFF];
    // The down bit is widened to 0xFF80 so that the result is negative as a SHORT: a state of 0x81
    // (down and toggled on) gives 0xFF81, which is -127.
    return static_cast<SHORT>(((v & kDown) ? 0xFF80 : 0) | (v & kToggled));
}

SHORT GetAsyncKeyState(int vKey)
{
    const UINT vk = static_cast<UINT>(vKey) & 0xFF;
    const bool down = g_async[vk].load() & kDown;
    // Read and cleared in one atomic step, so two threads asking at once cannot both get the same
    // press.
    const bool pressed = g_pressedSince[vk].exchange(false);
    return static_cast<SHORT>((down ? 0x8000 : 0) | (pressed ? 1 : 0));
}

BOOL GetKeyboardState(BYTE* lpKeyState)
{
    if (!lpKeyState)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(lpKeyState, t_state.data(), t_state.size());
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* lpKeyState)
{
    if (!lpKeyState)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(t_state.data(), lpKeyState, t_state.size());
    return TRUE;
}

UINT MapVirtualKeyA(UINT uCode, UINT uMapType)
{
    switch (uMapType)
    {
    case MAPVK_VK_TO_VSC:
        return win32::keyboard::ScanCodeOf(uCode);
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX:
        for (const ScanEntry& e : kScanCodes)
        {
            // The first pass skips extended keys, so 0x47 gives VK_NUMPAD7 although VK_HOME stands
            // before it in the table. A code above 0xFF matches no entry in either pass and gives
            // 0.
            if (e.scan != uCode || e.extended)
                continue;
            // The plain form gives the generic modifier, the _EX form the left one.
            if (uMapType == MAPVK_VSC_TO_VK)
                return GenericOf(e.vk);
            // For 0x2A this skips VK_SHIFT and goes on to VK_LSHIFT; 0x36 has only the right key's
            // entry and gives VK_RSHIFT.
            if (e.vk == VK_SHIFT || e.vk == VK_CONTROL || e.vk == VK_MENU)
                continue;
            return e.vk;
        }
        // The extended keys that share a code with the number pad answer for it.
        for (const ScanEntry& e : kScanCodes)
        {
            if (e.scan == uCode)
                return e.vk;
        }
        return 0;
    case MAPVK_VK_TO_CHAR:
    {
        if (uCode >= 'A' && uCode <= 'Z')
            return uCode;
        // Num Lock is passed as on, so that VK_NUMPAD5 gives '5' instead of nothing.
        const std::string s = win32::keyboard::CharsForKey(uCode, false, false, false, false, true);
        return s.size() == 1 ? static_cast<BYTE>(s[0]) : 0;
    }
    default:
        return 0;
    }
}

namespace win32::keyboard
{

UINT GenericOf(UINT vk)
{
    switch (vk)
    {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

void SetAsyncKeyDown(UINT vk, bool down)
{
    // Must run before ApplyKey, which sets the down bit tested here. Repeats find the key already
    // down and do not count as a new press.
    if (down && !(g_async[vk & 0xFF].load() & kDown))
        g_pressedSince[vk & 0xFF] = true;
    ApplyKey(
        vk, down, [](UINT k) { return g_async[k].load(); }, [](UINT k, BYTE v) { g_async[k].store(v); });
}

bool IsAsyncKeyDown(UINT vk)
{
    return g_async[vk & 0xFF].load() & kDown;
}

void ResetKeyStates()
{
    for (auto& v : g_async)
        v.store(0);
    for (auto& v : g_pressedSince)
        v.store(false);
    // Clears the calling thread's table; those of other threads cannot be reached from here.
    t_state.fill(0);
}

void UpdateThreadKeyState(const MSG& msg)
{
    switch (msg.message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    {
        const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        // A generic modifier is stored by its side, and ApplyKey derives the generic entry from
        // it. A WM_KEYUP of VK_SHIFT with scan code 0x36 clears VK_RSHIFT, and VK_SHIFT stays down
        // if the left key is held.
        SetThreadKey(SidedKey(static_cast<UINT>(msg.wParam) & 0xFF, msg.lParam), down);
        return;
    }
    default:
        break;
    }
    // Mouse messages: the button of the message, and for client messages the states their
    // wParam carries.
    UINT button = 0;
    bool down = false;
    switch (msg.message)
    {
    // The second press of a double click arrives as the DBLCLK message in place of a DOWN one, so
    // it counts as a press.
    case 0x0201: // WM_LBUTTONDOWN
    case 0x0203: // WM_LBUTTONDBLCLK
    case 0x00A1: // WM_NCLBUTTONDOWN
    case 0x00A3: // WM_NCLBUTTONDBLCLK
        button = VK_LBUTTON, down = true;
        break;
    case 0x0202: // WM_LBUTTONUP
    case 0x00A2: // WM_NCLBUTTONUP
        button = VK_LBUTTON;
        break;
    case 0x0204: // WM_RBUTTONDOWN
    case 0x0206: // WM_RBUTTONDBLCLK
    case 0x00A4: // WM_NCRBUTTONDOWN
    case 0x00A6: // WM_NCRBUTTONDBLCLK
        button = VK_RBUTTON, down = true;
        break;
    case 0x0205: // WM_RBUTTONUP
    case 0x00A5: // WM_NCRBUTTONUP
        button = VK_RBUTTON;
        break;
    case 0x0207: // WM_MBUTTONDOWN
    case 0x0209: // WM_MBUTTONDBLCLK
    case 0x00A7: // WM_NCMBUTTONDOWN
    case 0x00A9: // WM_NCMBUTTONDBLCLK
        button = VK_MBUTTON, down = true;
        break;
    case 0x0208: // WM_MBUTTONUP
    case 0x00A8: // WM_NCMBUTTONUP
        button = VK_MBUTTON;
        break;
    case 0x020B: // WM_XBUTTONDOWN
    case 0x020D: // WM_XBUTTONDBLCLK
    case 0x00AB: // WM_NCXBUTTONDOWN
    case 0x00AD: // WM_NCXBUTTONDBLCLK
        button = HIWORD(msg.wParam) == 2 ? VK_XBUTTON2 : VK_XBUTTON1, down = true;
        break;
    case 0x020C: // WM_XBUTTONUP
    case 0x00AC: // WM_NCXBUTTONUP
        button = HIWORD(msg.wParam) == 2 ? VK_XBUTTON2 : VK_XBUTTON1;
        break;
    default:
        break;
    }
    // Non-client messages are kept out, as their wParam holds a hit-test code where client ones
    // have the MK_ flags.
    const bool client = msg.message >= 0x0200 && msg.message <= 0x020D;
    if (client)
    {
        // MK_LBUTTON 1, MK_RBUTTON 2, MK_SHIFT 4, MK_CONTROL 8, MK_MBUTTON 0x10, MK_XBUTTON1/2.
        const UINT mk = LOWORD(msg.wParam);
        const struct
        {
            UINT flag, vk;
        } map[] = {{0x0001, VK_LBUTTON},
                   {0x0002, VK_RBUTTON},
                   {0x0010, VK_MBUTTON},
                   {0x0020, VK_XBUTTON1},
                   {0x0040, VK_XBUTTON2}};
        for (const auto& m : map)
        {
            // The message's own button is left to the last step, which goes by the message and not
            // by the flags. A WM_MOUSEMOVE has none, so with wParam 0x0001 it sets the left button
            // down and the other four up.
            if (m.vk != button)
                SetThreadKey(m.vk, mk & m.flag);
        }
        // The side of a modifier is not in the message: a side the thread knows stays down.
        const struct
        {
            UINT flag, generic, left;
        } mods[] = {{0x0004, VK_SHIFT, VK_LSHIFT}, {0x0008, VK_CONTROL, VK_LCONTROL}};
        for (const auto& m : mods)
        {
            // Without the flag both sides go up. With it and no side known as down, the left is
            // assumed: 0x0004 then sets VK_LSHIFT and through it VK_SHIFT. No MK_ flag tells of
            // Alt, so its state is left alone.
            if (!(mk & m.flag))
                SetThreadKey(m.left, false), SetThreadKey(m.left + 1, false);
            else if (!(t_state[m.generic] & kDown))
                SetThreadKey(m.left, true);
        }
    }
    // Still zero for a move or the wheel, and for messages that are not about the mouse.
    if (button)
        SetThreadKey(button, down);
}

UINT ScanCodeOf(UINT vk)
{
    const ScanEntry* e = FindByVk(vk);
    return e ? e->scan : 0;
}

bool IsExtendedKey(UINT vk)
{
    const ScanEntry* e = FindByVk(vk);
    return e && e->extended;
}

// Packs the fields with the repeat count cut to 16 bits and the scan code to 8. The release of the
// right arrow (repeat 1, scan 0x4D, extended, was down, up) gives 0xC14D0001.
LPARAM MakeKeyLParam(UINT repeat, UINT scan, bool extended, bool altDown, bool wasDown, bool up)
{
    DWORD l = (repeat & 0xFFFF) | ((scan & 0xFF) << 16);
    if (extended)
        l |= 1u << 24;
    if (altDown)
        l |= 1u << 29;
    if (wasDown)
        l |= 1u << 30;
    if (up)
        l |= 1u << 31;
    // lParam is the 32-bit value, not sign-extended, as the messages' users read its bits.
    return static_cast<LPARAM>(l);
}

// Alt alone does not change the text, and Caps Lock matters only for letters.
std::string CharsForKey(UINT vk, bool shift, bool control, bool alt, bool capsLock, bool numLock)
{
    // Ctrl with Alt is AltGr, which types nothing in the US layout.
    if (control && alt)
        return {};
    if (vk >= 'A' && vk <= 'Z')
    {
        // Numbers the letters from 1, so Ctrl with C gives 0x03 and Ctrl with Z 0x1A, whatever
        // Shift and Caps Lock are.
        if (control)
            return std::string(1, static_cast<char>(vk - 'A' + 1));
        // Shift and Caps Lock cancel each other: with both on the letter is small.
        const bool upper = shift != capsLock;
        return std::string(1, static_cast<char>(upper ? vk : vk - 'A' + 'a'));
    }
    if (vk >= '0' && vk <= '9')
    {
        if (control)
            return {};
        static const char kShifted[] = ")!@#$%^&*(";
        return std::string(1, shift ? kShifted[vk - '0'] : static_cast<char>(vk));
    }
    // With Num Lock off the pad's digit keys type nothing; with it on, VK_NUMPAD7 (0x67) gives '0'
    // + 7, which is '7'.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return numLock && !control ? std::string(1, static_cast<char>('0' + vk - VK_NUMPAD0)) : std::string();
    // What a key types alone, with Shift and with Ctrl; a ctrl of 0 means that it types nothing
    // while Ctrl is held.
    struct Punct
    {
        UINT vk;
        char plain, shifted, ctrl;
    };
    static const Punct kPunct[] = {
        {VK_OEM_1, ';', ':', 0},       {VK_OEM_PLUS, '=', '+', 0},    {VK_OEM_COMMA, ',', '<', 0},
        {VK_OEM_MINUS, '-', '_', 0},   {VK_OEM_PERIOD, '.', '>', 0},  {VK_OEM_2, '/', '?', 0},
        {VK_OEM_3, '`', '~', 0},       {VK_OEM_4, '[', '{', 0x1B},    {VK_OEM_5, '\\', '|', 0x1C},
        {VK_OEM_6, ']', '}', 0x1D},    {VK_OEM_7, '\'', '"', 0},      {VK_OEM_102, '\\', '|', 0x1C},
        {VK_MULTIPLY, '*', '*', 0},    {VK_ADD, '+', '+', 0},         {VK_SUBTRACT, '-', '-', 0},
        {VK_DIVIDE, '/', '/', 0},      {VK_SPACE, ' ', ' ', ' '},     {VK_TAB, '\t', '\t', 0},
        {VK_ESCAPE, 0x1B, 0x1B, 0x1B}, {VK_RETURN, '\r', '\r', '\n'}, {VK_BACK, 0x08, 0x08, 0x7F},
        {VK_CANCEL, 0x03, 0x03, 0x03},
    };
    for (const Punct& p : kPunct)
    {
        if (p.vk != vk)
            continue;
        if (control)
            return p.ctrl ? std::string(1, p.ctrl) : std::string();
        return std::string(1, shift ? p.shifted : p.plain);
    }
    // Kept out of the table because it depends on Num Lock, which the entries cannot express.
    if (vk == VK_DECIMAL)
        return numLock && !control ? std::string(".") : std::string();
    return {};
}

} // namespace win32::keyboard
