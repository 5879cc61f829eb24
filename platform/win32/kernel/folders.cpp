/*
 * Finds the user's and the program's standard folders and hands them out through the Windows
 * calls. SpecialFolder maps a CSIDL number to a path, built from environment variables, the
 * user-dirs.dirs file and defaults below the home folder. GetWindowsDirectoryA and
 * GetSystemDirectoryA pass the result on through CopyOut, the SHGet calls through a buffer of
 * MAX_PATH. Nothing is cached, so a changed variable shows at the next call, and an empty path
 * means that no folder is known.
 */
#include "folders.h"

#include "error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A lone "/" is kept, since removing it would leave an empty path.
std::string WithoutSlash(std::string dir)
{
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// A variable that is set but empty counts as unset.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

std::string Home()
{
    std::string home = Env("HOME");
    if (home.empty())
    {
        // Holds the strings that pw points to, so the folder must be copied into home before this
        // block ends.
        std::vector<char> buf(16384);
        passwd pw{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    return WithoutSlash(home);
}

// An XDG base folder: the variable when it holds an absolute path (the only kind the XDG rules
// accept), else the default below the home folder.
std::string XdgBase(const char* variable, const char* underHome)
{
    std::string v = Env(variable);
    if (!v.empty() && v[0] == '/')
        return WithoutSlash(v);
    return Home() + underHome;
}

std::string ConfigHome()
{
    return XdgBase("XDG_CONFIG_HOME", "/.config");
}

std::string DataHome()
{
    return XdgBase("XDG_DATA_HOME", "/.local/share");
}

// A folder of the program, unless its variable redirects it.
std::string ProgramFolder(const char* variable, const std::string& fallback)
{
    // Any value that is not empty is accepted here, unlike in XdgBase, which insists on an
    // absolute path.
    std::string own = Env(variable);
    return own.empty() ? fallback : WithoutSlash(own);
}

// A user folder (desktop, documents, ...): $XDG_<KEY>_DIR, else its line in user-dirs.dirs
// (XDG_<KEY>_DIR="$HOME/..." or an absolute path), else ~/<fallback>.
std::string UserDir(const char* key, const char* fallback)
{
    const std::string variable = std::string("XDG_") + key + "_DIR";
    std::string v = Env(variable.c_str());
    if (!v.empty() && v[0] == '/')
        return WithoutSlash(v);
    // A missing file is no special case: the first getline fails and the fallback is used.
    std::ifstream in(ConfigHome() + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line))
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, variable.size(), variable) != 0)
            continue;
        size_t at = start + variable.size();
        // Demanding "=" right after the name rejects a longer variable that merely begins the same
        // way.
        if (at >= line.size() || line[at] != '=')
            continue;
        ++at;
        if (at >= line.size() || line[at] != '"')
            continue;
        const size_t end = line.find('"', at + 1);
        if (end == std::string::npos)
            continue;
        std::string value = line.substr(at + 1, end - at - 1);
        // "$HOME/Pics" becomes the home folder plus "/Pics"; the test of the sixth character keeps
        // "$HOMEX" from matching. Values of another form are skipped and the search goes on.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            return WithoutSlash(Home() + value.substr(5));
        if (!value.empty() && value[0] == '/')
            return WithoutSlash(value);
    }
    return Home() + "/" + fallback;
}

// The result means two things. For a path of 10 characters, a size of 11 copies it and returns 10,
// without the zero; a size of 10 writes nothing and returns 11, the size needed.
UINT CopyOut(const std::string& path, LPSTR buffer, UINT size)
{
    if (path.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    if (!buffer || size <= path.size())
        return static_cast<UINT>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<UINT>(path.size());
}

bool MakeFolders(const std::string& dir)
{
    // Starts after the leading slash and makes each parent in turn. Their results are ignored,
    // because a real failure shows up in the last mkdir or the final stat.
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        ::mkdir(dir.substr(0, at).c_str(), 0700);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {
    };
    // EEXIST may also come from a plain file of that name, so the type decides.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

namespace win32
{

std::string SpecialFolder(int csidl)
{
    // Flag bits such as CSIDL_FLAG_CREATE are removed first; acting on them is left to
    // SHGetFolderPathA.
    switch (csidl & ~CSIDL_FLAG_MASK)
    {
    case CSIDL_WINDOWS:
        return ProgramFolder("BROVISTA_WINDOWS_DIR", ConfigHome() + "/brovista/windows");
    case CSIDL_SYSTEM:
        return ProgramFolder("BROVISTA_SYSTEM_DIR", ConfigHome() + "/brovista/system");
    case CSIDL_LOCAL_APPDATA:
        return DataHome();
    case CSIDL_APPDATA:
        return ConfigHome();
    case CSIDL_COMMON_APPDATA:
        return ProgramFolder("BROVISTA_COMMON_APPDATA_DIR", DataHome() + "/brovista/common");
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return UserDir("DESKTOP", "Desktop");
    case CSIDL_PERSONAL:
        return UserDir("DOCUMENTS", "Documents");
    case CSIDL_MYPICTURES:
        return UserDir("PICTURES", "Pictures");
    case CSIDL_MYMUSIC:
        return UserDir("MUSIC", "Music");
    case CSIDL_MYVIDEO:
        return UserDir("VIDEOS", "Videos");
    case CSIDL_PROFILE:
        return Home();
    default:
        return std::string();
    }
}

} // namespace win32

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    return CopyOut(win32::SpecialFolder(CSIDL_WINDOWS), lpBuffer, uSize);
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    return CopyOut(win32::SpecialFolder(CSIDL_SYSTEM), lpBuffer, uSize);
}

HRESULT SHGetFolderPathA(HWND hwndOwner, int nFolder, HANDLE hToken, DWORD dwFlags, LPSTR pszPath)
{
    (void)hwndOwner;
    (void)hToken;
    (void)dwFlags;
    if (!pszPath)
        return E_INVALIDARG;
    // Leaves an empty string for the failures below.
    pszPath[0] = '\0';
    const std::string path = win32::SpecialFolder(nFolder);
    if (path.empty())
        return E_INVALIDARG;
    // A path of exactly MAX_PATH characters would leave no room for the zero.
    if (path.size() >= MAX_PATH)
        return E_FAIL;
    if ((nFolder & CSIDL_FLAG_CREATE) && !MakeFolders(path))
        return E_FAIL;
    std::memcpy(pszPath, path.c_str(), path.size() + 1);
    return S_OK;
}

BOOL SHGetSpecialFolderPathA(HWND hwndOwner, LPSTR lpszPath, int csidl, BOOL fCreate)
{
    const int flags = fCreate ? CSIDL_FLAG_CREATE : 0;
    return SHGetFolderPathA(hwndOwner, csidl | flags, nullptr, SHGFP_TYPE_CURRENT, lpszPath) == S_OK ? TRUE
                                                                                                     : FALSE;
}
