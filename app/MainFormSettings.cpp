/*
 * Moves settings between an ini file and one record. Reading goes in a fixed order: the user
 * settings come first, because the monitor gamma tables are built from fields they fill, and the
 * window's own values follow. Writing takes the program-wide values from the record and the rest
 * from the WindowState passed in, so the record's gradient, startupTool, bounds and maximized are
 * start-up values that Write does not store. One table of control ids supplies section names,
 * defaults and order for the stored visibilities, both for lookups and for writing.
 */
#include "MainFormSettings.h"

#include "GImageLoaderJPG.h"
#include "GIniFile.h"
#include "GSystem.h"
#include "MonitorGammaTable.h"
#include "TPreviewBoxEx3.h"

#include <algorithm>
#include <climits>
#include <cstdint>

// Made before every other static object, so that their constructors may already read it.
__attribute__((init_priority(101))) MainFormSettings g_config;

MainFormSettings::MainFormSettings() = default;

void MainFormSettings::Read(const GIniFile& ini, const GRect& workArea)
{
    // Must come first: the next call takes the gamma values from the fields this one fills.
    ReadUserSettings(ini);
    BuildGammaTables(monitorGammaOn, redGamma, greenGamma, blueGamma);
    // Taken without a range check, since the number of gradients is not known here; SelectGradient
    // checks it against the set later.
    gradient = ini.ReadInt("Gradients", "Gradient", kDefaultGradient);
    FitBounds(ini, workArea, bounds, maximized);
    startupTool = ini.ReadInt("Misc", "StartupTool", kDefaultStartupTool);
    // One view or two in every effect preview.
    TPreviewBoxEx3::SetSinglePreview(ini.ReadBool("Misc", "SinglePreview", false));
}

void MainFormSettings::Read(const GIniFile& ini)
{
    // Only a size is at hand, so the rectangle starts at 0, 0; FitBounds uses nothing but its
    // width and height.
    const GPoint workArea = GetWorkAreaSize();
    Read(ini, GRect(0, 0, workArea.x, workArea.y));
}

void MainFormSettings::ReadUserSettings(const GIniFile& ini)
{
    // The top byte goes in as alpha. Write stores the low 24 bits only, so a colour it wrote comes
    // back with alpha 0, as the default 0x00FF0000 has.
    paintColor.SetARGB(static_cast<uint32_t>(ini.ReadInt("Colors", "Color1", 0x00FF0000)));

    undoSettings.undoOn = ini.ReadBool("Undo", "AllowUndo", true);
    undoSettings.redoOn = ini.ReadBool("Undo", "AllowRedo", true);
    undoSettings.limitSteps = ini.ReadBool("Undo", "UndoSteps", false);
    undoSettings.limitMemory = ini.ReadBool("Undo", "UndoMB", true);
    // A value outside the limits is pulled to the nearer one, not replaced by the default: 20000
    // steps become 10000 and -5 becomes 0.
    undoSettings.maxSteps = std::clamp(ini.ReadInt("Undo", "maxSteps", 50), 0, 10000);
    undoSettings.maxMB = std::clamp(ini.ReadInt("Undo", "maxMB", 200), 0, 2000);

    monitorGammaOn = ini.ReadBool("MonitorGamma", "Enabled", false);
    // The lower limit keeps a stored zero or negative gamma away from the table building in Read:
    // 0 becomes 0.25.
    redGamma = std::clamp(ini.ReadDouble("MonitorGamma", "Red", 1.0), 0.25, 7.0);
    greenGamma = std::clamp(ini.ReadDouble("MonitorGamma", "Green", 1.0), 0.25, 7.0);
    blueGamma = std::clamp(ini.ReadDouble("MonitorGamma", "Blue", 1.0), 0.25, 7.0);

    keepPaintLayerAtEffectSwitch = ini.ReadBool("Dialogs", "KeepPaintLayerAtEffectSwitch", false);
    loadDir = ini.ReadString("RecentFiles", "LoadDir", "");
    saveDir = ini.ReadString("RecentFiles", "SaveDir", "");
    maskLoadDir = ini.ReadString("RecentFiles", "MaskLoadDir", "");
    maskSaveDir = ini.ReadString("RecentFiles", "MaskSaveDir", "");
    showNewsCenter = ini.ReadBool("Misc", "ShowNewsCenter", true);
    filterPluginDirs = ini.ReadString("FilterPlugins", "Dirs", "");
    filterPluginSubdirs = ini.ReadBool("FilterPlugins", "Subs", false);
    filterPluginType = ini.ReadBool("FilterPlugins", "Type", true);
    autoSize = ini.ReadBool("Misc", "AutoSize", true);
    // The preferences offer 0 to 30 entries.
    recentFilesNumber = std::clamp(ini.ReadInt("RecentFiles", "RecentFilesNumber", 10), 0, 30);
    // At least one second, so a stored 0 becomes 1.
    slideshowInterval = std::clamp(ini.ReadInt("Slideshow", "Interval", 5), 1, 180);
    slideshowDisplay = ini.ReadInt("Slideshow", "Display", 1);
    slideshowLoop = ini.ReadBool("Slideshow", "Loop", true);
    rotDlgWidth = ini.ReadInt("DialogSizes", "RotDlgWidth", 412);
    rotDlgHeight = ini.ReadInt("DialogSizes", "RotDlgHeight", 378);
    mergeDlgWidth = ini.ReadInt("DialogSizes", "MergeDlgWidth", 656);
    mergeDlgHeight = ini.ReadInt("DialogSizes", "MergeDlgHeight", 522);
    defaultSaveFormat = ini.ReadInt("Export", "DefaultSaveFormat", ImageFormatJPG);
}

