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
    ReadUserSettings(ini);
    BuildGammaTables(monitorGammaOn, redGamma, greenGamma, blueGamma);
    gradient = ini.ReadInt("Gradients", "Gradient", kDefaultGradient);
    FitBounds(ini, workArea, bounds, maximized);
    startupTool = ini.ReadInt("Misc", "StartupTool", kDefaultStartupTool);
    // One view or two in every effect preview.
    TPreviewBoxEx3::SetSinglePreview(ini.ReadBool("Misc", "SinglePreview", false));
}

void MainFormSettings::Read(const GIniFile& ini)
{
    const GPoint workArea = GetWorkAreaSize();
    Read(ini, GRect(0, 0, workArea.x, workArea.y));
}

void MainFormSettings::ReadUserSettings(const GIniFile& ini)
{
    paintColor.SetARGB(static_cast<uint32_t>(ini.ReadInt("Colors", "Color1", 0x00FF0000)));

    undoSettings.undoOn = ini.ReadBool("Undo", "AllowUndo", true);
    undoSettings.redoOn = ini.ReadBool("Undo", "AllowRedo", true);
    undoSettings.limitSteps = ini.ReadBool("Undo", "UndoSteps", false);
    undoSettings.limitMemory = ini.ReadBool("Undo", "UndoMB", true);
    undoSettings.maxSteps = std::clamp(ini.ReadInt("Undo", "maxSteps", 50), 0, 10000);
    undoSettings.maxMB = std::clamp(ini.ReadInt("Undo", "maxMB", 200), 0, 2000);

    monitorGammaOn = ini.ReadBool("MonitorGamma", "Enabled", false);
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
    return gradient >= 0 && gradient < gradientCount ? gradient : 0;
}

void MainFormSettings::FitBounds(const GIniFile& ini, const GRect& workArea, GRect& bounds, bool& maximized)
{
    const long long height = ini.ReadInt("Form", "Height", workArea.GetHeight());
    const long long width = ini.ReadInt("Form", "Width", workArea.GetWidth());
    const long long top = ini.ReadInt("Form", "Top", 0);
    const long long left = ini.ReadInt("Form", "Left", 0);
    bounds = GRect();
    maximized = true;
    // A hand-edited file may hold sizes without area or corners beyond what a rectangle holds.
    if (width <= 0 || height <= 0 || left + width > INT_MAX || top + height > INT_MAX)
        return;
    const GRect fitted =
        FitRectToVirtualScreen(GRect(static_cast<int>(left), static_cast<int>(top),
                                     static_cast<int>(left + width), static_cast<int>(top + height)));
    if (fitted.IsEmpty())
        return;
    bounds = fitted;
    maximized = ini.ReadBool("Form", "InitMax", true);
}
