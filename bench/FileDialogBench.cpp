// Opening the open-file dialog on a folder of 5,000 files on the headless display, until it is
// painted (goal: under 200 ms), beside `ls -l` listing the same folder.
#include "BenchScratch.h"
#include "Headless.h"
#include "dialogs/filedialog.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

// The folder is filled on the first call and kept in a static until the program ends, so both
// benchmarks list the same files.
const benchscratch::Scratch& Folder()
{
    static const benchscratch::Scratch scratch = []
    {
        benchscratch::Scratch s("filedlg-bench");
        for (int i = 0; i < 5000; ++i)
        {
            // Every third file is a PNG: 0 and 3 are, 1 and 2 are JPEGs. That gives 1667 PNGs and
            // 3333 JPEGs, all matching the dialog's first filter. The files are empty.
            const std::string name = s.dir + "picture" + std::to_string(i) + (i % 3 ? ".jpg" : ".png");
            if (FILE* f = std::fopen(name.c_str(), "wb"))
                std::fclose(f);
        }
        return s;
    }();
    return scratch;
}

BOOL CALLBACK PaintChild(HWND hwnd, LPARAM)
{
    UpdateWindow(hwnd);
    // TRUE keeps EnumChildWindows going; FALSE would stop after the first child.
    return TRUE;
}

void BM_OpenFileDialog5000(benchmark::State& state)
{
    display::UseHeadless();
    const std::string dir = Folder().dir;
    // Stands in for the user: it paints the dialog and its children at once, then answers IDCANCEL
    // so that the modal call returns. The painting is thus inside the timed call.
    win32::SetScriptedAnswers(
        [](HWND dlg, win32::ModalKind) -> std::optional<INT_PTR>
        {
            UpdateWindow(dlg);
            EnumChildWindows(dlg, PaintChild, 0);
            return IDCANCEL;
        });
    char file[1024];
    for (auto _ : state)
    {
        OPENFILENAMEA ofn{};
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_500A;
        // Pairs of label and pattern, each ended by a null; the literal's own final null gives the
        // second one that closes the list.
        ofn.lpstrFilter = "Pictures\0*.jpg;*.png\0All files\0*.*\0";
        ofn.nFilterIndex = 1;
        // The buffer is both input and output, so it is emptied each round to open without a
        // preset name.
        file[0] = '\0';
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = dir.c_str();
        ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_ENABLESIZING;
        benchmark::DoNotOptimize(GetOpenFileNameA(&ofn));
    }
    win32::SetScriptedAnswers(nullptr);
}

void BM_LsFolder5000(benchmark::State& state)
{
    const std::string command = "ls -l '" + Folder().dir + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}

} // namespace

BENCHMARK(BM_OpenFileDialog5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LsFolder5000)->Unit(benchmark::kMillisecond);
