// What the effect service's filter plug-ins ask of the program: the folders to search (the user's
// [FilterPlugins] settings), the handler of the plug-in menu items, the drawing colour and the
// main window. The start-up fills it in; an empty hook gives nothing (no folders, no handler,
// black, no window).
#pragma once
#include "GString.h"
#include "TObject.h"
#include "windows.h"

#include <cstdint>
#include <functional>

struct FilterPluginFolders
{
    // The folders, joined by ";".
    GString dirs;
    // Only files with the extension "8bf" are tried.
    bool onlyPluginFiles = true;
    // Sub-folders are searched too.
    bool subfolders = false;
};

struct FilterPluginProgram
{
    std::function<FilterPluginFolders()> folders;
    // OnClick of every plug-in menu item; the item's Tag is the plug-in's index.
    std::function<void(TObject* sender)> onClick;
    // The drawing colour, 0x00RRGGBB.
    std::function<uint32_t()> drawingColor;
    std::function<HWND()> mainWindow;
};
