// Closing the main window as the user does, on the headless display: the close writes every
// setting of the window and the program into the user settings file (about sixty keys), then the
// window is taken down. The window is built and shown outside the timing. Goal: under 150 ms.
#include "Core.h"
#include "DefaultSession.h"
#include "GModule.h"
#include "Headless.h"
#include "InstallHosts.h"
#include "MainFormSettings.h"
#include "ProgramFolders.h"
#include "SessionSrv.h"
#include "TMainForm.h"
#include "module.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

void Pump()
{
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void BM_CloseMainWindowWritingSettings(benchmark::State& state)
{
    display::UseHeadless();
    if (!GetModuleInstance())
        InitModule(GetModuleHandleA(nullptr));
    char pattern[] = "/tmp/bench-mainclose-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    setenv("XDG_DATA_HOME", dir, 1);
    std::filesystem::create_directories(GetUserDataFolder().GetData());
    InstallGuiHost();
    InstallHosts();
    for (auto _ : state)
    {
        state.PauseTiming();
        // A window's own session stack, as the program has one.
        auto sessions = std::make_unique<BV::SessionSrv>();
        Core::SetSessionSrv(sessions.get());
        auto form = std::make_unique<TMainForm>(nullptr, MainFormServices{});
        MainForm = form.get();
        if (!form->RestoreToolBarLayout())
        {
            state.SkipWithError("the window did not finish its layout");
            break;
        }
        form->Show();
        Pump();
        state.ResumeTiming();
        form->Close();
        Pump();
        form.reset();
        MainForm = nullptr;
        state.PauseTiming();
        Core::SetSessionSrv(nullptr);
        sessions.reset();
        state.ResumeTiming();
    }
    RemoveHosts();
    Core::SetSessionSrv(nullptr);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CloseMainWindowWritingSettings)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
