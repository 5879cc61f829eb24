#include "EffectEnvProcs.h"

#include "MonitorGammaTable.h"
#include "ReportProgress.h"
#include "TMyColorDialog.h"
#include "TThread.h"
#include "keyboard.h"
#include "message.h"

#include <atomic>
#include <thread>

namespace
{
std::atomic<GradientPicker> g_gradientPicker{nullptr};
} // namespace

void ReportEffectProgress(int value, int maximum)
{
    // Queue runs the call at once on the user-interface thread and posts it from any other.
    TThread::Queue(nullptr, [value, maximum] { ReportProgress(value, maximum); });
}

bool IsCancelRequested()
{
    // A render on the user-interface thread keeps it from reading the display's input: take the
    // waiting input in (key states follow it; the messages wait in their queues). Elsewhere the
    // user-interface thread keeps the key states current.
    if (std::this_thread::get_id() == TThread::MainThreadID())
        GetInputState();
    return GetAsyncKeyState(VK_ESCAPE) < 0;
}

int NeverAbortProc()
{
    return 0;
}

uint32_t PickColorProc(uint32_t color)
{
    TMyColorDialog dialog(nullptr);
    dialog.CurrentColor = SwapRedBlue(color & 0xFFFFFF);
    if (dialog.RunModal() != 1)
        return color;
    return 0xFF000000u | SwapRedBlue(dialog.CurrentColor & 0xFFFFFF);
}

void SetGradientPicker(GradientPicker picker)
{
    g_gradientPicker.store(picker);
}

void PickGradientProc(uint32_t* table)
{
    if (!table)
        return;
    if (GradientPicker picker = g_gradientPicker.load())
        picker(table);
}
