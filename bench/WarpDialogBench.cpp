// The warp dialog's stroke tick at its designed size on the headless display: what its 50-ms timer
// does while a button is held (the point applied, the changed part of the preview rendered, the
// preview repainted at once), for a 3000 x 2000 photo fitted into the preview. Goal: under 20 ms.
#include "Headless.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "TPaintBox.h"
#include "TWarpForm.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <memory>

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

void BM_WarpDialogStrokeTick(benchmark::State& state)
{
    display::UseHeadless();
    testenv::UsePixelMemory();
    const int w = 3000, h = 2000;
    PixMapARGB32 photo(GPoint(w, h));
    for (int y = 0; y < h; ++y)
    {
        uint32_t* row = photo.GetPixelPtr(0, y);
        for (int x = 0; x < w; ++x)
            row[x] =
                0xFF000000u | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | ((x ^ y) & 0xFF);
    }
    TWarpForm form(nullptr, 0, 0, GColor(0x60, 0x60, 0x60, 255));
    if (!form.InitWarp(&photo, nullptr))
    {
        state.SkipWithError("no memory");
        return;
    }
    form.FitView();
    form.Show();
    Pump();
    const int y = form.Preview->GetHeight() / 2;
    form.PreviewMouseDown(mbLeft, 150, y);
    int i = 0;
    for (auto _ : state)
    {
        form.PreviewMouseMove(150 + (i % 60) * 4, y);
        ++i;
    }
    form.PreviewMouseUp(mbLeft, 150, y);
}
BENCHMARK(BM_WarpDialogStrokeTick)->Unit(benchmark::kMillisecond);

} // namespace
