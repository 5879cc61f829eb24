// A million SendMessage calls to a window of the calling thread: the cost of the window
// system's own part of a message (handle look-up, thread check, procedure call).
#include "windows.h"

#include <benchmark/benchmark.h>
#include <future>
#include <thread>

namespace
{

LRESULT CALLBACK Counting(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER)
        return static_cast<LRESULT>(wParam + 1);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND BenchWindow()
{
    static HWND hwnd = []
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Counting;
        wc.lpszClassName = "SendMessageBench";
        RegisterClassA(&wc);
        // A message-only window: no display is needed to measure the messages.
        return CreateWindowExA(0, "SendMessageBench", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
    }();
    return hwnd;
}

void BM_SendMessageSameThreadMillion(benchmark::State& state)
{
    HWND hwnd = BenchWindow();
    for (auto _ : state)
    {
        WPARAM sum = 0;
        for (int i = 0; i < 1000000; ++i)
            sum = static_cast<WPARAM>(SendMessageA(hwnd, WM_USER, sum, 0));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_SendMessageSameThreadMillion)->Unit(benchmark::kMillisecond);

// Ten thousand sends to a window of another thread that waits in GetMessage: each one wakes
// that thread and waits for its answer.
void BM_SendMessageCrossThread10k(benchmark::State& state)
{
    std::promise<HWND> made;
    std::thread worker(
        [&made]
        {
            BenchWindow(); // registers the class on first use
            HWND h = CreateWindowExA(0, "SendMessageBench", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                     nullptr);
            made.set_value(h);
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
            DestroyWindow(h);
        });
    HWND hwnd = made.get_future().get();
    for (auto _ : state)
    {
        WPARAM sum = 0;
        for (int i = 0; i < 10000; ++i)
            sum = static_cast<WPARAM>(SendMessageA(hwnd, WM_USER, sum, 0));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    PostMessageA(hwnd, WM_QUIT, 0, 0);
    worker.join();
}
BENCHMARK(BM_SendMessageCrossThread10k)->Unit(benchmark::kMillisecond);

} // namespace
