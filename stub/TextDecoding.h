// Turning a text file's bytes into the program's text (UTF-8) whatever the file's encoding.
#pragma once
#include "afxwin.h"

namespace cptlib
{
enum TextEncoding
{
    TextEncodingNone = 0,
    TextEncodingAnsi = 1,
    TextEncodingUtf8 = 2,
    TextEncodingUtf16LE = 3,
    TextEncodingUtf16BE = 4,
};

// Reads the rest of the open file into text. Hint 0 detects the encoding from a byte-order mark
// at the file's start (none: ANSI, which is UTF-8 here) and skips the mark; another hint is the
// encoding, read from the current position. File exceptions pass to the caller.
bool ReadTextFile(CString& text, CFile& file, TextEncoding* encoding, int hint);
// UTF-8 bytes (-1: up to the terminating zero) as text; bytes that form no character become
// U+FFFD.
CString Utf8ToString(const char* bytes, int length);
// 16-bit units in the other byte order (-1: up to a zero unit) as text.
CString SwapUtf16Bytes(const WCHAR* units, int count);
// 16-bit units in this machine's order as text.
CString Utf16ToString(const WCHAR* units, int count);
} // namespace cptlib
