// The skinned form of the main window with the program's skins: a full repaint of the frame of a
// 1280 x 800 window (border, title bar with its buttons, menu bar and both scroll bars) on the
// headless display; and, on an Xvfb with our X11 driver, one step of a title-bar drag: from the
// pointer's motion at the X server to the window standing at its new place there.
#include "../tests/support/XvfbServer.h"
#include "GFileName.h"
#include "Headless.h"
#include "LoaderImageSource.h"
#include "LoaderSrv.h"
#include "MainSkinForm.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "SkinScrollBar.h"
#include "SkinSrv.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "X11.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

// The program's skins through its own loader service, made once.
SkinSrv& Skins()
{
    static MemSrv memory;
    PixMapARGB32::SetMemSrv(&memory);
    PixChannel::SetMemSrv(&memory);
    static const std::string settings =
        std::filesystem::temp_directory_path() / "bench-skinform-ImportExport.ini";
    static LoaderSrv loader{GFileName(settings.c_str())};
    static LoaderImageSource images(loader);
    GImageSource::SetInstance(&images);
    static SkinSrv srv{GFileName((std::string(BROVISTA_SKINS_DIR) + "/").c_str())};
    return srv;
}

// The main window's frame as the program shows it: menu bar and both scroll bars.
void Dress(MainSkinForm& form, TMainMenu& menu, int w, int h)
{
    form.SetFormSkin(Skins().GetMainSkin());
    form.Show();
    form.SetBounds(20, 20, w, h);
    form.SetCaption("Brovista - holiday.jpg");
    for (const char* caption :
         {"&File", "&Edit", "&Image", "&Layer", "&Effects", "&View", "&Window", "&Help"})
    {
        auto* item = new TMenuItem(&menu);
        item->SetCaption(caption);
        auto* sub = new TMenuItem(&menu);
        sub->SetCaption("Item");
        item->Add(sub);
        menu.GetItems()->Add(item);
    }
    form.SetMenu(&menu);
    form.GetHorzScrollBar()->SetVisible(true);
    form.GetVertScrollBar()->SetVisible(true);
    form.SetScrollState(GPoint(4000, 3000), GPoint(500, 400));
    form.SetActive(true);
}

void Pump()
{
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void BM_SkinFormFrameRepaint1280x800(benchmark::State& state)
{
    display::UseHeadless();
    MainSkinForm form(nullptr);
    TMainMenu menu(&form);
    Dress(form, menu, 1280, 800);
    Pump();
    HWND window = form.GetHandle();
    for (auto _ : state)
    {
        SendMessageA(window, WM_NCPAINT, 1, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SkinFormFrameRepaint1280x800)->Unit(benchmark::kMicrosecond);

void BM_TitleBarDragStepOnX11(benchmark::State& state)
{
    testenv::XvfbServer server("1600x1000x24");
    if (!server.Running())
    {
        state.SkipWithError("Xvfb did not come up");
        return;
    }
    auto driver = display::X11::Open(server.Name().c_str());
    ::Display* x = XOpenDisplay(server.Name().c_str());
    if (!driver || !x)
    {
        state.SkipWithError("no connection to Xvfb");
        return;
    }
    display::SetDriver(std::move(driver));
    {
        MainSkinForm form(nullptr);
        TMainMenu menu(&form);
        Dress(form, menu, 800, 600);
        Pump();
        const ::Window native = win32::NativeIdOfWindow(form.GetHandle());
        auto shownX = [&]
        {
            XWindowAttributes a;
            XGetWindowAttributes(x, native, &a);
            return a.x;
        };
        // Press on the title bar, right of the caption.
        int px = 20 + 400, py = 20 + 10;
        XTestFakeMotionEvent(x, DefaultScreen(x), px, py, 0);
        XTestFakeButtonEvent(x, 1, True, 0);
        XSync(x, False);
        for (int i = 0; i < 50; ++i)
            Pump();
        int step = 1;
        for (auto _ : state)
        {
            const int before = shownX();
            px += step;
            step = -step;
            const auto start = std::chrono::steady_clock::now();
            XTestFakeMotionEvent(x, DefaultScreen(x), px, py, 0);
            XSync(x, False);
            // Our loop reads the motion, moves the window; the server has it at its new place.
            while (shownX() == before)
            {
                Pump();
                if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2))
                {
                    state.SkipWithError("the window did not follow the pointer");
                    break;
                }
            }
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        XTestFakeButtonEvent(x, 1, False, 0);
        XSync(x, False);
        Pump();
    }
    XCloseDisplay(x);
    display::UseHeadless();
}
BENCHMARK(BM_TitleBarDragStepOnX11)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// The reference: the least an X client can do for one step — the pointer's motion sent, a plain
// window moved with XMoveWindow, and its new place read back from the server.
void BM_PlainXWindowMoveStep(benchmark::State& state)
{
    testenv::XvfbServer server("1600x1000x24");
    ::Display* x = server.Running() ? XOpenDisplay(server.Name().c_str()) : nullptr;
    if (!x)
    {
        state.SkipWithError("Xvfb did not come up");
        return;
    }
    const ::Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 20, 20, 800, 600, 0, 0, 0xD4D8DF);
    XMapWindow(x, w);
    XSync(x, False);
    int px = 420, wx = 20;
    for (auto _ : state)
    {
        px += 1;
        wx += 1;
        XTestFakeMotionEvent(x, DefaultScreen(x), px, 30, 0);
        XMoveWindow(x, w, wx, 20);
        XWindowAttributes a;
        XGetWindowAttributes(x, w, &a);
        benchmark::DoNotOptimize(a.x);
    }
    XCloseDisplay(x);
}
BENCHMARK(BM_PlainXWindowMoveStep)->Unit(benchmark::kMicrosecond);

} // namespace
