/*
 * Fills the one settings object from two sources: the skin file gives the interface colours, the
 * user ini gives the painting colour and the other stored settings. The two read methods write
 * different fields, so neither depends on the other having run. The constructor only sets neutral
 * values; the defaults a user meets stand in the skin table and in ReadUserSettings. The two TWAIN
 * flags come from neither source.
 */
#include "Config.h"

#include "GImageLoaderJPG.h"
#include "GIniFile.h"
#include "PathAccessXmlDoc.h"
#include "ProgramFolders.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

// Made before every other static object, so that their constructors may already read it.
__attribute__((init_priority(101))) Config g_config;

namespace
{

// Ties a slot of Config::colors to its place in the skin file and to the colour used when the file
// does not give one.
struct SkinColor
{
    ConfigColor index;
    const char* path;
    uint32_t def; // 0xAARRGGBB
};

// Each slot except kPaintColor has a row here. A new ConfigColor without one would keep the
// constructor's black. The order of rows is free, as each names its slot. The top byte is alpha:
// 0x00EEECEB is alpha 0, red 238, green 236, blue 235.
const SkinColor kSkinColors[] = {
    {kDialogBgColor, "Colors:DialogBg", 0x00EEECEB},
    {kMainTbBgColor, "Colors:MainTbBg", 0x00EEECEB},
    {kPicFrameOutsideColor, "Colors:PicFrameOutside", 0x00C0C0C0},
    {kPicFramePanelColor, "Colors:PicFramePanel", 0x00D3CFCD},
    {kFxBrowserBgColor, "Colors:FxBrowserBg", 0x00E0DBDA},
    {kToolParamsTbBgColor, "Colors:ToolParamsTbBg", 0x00EBEDF3},
    {kMenuBtnBgNormalColor, "Colors:MenuBtnBgNormal", 0x00D0D0D0},
    {kMenuBtnBgMouseOverColor, "Colors:MenuBtnBgMouseOver", 0x00E0E0E0},
    {kMenuBtnBgClickedColor, "Colors:MenuBtnBgClicked", 0x00F0F0F0},
    {kMenuBtnBorderColor, "Colors:MenuBtnBorder", 0x00000000},
    {kMenuBtnTextColor, "Colors:MenuBtnText", 0x00000000},
};

// The general skin file, read as the skin descriptor reads it: a skin that is not installed reads
// as empty, so the built-in colours stand.
class SkinFile : public PathAccessXmlDoc
{
  public:
    explicit SkinFile(const GString& fileName) : PathAccessXmlDoc(fileName, MissingFile::Empty) {}
};

} // namespace

// Runs ahead of the other static objects, so it sets plain values and reads no file. Some of these
// lie outside the later limits: until ReadUserSettings has run, the gammas are 0.0 and
// slideshowInterval is 0, though their lowest settings are 0.25 and 1.
Config::Config()
    : twainAvailable(false), twainAcquiring(false), monitorGammaOn(false), redGamma(0.0), greenGamma(0.0),
      blueGamma(0.0), keepPaintLayerAtEffectSwitch(false), showNewsCenter(false), applyJPX(false),
      jpxImportDescription(false), filterPluginSubdirs(false), filterPluginType(false), readExif(false),
      autoSize(false), recentFilesNumber(0), slideshowInterval(0), slideshowDisplay(0), slideshowLoop(false),
      rotDlgWidth(0), rotDlgHeight(0), mergeDlgWidth(0), mergeDlgHeight(0), defaultSaveFormat(0)
{
}

Config::~Config() = default;

void Config::ReadSkinColors()
{
    // Stays null when opening throws; the loop below then takes the default in every row.
    std::unique_ptr<SkinFile> skin;
    try
    {
        skin = std::make_unique<SkinFile>(GetSkinsFolder() + "General.skin");
    }
    catch (const ExPathAccessXmlDoc& e)
    {
        // A broken file counts as a missing one: the built-in colours stand, and the error output
        // says why.
        if (!e.GetReason().IsEmpty())
            std::fprintf(stderr, "Brovista uses its own colours: the skin file %s.\n",
                         e.GetReason().GetData());
    }
    for (const SkinColor& row : kSkinColors)
    {
        // GetInt deals in signed numbers, so the default goes through int and back. The 32 bits
        // survive even with a high alpha: 0xFF000000 becomes -16777216 and returns unchanged.
        const int def = static_cast<int>(row.def);
        colors[row.index].SetARGB(static_cast<uint32_t>(skin ? skin->GetInt(row.path, def) : def));
    }
}

