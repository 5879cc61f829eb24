/*
 * Builds the shared and per-user data paths of one module and reads its mode and install value
 * from .ini files. The results depend on each other: the common folder gives the common settings
 * file, that file helps decide the mode, and the mode picks the user folder with the user settings
 * file. The folder and settings-file getters look at a cached member under m_lock, let the lock
 * go, compute, and keep the result through Store. The lock must be free meanwhile, because
 * computing calls other methods that take the same non-recursive mutex.
 */
#include "AppDataFolders.h"

#include "folders.h"
#include "profile.h"

#include <cstdio>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#ifndef CSIDL_COMMON_DOCUMENTS
#define CSIDL_COMMON_DOCUMENTS 0x002e
#endif

namespace
{

// Mode flags: the word was read, the installation mode is known, data is kept per user.
constexpr uint32_t kModeValid = 1;
constexpr uint32_t kModeKnown = 4;
constexpr uint32_t kModePerUser = 8;

const char kCommonSubFolder[] = "Brovista";
const char kDocumentsSubFolder[] = "Brovista Data";
const char kFallbackBase[] = "/var/tmp/Brovista";
const char kAllUsersSubFolder[] = "All Users";
const char kIniExtension[] = ".ini";
const char kModeSection[] = "Data";
const char kModeKey[] = "Mode";
const char kInstallFile[] = "Install";
const char kInstallSection[] = "Install";
const char kInstallModeKey[] = "DataMode";
const char kInstallValueFile[] = "Setup.ini";
const char kInstallValueKey[] = "Value";
const char kUserFoldersSection[] = "UserFolders";
const char kUserSection[] = "Data";
const char kUserFolderKey[] = "Folder";
const char kFolderSettingsFile[] = "Folder";
const char kFolderSection[] = "Install";
const char kFolderKey[] = "Value";
const char kNameFormat[] = "%s-%08x";

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The folder of a CSIDL made when missing; empty when there is none.
std::string SpecialFolder(int csidl)
{
    char path[MAX_PATH + 1] = {};
    if (SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return {};
    return path;
}

std::string UserName()
{
    // sysconf answers -1 when it has no limit to give; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r can return 0 and still find no entry, so found is tested too. The name is copied
    // below because pw_name points into buffer.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    std::string name = found->pw_name;
    // At most what a 257-character buffer holds.
    return name.size() > 256 ? name.substr(0, 256) : name;
}

std::string Trimmed(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// 32-bit FNV-1a: the product wraps modulo 2^32, and bytes are taken as unsigned so the sign of
// char does not matter. Empty text gives 811c9dc5. The hash is part of folder names, so another
// formula would lead to other folders.
uint32_t FolderHash(const std::string& text)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

} // namespace

AppDataFolders::AppDataFolders(const char* modulePath)
{
    if (modulePath)
        m_modulePath = modulePath;
}

AppDataFolders::~AppDataFolders() = default;

// Paths and mode are cleared under one lock since they derive from each other; m_modulePath stays,
// so the next getter computes afresh for the same module.
void AppDataFolders::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_commonFolder.clear();
    m_commonIni.clear();
    m_userFolder.clear();
    m_userIni.clear();
    m_modeFlags = 0;
    m_perUser = 0;
}

// Only slashes at the seam are dropped: "/a/" and "//b" give "/a/b", "/" and "b" give "/b". An
// empty a returns b untouched; an empty b returns a without its trailing slashes.
std::string AppDataFolders::Join(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    size_t end = a.find_last_not_of('/');
    std::string head = end == std::string::npos ? std::string() : a.substr(0, end + 1);
    size_t begin = b.find_first_not_of('/');
    if (begin == std::string::npos)
        return head.empty() ? std::string("/") : head;
    return head + "/" + b.substr(begin);
}

// Call without m_lock held. The slot is a cached member, where empty means not computed yet; when
// two threads compute at once, both get the value stored first.
std::string AppDataFolders::Store(std::string& slot, const std::string& value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (slot.empty())
        slot = value;
    return slot;
}

// Keeps the trailing separator, so folder and base name can simply be put together again; a bare
// file name gives an empty folder.
std::string AppDataFolders::ModuleFolder() const
{
    size_t i = m_modulePath.size();
    while (i > 0 && !IsSeparator(m_modulePath[i - 1]))
        --i;
    return m_modulePath.substr(0, i);
}

std::string AppDataFolders::ModuleBaseName() const
{
    size_t i = m_modulePath.size();
    while (i > 0 && !IsSeparator(m_modulePath[i - 1]))
        --i;
    std::string name = m_modulePath.substr(i);
    size_t dot = name.rfind('.');
    // A leading dot starts no extension: "tool.so" gives "tool", ".tool" stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string AppDataFolders::ModuleName() const
{
    // The module's path without its extension, made into one folder name.
    std::string path = ModuleFolder() + ModuleBaseName();
    std::string first;
    for (char c : path)
    {
        if (c == ':')
            continue;
        first += IsSeparator(c) ? '_' : c;
    }
    // The folder hash separates paths that flatten alike: "/a/b/t.so" and "/a_b/t.so" both become
    // "_a_b_t". The 16 spare bytes cover the dash, eight hex digits and the ending zero.
    std::vector<char> name(first.size() + 16);
    std::snprintf(name.data(), name.size(), kNameFormat, first.c_str(), unsigned(FolderHash(ModuleFolder())));
    return name.data();
}

uint32_t AppDataFolders::ModeFlags()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A word without kModeValid does not count as cached and is read again on the next call.
        if (m_modeFlags & kModeValid)
            return m_modeFlags;
    }
    // Without a Mode entry the default 1 sets just kModeValid, so the install file beside the
    // module is asked. DataMode 2 there gives 1 + 4 + 8 = 13, per user; other values except -1
    // give 5, shared; with none the flags stay 1, also shared.
    uint32_t flags = GetPrivateProfileIntA(kModeSection, kModeKey, 1, GetCommonIni().c_str());
    if (!(flags & kModeKnown) && !m_modulePath.empty())
    {
        std::string install = Join(ModuleFolder(), std::string(kInstallFile) + kIniExtension);
        int32_t mode = int32_t(GetPrivateProfileIntA(kInstallSection, kInstallModeKey, -1, install.c_str()));
        if (mode != -1)
        {
            flags |= kModeKnown;
            if (mode == 2)
                flags |= kModePerUser;
        }
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_modeFlags = flags;
    m_perUser = flags & kModePerUser;
    return flags;
}

bool AppDataFolders::IsPerUser()
{
    return (ModeFlags() & kModePerUser) != 0;
}

// The bases are tried in order and the first one found or made wins; the last is a fixed path, so
// the result is never empty.
std::string AppDataFolders::ComputeCommonFolder() const
{
    std::string folder = SpecialFolder(CSIDL_COMMON_APPDATA);
    if (!folder.empty())
        folder = Join(folder, kCommonSubFolder);
    else if (!(folder = SpecialFolder(CSIDL_COMMON_DOCUMENTS)).empty())
        folder = Join(folder, kDocumentsSubFolder);
    else
        folder = kFallbackBase;
    return Join(folder, ModuleName());
}

std::string AppDataFolders::GetCommonFolder()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_commonFolder.empty())
            return m_commonFolder;
    }
    return Store(m_commonFolder, ComputeCommonFolder());
}

