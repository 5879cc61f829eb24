/*
 * Turns display events into window messages: pointer and focus events are handed on, while a key
 * event updates the asynchronous key state, may be taken by a hot key, and is otherwise posted to
 * the window that gets keys. The text a key-down typed waits in a mutex-guarded queue until
 * TranslateKey matches it by window, key, lParam and time and posts it as character messages.
 * RetargetKeyInput has to run before that and changes message and record together. Cursor changes
 * and pointer warps go the other way, to the display driver, once a flag says it is in use.
 */
#include "input.h"

#include "clock.h"
#include "inputstate.h"
#include "window.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace
{

// Set by the first display event or the first window shown, and not cleared by Reset. Until then
// CursorChanged and PointerWarped leave the driver alone.
std::atomic<bool> g_driverInUse{false};

// What each posted key-down typed, as the display said, until TranslateMessage asks for it.
struct KeyText
{
    // These four fields are the key TranslateKey searches by, so they must equal the posted
    // message's values exactly.
    HWND hwnd;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    std::string text;
    bool known; // the display told the text (an empty one types nothing)
};

struct KeyTexts
{
    std::mutex lock;
    std::deque<KeyText> texts;
};

// Allocated once and never deleted, so the queue and its mutex stay usable even while static
// objects are being destroyed at exit.
KeyTexts& Texts()
{
    static KeyTexts* t = new KeyTexts;
    return *t;
}

// Key-downs that nobody translates must not pile up.
constexpr size_t kMaxKeyTexts = 64;

// A generic modifier from the display stands for its left key.
UINT SidedKey(UINT vk, bool extended)
{
    switch (vk)
    {
    case VK_SHIFT:
        return VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return vk;
    }
}

bool Down(UINT vk)
{
    return win32::keyboard::IsAsyncKeyDown(vk);
}

// The modifiers held for a hot key: the keys we saw go down, and those the display reports (a
// key grabbed while another program has the keyboard comes without its modifiers' presses).
UINT HeldModifiers(uint32_t state)
{
    UINT m = 0;
    if (state & display::kAlt)
        m |= MOD_ALT;
    if (state & display::kControl)
        m |= MOD_CONTROL;
    if (state & display::kShift)
        m |= MOD_SHIFT;
    if (state & display::kWin)
        m |= MOD_WIN;
    if (Down(VK_MENU))
        m |= MOD_ALT;
    if (Down(VK_CONTROL))
        m |= MOD_CONTROL;
    if (Down(VK_SHIFT))
        m |= MOD_SHIFT;
    if (Down(VK_LWIN) || Down(VK_RWIN))
        m |= MOD_WIN;
    return m;
}

bool IsModifierKey(UINT generic)
{
    return generic == VK_SHIFT || generic == VK_CONTROL || generic == VK_MENU || generic == VK_LWIN ||
           generic == VK_RWIN;
}

// Decides what an empty text means. From a real display it is an answer, as for an arrow key that
// types nothing; from the headless one it means unknown, and TranslateKey works the characters out
// from the key state.
bool DisplayTellsText()
{
    // The headless display reports text only when a test gives it; a real one always does.
    return std::strcmp(display::GetDriver().Name(), "headless") != 0;
}

// An event time of zero counts as no time given and is replaced by the current clock.
DWORD EventTime(uint32_t time)
{
    return time ? time : static_cast<DWORD>(win32::ClockMs());
}

void PostChars(HWND hwnd, UINT message, const std::string& text, LPARAM lParam)
{
    // One message per byte, so a character of two bytes arrives as two messages. The unsigned type
    // keeps a byte such as 0xE9 at 233 instead of letting it sign-extend into a huge WPARAM.
    for (unsigned char c : text)
        PostMessageA(hwnd, message, c, lParam);
}

// Text typed without a key of its own keeps its place among the keys around it.
void PostTypedText(HWND hwnd, const std::string& text, DWORD time)
{
    // Posted through the input path with the event's time, unlike PostChars; the lParam of 1 is a
    // repeat count of one with no scan code.
    for (unsigned char c : text)
        win32::PostInputMessage(hwnd, WM_CHAR, c, 1, time, win32::pointer::Position());
}

void OnKey(const display::Event& e, bool down)
{
    if (!e.vk)
    {
        // A key without a code of its own still types its text.
        if (down && !e.text.empty())
        {
            // KeyTarget needs somewhere to report the missing focus, but typed text is posted as
            // WM_CHAR either way.
            bool system = false;
            if (HWND target = win32::focus::detail::KeyTarget(e.window, system))
                PostTypedText(target, e.text, EventTime(e.time));
        }
        return;
    }
    const UINT generic = win32::keyboard::GenericOf(e.vk & 0xFF);
    const UINT sided = SidedKey(e.vk & 0xFF, e.extended);
    // Must be read before the new state is stored, or every press would look like a repeat.
    const bool wasDown = Down(sided);
    win32::keyboard::SetAsyncKeyDown(sided, down);
    const bool repeat = down && (wasDown || e.repeat);
    // Modifiers are not offered as hot keys themselves. A press that a hot key takes ends here:
    // its state is recorded, but no message is posted and no text is kept.
    if (down && !IsModifierKey(generic) &&
        win32::hotkey::detail::KeyPressed(generic, HeldModifiers(e.state), repeat))
        return;
    bool noFocus = false;
    HWND target = win32::focus::detail::KeyTarget(e.window, noFocus);
    // With nobody to receive the key, the state stored above still stands, so later modifier
    // checks remain right.
    if (!target)
        return;
    const bool alt = Down(VK_MENU);
    // Both are read after the state change. When the last Alt key is released, alt is already
    // false, and the VK_MENU case below is what still makes it WM_SYSKEYUP. Alt with A gives
    // WM_SYSKEYDOWN; Ctrl, Alt and A together give WM_KEYDOWN.
    const bool control = Down(VK_CONTROL);
    // Alt makes keys system keys (not with Ctrl: that is AltGr), and so does F10; with no focus
    // window every key goes to the active window as a system key.
    const bool system = noFocus || (alt && !control) || generic == VK_F10 || (generic == VK_MENU && !control);
    const UINT scan = e.scan ? (e.scan & 0xFF) : win32::keyboard::ScanCodeOf(sided);
    const bool extended = e.extended || win32::keyboard::IsExtendedKey(sided);
    // The previous-state bit is the repeat flag for a press and always set for a release, since a
    // key going up was down before.
    const LPARAM lParam = win32::keyboard::MakeKeyLParam(1, scan, extended, alt, down ? repeat : true, !down);
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Taken once, so the stored record and the posted message carry the same time even when it
    // comes from the clock.
    const DWORD time = EventTime(e.time);
    if (down)
    {
        KeyTexts& t = Texts();
        std::lock_guard<std::mutex> guard(t.lock);
        // The record goes in before the message is posted; otherwise a thread reading the message
        // at once could translate it without finding its text.
        t.texts.push_back({target, generic, lParam, time, e.text, !e.text.empty() || DisplayTellsText()});
        // The 65th record pushes out the oldest, whose key-down, if translated later, gets its
        // characters from the key state instead.
        while (t.texts.size() > kMaxKeyTexts)
            t.texts.pop_front();
    }
    win32::PostInputMessage(target, message, generic, lParam, time, win32::pointer::Position());
}

void OnChar(const display::Event& e)
{
    if (e.text.empty())
        return;
    bool system = false;
    if (HWND target = win32::focus::detail::KeyTarget(e.window, system))
        PostTypedText(target, e.text, EventTime(e.time));
}

} // namespace

