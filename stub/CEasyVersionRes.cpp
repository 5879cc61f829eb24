/*
 * Holds a file's version block in memory and looks up strings in it. Load must succeed first; the
 * translation is then found on demand, cached, and used to build the path of each string.
 */
#include "CEasyVersionRes.h"

#include <cstring>

namespace cptlib
{
bool CEasyVersionRes::Load(LPCSTR file)
{
    m_block.clear();
    m_translation = 0;
    if (!file)
        return false;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(file, &handle);
    if (size == 0)
        return false;
    m_block.resize(size);
    if (!GetFileVersionInfo(file, 0, size, m_block.data()))
    {
        m_block.clear();
        return false;
    }
    return true;
}

DWORD CEasyVersionRes::GetTranslation()
{
    if (m_block.empty())
        return 0;
    if (m_translation)
        return m_translation;
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValue(m_block.data(), "\\VarFileInfo\\Translation", &value, &length) && value && length >= 4)
    {
        DWORD raw;
        std::memcpy(&raw, value, 4);
        // The block stores the language word before the code page, so a little-endian read has
        // them swapped: 0x04B00409 becomes 0x040904B0, the order the StringFileInfo path needs.
        m_translation = (raw << 16) | (raw >> 16);
    }
    return m_translation;
}

LPCSTR CEasyVersionRes::GetString(LPCSTR name)
{
    const DWORD translation = GetTranslation();
    if (!translation || !name)
        return nullptr;
    CString path;
    path.Format("\\StringFileInfo\\%08X\\%s", static_cast<unsigned>(translation), name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(m_block.data(), path, &value, &length) || !value)
        return nullptr;
    // Points into m_block, so the next Load invalidates it.
    return static_cast<LPCSTR>(value);
}
} // namespace cptlib
