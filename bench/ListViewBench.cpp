// The list view on the headless display: filling a report with 100,000 items of three columns and
// painting it, with stored texts and with texts on request; and scrolling a report of 10,000 items whose
// texts the parent supplies, a page at a time, painted after each step.
#include "Headless.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY)
    {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm->code == LVN_GETDISPINFOA)
        {
            auto* di = reinterpret_cast<NMLVDISPINFOA*>(nm);
            if ((di->item.mask & LVIF_TEXT) && di->item.pszText && di->item.cchTextMax > 0)
                std::snprintf(di->item.pszText, size_t(di->item.cchTextMax), "Item %d.%d", di->item.iItem,
                              di->item.iSubItem);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeParent()
{
    display::UseHeadless();
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ListViewBenchParent";
        RegisterClassA(&wc);
        registered = true;
    }
    return CreateWindowExA(0, "ListViewBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                           nullptr, nullptr, nullptr);
}

HWND MakeReport(HWND parent)
{
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                                0, 0, 640, 480, parent, nullptr, nullptr, nullptr);
    const char* titles[] = {"Name", "Size", "Type"};
    for (int c = 0; c < 3; ++c)
    {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<char*>(titles[c]);
        col.cx = 160;
        SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(c), reinterpret_cast<LPARAM>(&col));
    }
    return list;
}

void Drain()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

// 100,000 items with stored texts in three columns, then the first paint. The texts are made
// once beforehand: the figure is the list's, not the formatting's.
void BM_ListViewFillAndPaint100k(benchmark::State& state)
{
    HWND parent = MakeParent();
    std::vector<std::string> names(100000);
    std::vector<std::string> sizes(100000);
    char text[32];
    for (int i = 0; i < 100000; ++i)
    {
        std::snprintf(text, sizeof text, "picture%06d.jpg", i);
        names[size_t(i)] = text;
        std::snprintf(text, sizeof text, "%d KB", i % 4096);
        sizes[size_t(i)] = text;
    }
    for (auto _ : state)
    {
        HWND list = MakeReport(parent);
        SendMessageA(list, LVM_SETITEMCOUNT, 100000, 0);
        for (int i = 0; i < 100000; ++i)
        {
            LVITEMA item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = i;
            item.pszText = names[size_t(i)].data();
            item.lParam = i;
            SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            item.mask = LVIF_TEXT;
            item.iSubItem = 1;
            item.pszText = sizes[size_t(i)].data();
            SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            item.iSubItem = 2;
            item.pszText = const_cast<char*>("JPEG picture");
            SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        }
        UpdateWindow(list);
        UpdateWindow(parent);
        state.PauseTiming();
        DestroyWindow(list);
        Drain();
        state.ResumeTiming();
    }
    DestroyWindow(parent);
    Drain();
}

// 100,000 items whose texts all come on request, as a file list fills itself, then the first paint.
void BM_ListViewFillAndPaint100kOnRequest(benchmark::State& state)
{
    HWND parent = MakeParent();
    for (auto _ : state)
    {
        HWND list = MakeReport(parent);
        SendMessageA(list, LVM_SETITEMCOUNT, 100000, 0);
        for (int i = 0; i < 100000; ++i)
        {
            LVITEMA item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = i;
            item.pszText = LPSTR_TEXTCALLBACKA;
            item.lParam = i;
            SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        }
        UpdateWindow(list);
        UpdateWindow(parent);
        state.PauseTiming();
        DestroyWindow(list);
        Drain();
        state.ResumeTiming();
    }
    DestroyWindow(parent);
    Drain();
}

// 10,000 items whose texts come on request, scrolled a page at a time and painted after each step.
void BM_ListViewScrollCallbackPage(benchmark::State& state)
{
    HWND parent = MakeParent();
    HWND list = MakeReport(parent);
    for (int i = 0; i < 10000; ++i)
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    UpdateWindow(list);
    for (auto _ : state)
    {
        SendMessageA(list, WM_VSCROLL, SB_PAGEDOWN, 0);
        if (SendMessageA(list, LVM_GETTOPINDEX, 0, 0) + SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0) >=
            10000)
            SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
        UpdateWindow(list);
    }
    DestroyWindow(parent);
    Drain();
}

} // namespace

BENCHMARK(BM_ListViewFillAndPaint100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewFillAndPaint100kOnRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewScrollCallbackPage)->Unit(benchmark::kMicrosecond);
