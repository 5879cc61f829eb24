#pragma once

// Text between the program's 8-bit code page and 16-bit characters. The 8-bit text of this
// system is UTF-8 whatever code page a caller names.

#include "wintypes.h"

#define CP_ACP 0
#define CP_UTF8 65001

// Converts cbMultiByte bytes (-1: up to and including the terminating zero) into 16-bit
// characters. With cchWideChar 0 it answers the count needed; otherwise it writes at most that
// many and answers the count written, 0 (ERROR_INSUFFICIENT_BUFFER) when they do not fit, 0
// (ERROR_INVALID_PARAMETER) for a null source or a negative count other than -1. Bytes that start no
// valid sequence become U+FFFD.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);

// The reverse: cchWideChar 16-bit characters (-1: up to and including the terminating zero) into
// UTF-8 bytes, counted and written by the same rules. A lone surrogate becomes U+FFFD; the default
// character is never needed, so *lpUsedDefaultChar is FALSE.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar);
