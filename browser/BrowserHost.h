// What the browser's windows ask of the program around them: the main window and the windows
// above the browser (the picture windows, the preferences, the print layout and the slideshow).
// The main window fills the hooks in at start-up; a hook left empty answers as a program without
// picture windows, and an empty print or slideshow hook leaves that command disabled.
#pragma once
#include "GString.h"

#include <cstddef>
#include <functional>
#include <vector>

class TComponent;

namespace BV
{
class Picture;
}

struct BrowserHost
{
    // The pictures of the main window's picture windows, in window order (not owned).
    std::function<std::vector<BV::Picture*>()> openPictures;
    // Starts the effect browser's item on the active picture; item 0 starts nothing.
    std::function<void(int item)> applyBrowserEffect;
    // Makes every picture window of the picture the active one, in turn.
    std::function<void(BV::Picture* picture)> activateFramesOfPicture;
    // A layer block (format key 1) or a bitmap (-3) of `length` bytes dropped on the picture's
    // thumbnail: a new object, centred in the picture. True when it was added.
    std::function<bool(BV::Picture* picture, int format, const void* data, size_t length)>
        dropObjectOnPicture;

    std::vector<BV::Picture*> GetOpenPictures() const
    {
        return openPictures ? openPictures() : std::vector<BV::Picture*>();
    }

    // Opens the picture in a picture window (or brings its window forward).
    std::function<void(const GString& path)> openFile;
    // Brings the main window to the front.
    std::function<void()> bringMainToFront;
    // Opens the preferences, on their slideshow page when asked.
    std::function<void(bool slideshowPage)> showPreferences;
    // Whether the system knows a printer.
    std::function<bool()> hasPrinter;
    // Prints the pictures as a layout, modally, owned by the browser.
    std::function<void(TComponent* owner, const std::vector<GString>& paths)> printPictures;
    // Shows the pictures as a slideshow, modally, owned by the browser.
    std::function<void(TComponent* owner, const std::vector<GString>& paths)> showSlideshow;
    // Tells the main window whether the browser shows.
    std::function<void(bool visible)> browserVisibilityChanged;
};

// The program's one host of the browser; empty until the start-up fills it in.
extern BrowserHost g_browserHost;
