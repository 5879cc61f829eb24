// What the tools ask of the program around them: the active picture window, the main window's
// status bar and copies of the brush library's brushes. The program fills the hooks in at start-up;
// an empty hook answers as a program without that part does (no window, nothing shown, no brush).
#pragma once
#include "GString.h"

#include <functional>

class LayerBrush;
class ToolView;

struct ToolModeHost
{
    // The main window's active picture window; none while no picture window is open.
    std::function<ToolView*()> activeView;
    // Shows the text in the main window's status bar, unchanged.
    std::function<void(const GString& text)> statusText;
    // A new copy of the library brush of that name, owned by the caller; none when the library
    // has no such brush.
    std::function<LayerBrush*(const GString& name)> cloneLibraryBrush;

    ToolView* GetActiveView() const { return activeView ? activeView() : nullptr; }
    void StatusText(const GString& text) const
    {
        if (statusText)
            statusText(text);
    }
    LayerBrush* CloneLibraryBrush(const GString& name) const
    {
        return cloneLibraryBrush ? cloneLibraryBrush(name) : nullptr;
    }
};

// The program's one host of the tools; empty until the start-up fills it in.
extern ToolModeHost g_toolModeHost;
