// The desktop's wallpaper. SetDesktopWallpaper is the one call through which the program changes
// the real desktop: it records the file for SPI_GETDESKWALLPAPER and hands it to the desktop's own
// setting tool where there is one (gsettings), started with an argument list, never a shell. Tests
// put a handler in place, so no test touches a real desktop.
#pragma once
#include "wintypes.h"

#include <functional>
#include <string>

namespace win32
{

// Gets the wallpaper file's path; returns whether the desktop took it.
using WallpaperHandler = std::function<bool(const std::string& path)>;

// Puts a handler in place; an empty one restores the real desktop. Returns the handler in place
// before (empty for the real desktop).
WallpaperHandler SetWallpaperHandler(WallpaperHandler handler);

} // namespace win32

// Makes the file the desktop's wallpaper; FALSE for an empty path or when the desktop refuses it.
BOOL SetDesktopWallpaper(const char* path);
