/*
 * Keeps one shared list of the messages that reach the test windows and lets a test answer them
 * window by window. The window procedure records first, then asks the window's handler, and passes
 * to DefWindowProcA what no handler answers. One mutex guards both the list and the handlers, and
 * readers get copies. The fixture's setup registers the classes before a test makes windows, and
 * its teardown empties both containers.
 */
#include "WindowTestSupport.h"

#include <mutex>

namespace wndtest
{

namespace
{

std::mutex g_lock;
std::vector<Record> g_records;
std::map<HWND, Handler> g_handlers;

LRESULT CALLBACK RecordProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The handler is copied out and runs after the lock is released. It may call Records or
    // SetHandler, or send a message that re-enters this procedure; std::mutex is not recursive, so
    // holding it here would deadlock.
    Handler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_records.push_back({hwnd, msg, wParam, lParam});
        auto it = g_handlers.find(hwnd);
        if (it != g_handlers.end())
            handler = it->second;
    }
    if (handler)
        if (std::optional<LRESULT> r = handler(hwnd, msg, wParam, lParam))
            return *r;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kRecordClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
    // The second class reuses the structure, so procedure, instance and cursor carry over from the
    // first.
    wc.style = CS_DBLCLKS;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWhiteClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
}

} // namespace

std::vector<Record> Records()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_records;
}

void ClearRecords()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_records.clear();
}

void SetHandler(HWND hwnd, Handler handler)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_handlers[hwnd] = std::move(handler);
}

void WindowFixture::SetUp()
{
    display::SetEventClock([] { return win32::ClockMs(); });
    m_display = &display::UseHeadless();
    win32::input::Reset();
    RegisterOnce();
    ClearRecords();
}

void WindowFixture::TearDown()
{
    // Newest first, so children made after their parent go before it. IsWindow skips those that
    // are already gone.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        if (IsWindow(*it))
            DestroyWindow(*it);
    // Leftover messages are dispatched while the handlers still exist; the records they add are
    // cleared below.
    Pump();
    win32::input::Reset();
    std::lock_guard<std::mutex> guard(g_lock);
    g_records.clear();
    g_handlers.clear();
}

HWND WindowFixture::Make(int x, int y, int w, int h, DWORD style, HWND parent, const char* cls, DWORD exStyle)
{
    HWND hwnd = CreateWindowExA(exStyle, cls, "window test", style, x, y, w, h, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(hwnd, nullptr);
    m_windows.push_back(hwnd);
    return hwnd;
}

void WindowFixture::Pump()
{
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::vector<Record> WindowFixture::Of(HWND hwnd, const std::set<UINT>& kinds) const
{
    std::vector<Record> out;
    for (const Record& r : Records())
        if ((!hwnd || r.hwnd == hwnd) && (kinds.empty() || kinds.count(r.msg)))
            out.push_back(r);
    return out;
}

std::vector<UINT> WindowFixture::Numbers(HWND hwnd, const std::set<UINT>& kinds) const
{
    std::vector<UINT> out;
    for (const Record& r : Of(hwnd, kinds))
        out.push_back(r.msg);
    return out;
}

uint32_t PixelAt(const raster::Surface& s, int x, int y)
{
    if (s.IsEmpty() || x < 0 || y < 0 || x >= s.width || y >= s.height)
        return 0xFF000000u;
    return s.Row(y)[x] & 0x00FFFFFFu;
}

} // namespace wndtest