void Config::ReadUserSettings(const GIniFile& ini)
{
    // The default is red: 0x00FF0000 has 255 in the red byte and 0 elsewhere, alpha included.
    colors[kPaintColor].SetARGB(static_cast<uint32_t>(ini.ReadInt("Colors", "Color1", 0x00FF0000)));

    undoSettings.undoOn = ini.ReadBool("Undo", "AllowUndo", true);
    undoSettings.redoOn = ini.ReadBool("Undo", "AllowRedo", true);
    undoSettings.limitSteps = ini.ReadBool("Undo", "UndoSteps", false);
    undoSettings.limitMemory = ini.ReadBool("Undo", "UndoMB", true);
    // Both limits are read even while their switches are off, so the numbers are kept for when
    // they are turned on. A stored -5 becomes 0 and 99999 becomes 10000.
    undoSettings.maxSteps = std::clamp(ini.ReadInt("Undo", "maxSteps", 50), 0, 10000);
    undoSettings.maxMB = std::clamp(ini.ReadInt("Undo", "maxMB", 200), 0, 2000);

    monitorGammaOn = ini.ReadBool("MonitorGamma", "Enabled", false);
    // The lower bound keeps a stored 0 or negative number from becoming the gamma: both end as
    // 0.25. The default 1.0 is the neutral gamma.
    redGamma = std::clamp(ini.ReadDouble("MonitorGamma", "Red", 1.0), 0.25, 7.0);
    greenGamma = std::clamp(ini.ReadDouble("MonitorGamma", "Green", 1.0), 0.25, 7.0);
    blueGamma = std::clamp(ini.ReadDouble("MonitorGamma", "Blue", 1.0), 0.25, 7.0);

    keepPaintLayerAtEffectSwitch = ini.ReadBool("Dialogs", "KeepPaintLayerAtEffectSwitch", false);
    loadDir = ini.ReadString("RecentFiles", "LoadDir", "");
    saveDir = ini.ReadString("RecentFiles", "SaveDir", "");
    maskLoadDir = ini.ReadString("RecentFiles", "MaskLoadDir", "");
    maskSaveDir = ini.ReadString("RecentFiles", "MaskSaveDir", "");
    showNewsCenter = ini.ReadBool("Misc", "ShowNewsCenter", true);
    applyJPX = ini.ReadBool("Dialogs", "JPX", true);
    jpxImportDescription = ini.ReadBool("Dialogs", "JPXImportDescription", true);
    filterPluginDirs = ini.ReadString("FilterPlugins", "Dirs", "");
    filterPluginSubdirs = ini.ReadBool("FilterPlugins", "Subs", false);
    filterPluginType = ini.ReadBool("FilterPlugins", "Type", true);
    readExif = ini.ReadBool("Misc", "ReadExif", true);
    autoSize = ini.ReadBool("Misc", "AutoSize", true);
    // The preferences offer 0 to 30 entries.
    recentFilesNumber = std::clamp(ini.ReadInt("RecentFiles", "RecentFilesNumber", 10), 0, 30);
    // At least one second, so a stored 0 cannot make an interval of no length.
    slideshowInterval = std::clamp(ini.ReadInt("Slideshow", "Interval", 5), 1, 180);
    slideshowDisplay = ini.ReadInt("Slideshow", "Display", 1);
    slideshowLoop = ini.ReadBool("Slideshow", "Loop", true);
    rotDlgWidth = ini.ReadInt("DialogSizes", "RotDlgWidth", 412);
    rotDlgHeight = ini.ReadInt("DialogSizes", "RotDlgHeight", 378);
    mergeDlgWidth = ini.ReadInt("DialogSizes", "MergeDlgWidth", 656);
    mergeDlgHeight = ini.ReadInt("DialogSizes", "MergeDlgHeight", 522);
    defaultSaveFormat = ini.ReadInt("Export", "DefaultSaveFormat", ImageFormatJPG);
}
