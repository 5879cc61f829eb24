// The single-instance record: the running instance's state and its main window, in named shared
// memory that every instance of the same vendor and major version opens.
#pragma once
#include "GSharedMemory.h"

#include "windows.h"

class IPCInfo : public GSharedMemory
{
  public:
    enum State : unsigned char
    {
        kNone = 0,
        kStarting = 1,
        kRunning = 2,
        kClosing = 3,
    };

    // Opens or creates the record named after the vendor and the program's major version.
    IPCInfo();
    // Opens or creates the record of that name. The creator marks it starting, with no window.
    explicit IPCInfo(const GString& name);

    unsigned char GetState();
    void SetState(unsigned char state);
    HWND GetMainWindow();
    void SetMainWindow(HWND window);
};