namespace win32::input
{

void HandleDisplayEvent(const display::Event& e)
{
    detail::SetDriverInUse();
    switch (e.kind)
    {
    case display::Event::Kind::MouseMove:
    case display::Event::Kind::ButtonDown:
    case display::Event::Kind::ButtonUp:
    case display::Event::Kind::Wheel:
    case display::Event::Kind::PointerLeave:
        win32::mouse::detail::HandlePointerEvent(e);
        break;
    case display::Event::Kind::KeyDown:
        OnKey(e, true);
        break;
    case display::Event::Kind::KeyUp:
        OnKey(e, false);
        break;
    case display::Event::Kind::Char:
        OnChar(e);
        break;
    case display::Event::Kind::FocusIn:
        win32::focus::detail::DisplayFocusIn(e.window);
        break;
    case display::Event::Kind::FocusOut:
        win32::focus::detail::DisplayFocusOut(e.window);
        break;
    default:
        break;
    }
}

// Brings the reading thread's key state up to the message just read, so GetKeyState follows the
// messages and may lag behind the asynchronous state.
void OnMessageRead(const MSG& msg)
{
    const bool key = msg.message >= WM_KEYDOWN && msg.message <= WM_SYSKEYUP;
    const bool mouse = (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
                       (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCXBUTTONDBLCLK);
    if (key || mouse)
        win32::keyboard::UpdateThreadKeyState(msg);
}

void RetargetKeyInput(MSG& msg)
{
    const bool key =
        (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSDEADCHAR) || msg.message == WM_UNICHAR;
    if (!key || !msg.hwnd)
        return;
    HWND focus = GetFocus();
    // Keys move only between windows under the same root, so input meant for one top-level window
    // never lands in another.
    if (!focus || focus == msg.hwnd || GetAncestor(focus, GA_ROOT) != GetAncestor(msg.hwnd, GA_ROOT))
        return;
    KeyTexts& t = Texts();
    std::lock_guard<std::mutex> guard(t.lock);
    // The waiting text has to follow the message to its new window, or TranslateKey would no
    // longer match it.
    for (KeyText& k : t.texts)
        if (k.hwnd == msg.hwnd && k.wParam == msg.wParam && k.lParam == msg.lParam && k.time == msg.time)
            k.hwnd = focus;
    msg.hwnd = focus;
}

void OnWindowDestroying(HWND hwnd)
{
    win32::focus::detail::WindowGone(hwnd, true);
    win32::mouse::detail::WindowGone(hwnd, true);
    win32::hotkey::detail::WindowGone(hwnd);
    KeyTexts& t = Texts();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto it = t.texts.begin(); it != t.texts.end();)
        it = it->hwnd == hwnd ? t.texts.erase(it) : it + 1;
}

// A hidden window loses its focus and mouse roles but keeps its hot keys and waiting key texts,
// which are dropped on destruction.
void OnWindowVisibilityChanged(HWND hwnd, bool visible)
{
    if (visible)
    {
        detail::SetDriverInUse();
        return;
    }
    win32::focus::detail::WindowGone(hwnd, false);
    win32::mouse::detail::WindowGone(hwnd, false);
}

bool TranslateKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    std::string text;
    // Stays false when no record matches, for example for a key-down the program posted itself.
    bool known = false;
    {
        KeyTexts& t = Texts();
        std::lock_guard<std::mutex> guard(t.lock);
        for (auto it = t.texts.begin(); it != t.texts.end(); ++it)
        {
            if (it->hwnd == msg.hwnd && it->wParam == msg.wParam && it->lParam == msg.lParam &&
                it->time == msg.time)
            {
                text = it->text;
                known = it->known;
                t.texts.erase(it);
                break;
            }
        }
    }
    if (!known)
    {
        // Bit 29 of a key message's lParam says whether Alt was down.
        const bool alt = (static_cast<DWORD>(msg.lParam) >> 29) & 1;
        // A negative GetKeyState result means the key is held; its lowest bit is the toggle, which
        // is what counts for Caps Lock and Num Lock.
        text = win32::keyboard::CharsForKey(static_cast<UINT>(msg.wParam) & 0xFF, GetKeyState(VK_SHIFT) < 0,
                                            GetKeyState(VK_CONTROL) < 0, alt, GetKeyState(VK_CAPITAL) & 1,
                                            GetKeyState(VK_NUMLOCK) & 1);
    }
    if (text.empty())
        return false;
    // The lock is already released here. The characters carry the key-down's own lParam, and a
    // system key-down yields WM_SYSCHAR.
    PostChars(msg.hwnd, msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, text, msg.lParam);
    return true;
}

