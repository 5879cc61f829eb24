/*
 * Provides the Windows registry calls on top of ini files, one file per predefined root key. A
 * handle stands for a hive number, an escaped path used as the section name, and the access asked
 * for; a value is one line whose text begins with its type. The Reg functions hold g_registryLock
 * while they resolve the handle and work on the hive's document, and changes are saved before they
 * return. Helpers that touch the handle table or the document cache take no lock themselves and
 * count on the caller's.
 */
#include "registry.h"
#include "error.h"
#include "profilecache.h"
#include "profiledoc.h"
#include "regularfile.h"
#include "settingsfiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

using win32::ProfileCache;
using win32::ProfileDoc;

namespace
{

constexpr uintptr_t kFirstPredefined = 0x80000000u;
// Indexed by handle minus kFirstPredefined, so the order is fixed: 0x80000001 gives index 1,
// HKEY_CURRENT_USER. The names are also the file names, so renaming one would lose sight of its
// stored data.
const char* const kHiveNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS"};
constexpr int kHiveCount = 4;

// What a handle stands for. It holds a path and no pointer into a document, so it outlives a
// reload of the hive.
struct OpenKey
{
    int hive;
    std::string path; // escaped key names joined by '\', empty for the hive's root
    REGSAM access;
};

// Guards the handle table, the handle counter and the hive cache, which has no lock of its own.
std::mutex g_registryLock;
std::map<uintptr_t, OpenKey> g_openKeys;
uintptr_t g_nextHandle = 0x100;
// Each hive is parsed once and kept until its file changes.
ProfileCache g_hives(kHiveCount);

// The folder of the hive files, always ending in '/', which HivePath and MakeFolders rely on. The
// program's own variable wins over XDG_CONFIG_HOME, and that over HOME: with only HOME=/home/u
// set, the result is /home/u/.config/brovista/registry/.
std::string RegistryDir()
{
    std::string dir;
    const char* own = std::getenv("BROVISTA_REGISTRY_DIR");
    if (own && *own)
        dir = own;
    else
    {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        // A relative path is ignored, as it would depend on the current folder.
        if (xdg && xdg[0] == '/')
            dir = xdg;
        else
        {
            const char* home = std::getenv("HOME");
            dir = std::string(home && *home ? home : "") + "/.config";
        }
        if (dir.back() != '/')
            dir += '/';
        dir += "brovista/registry";
    }
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

std::string HivePath(int hive)
{
    return RegistryDir() + kHiveNames[hive] + ".ini";
}

// Makes the folders from the top down: "/a/b/" creates "/a", then "/a/b". Starting at 1 skips the
// root's slash, and a last part without a '/' after it is not made. Results are ignored because
// existing folders fail too; a folder really missing shows up when the file is saved.
void MakeFolders(const std::string& dir)
{
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        ::mkdir(dir.substr(0, at).c_str(), 0700);
}

void AppendEscaped(std::string& out, unsigned char c)
{
    // Room for '%', two digits and the final zero: '=' becomes "%3D".
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += hex;
}

// Escapes what the ini form would lose or misread: controls, '%', the characters that end or start
// a line's parts, and blanks at either edge (the store trims them).
std::string Escape(std::string_view s, const char* special, bool escapeLeadBlank, bool escapeLeadMarks)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A blank at the end is escaped in all cases; one at the start only where nothing precedes
        // it on the line or in the header.
        bool edge = (i == 0 && escapeLeadBlank) || i + 1 == s.size();
        bool lead = i == 0 && escapeLeadMarks && (c == '[' || c == ';');
        // strchr would also match a zero byte, its terminator, but the control test has caught
        // that already. Bytes from 0x80 up pass unchanged.
        if (c < 0x20 || c == 0x7F || c == '%' || std::strchr(special, c) || (edge && c == ' ') || lead)
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reverses Escape. On false, out may hold the part decoded so far.
bool Unescape(std::string_view s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != '%')
        {
            out += s[i];
            continue;
        }
        // Two digits must follow the '%', so "ab%4" is refused.
        if (i + 2 >= s.size())
            return false;
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// The unnamed value is stored as "@", so a value really named "@" becomes "%40". Escape turns '%'
// into "%25", so a name "%40" is stored as "%2540" and the three never collide.
std::string ValueKey(LPCSTR name)
{
    if (!name || !*name)
        return "@";
    if (std::strcmp(name, "@") == 0)
        return "%40";
    return Escape(name, "=", true, true);
}

// Appends the escaped, non-empty names of a sub-key path ('\' or '/' between names).
void AppendSubKey(std::string& path, LPCSTR subKey)
{
    if (!subKey)
        return;
    std::string_view rest(subKey);
    while (!rest.empty())
    {
        size_t cut = rest.find_first_of("\\/");
        std::string_view name = rest.substr(0, cut);
        // Doubled, leading and trailing separators add nothing: "/Software//App/" gives
        // "Software\App".
        if (!name.empty())
        {
            if (!path.empty())
                path += '\\';
            // The path becomes a section header, where a ']' would end the name early.
            path += Escape(name, "[]", true, false);
        }
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
}

// A section "Software\App" makes "Software" exist without a section of its own, but not "Soft", as
// the character after the prefix must be '\'. The hive's root exists even in an empty file.
bool KeyExists(const ProfileDoc& doc, const std::string& path)
{
    if (path.empty() || doc.HasSection(path))
        return true;
    // A key that only has sub-keys exists as well.
    for (const std::string& s : doc.SectionNames())
        if (s.size() > path.size() && s[path.size()] == '\\' &&
            win32::EqualNoCase(s.substr(0, path.size()), path))
            return true;
    return false;
}

// Copies the key out, so the caller's OpenKey does not depend on the table. Predefined handles
// have full access and no table entry.
bool Lookup(HKEY key, OpenKey& out)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(key);
    if (id >= kFirstPredefined && id < kFirstPredefined + kHiveCount)
    {
        out = OpenKey{static_cast<int>(id - kFirstPredefined), std::string(), KEY_ALL_ACCESS};
        return true;
    }
    auto it = g_openKeys.find(id);
    if (it == g_openKeys.end())
        return false;
    out = it->second;
    return true;
}

HKEY NewHandle(const OpenKey& key)
{
    // Skips handles still open, the null handle and the predefined range, which matters once the
    // counter has run that far.
    while (g_openKeys.count(g_nextHandle) || g_nextHandle == 0 ||
           (g_nextHandle >= kFirstPredefined && g_nextHandle < kFirstPredefined + kHiveCount))
        g_nextHandle += 4;
    uintptr_t id = g_nextHandle;
    g_nextHandle += 4;
    g_openKeys[id] = key;
    return reinterpret_cast<HKEY>(id);
}

std::string EncodeData(DWORD type, const BYTE* data, DWORD size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Only a string ending in a zero takes this form, as DecodeData puts that zero back. "ab" with
    // its zero is "sz:ab"; without it the bytes are kept exactly as "hex(1):6162". Zeros further
    // inside become "%00".
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && size > 0 && data[size - 1] == 0)
        return (type == REG_SZ ? "sz:" : "expand_sz:") + Escape(bytes.substr(0, size - 1), "", false, false);
    if (type == REG_DWORD && size == 4)
    {
        char text[16];
        // Widened before shifting, so the top byte cannot run into an int's sign bit. The bytes 01
        // 00 00 00 give "dword:00000001".
        DWORD v = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
                  static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24;
        std::snprintf(text, sizeof text, "%08x", v);
        return std::string("dword:") + text;
    }
    char head[24];
    std::snprintf(head, sizeof head, "hex(%x):", type);
    std::string out = head;
    static const char digits[] = "0123456789abcdef";
    for (DWORD i = 0; i < size; ++i)
    {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Reverses EncodeData. Text that fits none of the forms gives false, which RegQueryValueExA
// reports as a missing value.
bool DecodeData(std::string_view text, DWORD& type, std::string& bytes)
{
    size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view kind = text.substr(0, colon), data = text.substr(colon + 1);
    if (kind == "sz" || kind == "expand_sz")
    {
        type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
        if (!Unescape(data, bytes))
            return false;
        bytes += '\0';
        return true;
    }
    if (kind == "dword")
    {
        if (data.size() != 8)
            return false;
        DWORD v = 0;
        for (char c : data)
        {
            int d = HexDigit(c);
            if (d < 0)
                return false;
            v = v << 4 | static_cast<DWORD>(d);
        }
        type = REG_DWORD;
        // Low byte first, as EncodeData read them: 0x01020304 gives 04 03 02 01.
        bytes.assign({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                      static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24 & 0xFF)});
        return true;
    }
    // "hex(" and ")" take 5 characters, so there must be at least one type digit, and the limit of
    // 13 leaves room for 8, as many as a DWORD holds.
    if (kind.size() > 5 && kind.substr(0, 4) == "hex(" && kind.back() == ')' && kind.size() <= 13)
    {
        DWORD t = 0;
        for (char c : kind.substr(4, kind.size() - 5))
        {
            int d = HexDigit(c);
            if (d < 0)
                return false;
            t = t << 4 | static_cast<DWORD>(d);
        }
        if (data.size() % 2)
            return false;
        bytes.clear();
        for (size_t i = 0; i < data.size(); i += 2)
        {
            int hi = HexDigit(data[i]), lo = HexDigit(data[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            bytes += static_cast<char>(hi * 16 + lo);
        }
        type = t;
        return true;
    }
    return false;
}

// Writes the hive's document as Hive gave it, changed in place.
bool SaveHive(int hive)
{
    // Folders are made only before a save, so merely reading the registry creates nothing on disk.
    MakeFolders(RegistryDir());
    return g_hives.Save(HivePath(hive));
}

// Null with the last error set when the file cannot be read. The pointer is good until the cache
// is next used, so fetch it anew under each lock.
ProfileDoc* Hive(int hive)
{
    return g_hives.Get(HivePath(hive));
}

LONG OpenOrCreate(HKEY hKey, LPCSTR lpSubKey, REGSAM sam, PHKEY result, bool create, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(g_registryLock);
    OpenKey base;
    if (!Lookup(hKey, base))
        return ERROR_INVALID_HANDLE;
    // The new handle gets the access asked for in this call; the parent's is neither checked nor
    // inherited.
    OpenKey key{base.hive, base.path, sam};
    AppendSubKey(key.path, lpSubKey);
    ProfileDoc* doc = Hive(key.hive);
    if (!doc)
        return static_cast<LONG>(GetLastError());
    if (KeyExists(*doc, key.path))
    {
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
    }
    else if (!create)
        return ERROR_FILE_NOT_FOUND;
    else
    {
        // Only the full path gets a section; its parents exist through KeyExists.
        doc->AddSection(key.path);
        if (!SaveHive(key.hive))
            return static_cast<LONG>(GetLastError());
        if (disposition)
            *disposition = REG_CREATED_NEW_KEY;
    }
    *result = NewHandle(key);
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    return OpenOrCreate(hKey, lpSubKey, samDesired, phkResult, false, nullptr);
}

// The reserved, class, options and security arguments have no effect here.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    return OpenOrCreate(hKey, lpSubKey, samDesired, phkResult, true, lpdwDisposition);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(g_registryLock);
    OpenKey key;
    if (!Lookup(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    ProfileDoc* doc = Hive(key.hive);
    if (!doc)
        return static_cast<LONG>(GetLastError());
    std::string text, bytes;
    DWORD type = REG_NONE;
    // A missing value and one whose text cannot be decoded give the same error.
    if (!doc->GetValue(key.path, ValueKey(lpValueName), text) || !DecodeData(text, type, bytes))
        return ERROR_FILE_NOT_FOUND;
    if (lpType)
        *lpType = type;
    if (!lpcbData)
        return ERROR_SUCCESS;
    DWORD size = static_cast<DWORD>(bytes.size());
    // Too small a buffer is left untouched and the size needed is returned, so the caller can try
    // again. A null lpData asks for the size alone and succeeds.
    if (lpData && *lpcbData < size)
    {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (lpData)
        std::memcpy(lpData, bytes.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(g_registryLock);
    OpenKey key;
    if (!Lookup(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    ProfileDoc* doc = Hive(key.hive);
    if (!doc)
        return static_cast<LONG>(GetLastError());
    // Changes the cached document first; if the save fails, the cache drops it and the next call
    // reads the file's old state. SetValue adds the section when missing, and values of the hive's
    // root go under the header "[]".
    doc->SetValue(key.path, ValueKey(lpValueName), EncodeData(dwType, lpData, cbData));
    if (!SaveHive(key.hive))
        return static_cast<LONG>(GetLastError());
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    std::lock_guard<std::mutex> hold(g_registryLock);
    OpenKey key;
    if (!Lookup(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    ProfileDoc* doc = Hive(key.hive);
    if (!doc)
        return static_cast<LONG>(GetLastError());
    // Nothing was removed, so the file is not rewritten.
    if (!doc->DeleteKey(key.path, ValueKey(lpValueName)))
        return ERROR_FILE_NOT_FOUND;
    if (!SaveHive(key.hive))
        return static_cast<LONG>(GetLastError());
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey)
{
    std::lock_guard<std::mutex> hold(g_registryLock);
    uintptr_t id = reinterpret_cast<uintptr_t>(hKey);
    // Closing a predefined handle succeeds without effect, so it stays usable.
    if (id >= kFirstPredefined && id < kFirstPredefined + kHiveCount)
        return ERROR_SUCCESS;
    return g_openKeys.erase(id) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace win32
{

// Checks the hive files in order with the size limit Load uses and returns at the first one
// refused or unreadable; any other result lets the check go on. It touches neither the cache nor
// the handle table, so it takes no lock.
RegularFileCheck CheckRegistryStore(std::string* why)
{
    for (int hive = 0; hive < kHiveCount; ++hive)
    {
        const RegularFileCheck check = CheckRegularFile(HivePath(hive), kMaxProfileFileBytes, why);
        if (check == RegularFileCheck::Refused || check == RegularFileCheck::Unreadable)
            return check;
    }
    return RegularFileCheck::Ok;
}

} // namespace win32
