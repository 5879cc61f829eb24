// What the browser's windows ask of the program around them. The main window fills the hooks in
// at start-up; a hook left empty answers as a program without picture windows.
#pragma once
#include <functional>
#include <vector>

namespace BV
{
class Picture;
}

struct BrowserHost
{
    // The pictures of the main window's picture windows, in window order (not owned).
    std::function<std::vector<BV::Picture*>()> openPictures;

    std::vector<BV::Picture*> GetOpenPictures() const
    {
        return openPictures ? openPictures() : std::vector<BV::Picture*>();
    }
};

// The program's one host of the browser; empty until the start-up fills it in.
extern BrowserHost g_browserHost;
