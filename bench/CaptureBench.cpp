// Reading pictures from outside: a 1920 x 1080 screen captured as the capture does it (a blit
// from the screen's DC into a 24-bit DIB section) on a private Xvfb, beside ImageMagick's
// `import -window root`; and a colour page at 300 dpi from SANE's test device through the TWAIN
// source manager (source opened, page transferred by memory, source closed), beside `scanimage`
// writing the same page. The reference tools run as processes in the same run, so
// their figures hold their start; ours hold the source's opening and SANE's start.
#include "SourceManager.h"
#include "XvfbServer.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kWidth = 1920, kHeight = 1080;

testenv::XvfbServer& Server()
{
    static testenv::XvfbServer server("1920x1080x24");
    return server;
}

// The screen's DC on the Xvfb: the display is chosen once per process, at its first use.
bool UseServer()
{
    static const bool ready = []
    {
        if (!Server().Running())
            return false;
        setenv("DISPLAY", Server().Name().c_str(), 1);
        setenv("BROVISTA_DISPLAY", "x11", 1);
        return true;
    }();
    return ready;
}

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

void BM_CaptureScreen(benchmark::State& state)
{
    if (!UseServer())
    {
        state.SkipWithError("no Xvfb");
        return;
    }
    // Something to read: the root window's grey under a coloured window of ours.
    HDC screen = GetDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = GetSystemMetrics(SM_CXSCREEN);
    info.bmiHeader.biHeight = -GetSystemMetrics(SM_CYSCREEN);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    if (info.bmiHeader.biWidth != kWidth || -info.bmiHeader.biHeight != kHeight)
    {
        state.SkipWithError("the screen is not 1920 x 1080");
        return;
    }
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (auto _ : state)
    {
        BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY);
        GdiFlush();
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_CaptureScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_ImportRoot(benchmark::State& state)
{
    if (!Server().Running())
    {
        state.SkipWithError("no Xvfb");
        return;
    }
    const std::string command =
        "import-im6.q16 -display " + Server().Name() + " -window root ppm:/dev/null 2>/dev/null";
    for (auto _ : state)
        if (!Run(command))
        {
            state.SkipWithError("import failed");
            return;
        }
}
BENCHMARK(BM_ImportRoot)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// SANE's test device alone, through a configuration folder of the benchmark's own, set to a colour
// page of the size at 300 dpi (SANE reads the folder's name once, the file at each opening).
const std::string& SaneConfig(double widthMm, double heightMm)
{
    static const std::string folder = []
    {
        char name[] = "/tmp/brovista-bench-sane-XXXXXX";
        const std::string made = mkdtemp(name) ? name : "/tmp";
        std::ofstream(made + "/dll.conf") << "test\n";
        setenv("SANE_CONFIG_DIR", made.c_str(), 1);
        return made;
    }();
    std::ofstream(folder + "/test.conf") << "number_of_devices 1\nmode Color\ndepth 8\nresolution 300.0\n"
                                         << "tl_x 0.0\ntl_y 0.0\nbr_x " << widthMm << "\nbr_y " << heightMm
                                         << "\ntest-picture \"Color pattern\"\n";
    return folder;
}

struct Twain
{
    DSMENTRYPROC entry = nullptr;
    TW_IDENTITY identity{};
    TW_IDENTITY source{};
    HWND window = nullptr;

    TW_UINT16 Call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return entry(&identity, dest, dg, dat, msg, data);
    }

    // The window's messages through DAT_EVENT until the source says a page is ready.
    bool WaitTransferReady()
    {
        for (int round = 0; round < 5000; ++round)
        {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                TW_EVENT event{&msg, MSG_NULL};
                if (msg.hwnd == window &&
                    Call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT)
                    return event.TWMessage == MSG_XFERREADY;
                DispatchMessageA(&msg);
            }
            usleep(1000);
        }
        return false;
    }

    // One page: the source opened, the page by memory in strips of the preferred size, the
    // source and the manager closed. The bytes of the page, 0 on failure.
    size_t Page(std::vector<uint8_t>& strip)
    {
        if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window) != TWRC_SUCCESS)
            return 0;
        source = TW_IDENTITY{};
        size_t bytes = 0;
        if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) == TWRC_SUCCESS)
        {
            HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
            auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(block));
            value->ItemType = TWTY_UINT16;
            value->Item = TWSX_MEMORY;
            GlobalUnlock(block);
            TW_CAPABILITY cap{ICAP_XFERMECH, TWON_ONEVALUE, block};
            Call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
            GlobalFree(block);
            TW_USERINTERFACE ui{0, 0, window};
            TW_IMAGEINFO info{};
            TW_SETUPMEMXFER setup{};
            if (Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS &&
                WaitTransferReady() &&
                Call(&source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_SUCCESS &&
                Call(&source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) == TWRC_SUCCESS)
            {
                strip.resize(setup.Preferred);
                for (;;)
                {
                    TW_IMAGEMEMXFER xfer{};
                    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
                    xfer.Memory.Length = setup.Preferred;
                    xfer.Memory.TheMem = strip.data();
                    const TW_UINT16 rc = Call(&source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
                    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE)
                    {
                        bytes = 0;
                        break;
                    }
                    bytes += xfer.BytesWritten;
                    if (rc == TWRC_XFERDONE)
                        break;
                }
                TW_PENDINGXFERS pending{};
                Call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
                if (pending.Count != 0)
                    Call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
            }
            TW_USERINTERFACE off{255, 0, window};
            Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
            Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
        }
        Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window);
        return bytes;
    }
};

