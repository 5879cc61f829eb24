// Enumerates the entries of a folder that match a pattern (folder and wildcards), in the order
// the system delivers them.
#pragma once
#include "GFileName.h"

#include "file.h"

class GDirScan
{
  public:
    GDirScan(const GFileName& pattern, bool skipDots);
    ~GDirScan();
    GDirScan(const GDirScan&) = delete;
    GDirScan& operator=(const GDirScan&) = delete;

    // Ends any running search and starts one; returns whether a first entry exists.
    bool Start(const GFileName& pattern);
    // Moves to the next entry; false (and no longer valid) at the end.
    bool Next();
    bool IsValid() const { return m_valid; }
    // The current entry's name without folder.
    GFileName GetFileName() const;
    bool IsDirectory() const;

  private:
    void EndSearch();
    bool IsDotEntry() const;

    GFileName m_pattern;
    bool m_valid = false;
    bool m_skipDots;
    HANDLE m_find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA m_data{};
};
