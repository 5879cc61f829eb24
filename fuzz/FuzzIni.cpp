// A libFuzzer target for the ini files (the profile functions and GIniFile over them). Each input
// is an ini file in the private folder; its section and key names are listed, every key is read
// in every way the program reads settings, and one key is written and read back.
//
// Beyond what the sanitizers catch, findings are: a list or value that does not fit its buffer's
// rules (a count beyond the buffer, no closing zeros), a listed key that cannot be read, and a
// write that changes another key's value or does not read back.
#include "FuzzSupport.h"
#include "GIniFile.h"
#include "error.h"
#include "profile.h"
#include "profiledoc.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Enough names for every path of the readers, few enough to keep the executions fast.
constexpr size_t kMaxSections = 8;
constexpr size_t kMaxKeys = 8;

const std::string& IniPath()
{
    static const std::string path = fuzz::PrivateFolder() + "/fuzz.ini";
    return path;
}

// Reads a name list (sections or keys) with a buffer of `size` and checks its form.
std::vector<std::string> ReadList(const char* section, DWORD size)
{
    std::vector<char> buffer(size + 1, '\x7f');
    const DWORD n = GetPrivateProfileStringA(section, nullptr, "", buffer.data(), size, IniPath().c_str());
    if (buffer[size] != '\x7f')
        fuzz::Finding("the name list wrote past its buffer of %u", unsigned(size));
    // A list that fits may fill the buffer; one cut short counts two less than the buffer.
    const bool cut = GetLastError() == ERROR_MORE_DATA;
    if (size >= 2 && (n > size - 1 || (cut && n != size - 2)))
        fuzz::Finding("the name list's count %u does not fit the buffer of %u", unsigned(n), unsigned(size));
    std::vector<std::string> names;
    if (size < 2)
        return names;
    // The count leaves out the list's closing zero: the last name's own zero comes before it. A
    // list cut short ends in two zeros after the count.
    if (buffer[n] != 0 || buffer[cut ? n + 1 : n == 0 ? 1 : n - 1] != 0)
        fuzz::Finding("the name list does not end in two zeros");
    for (DWORD at = 0; at < n && buffer[at];)
    {
        const size_t length = strnlen(buffer.data() + at, n - at);
        names.emplace_back(buffer.data() + at, length);
        at += DWORD(length) + 1;
    }
    return names;
}

// The value as the program gets it with a buffer of `size`; `found` tells whether the default came.
std::string ReadValue(const std::string& section, const std::string& key, DWORD size, bool& found)
{
    static const char kDefault[] = "no such key";
    std::vector<char> buffer(size + 1, '\x7f');
    const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), kDefault, buffer.data(), size,
                                             IniPath().c_str());
    if (buffer[size] != '\x7f')
        fuzz::Finding("the value wrote past its buffer of %u", unsigned(size));
    if (n >= size || buffer[n] != 0)
        fuzz::Finding("the value's count %u does not fit the buffer of %u", unsigned(n), unsigned(size));
    // The profile functions clear the last error when the key was there.
    found = GetLastError() == ERROR_SUCCESS;
    return std::string(buffer.data(), n);
}

struct Entry
{
    std::string section, key, value;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteFile(IniPath(), data, size);
    const bool hasZero = size && std::memchr(data, 0, size);
    // A small buffer of the input's choosing, as well as the program's own sizes.
    const DWORD small = size ? 1 + data[size - 1] % 24 : 1;

    std::vector<Entry> entries;
    std::vector<std::string> sections = ReadList(nullptr, 16384);
    ReadList(nullptr, small);
    char sectionNames[64];
    GetPrivateProfileSectionNamesA(sectionNames, sizeof sectionNames, IniPath().c_str());
    if (sections.size() > kMaxSections)
        sections.resize(kMaxSections);

    const GIniFile ini(GFileName(IniPath().c_str()));
    for (const std::string& section : sections)
    {
        std::vector<std::string> keys = ReadList(section.c_str(), 16384);
        ReadList(section.c_str(), small);
        GStringVector listed;
        ini.GetKeys(GString(section.c_str()), listed);
        if (keys.size() > kMaxKeys)
            keys.resize(kMaxKeys);
        for (const std::string& key : keys)
        {
            bool found = false;
            const std::string value = ReadValue(section, key, 4094, found);
            // A name with a zero byte reaches the caller cut short (the list is split at zeros), and
            // names another key: only files without zero bytes must read every listed key.
            if (!found && !hasZero)
                fuzz::Finding("the listed key \"%s\" of [%s] cannot be read", key.c_str(), section.c_str());
            ReadValue(section, key, small, found);
            GetPrivateProfileIntA(section.c_str(), key.c_str(), -7, IniPath().c_str());
            const GString s(section.c_str()), k(key.c_str());
            ini.ReadString(s, k, GString("default"));
            ini.ReadInt(s, k, 3);
            ini.ReadBool(s, k, true);
            ini.ReadDouble(s, k, 0.5);
            if (found)
                entries.push_back({section, key, value});
        }
    }

    // A write into the first section keeps every other value as it was and reads back.
    if (!entries.empty())
    {
        const std::string section = entries.front().section;
        const std::string written = "fuzz value " + std::to_string(size);
        if (WritePrivateProfileStringA(section.c_str(), "FuzzWrittenKey", written.c_str(), IniPath().c_str()))
        {
            bool found = false;
            if (ReadValue(section, "FuzzWrittenKey", 4094, found) != written)
                fuzz::Finding("a written value does not read back in [%s]", section.c_str());
            for (const Entry& e : entries)
            {
                if (win32::EqualNoCase(e.key, "FuzzWrittenKey") || hasZero)
                    continue;
                if (ReadValue(e.section, e.key, 4094, found) != e.value)
                    fuzz::Finding("writing into [%s] changed \"%s\" of [%s]", section.c_str(), e.key.c_str(),
                                  e.section.c_str());
            }
        }
    }
    return 0;
}
