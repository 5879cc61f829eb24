#include "ReportProgress.h"

#include <atomic>

namespace
{
// Atomic: the preview thread's effects may report while the user-interface thread installs.
std::atomic<ProgressDisplay> g_display{nullptr};
} // namespace

void SetProgressDisplay(ProgressDisplay display)
{
    g_display.store(display);
}

void ReportProgress(int value, int maximum)
{
    if (ProgressDisplay display = g_display.load())
        display(value, maximum);
}

void ReportProgressPercent(int percent)
{
    ReportProgress(percent, 100);
}
