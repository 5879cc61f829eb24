// A libFuzzer target for the registry store: each input is the current user's hive file (an ini
// file of escaped key paths and typed values) in a private registry folder. Every key the file
// names is opened and every value of it queried as the program queries them (size first, then
// the data, then a buffer one byte short, and as a plain string), and one value is written back
// and read again.
//
// Beyond what the sanitizers catch, findings are: a query whose sizes or types disagree between
// its forms, and a value that does not read back as it was written.
#include "FuzzSupport.h"
#include "GIniFile.h"
#include "error.h"
#include "profiledoc.h"
#include "registry.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr size_t kMaxKeys = 8;
constexpr size_t kMaxValues = 8;

const std::string& HivePath()
{
    static const std::string path = fuzz::SubFolder("registry") + "/HKEY_CURRENT_USER.ini";
    return path;
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A name as the program passes it: the store's %XX escapes undone (a broken escape stays as it
// is, so that the store meets it too).
std::string Unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0)
        {
            out += char(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

struct Value
{
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// Queries a value in every form; false when it is not there.
bool Query(HKEY key, const char* name, Value& value)
{
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // The store keeps values of a line; far larger sizes would be a misread.
    if (size > (1u << 24))
        fuzz::Finding("a value of %u bytes from a small hive", unsigned(size));
    std::vector<BYTE> bytes(size + 1, 0xA5);
    DWORD type2 = REG_NONE, size2 = size;
    if (RegQueryValueExA(key, name, nullptr, &type2, bytes.data(), &size2) != ERROR_SUCCESS ||
        type2 != type || size2 != size)
        fuzz::Finding("a value's size or type changed between two queries");
    if (bytes[size] != 0xA5)
        fuzz::Finding("a query wrote past the size it gave");
    if (size > 0)
    {
        DWORD shortSize = size - 1;
        std::vector<BYTE> shortBuffer(size, 0xA5);
        if (RegQueryValueExA(key, name, nullptr, nullptr, shortBuffer.data(), &shortSize) !=
                ERROR_MORE_DATA ||
            shortSize != size)
            fuzz::Finding("a buffer one byte short was not answered with the size");
        if (shortBuffer[size - 1] != 0xA5)
            fuzz::Finding("a query wrote into a buffer that was too short");
    }
    value.type = type;
    value.bytes.assign(bytes.begin(), bytes.begin() + size);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteFile(HivePath(), data, size);
    win32::ProfileDoc doc;
    if (!doc.Load(HivePath()))
        return 0;
    std::vector<std::string> sections = doc.SectionNames();
    if (sections.size() > kMaxKeys)
        sections.resize(kMaxKeys);

    bool wrote = false;
    for (const std::string& section : sections)
    {
        const std::string path = Unescaped(section);
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        std::vector<std::string> names = doc.KeyNames(section);
        if (names.size() > kMaxValues)
            names.resize(kMaxValues);
        for (const std::string& stored : names)
        {
            const std::string name = stored == "@" ? std::string() : Unescaped(stored);
            Value value;
            if (!Query(key, name.c_str(), value))
                continue;
            GString text;
            ReadRegistryString(HKEY_CURRENT_USER, GString(path.c_str()), GString(name.c_str()), text);

            // The first value found goes back in as it came out, under a name of its own.
            if (wrote || name.find('\0') != std::string::npos)
                continue;
            wrote = true;
            HKEY writable = nullptr;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &writable, nullptr) != ERROR_SUCCESS)
                fuzz::Finding("an existing key cannot be opened for writing");
            const std::string copyName = name + " copy";
            if (RegSetValueExA(writable, copyName.c_str(), 0, value.type, value.bytes.data(),
                               DWORD(value.bytes.size())) == ERROR_SUCCESS)
            {
                Value back;
                if (!Query(writable, copyName.c_str(), back) || back.type != value.type ||
                    back.bytes != value.bytes)
                    fuzz::Finding("a value of type %u and %zu bytes does not read back as written",
                                  unsigned(value.type), value.bytes.size());
            }
            RegCloseKey(writable);
        }
        RegCloseKey(key);
    }
    return 0;
}
