// The printer list as Windows programs ask for it (EnumPrinters, GetDefaultPrinter), answered
// from printers.h.
#pragma once
#include "wintypes.h"

#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ENUM_NAME 0x00000008

#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040

#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124L
#endif
#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif

struct PRINTER_INFO_1A
{
    DWORD Flags;
    LPSTR pDescription;
    LPSTR pName;
    LPSTR pComment;
};
struct PRINTER_INFO_4A
{
    LPSTR pPrinterName;
    LPSTR pServerName;
    DWORD Attributes;
};
typedef PRINTER_INFO_1A PRINTER_INFO_1;
typedef PRINTER_INFO_4A PRINTER_INFO_4;

// Levels 1 and 4. The records come first in the buffer, their texts after them. When cbBuf is
// too small: FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed in *pcbNeeded. With
// PRINTER_ENUM_DEFAULT only the default printer is listed.
BOOL EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned);
// The default printer's name and its length with the terminating zero in *pcchBuffer; when it
// does not fit, FALSE with ERROR_INSUFFICIENT_BUFFER and the length needed.
BOOL GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer);

inline BOOL EnumPrinters(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                         LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return EnumPrintersA(Flags, Name, Level, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
}
inline BOOL GetDefaultPrinter(LPSTR pszBuffer, LPDWORD pcchBuffer)
{
    return GetDefaultPrinterA(pszBuffer, pcchBuffer);
}
