// The main window's settings, read from the user settings file when the window is built: the
// program-wide ones (painting colour, undo limits, monitor gamma, folders last used, filter plug-in
// search, slide show, a few options and two dialog sizes), clamped to their limits, and the
// window's own: the current gradient's number, its bounds and window state, the start-up tool,
// and whether effect previews show one view or two. The skin colours are the toolkit's
// (SkinColors) and the loader options the loader service's (LoaderSettings). When the window
// closes, Write puts all of them back, with what the window holds itself (WindowState).
//
// The program's settings are g_config, which exists before any other static object of the program
// is made and lives until the end. Its fields are read and written directly on the user-interface
// thread; the preferences dialog edits a copy and copies it back.
#pragma once
#include "GColor.h"
#include "GFileName.h"
#include "GRect.h"
#include "GString.h"
#include "UndoSettings.h"

#include <utility>
#include <vector>

class GIniFile;

class MainFormSettings
{
  public:
    // "Gradient" of an English build.
    static constexpr int kDefaultGradient = 7;
    // The zoom tool.
    static constexpr int kDefaultStartupTool = 3;

    // The painting colour black with alpha 0, undo as a new UndoSettings leaves it, folders empty,
    // the other program-wide values zero or false; the window's own values at their defaults.
    MainFormSettings();

    // Reads everything from the open settings file and builds the monitor gamma curves from it;
    // the work area's size is the default window size.
    void Read(const GIniFile& ini, const GRect& workArea);
    // The same with the display's work area.
    void Read(const GIniFile& ini);
    // Reads the program-wide settings alone, each with its default and clamped to its limits.
    void ReadUserSettings(const GIniFile& ini);

    // What the main window itself holds when it closes, written beside the program-wide values.
    struct WindowState
    {
        GRect bounds; // the window's place and size; written only when not maximised
        bool maximized = true;
        bool hasNewsCenter = false; // without the news centre its stored item states stay as they are
        GString newsItemStates;
        int startupTool = kDefaultStartupTool; // the current tool mode
        int gradient = kDefaultGradient;       // the current gradient's index in the library
        bool singlePreview = false;
        bool applyJPX = true;
        bool jpxImportDescription = true;
        bool readExif = true;
        // The bottom session's choice per control id (30 to 41), as the user left it.
        std::vector<std::pair<int, bool>> controlsVisible;
        bool browserShowsPictures = true; // [UniBrowser] "Tab"
        bool maximizeFrames = true;
    };
    // The sections and keys of a user settings file in the order the main window writes them at
    // exit: the window's own values from window, the program-wide ones from this record.
    void Write(GIniFile& ini, const WindowState& window) const;

    // The key of the user settings per control id whose visibility is stored ("ToolsTb" for the
    // tools tool bar), in the order they are written; null for an id without a key.
    static const char* VisibilitySection(int control);
    // The control ids of the stored visibilities with their defaults, in writing order.
    static const std::vector<std::pair<int, bool>>& StoredControls();

    // The gradient to select in a set of gradientCount: the one read, or 0 when the set lacks it.
    int SelectGradient(int gradientCount) const;

    // The rectangle (left, top, width, height) moved into the monitors, and whether the window
    // starts maximised. A rectangle without area, or one larger than all monitors together, gives
    // maximised without a rectangle; "InitMax" is read only when the rectangle fits.
    static void FitBounds(const GIniFile& ini, const GRect& workArea, GRect& bounds, bool& maximized);

    // ---- Program-wide

    GColor paintColor; // painting and fill tools, pipette, new canvas areas, filter plug-ins
    UndoSettings undoSettings;
    bool twainAvailable = false; // "Twain_32.dll" is in the Windows folder; set by the main window
    bool twainAcquiring = false; // a scan runs: window messages go to the TWAIN source
    bool monitorGammaOn = false;
    double redGamma = 0.0;
    double greenGamma = 0.0;
    double blueGamma = 0.0;
    bool keepPaintLayerAtEffectSwitch = false;
    GFileName loadDir;
    GFileName saveDir;
    GFileName maskLoadDir;
    GFileName maskSaveDir;
    bool showNewsCenter = false;
    GFileName filterPluginDirs; // separated by ";"
    bool filterPluginSubdirs = false;
    bool filterPluginType = false; // true: only files with the extension "8bf" are taken as plug-ins
    bool autoSize = false;
    int recentFilesNumber = 0;
    int slideshowInterval = 0; // seconds
    int slideshowDisplay = 0;
    bool slideshowLoop = false;
    int rotDlgWidth = 0;
    int rotDlgHeight = 0;
    int mergeDlgWidth = 0;
    int mergeDlgHeight = 0;
    int defaultSaveFormat = 0; // a GImageFormat id

    // ---- The window's own

    int gradient = kDefaultGradient;
    int startupTool = kDefaultStartupTool;
    GRect bounds;          // empty when the window starts maximised without a rectangle
    bool maximized = true; // the window starts maximised
};

extern MainFormSettings g_config;
