// Where the program's files are and what the product is called. Nothing here keeps state: every
// call opens the settings file it needs ("Version.cfg" and "Install.cfg" beside the program, the
// user ini in the user data folder) and closes it again. Folders end in "/".
#pragma once
#include "GFileName.h"
#include "GString.h"

class GIniFile;

// Folders and files.

// The folder of the program file; $BROVISTA_PROGRAM_DIR, when set, stands in for it (tests).
GFileName GetProgramFolder();
// skins/bv/classic/ below the program folder.
GFileName GetSkinsFolder();
// default/ below the program folder: the content copied into the user data folder on first use.
GFileName GetDefaultContentFolder();
// The local application-data folder, then vendor, built-in product name and "major.minor";
// empty when the system has no application-data folder.
GFileName GetUserDataFolder();

// Each a new settings object owned by the caller (none only when memory runs out). The file need
// not exist: reads then give their defaults.
GIniFile* OpenVersionCfg();
GIniFile* OpenInstallCfg();
// The program's file name with the extension "ini", in the user data folder.
GIniFile* OpenUserIni();

// The first settings file the program reads at start-up ("Version.cfg", "Install.cfg", the
// registry's files, the user ini, "ImportExport.ini") that is there but is no regular file or is
// too large to be a settings file: a sentence naming it, for the start-up to show before it ends.
// Empty when every one is a regular file of a fitting size or missing.
GString CheckSettingsFiles();

// Copies defaultContentFolder + name into the user data folder unless the user already has a
// folder of that name (an existing one is never refreshed, even when empty).
bool EnsureUserSubfolder(const GFileName& defaultContentFolder, const GFileName& userDataFolder,
                         const GString& name);

// Titles and names.

GString GetVendorName();
// The built-in product name, or the one "Version.cfg" gives.
GString GetAppName(bool builtInOnly);
// "<vendor> <app name>" or just the app name.
GString GetProductTitle(bool withVendor);
// The string resource used as a format with the product title for its "%s"; empty when either
// the resource text or the title is empty.
GString FormatWithProductTitle(int stringId, bool withVendor);
GString GetVendorUrl();
// "<vendor> <major version>": programs of different major versions get different names.
GString GetInstanceName();

// The sibling programs.

GString GetVantorRegistryKey();
GString GetProgramTitle();
// Empty when the sibling's program file does not exist.
GFileName GetVantorProgramFile();
bool IsVantorInstalled();
GString GetVantorStarterName();
// Empty when the player does not exist.
GFileName GetScreenVideoPlayerFile();
bool HasTutorialVideos();
// Looks for the stand-alone panorama program; path receives its file name whenever the
// registry tells a folder, found and the result are true only when it exists.
bool FindPanoramaProgram(GString& path, bool& found);
