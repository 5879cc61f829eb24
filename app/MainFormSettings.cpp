#include "MainFormSettings.h"

#include "Config.h"
#include "GIniFile.h"
#include "GSystem.h"
#include "MonitorGammaTable.h"
#include "TPreviewBoxEx3.h"

#include <climits>

void MainFormSettings::Read(const GIniFile& ini, Config& config, const GRect& workArea)
{
    config.ReadUserSettings(ini);
    BuildGammaTables(config.monitorGammaOn, config.redGamma, config.greenGamma, config.blueGamma);
    gradient = ini.ReadInt("Gradients", "Gradient", kDefaultGradient);
    FitBounds(ini, workArea, bounds, maximized);
    startupTool = ini.ReadInt("Misc", "StartupTool", kDefaultStartupTool);
    // One view or two in every effect preview.
    TPreviewBoxEx3::SetSinglePreview(ini.ReadBool("Misc", "SinglePreview", false));
}

void MainFormSettings::Read(const GIniFile& ini, Config& config)
{
    const GPoint workArea = GetWorkAreaSize();
    Read(ini, config, GRect(0, 0, workArea.x, workArea.y));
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
