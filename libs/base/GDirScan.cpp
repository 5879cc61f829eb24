/*
 * Wraps a Win32 find handle in a scan that already stands on its first match after construction.
 * Start and Next leave the current entry in m_data and record in m_valid whether it may be read;
 * EndSearch closes the handle before a new search and at destruction.
 */
#include "GDirScan.h"

#include <cstring>

GDirScan::GDirScan(const GFileName& pattern, bool skipDots) : m_skipDots(skipDots)
{
    Start(pattern);
}

GDirScan::~GDirScan()
{
    EndSearch();
}

void GDirScan::EndSearch()
{
    if (m_find != INVALID_HANDLE_VALUE)
        FindClose(m_find);
    m_find = INVALID_HANDLE_VALUE;
    m_valid = false;
}

bool GDirScan::IsDotEntry() const
{
    return std::strcmp(m_data.cFileName, ".") == 0 || std::strcmp(m_data.cFileName, "..") == 0;
}

bool GDirScan::Start(const GFileName& pattern)
{
    EndSearch();
    m_pattern = pattern;
    m_find = FindFirstFileA(m_pattern.GetData(), &m_data);
    m_valid = m_find != INVALID_HANDLE_VALUE;
    // A pattern such as "*" usually matches "." first; Next then steps to the first other entry or
    // reports the end.
    if (m_valid && m_skipDots && IsDotEntry())
        return Next();
    return m_valid;
}

bool GDirScan::Next()
{
    if (m_find == INVALID_HANDLE_VALUE)
        return m_valid = false;
    do
    {
        // The handle stays open after the last entry until EndSearch closes it.
        if (!FindNextFileA(m_find, &m_data))
            return m_valid = false;
    } while (m_skipDots && IsDotEntry());
    return m_valid = true;
}

GFileName GDirScan::GetFileName() const
{
    return m_valid ? GFileName(m_data.cFileName) : GFileName();
}

bool GDirScan::IsDirectory() const
{
    return m_valid && (m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}
