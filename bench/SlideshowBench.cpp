// The slideshow's next picture: a 24-megapixel JPEG (6000 x 4000) read through the loader service
// into the window's pixels and painted shrunk on a 1920 x 1080 window of the headless display,
// beside djpeg decoding the same file as a whole process (goal: within 1.3 times). And the effect
// browser made as at start-up, reading its 68 samples from the program folder (goal: under 100 ms).
#include "Core.h"
#include "FXBrowser.h"
#include "GFileName.h"
#include "GModule.h"
#include "Headless.h"
#include "LoaderSrv.h"
#include "MonitorGammaTable.h"
#include "PixelMemory.h"
#include "TSlideshowWindow.h"
#include "TStringList.h"
#include "module.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const std::string kData = BENCH_SLIDESHOW_DATA;

void Pump()
{
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void SetUpProgram()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    display::UseHeadless();
    testenv::UsePixelMemory();
    if (!GetModuleInstance())
        InitModule(GetModuleHandleA(nullptr));
    BuildGammaTables(false, 1.0, 1.0, 1.0);
    std::filesystem::create_directories(kData);
}

// A photo-like 6000 x 4000 JPEG at quality 90, made once.
std::string Photo()
{
    const std::string path = kData + "/photo24.jpg";
    if (!std::filesystem::exists(path))
        std::system(
            ("convert-im6.q16 -size 6000x4000 plasma:fractal -seed 7 -blur 0x1 -quality 90 '" + path + "'")
                .c_str());
    return std::filesystem::exists(path) ? path : std::string();
}

void BM_SlideshowNext24MegapixelJpeg(benchmark::State& state)
{
    SetUpProgram();
    const std::string photo = Photo();
    if (photo.empty())
    {
        state.SkipWithError("no ImageMagick for the photo");
        return;
    }
    LoaderSrv loader(GFileName((kData + "/ImportExport.ini").c_str()));
    Core::SetLoaderSrv(&loader);
    {
        TSlideshowWindow window(nullptr);
        window.Files->Add(AnsiString(photo.c_str()));
        window.Files->Add(AnsiString(photo.c_str()));
        window.DisplayFlags = TSlideshowWindow::kShrink;
        // No tick of its own during the run.
        window.Interval = 1000000;
        window.Show();
        Pump();
        for (auto _ : state)
        {
            // Read, decoded and painted before it returns.
            window.TimerTimer(&window);
            benchmark::DoNotOptimize(window.GetPixels());
        }
        if (window.GetPictureSize().x != 6000)
            state.SkipWithError("the photo was not shown");
        window.Close();
        Pump();
    }
    Core::SetLoaderSrv(nullptr);
}
BENCHMARK(BM_SlideshowNext24MegapixelJpeg)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DjpegSameFile(benchmark::State& state)
{
    const std::string photo = Photo();
    if (photo.empty())
    {
        state.SkipWithError("no ImageMagick for the photo");
        return;
    }
    for (auto _ : state)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            execlp("djpeg", "djpeg", "-outfile", "/dev/null", photo.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("no djpeg");
            return;
        }
    }
}
BENCHMARK(BM_DjpegSameFile)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EffectBrowserLoadsItsSamples(benchmark::State& state)
{
    SetUpProgram();
    setenv("BROVISTA_PROGRAM_DIR", BENCH_PROGRAM_DIR, 1);
    LoaderSrv loader(GFileName((kData + "/ImportExport.ini").c_str()));
    Core::SetLoaderSrv(&loader);
    int items = 0;
    for (auto _ : state)
    {
        auto browser = std::make_unique<FXBrowser>(nullptr);
        items = int(browser->GetItems().size());
        state.PauseTiming();
        browser.reset();
        state.ResumeTiming();
    }
    if (items != 68)
        state.SkipWithError(("samples loaded: " + std::to_string(items)).c_str());
    Core::SetLoaderSrv(nullptr);
    unsetenv("BROVISTA_PROGRAM_DIR");
}
BENCHMARK(BM_EffectBrowserLoadsItsSamples)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
