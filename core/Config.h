// The program-wide settings: painting and skin colours, undo limits, monitor gamma, folders last
// used, filter plug-in search, slide show, a few options and two dialog sizes. There is exactly
// one, g_config, which exists before any other static object of the program is made and lives
// until the end. Its fields are read and written directly on the user-interface thread; the
// preferences dialog edits a copy and copies it back.
#pragma once
#include "GColor.h"
#include "GFileName.h"
#include "UndoSettings.h"

class GIniFile;

// Indexes of Config::colors.
enum ConfigColor
{
    kPaintColor = 0,       // painting and fill tools, pipette, new canvas areas, filter plug-ins
    kDialogBgColor,        // skinned forms and dialogs
    kMainTbBgColor,        // main tool bar
    kPicFrameOutsideColor, // around the picture in picture windows
    kPicFramePanelColor,   // picture-window panel
    kFxBrowserBgColor,     // effect and picture browsers
    kToolParamsTbBgColor,  // tool-option bar
    kMenuBtnBgNormalColor, // menu buttons
    kMenuBtnBgMouseOverColor,
    kMenuBtnBgClickedColor,
    kMenuBtnBorderColor,
    kMenuBtnTextColor,
    kConfigColorCount
};

class Config
{
  public:
    // Every colour black with alpha 0, undo as a new UndoSettings leaves it, folders empty, the
    // rest zero or false.
    Config();
    ~Config();

    // Sets the skin colours (kDialogBgColor and up) from "General.skin" in the skins folder, each
    // with its built-in default; a missing or broken file leaves all of them at their defaults.
    // The painting colour is not touched.
    void ReadSkinColors();

    // Reads every user setting from the user ini, with its default and clamped to its limits.
    // The main window calls it when it is created.
    void ReadUserSettings(const GIniFile& ini);

    GColor colors[kConfigColorCount];
    UndoSettings undoSettings;
    bool twainAvailable; // "Twain_32.dll" is in the Windows folder; set by the main window
    bool twainAcquiring; // a scan runs: window messages go to the TWAIN source
    bool monitorGammaOn;
    double redGamma;
    double greenGamma;
    double blueGamma;
    bool keepPaintLayerAtEffectSwitch;
    GFileName loadDir;
    GFileName saveDir;
    GFileName maskLoadDir;
    GFileName maskSaveDir;
    bool showNewsCenter;
    bool applyJPX;              // pictures are opened, saved and previewed with their JPX information
    bool jpxImportDescription;  // handed to the codec bridge when JPX information is applied
    GFileName filterPluginDirs; // separated by ";"
    bool filterPluginSubdirs;
    bool filterPluginType; // true: only files with the extension "8bf" are taken as plug-ins
    bool readExif;
    bool autoSize;
    int recentFilesNumber;
    int slideshowInterval; // seconds
    int slideshowDisplay;
    bool slideshowLoop;
    int rotDlgWidth;
    int rotDlgHeight;
    int mergeDlgWidth;
    int mergeDlgHeight;
    int defaultSaveFormat; // a GImageFormat id
};

extern Config g_config;
