// What the browser's windows ask of the program around them: the main window and the windows
// above the browser (the picture windows, the preferences, the print layout and the slideshow).
// The main window fills the hooks in at start-up; a hook left empty answers as a program without
// picture windows, and an empty print or slideshow hook leaves that command disabled.
#pragma once
#include "GPoint.h"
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
    // Opens a picture window that takes the picture over (and deletes it when it cannot show it).
    std::function<void(BV::Picture* picture)> openPictureWindow;
    // The number of the next untitled picture; each call counts up.
    std::function<int()> nextUntitledNumber;
    // The panorama dialog's size kept in the user settings.
    std::function<GPoint()> getMergeDialogSize;
    std::function<void(const GPoint& size)> setMergeDialogSize;
    // Opens the web address that a key of section "Web" of "Install.cfg" names (the maker's page
    // when it names none), and only when it is an http or https address.
    std::function<void(const char* key)> openWebLink;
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
    // Without picture windows the picture has nowhere to go.
    void OpenPictureWindow(BV::Picture* picture) const;
    int NextUntitledNumber() const { return nextUntitledNumber ? nextUntitledNumber() : 0; }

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
