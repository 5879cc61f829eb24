// The settings of a screen capture as the capture dialog shows and changes them.
#pragma once
#include "GFileNameVector.h"
#include "GImageFormat.h"

struct CaptureParams
{
    // What is taken: the whole screen, the active window with its frame, or its client area.
    enum Source : int
    {
        SourceScreen = 0,
        SourceWindow = 1,
        SourceClient = 2
    };

    int source = SourceScreen;
    bool hotkeyMode = true;  // on the hot key; else when the delay has run out
    bool saveAsFile = false; // into the first destination folder; else opened as a picture
    bool includeCursor = true;
    int hotkeyIndex = 3; // F9: see CaptureClass::HotkeyName
    int repeat = 0;      // used as a flag: the hot key stays after a capture
    int delay = 10;      // seconds
    GImageFormat format = 5;
    GFileNameVector destinationFolders; // most recent first
};
