// Reads the zip archive appended to a file (the installer's own program) and writes its entries
// into an output folder, one at a time. Entry data moves in chunks of 64 KiB through one buffer.
#pragma once
#include "UnzipEntryInfo.h"
#include "UnzipResult.h"
#include "afxwin.h"

#include <vector>

class CUnzipper
{
  public:
    CUnzipper();
    // Opens at once; the result is not kept.
    explicit CUnzipper(LPCSTR path);
    virtual ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    // Opens the archive by its path; the current directory is left alone.
    UnzipResult Open(LPCSTR path);
    UnzipResult Close();
    // Makes the folder (and its parents) and extracts into it from now on.
    UnzipResult SetOutputFolder(LPCSTR folder);
    UnzipResult GoToFirstEntry();
    UnzipResult GoToNextEntry();
    // Positions on the first entry whose name equals name ignoring case; kind 1, code 0 when none.
    UnzipResult FindEntry(LPCSTR name);
    UnzipResult GetEntryInfo(UnzipEntryInfo& info);
    // Prepares the current entry for writing to target (empty: the output folder plus its name).
    // A name that is absolute, climbs with "..", or would reach outside the output folder (also
    // through a link there) is refused with kind 1, code -103.
    UnzipResult ExtractCurrentEntry(UnzipEntryInfo& info, LPCSTR target = "");
    // Moves the next chunk of entry data to the output file; 0 bytes moved once the entry is done.
    UnzipResult ReadChunk(DWORD& moved);
    UnzipResult ExtractCurrentData();
    UnzipResult GetTotalSize(ULONGLONG& total);

    // Whether an entry name may be written below the output folder: relative, no ".." part, no
    // drive, every part short enough for the file system.
    static bool IsSafeEntryName(const CString& name);
    // Whether no existing part of the path below folder is a link (or something other than a
    // folder on the way), so that writing there stays inside folder.
    static bool StaysInsideFolder(const CString& folder, const CString& name);

  private:
    UnzipResult ReaderResult(int code) const;
    void CloseOutput();

    void* m_archive = nullptr;
    CString m_outputFolder;
    CString m_outputPath;
    CFile m_outputFile;
    bool m_entryOpen = false;
    DWORD m_dosDateTime = 0;
    std::vector<char> m_buffer;
};
