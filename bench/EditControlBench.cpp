// Typing 10,000 characters into a multi-line edit control on the headless display, one WM_CHAR
// at a time with the redraw each change brings: lines of 60 characters, or all on one line, in an
// edit that scrolls sideways or in one that wraps its lines at the width of the box. The
// counters give the time of the first and of the last thousand characters, which stay close when
// a keystroke costs the same however much text there is.
#include "Headless.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

constexpr int kChars = 10000;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void BM_EditType10k(benchmark::State& state)
{
    display::UseHeadless();
    static const bool registered = []
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "EditBenchHost";
        return RegisterClassA(&wc) != 0;
    }();
    if (!registered)
    {
        state.SkipWithError("no host class");
        return;
    }
    const int lineLength = static_cast<int>(state.range(0)); // 0: one line
    const DWORD sideways = state.range(1) ? 0 : ES_AUTOHSCROLL;
    double first = 0, last = 0;
    for (auto _ : state)
    {
        HWND host = CreateWindowExA(0, "EditBenchHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr,
                                    nullptr, nullptr, nullptr);
        HWND edit =
            CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | sideways,
                            10, 10, 400, 300, host, nullptr, nullptr, nullptr);
        SendMessageA(edit, EM_LIMITTEXT, 0, 0);
        SetFocus(edit);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kChars; ++i)
        {
            if (lineLength > 0 && i % lineLength == lineLength - 1)
                SendMessageA(edit, WM_CHAR, '\r', 1);
            else
                SendMessageA(edit, WM_CHAR, 'a' + i % 26, 1);
            if (i % 1000 == 999)
            {
                const auto now = std::chrono::steady_clock::now();
                const double ms = std::chrono::duration<double, std::milli>(now - start).count();
                if (i == 999)
                    first += ms;
                if (i == kChars - 1)
                    last += ms;
                start = now;
            }
        }
        if (SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0) < kChars)
            state.SkipWithError("characters were lost");
        DestroyWindow(host);
    }
    state.counters["first1000_ms"] = benchmark::Counter(first, benchmark::Counter::kAvgIterations);
    state.counters["last1000_ms"] = benchmark::Counter(last, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EditType10k)
    ->Args({60, 0})
    ->Args({0, 0})
    ->Args({60, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
