// The 8-bit text file through which the installer writes its hand-over file: lines are read and
// written as they stand, without line-end folding.
#pragma once
#include "afxwin.h"

namespace cptlib
{
class CStdioFileA : public CStdioFile
{
  public:
    using CStdioFile::CStdioFile;
    using CStdioFile::ReadString;
    // The next line without its final line feed; false at the end of the file.
    BOOL ReadString(CStringA& text) override;
    // The text unchanged; null throws CInvalidArgException, a failed write a disk-full exception.
    void WriteString(LPCSTR text) override;
};
} // namespace cptlib