int MainFormSettings::SelectGradient(int gradientCount) const
{
    // With 5 gradients a stored 7 gives 0 and a stored 4 stays 4. An empty set also gives 0, so a
    // caller must not take the result as proof that a gradient exists.
    return gradient >= 0 && gradient < gradientCount ? gradient : 0;
}

// Sets the fallback, an empty rectangle and maximised, before any test, so that each early return
// leaves both results defined. Missing keys give a window of the work area's size at 0, 0.
void MainFormSettings::FitBounds(const GIniFile& ini, const GRect& workArea, GRect& bounds, bool& maximized)
{
    // Held in 64 bits so that the sums below cannot overflow: left 2147483000 plus width 1000 is
    // 2147484000, above INT_MAX, and is rejected instead of wrapping. A negative left is allowed;
    // -100 with width 800 ends at 700.
    const long long height = ini.ReadInt("Form", "Height", workArea.GetHeight());
    const long long width = ini.ReadInt("Form", "Width", workArea.GetWidth());
    const long long top = ini.ReadInt("Form", "Top", 0);
    const long long left = ini.ReadInt("Form", "Left", 0);
    bounds = GRect();
    maximized = true;
    // A hand-edited file may hold sizes without area or corners beyond what a rectangle holds.
    if (width <= 0 || height <= 0 || left + width > INT_MAX || top + height > INT_MAX)
        return;
    // The corners fit an int here: the test above bounds them from above, and a positive size
    // added to an int cannot go below the int range.
    const GRect fitted =
        FitRectToVirtualScreen(GRect(static_cast<int>(left), static_cast<int>(top),
                                     static_cast<int>(left + width), static_cast<int>(top + height)));
    if (fitted.IsEmpty())
        return;
    // The rectangle is handed out even when the window starts maximised, so both results can be
    // set together.
    bounds = fitted;
    maximized = ini.ReadBool("Form", "InitMax", true);
}

namespace
{
// One row per control whose visibility is stored. A new row is at once found by VisibilitySection,
// listed by StoredControls and written by Write.
struct StoredControl
{
    int control;
    const char* section;
    bool shown; // by default
};
// In the order they are written.
constexpr StoredControl kStoredControls[] = {
    {35, "ToolsTb", true},  {36, "ToolParameterTb", true}, {30, "StandardTb", true}, {31, "ZoomTb", true},
    {32, "PanelsTb", true}, {33, "1ClickTb", true},        {34, "EffectTb", true},   {38, "ObjectTw", false},
    {37, "BrushTw", false}, {40, "UniBrowser", true},      {41, "StatusBar", true},
};
} // namespace

// The result points to a string literal in the table, so it stays valid and must not be freed. Id
// 39 lies within the range but has no row and gives null.
const char* MainFormSettings::VisibilitySection(int control)
{
    for (const StoredControl& stored : kStoredControls)
        if (stored.control == control)
            return stored.section;
    return nullptr;
}

const std::vector<std::pair<int, bool>>& MainFormSettings::StoredControls()
{
    // Built from the table on the first call; later calls return the same list, so the reference
    // may be kept.
    static const std::vector<std::pair<int, bool>> controls = []
    {
        std::vector<std::pair<int, bool>> list;
        for (const StoredControl& stored : kStoredControls)
            list.emplace_back(stored.control, stored.shown);
        return list;
    }();
    return controls;
}

