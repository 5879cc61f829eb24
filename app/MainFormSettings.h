// What the main window takes from the user settings file when it is built: every program-wide
// setting (into the Config, clamped to its limits, and the monitor gamma curves built from it),
// and its own: the current gradient's number, its bounds and window state, the start-up tool, and
// whether effect previews show one view or two.
#pragma once
#include "GRect.h"

class Config;
class GIniFile;

class MainFormSettings
{
  public:
    // "Gradient" of an English build.
    static constexpr int kDefaultGradient = 7;
    // The zoom tool.
    static constexpr int kDefaultStartupTool = 3;

    // Reads everything from the open settings file; the work area's size is the default window size.
    void Read(const GIniFile& ini, Config& config, const GRect& workArea);
    // The same with the display's work area.
    void Read(const GIniFile& ini, Config& config);

    // The gradient to select in a set of gradientCount: the one read, or 0 when the set lacks it.
    int SelectGradient(int gradientCount) const;

    // The rectangle (left, top, width, height) moved into the monitors, and whether the window
    // starts maximised. A rectangle without area, or one larger than all monitors together, gives
    // maximised without a rectangle; "InitMax" is read only when the rectangle fits.
    static void FitBounds(const GIniFile& ini, const GRect& workArea, GRect& bounds, bool& maximized);

    int gradient = kDefaultGradient;
    int startupTool = kDefaultStartupTool;
    GRect bounds;          // empty when the window starts maximised without a rectangle
    bool maximized = true; // the window starts maximised
};
