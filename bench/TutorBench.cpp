// The task assistant in the real main window on the headless display:
// - building a task page from its template (the lighting, colour, sharpness and red-eye pages),
//   from the call that shows it to the laid-out panel; goal under 50 ms. Beside it xmllint reading
//   the same template, as a floor of what reading it alone costs.
// - one step of the lighting page's shadow slider on a 12-megapixel photo (4000 x 3000) fitted to
//   the window: the page's parameter command until the window shows the new pixels (the live
//   effect's quick preview); goal: the effect preview's, within a frame. Beside it the whole layer
//   rendered through the colour balance and the window repainted (what the window shows once the
//   parameter step comes), and libvips moving the same 12-megapixel picture's levels on one thread.
// - the scale page applied to a 24-megapixel photo (6000 x 4000) at half its size: from Apply to
//   the scaled picture shown whole, beside vips resizing the same size of picture with the cubic
//   kernel.
#include "BenchScratch.h"

#include "Core.h"
#include "EffectModalSession.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FileCommands.h"
#include "GModule.h"
#include "GParamSet.h"
#include "GcButton.h"
#include "GcNumEdit.h"
#include "Headless.h"
#include "InstallHosts.h"
#include "Layer.h"
#include "LoaderImageSource.h"
#include "LoaderSrv.h"
#include "MemSrv.h"
#include "OptLightDlg.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "ProgramFolders.h"
#include "ScalePictureDlg.h"
#include "SessionSrv.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "TMainForm.h"
#include "TPicFrame.h"
#include "ToolModeSrv.h"
#include "ToolModeTable.h"
#include "Tutor.h"
#include "TutorCommands.h"
#include "TutorPageTable.h"
#include "module.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

constexpr int kW = 4000, kH = 3000;