void Reset()
{
    win32::mouse::Reset();
    win32::focus::Reset();
    win32::hotkey::Reset();
    win32::keyboard::ResetKeyStates();
    win32::pointer::Reset();
    KeyTexts& t = Texts();
    std::lock_guard<std::mutex> guard(t.lock);
    t.texts.clear();
}

} // namespace win32::input

namespace win32::input::detail
{

void CursorChanged()
{
    if (!DriverInUse())
        return;
    // A null id means there is no native window to set the cursor on, so nothing is sent.
    if (display::NativeId native = win32::mouse::detail::PointerNative())
        display::GetDriver().SetCursor(native, win32::VisibleCursorShape());
}

void PointerWarped(POINT pt)
{
    // The display moves its pointer and reports the move like a real one.
    if (DriverInUse())
        display::GetDriver().WarpPointer(pt.x, pt.y);
}

bool DriverInUse()
{
    return g_driverInUse.load();
}

void SetDriverInUse()
{
    g_driverInUse.store(true);
}

// Builds the mask from the asynchronous state, not the reading thread's: the left button held with
// Shift gives MK_LBUTTON | MK_SHIFT, which is 5.
WPARAM CurrentMouseKeyFlags()
{
    WPARAM mk = 0;
    const struct
    {
        UINT vk;
        WPARAM flag;
    } map[] = {{VK_LBUTTON, MK_LBUTTON},   {VK_RBUTTON, MK_RBUTTON},   {VK_MBUTTON, MK_MBUTTON},
               {VK_XBUTTON1, MK_XBUTTON1}, {VK_XBUTTON2, MK_XBUTTON2}, {VK_SHIFT, MK_SHIFT},
               {VK_CONTROL, MK_CONTROL}};
    for (const auto& m : map)
    {
        if (win32::keyboard::IsAsyncKeyDown(m.vk))
            mk |= m.flag;
    }
    return mk;
}

} // namespace win32::input::detail
