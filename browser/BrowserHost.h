// What the image browser asks of the main window and of the windows above it (the picture
// windows, the preferences, the print layout and the slideshow): the program fills these in at
// start-up. An empty print or slideshow entry leaves that command disabled.
#pragma once
#include "GString.h"

#include <functional>
#include <vector>

class TComponent;

struct BrowserHost
{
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

extern BrowserHost g_browserHost;
