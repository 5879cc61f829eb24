// Filter plug-ins: inverting a 6000 x 4000 picture through the plug-in host (the plug-in works in
// strips of 64 rows, as plug-ins size their requests) beside ImageMagick's -negate with one
// thread on the same pixels as a raw RGBA file (its figure includes reading and writing that
// file; its plain copy is timed too); and scanning a plug-in folder of 200 files, 50 of them
// plug-ins, for the plug-in submenu. The peak memory of a run is measured in a process of its
// own, as a multiple of the layer's bytes.
#include "EffectBench.h"
#include "EffectSrv.h"
#include "Layer.h"
#include "Picture.h"
#include "TMenuItem.h"

#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using namespace effectbench;

// The built plug-in copied under a new name, the digits of its menu name (and, for a module that
// is no filter, its kind) changed in the copy.
bool CopyPlugin(const std::string& to, int number, bool filter)
{
    std::ifstream in(BENCH_PLUGIN, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name = bytes.find("Bench plug-in 000");
    const size_t kind = bytes.find("MFB8");
    if (name == std::string::npos || kind == std::string::npos)
        return false;
    const std::string digits = std::to_string(1000 + number).substr(1);
    bytes.replace(name + 14, 3, digits);
    if (!filter)
        bytes.replace(kind, 4, "XXXX");
    std::ofstream out(to, std::ios::binary);
    out << bytes;
    return bool(out);
}

// 200 files: 50 plug-ins, 50 modules that are no filter, 50 text files named as plug-ins and
// 50 other files.
const std::string& PluginFolder()
{
    static const std::string folder = []
    {
        const std::string dir = Scratch().empty() ? std::string() : Scratch() + "plugins/";
        if (dir.empty() || mkdir(dir.c_str(), 0700) != 0)
            return std::string();
        for (int i = 0; i < 50; ++i)
        {
            if (!CopyPlugin(dir + "filter" + std::to_string(i) + ".8bf", i, true) ||
                !CopyPlugin(dir + "other" + std::to_string(i) + ".8bf", i, false))
                return std::string();
            std::ofstream(dir + "text" + std::to_string(i) + ".8bf") << "not a module " << i << "\n";
            std::ofstream(dir + "readme" + std::to_string(i) + ".txt") << "notes " << i << "\n";
        }
        return dir;
    }();
    return folder;
}

void UseFolder(EffectSrv& service)
{
    FilterPluginProgram program;
    program.folders = []
    {
        FilterPluginFolders folders;
        folders.dirs = PluginFolder().c_str();
        return folders;
    };
    service.SetPluginProgram(program);
}

std::unique_ptr<TMenuItem> Menu()
{
    auto menu = std::make_unique<TMenuItem>(nullptr);
    for (const char* caption : {"Settings...", "-"})
    {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(caption);
        menu->Add(item);
    }
    return menu;
}

void BM_ScanPluginFolder(benchmark::State& state)
{
    if (PluginFolder().empty())
        return state.SkipWithError("the plug-in folder could not be made");
    EffectSrv service;
    UseFolder(service);
    std::unique_ptr<TMenuItem> menu = Menu();
    for (auto _ : state)
        service.BuildFilterPluginMenu(menu.get());
    if (service.GetPluginCount() != 50)
        state.SkipWithError("the scan did not find the 50 plug-ins");
    state.counters["plugins"] = service.GetPluginCount();
}
BENCHMARK(BM_ScanPluginFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

struct HostRun
{
    EffectSrv service;
    std::unique_ptr<TMenuItem> menu = Menu();
    std::unique_ptr<BV::Picture> picture;
    int index = -1;
    // random: the benchmarks' random picture; else a pattern written in place, so that a process
    // of its own holds nothing but this run.
    explicit HostRun(bool random = true)
    {
        Memory();
        UseFolder(service);
        service.BuildFilterPluginMenu(menu.get());
        for (int i = 0; i < service.GetPluginCount(); ++i)
            if (std::string(service.GetPluginName(i).GetData()) == "Bench plug-in 000")
                index = i;
        picture = std::make_unique<BV::Picture>(GPoint(kW, kH));
        uint32_t* pixels = reinterpret_cast<uint32_t*>(picture->GetLayer(0)->GetPixels()->GetBits());
        if (random)
            std::memcpy(pixels, Random().source->GetBits(), size_t(Random().source->GetByteSize()));
        else
            for (size_t i = 0; i < size_t(kW) * kH; ++i)
                pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    }
    bool Run() { return service.RunFilterPlugin(picture->GetLayer(0), GRect(), index); }
};

// One run in a process of its own, forked before the benchmarks hold any picture: its peak
// resident memory against the layer's bytes; negative when the run failed.
double PeakTimesLayer()
{
    int pipe_[2];
    if (pipe(pipe_) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        HostRun fresh(false);
        const bool ok = fresh.Run();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long peak = ok ? usage.ru_maxrss : -1;
        [[maybe_unused]] ssize_t written = write(pipe_[1], &peak, sizeof peak);
        _exit(0);
    }
    close(pipe_[1]);
    long peak = -1;
    [[maybe_unused]] ssize_t got = read(pipe_[0], &peak, sizeof peak);
    close(pipe_[0]);
    waitpid(child, nullptr, 0);
    return peak < 0 ? -1 : double(peak) * 1024 / (double(kW) * kH * 4);
}

void BM_InvertThroughHost(benchmark::State& state)
{
    if (PluginFolder().empty())
        return state.SkipWithError("the plug-in folder could not be made");
    static const double peakTimesLayer = PeakTimesLayer();

    HostRun run;
    for (auto _ : state)
        if (!run.Run())
            return state.SkipWithError("the plug-in did not run");
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
    state.counters["peak_x_layer"] = peakTimesLayer;
}
BENCHMARK(BM_InvertThroughHost)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_ImageMagickNegate(benchmark::State& state)
{
    TimeConvert(state, "-negate");
}
BENCHMARK(BM_ImageMagickNegate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickCopy(benchmark::State& state)
{
    TimeConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
