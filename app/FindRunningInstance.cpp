#include "FindRunningInstance.h"

#include <algorithm>
#include <chrono>
#include <thread>

InstanceDecision FindRunningInstance(InstanceLock& lock, IPCInfo& record, int timeoutMs, int pollMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        if (lock.TryTake())
        {
            // Whatever a dead or closing instance left there is no longer true.
            record.SetMainWindow(nullptr);
            record.SetState(IPCInfo::kStarting);
            return {InstanceRole::First, nullptr};
        }
        if (record.GetState() == IPCInfo::kRunning)
        {
            HWND window = record.GetMainWindow();
            if (window && IsWindow(window))
                return {InstanceRole::Second, window};
        }
        const Clock::time_point now = Clock::now();
        if (now >= end)
            return {InstanceRole::Failed, nullptr};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(pollMs)));
    }
}
