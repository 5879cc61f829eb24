// What the screen capture and the scanner import ask of the main window, filled in at start-up
// by the program (app/InstallHosts.cpp). A hook left empty is a program without a main window:
// nothing is shown, opened or saved, and a picture handed to it is deleted.
#pragma once
#include "GFileName.h"
#include "GImageFormat.h"
#include "GString.h"
#include "wintypes.h"

#include <functional>

namespace BV
{
class Picture;
}

struct ImportHost
{
    // The main window, for the hot key, the scanner's messages and the dialogs' owner.
    std::function<HWND()> mainWindow;
    // Saves the capture as the folder's next numbered "Screenshot" file in the format; the
    // picture stays the caller's.
    std::function<void(BV::Picture* picture, GImageFormat format, const GFileName& folder)> saveCapture;
    // Opens the capture as the untitled picture "Screenshot<n>", taking it over; with restore the
    // application comes back to the front, restored.
    std::function<void(BV::Picture* picture, bool restore)> openUntitledPicture;
    // The number of the next untitled picture; each call counts it up.
    std::function<int()> nextUntitledNumber;
    // A picture window for the picture, taking it over (a picture no window can show is deleted);
    // true when a window shows it.
    std::function<bool(BV::Picture* picture)> openPictureWindow;
    // A scan has ended: the scanning menu items come back and the main window stops passing its
    // messages to the import.
    std::function<void()> scanFinished;
    // The application minimised, or brought to the front and restored.
    std::function<void()> minimizeApplication;
    std::function<void()> restoreApplication;
    // A line for the log console.
    std::function<void(const GString& text)> consoleLine;

    HWND MainWindow() const { return mainWindow ? mainWindow() : nullptr; }
    int NextUntitledNumber() const { return nextUntitledNumber ? nextUntitledNumber() : 1; }
};

// The program's one host.
extern ImportHost g_importHost;
