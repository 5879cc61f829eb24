/*
 * Turns typed settings into text and back on top of the system's profile calls, and reads single
 * strings from the registry. The typed readers and writers go through ReadString and WriteString,
 * so those two decide how a value travels to and from the file. GetKeys and DeleteKey make their
 * own profile calls, with a null pointer in place of the key or the value.
 */
#include "GIniFile.h"

#include "windows.h"

#include <cstring>
#include <vector>

namespace
{

// The read buffer: 4093 characters and the terminator, with one byte to spare.
constexpr DWORD kValueBufferSize = 4094;
// Bounds all key names of a section together, each with its terminator, not a single name.
constexpr DWORD kKeyBlockSize = 16384;
constexpr DWORD kRegistryBufferSize = 1024;

} // namespace

GIniFile::GIniFile(const GFileName& fileName) : m_fileName(fileName) {}

GIniFile::~GIniFile() = default;

GString GIniFile::ReadString(const GString& section, const GString& key, const GString& def) const
{
    std::vector<char> buf(kValueBufferSize);
    GetPrivateProfileStringA(section.GetData(), key.GetData(), def.GetData(), buf.data(), kValueBufferSize,
                             m_fileName.GetData());
    return GString(buf.data());
}

bool GIniFile::WriteString(const GString& section, const GString& key, const GString& value)
{
    return WritePrivateProfileStringA(section.GetData(), key.GetData(), value.GetData(),
                                      m_fileName.GetData()) != FALSE;
}

int GIniFile::ReadInt(const GString& section, const GString& key, int def) const
{
    int value = 0;
    // The default enters only as ReadString's fallback for a missing entry: with 7 it becomes "7"
    // and is converted back. A stored text that is no number does not bring it in.
    ReadString(section, key, GString(def)).ToInt(value);
    return value;
}

bool GIniFile::WriteInt(const GString& section, const GString& key, int value)
{
    return WriteString(section, key, GString(value));
}

bool GIniFile::ReadBool(const GString& section, const GString& key, bool def) const
{
    int value = 0;
    ReadString(section, key, def ? "1" : "0").ToInt(value);
    return value != 0;
}

bool GIniFile::WriteBool(const GString& section, const GString& key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

double GIniFile::ReadDouble(const GString& section, const GString& key, double def) const
{
    double value = 0.0;
    // The default takes the "%f" form too, so it is rounded to six decimals: 0.1234567 comes back
    // as 0.123457 when the key is missing.
    ReadString(section, key, GString(def, -1)).ToDouble(value);
    return value;
}

bool GIniFile::WriteDouble(const GString& section, const GString& key, double value)
{
    return WriteString(section, key, GString(value, -1));
}

void GIniFile::GetKeys(const GString& section, GStringVector& list) const
{
    std::vector<char> block(kKeyBlockSize);
    // Cleared first, so an ERROR_MORE_DATA left by an earlier call is not taken for an overflow of
    // this one.
    SetLastError(ERROR_SUCCESS);
    // A null key asks for the names of all keys, each ended by a zero, with one more zero after
    // the last. For "a" and "bc" the loop steps 2 bytes, then 3, and stops at that extra zero.
    DWORD n = GetPrivateProfileStringA(section.GetData(), nullptr, "", block.data(), kKeyBlockSize,
                                       m_fileName.GetData());
    // When the names overflow the block, the system cuts the last one; a cut name could name
    // another key, so it is left out with those that did not fit.
    bool cut = GetLastError() == ERROR_MORE_DATA;
    const char* end = block.data() + (n < kKeyBlockSize ? n : kKeyBlockSize - 1);
    for (const char* p = block.data(); p < end && *p;)
    {
        size_t len = strnlen(p, static_cast<size_t>(end - p));
        if (cut && p + len >= end)
            break;
        list.push_back(GString(p));
        p += len + 1;
    }
}

bool GIniFile::DeleteKey(const GString& section, const GString& key)
{
    // The null value is what makes the call remove the key instead of storing a text.
    return WritePrivateProfileStringA(section.GetData(), key.GetData(), nullptr, m_fileName.GetData()) !=
           FALSE;
}

bool ReadRegistryString(HKEY root, const GString& subKey, const GString& valueName, GString& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.GetData(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // One spare byte, so a value stored without its terminator still ends in a zero here.
    char buf[kRegistryBufferSize + 1] = {};
    DWORD type = REG_NONE;
    DWORD size = kRegistryBufferSize;
    LONG rc = RegQueryValueExA(key, valueName.GetData(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    // Closed before the result is judged, so the failing paths below release the key as well.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return false;
    // size is now the number of bytes stored: three characters without a terminator get their zero
    // at buf[3], and a full 1024 bytes get it in the spare byte.
    buf[size < kRegistryBufferSize ? size : kRegistryBufferSize] = 0;
    value = buf;
    return true;
}
