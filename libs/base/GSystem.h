// Small services that connect the program to the system (version, folders, screen, cursor
// position, sleeping) and pure helpers used by the file formats and effects.
#pragma once
#include "GFileName.h"
#include "GPoint.h"
#include "GRect.h"

#include "wintypes.h"

#include <cstdint>

// The system's version as a code: 10 Windows 95, 20 98, 30 98 SE, 40 Me, 50 NT 3.51, 60 NT 4.0,
// 70 2000, 80 XP (build 2600), 90 another 5.1 build; 0 for every other system.
unsigned char GetOSVersion();
// The code for a version record (major, minor, build number, platform id: 1 for the 9x family,
// 2 for NT).
unsigned char GetOSVersionCode(DWORD major, DWORD minor, DWORD buildNumber, DWORD platformId);

// The Windows and system folders with a trailing separator; empty when the system cannot tell.
GFileName GetWindowsDir();
GFileName GetSystemDir();
// The user's local application-data folder and the application-data folder of all users,
// without a trailing separator; empty when the system cannot tell.
GFileName GetLocalAppDataDir();
GFileName GetCommonAppDataDir();

// The mouse cursor in screen coordinates.
GPoint GetCursorPosition();
// Width and height of the primary screen.
GPoint GetScreenSize();
// Width and height of the work area (the primary screen without the task bars).
GPoint GetWorkAreaSize();
// The rectangle of all monitors together.
GRect GetVirtualScreenRect();
// The rectangle moved into the virtual screen, its size unchanged; (0, 0, 0, 0) when it is wider
// or taller than the virtual screen.
GRect FitRectToVirtualScreen(const GRect& rect);

// Suspends the calling thread.
void SleepMs(unsigned int milliseconds);

// Bits per pixel of a pixel-format code; 0 for an unknown code.
int GetBitsPerPixel(short pixelFormat);

std::uint16_t SwapBytes16(std::uint16_t value);
std::uint32_t SwapBytes32(std::uint32_t value);

// Resolutions per centimetre and per metre as dots per inch, plus 0.5: truncating the result
// rounds to the nearest whole value.
double DpcmToDpi(int dotsPerCentimetre);
double DpmToDpi(int dotsPerMetre);
