// Creating and painting the dialog that holds one of every standard control, on the headless
// display: CreateDialogIndirectParam (its controls filled in WM_INITDIALOG), UpdateWindow for
// the dialog and its controls, DestroyWindow.
#include "AllControlsTemplate.h"
#include "Headless.h"
#include "windows.h"

#include <benchmark/benchmark.h>

namespace
{

INT_PTR CALLBACK FillProc(HWND hDlg, UINT msg, WPARAM, LPARAM)
{
    if (msg != WM_INITDIALOG)
        return FALSE;
    alldlg::FillAllControls(hDlg);
    return TRUE;
}

// Paints what is invalid in the dialog and every control, as the first idle moment would.
BOOL CALLBACK PaintChild(HWND hwnd, LPARAM)
{
    UpdateWindow(hwnd);
    return TRUE;
}

void BM_AllControlsDialog(benchmark::State& state)
{
    display::UseHeadless();
    alldlg::AllControlsTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE);
    for (auto _ : state)
    {
        HWND hDlg = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, FillProc, 0);
        if (!hDlg)
        {
            state.SkipWithError("the dialog was not created");
            return;
        }
        UpdateWindow(hDlg);
        EnumChildWindows(hDlg, PaintChild, 0);
        DestroyWindow(hDlg);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
}

} // namespace

BENCHMARK(BM_AllControlsDialog)->Unit(benchmark::kMillisecond);