void MainFormSettings::Write(GIniFile& ini, const WindowState& window) const
{
    // A maximised window keeps the place it had before, for when it is restored next time.
    if (!window.maximized)
    {
        // Stored as corner and size, the form FitBounds reads: left 100 and right 900 store Width
        // 800, which gives right 900 again.
        ini.WriteInt("Form", "Left", window.bounds.left);
        ini.WriteInt("Form", "Top", window.bounds.top);
        ini.WriteInt("Form", "Width", window.bounds.GetWidth());
        ini.WriteInt("Form", "Height", window.bounds.GetHeight());
    }
    ini.WriteBool("Form", "InitMax", window.maximized);
    if (window.hasNewsCenter)
        ini.WriteString("NFC", "ItemStates", window.newsItemStates);
    ini.WriteInt("Misc", "StartupTool", window.startupTool);
    // The mask drops the alpha, so the number written lies between 0 and 16777215 and is not
    // negative.
    ini.WriteInt("Colors", "Color1", static_cast<int>(paintColor.GetRGB() & 0xFFFFFF));
    ini.WriteBool("Undo", "AllowUndo", undoSettings.undoOn);
    ini.WriteBool("Undo", "AllowRedo", undoSettings.redoOn);
    ini.WriteBool("Undo", "UndoSteps", undoSettings.limitSteps);
    ini.WriteBool("Undo", "UndoMB", undoSettings.limitMemory);
    ini.WriteInt("Undo", "maxSteps", undoSettings.maxSteps);
    ini.WriteInt("Undo", "maxMB", undoSettings.maxMB);
    ini.WriteBool("MonitorGamma", "Enabled", monitorGammaOn);
    ini.WriteDouble("MonitorGamma", "Red", redGamma);
    ini.WriteDouble("MonitorGamma", "Green", greenGamma);
    ini.WriteDouble("MonitorGamma", "Blue", blueGamma);
    ini.WriteInt("Gradients", "Gradient", window.gradient);
    ini.WriteBool("Slideshow", "Loop", slideshowLoop);
    ini.WriteInt("Slideshow", "Interval", slideshowInterval);
    ini.WriteInt("Slideshow", "Display", slideshowDisplay);
    ini.WriteString("RecentFiles", "SaveDir", saveDir);
    ini.WriteString("RecentFiles", "MaskLoadDir", maskLoadDir);
    ini.WriteString("RecentFiles", "MaskSaveDir", maskSaveDir);
    ini.WriteString("FilterPlugins", "Dirs", filterPluginDirs);
    ini.WriteBool("FilterPlugins", "Type", filterPluginType);
    ini.WriteBool("FilterPlugins", "Subs", filterPluginSubdirs);
    ini.WriteInt("Export", "DefaultSaveFormat", defaultSaveFormat);
    ini.WriteBool("Dialogs", "KeepPaintLayerAtEffectSwitch", keepPaintLayerAtEffectSwitch);
    ini.WriteBool("Misc", "ShowNewsCenter", showNewsCenter);
    // This key, the JPX description and the Exif option come from the window; Read in this class
    // does not load them.
    ini.WriteBool("Dialogs", "JPX", window.applyJPX);
    ini.WriteBool("Dialogs", "JPXImportDescription", window.jpxImportDescription);
    ini.WriteBool("Misc", "ReadExif", window.readExif);
    ini.WriteBool("Misc", "AutoSize", autoSize);
    ini.WriteBool("Misc", "SinglePreview", window.singlePreview);
    ini.WriteInt("DialogSizes", "RotDlgWidth", rotDlgWidth);
    ini.WriteInt("DialogSizes", "RotDlgHeight", rotDlgHeight);
    ini.WriteInt("DialogSizes", "MergeDlgWidth", mergeDlgWidth);
    ini.WriteInt("DialogSizes", "MergeDlgHeight", mergeDlgHeight);
    for (const StoredControl& stored : kStoredControls)
    {
        // Starts from the default, so a control absent from the window's list is written with its
        // default, not left at its former value. If an id is listed twice the last entry wins, and
        // ids without a row are ignored.
        bool visible = stored.shown;
        for (const auto& [control, shown] : window.controlsVisible)
            if (control == stored.control)
                visible = shown;
        ini.WriteBool(stored.section, "Visible", visible);
    }
    ini.WriteBool("UniBrowser", "Tab", window.browserShowsPictures);
    ini.WriteBool("Frames", "Maximize", window.maximizeFrames);
    ini.WriteString("RecentFiles", "LoadDir", loadDir);
    ini.WriteInt("RecentFiles", "RecentFilesNumber", recentFilesNumber);
}
