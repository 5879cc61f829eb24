/*
 * Backs the input tests with real windows whose procedure appends each message to one shared log
 * before answering it. A test injects input, pumps so that queued messages reach TestProc, then
 * reads the log with Take, which empties it, or Of, which leaves it alone. The log and the
 * per-window answers are function statics shared by the whole process, so both SetUp and TearDown
 * clear them.
 */
#include "InputTestSupport.h"

namespace inputtest
{

std::vector<Logged>& Log()
{
    static std::vector<Logged> log;
    return log;
}

std::map<HWND, Behaviour>& Behaviours()
{
    static std::map<HWND, Behaviour> b;
    return b;
}

namespace
{

LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({hwnd, msg, wParam, lParam});
    auto it = Behaviours().find(hwnd);
    // Null for a window with no entry, as during CreateWindowExA, when the test has no handle to
    // register answers under yet.
    const Behaviour* b = it == Behaviours().end() ? nullptr : &it->second;
    switch (msg)
    {
    case WM_NCHITTEST:
        if (b && b->hitTest)
            return b->hitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_MOUSEACTIVATE:
        // Zero means unset, which works because the MA_ values start at 1.
        if (b && b->mouseActivate)
            return b->mouseActivate;
        return MA_ACTIVATE;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, b ? b->cursor : IDC_ARROW));
        return TRUE;
    case WM_ACTIVATE:
        // What the default handling does: the window being activated takes the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hwnd);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_MOUSEWHEEL:
        return 0; // no moving, sizing, menus or wheel forwarding of the default handling
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterOnce()
{
    static bool done = false;
    if (done)
        return;
    // A window class lasts for the process, and registering the same name twice fails, so later
    // tests must skip this.
    done = true;
    for (const char* name : {kPlainClass, kDoubleClickClass})
    {
        WNDCLASSA wc{};
        // Compares pointers, not text: name is copied from the same constant, so equality holds.
        wc.style = name == kDoubleClickClass ? CS_DBLCLKS : 0;
        wc.lpfnWndProc = TestProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
}

} // namespace

void InputFixture::SetUp()
{
    display::SetEventClock([] { return win32::ClockMs(); });
    m_display = &display::UseHeadless();
    win32::input::Reset();
    RegisterOnce();
    Log().clear();
    Behaviours().clear();
}

void InputFixture::TearDown()
{
    // Newest first, so a child goes before the parent it was made with. IsWindow skips those the
    // test or a parent's destruction already removed.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
    {
        if (IsWindow(*it))
            DestroyWindow(*it);
    }
    Pump();
    win32::input::Reset();
    Log().clear();
    Behaviours().clear();
}

HWND InputFixture::Make(int x, int y, int w, int h, const char* cls, DWORD style, HWND parent, DWORD exStyle)
{
    HWND hwnd = CreateWindowExA(exStyle, cls, "input test", style, x, y, w, h, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(hwnd, nullptr);
    m_windows.push_back(hwnd);
    return hwnd;
}

void InputFixture::Pump()
{
    MSG msg;
    // The bound ends the loop even if handling messages keeps producing new ones.
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::vector<Logged> InputFixture::Take(const std::set<UINT>& kinds)
{
    std::vector<Logged> out;
    for (const Logged& l : Log())
    {
        if (kinds.empty() || kinds.count(l.msg))
            out.push_back(l);
    }
    Log().clear();
    return out;
}

std::vector<Logged> InputFixture::Of(HWND hwnd, UINT msg) const
{
    std::vector<Logged> out;
    for (const Logged& l : Log())
    {
        if (l.hwnd == hwnd && l.msg == msg)
            out.push_back(l);
    }
    return out;
}

void InputFixture::StartInactive()
{
    Pump();
    SetActiveWindow(nullptr);
    // Delivers what the deactivation queued, so that it is logged before the log is cleared.
    Pump();
    win32::focus::Reset();
    Log().clear();
}

} // namespace inputtest
