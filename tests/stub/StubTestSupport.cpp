/*
 * Gives tests a message-only window, a message pump with a deadline and a checked shell call. The
 * window procedure finds the handler of a window in a map shared under one lock; the constructor
 * enters it and the destructor takes it out. Messages from other threads reach a handler only
 * while the window's own thread serves them, as in the pump.
 */
#include "StubTestSupport.h"

#include <map>
#include <mutex>
#include <thread>

namespace stubtest
{
namespace
{
std::mutex g_lock;
std::map<HWND, Handler> g_handlers;

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The handler is copied out and runs without the lock: one that creates or destroys a
    // SinkWindow would otherwise block on the same mutex.
    Handler handler;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = g_handlers.find(hwnd);
        if (it != g_handlers.end())
            handler = it->second;
    }
    if (handler && msg >= WM_USER)
        return handler(msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
} // namespace

SinkWindow::SinkWindow(Handler handler)
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       WNDCLASSA wc{};
                       wc.lpfnWndProc = SinkProc;
                       wc.hInstance = GetModuleHandleA(nullptr);
                       wc.lpszClassName = "StubTestSink";
                       RegisterClassA(&wc);
                   });
    m_hwnd = CreateWindowExA(0, "StubTestSink", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    std::lock_guard<std::mutex> hold(g_lock);
    g_handlers[m_hwnd] = std::move(handler);
}

SinkWindow::~SinkWindow()
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // The entry goes first, so messages sent by DestroyWindow no longer find a handler.
        g_handlers.erase(m_hwnd);
    }
    DestroyWindow(m_hwnd);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        else
            // Not a wait of the platform: a test may have stopped its clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string Shell(const std::string& command, std::vector<int> allowed)
{
    int status = -1;
    const std::string out = testenv::RunCommand(command + " 2>&1", &status);
    bool ok = false;
    for (int a : allowed)
        ok = ok || status == a;
    EXPECT_TRUE(ok) << command << " -> " << status << "\n" << out;
    return out;
}

std::string Q(const std::string& path)
{
    std::string q = "'";
    // A quote inside the path closes the string, adds an escaped quote and reopens it: a'b becomes
    // 'a'\''b'.
    for (char c : path)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
} // namespace stubtest