void Pump()
{
    MSG msg;
    for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The program as its start-up leaves it, with a main window of 1600 x 1000 showing a 12-megapixel
// photo; made once.
struct Program
{
    std::string scratch;
    MemSrv memory;
    std::unique_ptr<LoaderSrv> loader;
    std::unique_ptr<LoaderImageSource> images;
    std::unique_ptr<SkinSrv> skins;
    std::unique_ptr<BV::SessionSrv> sessions;
    std::unique_ptr<Core> core;
    std::unique_ptr<EffectSrv> effects;
    std::unique_ptr<ToolModeSrv> tools;
    std::unique_ptr<TMainForm> form;
    BV::Picture* photo = nullptr;
    std::string error;
};

void Make(Program& t)
{
    {
        display::UseHeadless();
        if (!GetModuleInstance())
            InitModule(GetModuleHandleA(nullptr));
        t.scratch = benchscratch::ScratchFolder("tutor-bench");
        if (t.scratch.empty())
        {
            t.error = "no scratch folder";
            return;
        }
        setenv("XDG_DATA_HOME", t.scratch.c_str(), 1);
        std::filesystem::create_directories(GetUserDataFolder().GetData());
        PixMapARGB32::SetMemSrv(&t.memory);
        PixChannel::SetMemSrv(&t.memory);
        InstallGuiHost();
        InstallHosts();
        g_skinColors.Read(GetSkinsFolder());
        t.loader = std::make_unique<LoaderSrv>(GFileName((t.scratch + "ImportExport.ini").c_str()));
        Core::SetLoaderSrv(t.loader.get());
        t.images = std::make_unique<LoaderImageSource>(*t.loader);
        GImageSource::SetInstance(t.images.get());
        try
        {
            t.skins = std::make_unique<SkinSrv>(GetSkinsFolder());
        }
        catch (...)
        {
            t.error = "the skins cannot be read";
            return;
        }
        SkinSrv::SetInstance(t.skins.get());
        GcButton::SetSkinService(t.skins.get());
        t.sessions = std::make_unique<BV::SessionSrv>();
        Core::SetSessionSrv(t.sessions.get());
        t.core = std::make_unique<Core>();
        t.effects = std::make_unique<EffectSrv>(GetLibraryEffects());
        Core::SetEffectSrv(t.effects.get());
        t.tools = std::make_unique<ToolModeSrv>(GetToolModes());
        Core::SetToolModeSrv(t.tools.get());
        MainFormServices services;
        services.loader = t.loader.get();
        services.effects = t.effects.get();
        services.tools = t.tools.get();
        t.form = std::make_unique<TMainForm>(nullptr, services);
        MainForm = t.form.get();
        if (!t.form->RestoreToolBarLayout())
        {
            t.error = "the window did not finish its layout";
            return;
        }
        t.form->SetBounds(0, 0, 1600, 1000);
        t.form->Show();
        Pump();
        auto* picture = new BV::Picture(GPoint(kW, kH));
        PixMapARGB32& map = *picture->GetLayer(0)->GetPixels();
        for (int y = 0; y < kH; ++y)
        {
            uint32_t* row = map.GetPixelPtr(0, y);
            for (int x = 0; x < kW; ++x)
                row[x] = 0xFF000000u | uint32_t((x / 16 + y / 12) & 0xFF) << 16 |
                         uint32_t(x / 16 & 0xFF) << 8 | uint32_t(y / 12 & 0xFF);
        }
        TPicFrame* frame = t.form->Files().OpenPictureWindow(picture);
        if (!frame)
        {
            t.error = "no picture window";
            return;
        }
        t.photo = frame->GetPicture();
        Pump();
    }
}

Program& Get()
{
    static Program p;
    static const bool made = (Make(p), true);
    (void)made;
    return p;
}

// Shows the page and lays the panel out, as the page's session does when it starts.
void BM_BuildTaskPageFromTemplate(benchmark::State& state)
{
    Program& p = Get();
    if (!p.error.empty())
    {
        state.SkipWithError(p.error.c_str());
        return;
    }
    Tutor& tutor = *p.form->TutorPanel;
    const int page = int(state.range(0));
    // The panel shows, with the menu, as while the menu session runs.
    p.form->TaskAssistant().StartTutorPage(0);
    Pump();
    for (auto _ : state)
    {
        tutor.ShowPage(page);
        UpdateWindow(p.form->GetHandle());
        Pump();
        if (tutor.GetPage() != page)
        {
            state.SkipWithError("the page was not built");
            break;
        }
        state.PauseTiming();
        tutor.ShowPage(0);
        Pump();
        state.ResumeTiming();
    }
    state.SetLabel(FindTutorPage(page)->templateName);
}
BENCHMARK(BM_BuildTaskPageFromTemplate)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// xmllint reading the lighting page's template, as a whole process.
void BM_XmllintReadsTheTemplate(benchmark::State& state)
{
    const std::string file = std::string(BROVISTA_TEMPLATES) + "/TUTOR_OPT_LIGHT.xml";
    for (auto _ : state)
        if (!benchscratch::Run("xmllint --noout '" + file + "'"))
        {
            state.SkipWithError("xmllint failed");
            break;
        }
}
BENCHMARK(BM_XmllintReadsTheTemplate)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The shadow slider's step on the lighting page: the parameter command, the quick preview of the
// colour balance for the pixels the window shows, and the window's repaint.
void BM_ShadowSliderStepOn12Megapixels(benchmark::State& state)
{
    Program& p = Get();
    if (!p.error.empty())
    {
        state.SkipWithError(p.error.c_str());
        return;
    }
    TutorCommands& commands = p.form->TaskAssistant();
    if (!commands.StartTutorPage(2))
    {
        state.SkipWithError("the lighting page did not start");
        return;
    }
    Pump();
    TPicFrame* frame = p.form->GetActiveFrame();
    auto* session = dynamic_cast<EffectModalSession*>(p.photo->GetTopModalSession());
    if (!session)
    {
        state.SkipWithError("no effect session");
        return;
    }
    int step = 0;
    for (auto _ : state)
    {
        session->SetLayerShowsQuickPreview(false);
        commands.TutorSetEffectParam(0, -40 + (step++ % 2));
        // Until the quick preview has put the new pixels into the window.
        for (int i = 0; i < 100000 && !session->LayerShowsQuickPreview(); ++i)
        {
            Pump();
            if (!session->LayerShowsQuickPreview())
                usleep(100);
        }
        UpdateWindow(frame->GetHandle());
        Pump();
    }
    if (!session->LayerShowsQuickPreview())
        state.SkipWithError("the quick preview did not come");
    commands.PopTutorPages(false);
    Pump();
}
BENCHMARK(BM_ShadowSliderStepOn12Megapixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the window shows once the parameter step comes: the whole layer through the colour
// balance, and the window repainted.
void BM_WholeLayerColourBalanceOn12Megapixels(benchmark::State& state)
{
    Program& p = Get();
    if (!p.error.empty())
    {
        state.SkipWithError(p.error.c_str());
        return;
    }
    TutorCommands& commands = p.form->TaskAssistant();
    if (!commands.StartTutorPage(2))
    {
        state.SkipWithError("the lighting page did not start");
        return;
    }
    Pump();
    BV::Layer& layer = *p.photo->GetLayer(0);
    TPicFrame* frame = p.form->GetActiveFrame();
    int step = 0;
    for (auto _ : state)
    {
        GParamSet params;
        layer.GetEffectParams(params);
        const int v = -40 + (step++ % 2);
        for (const char* key : {"LowRed", "LowGreen", "LowBlue"})
            params.SetInt(key, v);
        layer.SetEffectParams(params);
        p.photo->NotifyPictureChanged(false);
        Pump();
        UpdateWindow(frame->GetHandle());
        Pump();
    }
    commands.PopTutorPages(false);
    Pump();
}
BENCHMARK(BM_WholeLayerColourBalanceOn12Megapixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// libvips moving the levels of the same size of picture, one thread, as a whole process.
void BM_VipsLinearOn12Megapixels(benchmark::State& state)
{
    const std::string& dir = benchscratch::ScratchFolder("tutor-bench");
    static const bool made =
        benchscratch::Run("vips black '" + dir + "black.v' " + std::to_string(kW) + " " + std::to_string(kH) +
                          " --bands 3 > /dev/null 2>&1") &&
        benchscratch::Run("vips linear '" + dir + "black.v' '" + dir + "in.v' 1 90 --uchar > /dev/null 2>&1");
    if (!made)
    {
        state.SkipWithError("vips is not available");
        return;
    }
    for (auto _ : state)
        if (!benchscratch::Run("VIPS_CONCURRENCY=1 vips linear '" + dir + "in.v' '" + dir +
                               "out.v' 0.9 10 --uchar > /dev/null 2>&1"))
        {
            state.SkipWithError("vips linear failed");
            break;
        }
}
BENCHMARK(BM_VipsLinearOn12Megapixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

constexpr int kScaleW = 6000, kScaleH = 4000;

// Apply on the scale page with 3000 x 2000 entered: the page session's end scales the picture and
// shows it whole. Each run starts from the photo as it was (undone between runs, untimed).
void BM_ScalePageAppliedOn24Megapixels(benchmark::State& state)
{
    Program& p = Get();
    if (!p.error.empty())
    {
        state.SkipWithError(p.error.c_str());
        return;
    }
    auto* big = new BV::Picture(GPoint(kScaleW, kScaleH));
    PixMapARGB32& map = *big->GetLayer(0)->GetPixels();
    for (int y = 0; y < kScaleH; ++y)
    {
        uint32_t* row = map.GetPixelPtr(0, y);
        for (int x = 0; x < kScaleW; ++x)
            row[x] = 0xFF000000u | uint32_t((x / 7 + y / 5) & 0xFF) << 16 | uint32_t(x * 3 & 0xFF) << 8 |
                     uint32_t(y & 0xFF);
    }
    TPicFrame* frame = p.form->Files().OpenPictureWindow(big);
    if (!frame)
    {
        state.SkipWithError("no picture window");
        return;
    }
    BV::Picture* picture = frame->GetPicture();
    Pump();
    TutorCommands& commands = p.form->TaskAssistant();
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!commands.StartTutorPage(18))
        {
            state.SkipWithError("the scale page did not start");
            break;
        }
        auto* page = dynamic_cast<ScalePictureDlg*>(p.form->TutorPanel->GetPageDlg());
        if (!page)
        {
            state.SkipWithError("no scale page");
            break;
        }
        page->NeWidthPixel->SetValue(kScaleW / 2);
        page->NeWidthPixel->FireChange();
        page->NeHeightPixel->SetValue(kScaleH / 2);
        page->NeHeightPixel->FireChange();
        Pump();
        state.ResumeTiming();
        p.form->TutorPanel->ApplyPage();
        UpdateWindow(frame->GetHandle());
        Pump();
        state.PauseTiming();
        if (picture->GetSize() != GPoint(kScaleW / 2, kScaleH / 2))
        {
            state.SkipWithError("the picture was not scaled");
            break;
        }
        picture->Undo();
        Pump();
        state.ResumeTiming();
    }
    picture->SetModified(false);
    frame->CloseWindow();
    Pump();
}
BENCHMARK(BM_ScalePageAppliedOn24Megapixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// vips resizing a picture of that size to half with the cubic kernel, as a whole process.
void BM_VipsResizeOf24Megapixels(benchmark::State& state)
{
    const std::string& dir = benchscratch::ScratchFolder("tutor-bench");
    static const bool made =
        benchscratch::Run("vips black '" + dir + "big-black.v' " + std::to_string(kScaleW) + " " +
                          std::to_string(kScaleH) + " --bands 4 > /dev/null 2>&1") &&
        benchscratch::Run("vips linear '" + dir + "big-black.v' '" + dir +
                          "big.v' 1 90 --uchar > /dev/null 2>&1");
    if (!made)
    {
        state.SkipWithError("vips is not available");
        return;
    }
    for (auto _ : state)
        if (!benchscratch::Run("vips resize '" + dir + "big.v' '" + dir +
                               "big-half.v' 0.5 --kernel cubic > /dev/null 2>&1"))
        {
            state.SkipWithError("vips resize failed");
            break;
        }
}
BENCHMARK(BM_VipsResizeOf24Megapixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