std::string AppDataFolders::GetCommonPath(const std::string& relative)
{
    return Join(GetCommonFolder(), relative);
}

std::string AppDataFolders::GetCommonIni()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_commonIni.empty())
            return m_commonIni;
    }
    return Store(m_commonIni, Join(GetCommonFolder(), ModuleBaseName() + kIniExtension));
}

std::string AppDataFolders::ComputeUserFolder()
{
    if (!IsPerUser())
        return Join(GetCommonFolder(), kAllUsersSubFolder);
    std::string user = UserName();
    if (!user.empty())
    {
        char mapped[MAX_PATH + 1] = {};
        GetPrivateProfileStringA(kUserFoldersSection, user.c_str(), "", mapped, sizeof mapped,
                                 GetCommonIni().c_str());
        // A folder mapped to this user in the common settings is returned as written, with no
        // module name added.
        if (mapped[0])
            return mapped;
    }
    // In the fallback base the user name becomes a folder of its own, as in
    // "/var/tmp/Brovista/ann", which keeps users apart.
    std::string folder = SpecialFolder(CSIDL_APPDATA);
    if (!folder.empty())
        folder = Join(folder, kCommonSubFolder);
    else if (!(folder = SpecialFolder(CSIDL_PERSONAL)).empty())
        folder = Join(folder, kDocumentsSubFolder);
    else
        folder = user.empty() ? std::string(kFallbackBase) : Join(kFallbackBase, user);
    return Join(folder, ModuleName());
}

std::string AppDataFolders::GetUserFolder()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_userFolder.empty())
            return m_userFolder;
    }
    return Store(m_userFolder, ComputeUserFolder());
}

std::string AppDataFolders::GetUserPath(const std::string& relative)
{
    return Join(GetUserFolder(), relative);
}

std::string AppDataFolders::GetUserIni()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_userIni.empty())
            return m_userIni;
    }
    return Store(m_userIni, Join(GetUserFolder(), ModuleBaseName() + kIniExtension));
}

int32_t AppDataFolders::ReadInstallValue()
{
    char named[MAX_PATH] = {};
    GetPrivateProfileStringA(kUserSection, kUserFolderKey, "", named, sizeof named, GetUserIni().c_str());
    // Blanks around the name and separators at its end do not count.
    std::string folder = Trimmed(named);
    // A lone "/" is kept, since cutting it would make the root look like no folder.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty())
    {
        std::string file = Join(folder, std::string(kFolderSettingsFile) + kIniExtension);
        return int32_t(GetPrivateProfileIntA(kFolderSection, kFolderKey, -1, file.c_str()));
    }
    if (ModuleFolder().empty())
        return -1;
    std::string file = Join(ModuleFolder(), kInstallValueFile);
    return int32_t(GetPrivateProfileIntA(kInstallSection, kInstallValueKey, -1, file.c_str()));
}