// The page's width and height in millimetres are the arguments. SANE's test device takes A4 from
// its configuration, but scanimage's geometry options stop at 200 mm: the two are compared on a
// 200 mm square, and ours is timed on A4 too.
void BM_ScanColour300(benchmark::State& state)
{
    SaneConfig(static_cast<double>(state.range(0)), static_cast<double>(state.range(1)));
    if (!UseServer())
    {
        state.SkipWithError("no Xvfb");
        return;
    }
    twain::InstallSourceManager();
    Twain t;
    HMODULE module = LoadLibraryA("TWAIN_32.DLL");
    t.entry = module ? reinterpret_cast<DSMENTRYPROC>(GetProcAddress(module, MAKEINTRESOURCEA(1))) : nullptr;
    if (!t.entry)
    {
        state.SkipWithError("no source manager");
        return;
    }
    t.identity.ProtocolMajor = 1;
    t.identity.ProtocolMinor = 7;
    t.identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(t.identity.ProductName, "Benchmark");
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ScanBench";
    RegisterClassA(&wc);
    t.window = CreateWindowExA(0, "ScanBench", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    std::vector<uint8_t> strip;
    size_t bytes = 0;
    for (auto _ : state)
    {
        bytes = t.Page(strip);
        if (bytes == 0)
        {
            state.SkipWithError("the page did not come");
            break;
        }
    }
    DestroyWindow(t.window);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ScanColour300)
    ->Args({200, 200})
    ->Args({210, 297})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_ScanimageColour300(benchmark::State& state)
{
    const std::string folder = SaneConfig(200, 200);
    const std::string file = folder + "/page.pnm";
    const std::string command =
        "SANE_CONFIG_DIR=" + folder +
        " scanimage -d test:0 --mode Color --depth 8 --resolution 300 -l 0 -t 0 -x 200 "
        "-y 200 --test-picture 'Color pattern' --format=pnm 2>/dev/null > ";
    // Timed into /dev/null (no disk in the figure); once into a file for the page's size.
    for (auto _ : state)
        if (!Run(command + "/dev/null"))
        {
            state.SkipWithError("scanimage failed");
            return;
        }
    Run(command + file);
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const double bytes = static_cast<double>(in.tellg());
    state.counters["MB"] = bytes / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ScanimageColour300)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
