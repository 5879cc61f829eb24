/*
 * Works out the program's folders, its product names and the places of the sibling programs from
 * the module path, two settings files and the registry. The functions build on one another:
 * GetProgramFolder locates "Version.cfg", its vendor name becomes part of GetUserDataFolder, and
 * that folder holds the user ini. "Install.cfg" in the same way names the registry key under which
 * the sibling's values are read. Names fall back to the built-in constants, while a program file
 * that is not on disk comes back as an empty name.
 */
#include "ProgramFolders.h"

#include "GEx.h"
#include "GIniFile.h"
#include "GModule.h"
#include "GSystem.h"
#include "RStr.h"

#include "settingsfiles.h"
#include "windows.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#ifndef BROVISTA_VENDOR_URL
#define BROVISTA_VENDOR_URL "https://www.norvane.com"
#endif

namespace
{

const char* const kBuiltInVendor = "Norvane";
const char* const kBuiltInAppName = "Tavelle";
const char* const kDefaultVantorKey = "VantorGrafik";
const char* const kDefaultProgramTitle = "Quillmark";

// A default value longer than any folder name is taken as damage, not as a folder.
constexpr DWORD kMaxPanoramaFolderBytes = 32768;

// Turns both kinds of out-of-memory exception into null, so callers test one pointer. Other
// exceptions pass through.
GIniFile* NewIniFile(const GFileName& name)
{
    try
    {
        return new GIniFile(name);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    catch (const GExNoMemory&)
    {
        return nullptr;
    }
}

GFileName ProgramFile(const char* name)
{
    GFileName file = GetProgramFolder();
    file += name;
    return file;
}

// The default serves twice: handed to ReadString for a missing entry, and returned directly when
// no settings object could be made.
GString ReadVersionCfg(const char* key, const char* def)
{
    std::unique_ptr<GIniFile> ini(OpenVersionCfg());
    return ini ? ini->ReadString("Version", key, def) : GString(def);
}

GString ReadInstallCfg(const char* section, const char* key, const char* def)
{
    std::unique_ptr<GIniFile> ini(OpenInstallCfg());
    return ini ? ini->ReadString(section, key, def) : GString(def);
}

// The sibling product's key below HKEY_LOCAL_MACHINE.
GString VantorKey()
{
    // With the default key this gives "Software\Norvane\VantorGrafik\". The vendor part is fixed
    // here, so a "Vendor" entry in "Version.cfg" does not move the key.
    return GString("Software\\Norvane\\") + GetVantorRegistryKey() + "\\";
}

bool ReadVantorValue(const char* name, GString& value)
{
    return ReadRegistryString(HKEY_LOCAL_MACHINE, VantorKey(), name, value);
}

GFileName UserIniFile()
{
    GFileName name = GetModulePath(false);
    name.SetExtension("ini");
    return GetUserDataFolder() + name;
}

// Callers append a file name directly, so the result has to keep its closing separator.
GFileName ParentOfProgramFolder()
{
    GFileName folder = GetProgramFolder();
    folder.RemoveLastComponent();
    return folder;
}

} // namespace

GFileName GetProgramFolder()
{
    // A variable that is set but empty counts as not set.
    if (const char* over = std::getenv("BROVISTA_PROGRAM_DIR"); over && *over)
    {
        GFileName folder(over);
        folder.AppendSeparator();
        return folder;
    }
    return GFileName(GetModulePath(true).GetDirectory());
}

GFileName GetSkinsFolder()
{
    GFileName folder = GetProgramFolder();
    folder.AppendDirectory("skins");
    folder.AppendDirectory("bv");
    folder.AppendDirectory("classic");
    return folder;
}

GFileName GetDefaultContentFolder()
{
    GFileName folder = GetProgramFolder();
    folder.AppendDirectory("default");
    return folder;
}

GFileName GetUserDataFolder()
{
    GFileName folder = GetLocalAppDataDir();
    // Without it the components would hang below the root folder.
    if (folder.IsEmpty())
        return folder;
    // The vendor may come from "Version.cfg", but the product name is the built-in one: an
    // "AppName" entry changes titles without cutting users off from their existing folder. By
    // default the path ends in Norvane/Tavelle/ and the version.
    folder.AppendDirectory(GetVendorName());
    folder.AppendDirectory(GetAppName(true));
    folder.AppendDirectory(GetModuleVersionText(2));
    return folder;
}

GIniFile* OpenVersionCfg()
{
    return NewIniFile(ProgramFile("Version.cfg"));
}

GIniFile* OpenInstallCfg()
{
    return NewIniFile(ProgramFile("Install.cfg"));
}

GIniFile* OpenUserIni()
{
    return NewIniFile(UserIniFile());
}

GString CheckSettingsFiles()
{
    std::string why;
    // Leaves the reason in why, which the messages below put into their sentence; the first
    // refusal ends the checks.
    const auto refused = [&why](const GFileName& file)
    { return win32::CheckProfileFile(file.GetData(), &why) == win32::RegularFileCheck::Refused; };
    for (const char* name : {"Version.cfg", "Install.cfg"})
        if (refused(ProgramFile(name)))
            return GString("the settings file ") + why.c_str() + ".";
    if (win32::CheckRegistryStore(&why) == win32::RegularFileCheck::Refused)
        return GString("the registry file ") + why.c_str() + ".";
    // Their folder's name comes from "Version.cfg", checked above.
    if (GetUserDataFolder().IsEmpty())
        return GString();
    // The conversion gives both list elements one type, which a braced list in a for loop needs.
    for (const GFileName& file : {UserIniFile(), GFileName(GetUserDataFolder() + "ImportExport.ini")})
        if (refused(file))
            return GString("the settings file ") + why.c_str() + ".";
    return GString();
}

bool EnsureUserSubfolder(const GFileName& defaultContentFolder, const GFileName& userDataFolder,
                         const GString& name)
{
    GFileName userSub = userDataFolder;
    userSub.AppendSeparator();
    userSub += name;
    if (userSub.DirExists())
        return true;
    GFileName source = defaultContentFolder;
    source.AppendSeparator();
    source += name;
    // The destination is the user data folder itself, not userSub, because the copied folder
    // brings its own name: "default/x" arrives as "x" below it.
    GFileName destination = userDataFolder;
    destination.AppendSeparator();
    return CopyFilesShell(source, destination);
}

GString GetVendorName()
{
    return ReadVersionCfg("Vendor", kBuiltInVendor);
}

GString GetAppName(bool builtInOnly)
{
    if (builtInOnly)
        return GString(kBuiltInAppName);
    return ReadVersionCfg("AppName", kBuiltInAppName);
}

GString GetProductTitle(bool withVendor)
{
    if (!withVendor)
        return GetAppName(false);
    return GetVendorName() + " " + GetAppName(false);
}

GString FormatWithProductTitle(int stringId, bool withVendor)
{
    // Tested before the title is built, so an empty text costs no read of "Version.cfg".
    if (LoadRStrGString(stringId).IsEmpty())
        return GString();
    const GString title = GetProductTitle(withVendor);
    // With the vendor the title holds at least the blank between the two names, so this can only
    // apply without it.
    if (title.IsEmpty())
        return GString();
    // A text with conversions other than its one "%s" is returned as it stands.
    return FormatRStr(stringId, title);
}

GString GetVendorUrl()
{
    return ReadVersionCfg("VendorURL", BROVISTA_VENDOR_URL);
}

GString GetInstanceName()
{
    return GetVendorName() + " " + GetModuleVersionText(1);
}

GString GetVantorRegistryKey()
{
    return ReadInstallCfg("Install", "Morvik_Vantor_Regkey", kDefaultVantorKey);
}

GString GetProgramTitle()
{
    // The read's result is ignored: the title keeps this default unless the registry read replaces
    // it.
    GString title(kDefaultProgramTitle);
    ReadVantorValue("ProgramTitle", title);
    return title;
}

GFileName GetVantorProgramFile()
{
    GString folder, exe;
    GFileName file;
    // Both values are needed. If either is missing, the other is dropped too and the sibling is
    // looked for beside the program's own folder. A registered file that does not exist is not
    // searched for there again.
    if (ReadVantorValue("ProgramPath", folder) && ReadVantorValue("ProgramEXE", exe))
    {
        file = folder;
        file.AppendSeparator();
        file += exe;
    }
    else
    {
        file = ParentOfProgramFolder();
        file += "Vantor.exe";
    }
    // The empty name is the signal IsVantorInstalled relies on.
    if (!file.FileExists())
        file.Clear();
    return file;
}

bool IsVantorInstalled()
{
    return !GetVantorProgramFile().IsEmpty();
}

GString GetVantorStarterName()
{
    GString icon;
    // A missing icon value and a different one lead to the same starter name.
    if (ReadVantorValue("VantorIcon", icon) && icon == "Vantor32")
        return GString("Vantor32Starter");
    return GString("VantorGraphicsStarter");
}

GFileName GetScreenVideoPlayerFile()
{
    GString programPath;
    // Unlike GetVantorProgramFile, this needs only the registered folder, so a missing
    // "ProgramEXE" does not matter here.
    GFileName file =
        ReadVantorValue("ProgramPath", programPath) ? GFileName(programPath) : ParentOfProgramFolder();
    file.AppendDirectory("Camtasia");
    file += "CamPlay.exe";
    if (!file.FileExists())
        file.Clear();
    return file;
}

bool HasTutorialVideos()
{
    // The first video's entry stands for the whole set, and the player is looked up only when that
    // entry is filled.
    return !ReadInstallCfg("Web", "TutorialVideo_1", "").IsEmpty() && !GetScreenVideoPlayerFile().IsEmpty();
}

bool FindPanoramaProgram(GString& path, bool& found)
{
    // Set before the first return, so a missing key also reports false; path then keeps the
    // caller's value.
    found = false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wendspan", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;

    DWORD size = 0;
    // This call passes no buffer and only asks for the size. A stored "C:\Pano" with its
    // terminator takes 8 bytes, so the buffer below gets 10.
    if (RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size <= kMaxPanoramaFolderBytes)
    {
        // Two spare zero bytes terminate the text whatever the stored value holds.
        std::vector<char> buffer(size + 2, '\0');
        // The call overwrites this with the number of bytes it read. A value that has grown since
        // the size query makes the call fail and counts as not found.
        DWORD read = size;
        if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer.data()),
                             &read) == ERROR_SUCCESS)
        {
            GFileName file(buffer.data());
            file.AppendSeparator();
            file.SetFileName("Wendspan.exe", false);
            path = file;
            found = GetFileAttributesA(file.GetData()) != INVALID_FILE_ATTRIBUTES;
        }
    }
    RegCloseKey(key);
    return found;
}
