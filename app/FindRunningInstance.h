// Whether this process starts as the running instance or hands its command line to one.
#pragma once
#include "IPCInfo.h"
#include "InstanceLock.h"

enum class InstanceRole
{
    First,  // no instance runs, or the last one is closing, ended or died: start, holding the lock
    Second, // an instance runs: hand the command line to window
};

struct InstanceDecision
{
    InstanceRole role = InstanceRole::First;
    HWND window = nullptr;
};

// Polls every pollMs until this process takes the instance lock (it then marks the record starting
// with no window) or the record shows a running instance with a live main window. There is no time
// limit: only a live instance holds the lock, and it lets go of it when it starts closing or
// fails; one that dies loses it. A slow start is waited for, so no file of the command line is
// lost to an instance that would have taken it a moment later.
InstanceDecision FindRunningInstance(InstanceLock& lock, IPCInfo& record, int pollMs = 100);
