// The menu objects behind HMENU, shared by the menu functions and the menu loop.
#pragma once
#include "menu.h"

#include <functional>
#include <string>
#include <vector>

namespace win32::menus
{

struct Item
{
    UINT type = MFT_STRING; // MFT_ bits
    UINT state = 0;         // MFS_ bits
    UINT id = 0;
    HMENU subMenu = nullptr;
    HBITMAP checked = nullptr, unchecked = nullptr, bitmap = nullptr;
    ULONG_PTR data = 0;
    std::string text;
};

struct Menu
{
    bool popup = true;
    std::vector<Item> items;
    HBRUSH background = nullptr;
    DWORD style = 0;
    UINT cyMax = 0;
    DWORD helpId = 0;
    ULONG_PTR menuData = 0;
    bool system = false; // a window's system menu: its items send WM_SYSCOMMAND
};

// Runs f on the menu under the menus' lock; false when the handle names no menu.
bool With(HMENU menu, const std::function<void(Menu&)>& f);
// A copy of the menu as it is now (the loop draws from copies so that changes made by the owner
// while the menu shows cannot pull items away from under it).
bool Snapshot(HMENU menu, Menu& out);

// Runs the menu loop along the window's bar from the item given: with `open` its popup shows at
// once (its first item selected when `byKey`), otherwise the item is only highlighted, as Alt
// alone leaves it. The chosen command is posted to the window as WM_COMMAND.
void TrackBar(HWND hwnd, int item, bool open, bool byKey);

} // namespace win32::menus
