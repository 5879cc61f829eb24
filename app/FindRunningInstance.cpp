#include "FindRunningInstance.h"

#include <chrono>
#include <thread>

InstanceDecision FindRunningInstance(InstanceLock& lock, IPCInfo& record, int pollMs)
{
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
        // Starting, or closing and about to let go of the lock: ask again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs > 0 ? pollMs : 1));
    }
}
