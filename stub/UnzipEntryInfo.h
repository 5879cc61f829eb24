// The description of the archive's current entry.
#pragma once
#include "afxwin.h"

struct UnzipEntryInfo
{
    // The stored name, "\" separators turned into "/".
    CString name;
    DWORD versionMadeBy = 0;
    DWORD versionNeeded = 0;
    DWORD flags = 0;
    DWORD compressionMethod = 0;
    // Date in the high 16 bits, time in the low ones, local time.
    DWORD dosDateTime = 0;
    DWORD crc32 = 0;
    // 64-bit, so that large entries of a zip64 archive are counted in full.
    ULONGLONG compressedSize = 0;
    ULONGLONG uncompressedSize = 0;
    DWORD internalAttributes = 0;
    DWORD externalAttributes = 0;
    // The MS-DOS folder attribute, or a name that ends with "/".
    bool isDirectory = false;
};
