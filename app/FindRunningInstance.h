// Whether this process starts as the running instance or hands its command line to one.
#pragma once
#include "IPCInfo.h"
#include "InstanceLock.h"

enum class InstanceRole
{
    First,  // no instance runs (or the last one ended or died): start, holding the lock
    Second, // an instance runs: hand the command line to window
    Failed, // an instance holds the lock but showed no window within the time
};

struct InstanceDecision
{
    InstanceRole role = InstanceRole::Failed;
    HWND window = nullptr;
};

// Polls until this process takes the instance lock (it then marks the record starting with no
// window) or the record shows a running instance with a live main window, or timeoutMs passed.
InstanceDecision FindRunningInstance(InstanceLock& lock, IPCInfo& record, int timeoutMs, int pollMs = 100);
