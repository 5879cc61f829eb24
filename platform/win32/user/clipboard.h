// The clipboard, shared between the user's running programs. This process keeps the handles it
// was given; what it places is published as typed data when the clipboard is closed: on x11
// through the display's CLIPBOARD selection, on the headless display through a file in the
// private runtime folder (so our own processes share it). Text travels as UTF-8
// ("UTF8_STRING", "text/plain"), device-independent bitmaps as "image/bmp", registered formats
// under their names. Data of other programs is read when asked for, with its sizes checked.
//
// Synthesised formats, offered beside the one that was placed: CF_TEXT <-> CF_UNICODETEXT
// (UTF-8 <-> UTF-16) and CF_DIB <-> CF_BITMAP. Placing a format that is already there replaces it.
// Data is never rendered late: SetClipboardData with no handle is refused.
#pragma once
#include "Display.h"
#include "wintypes.h"

#include <string>

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_UNICODETEXT 13
#define CF_HDROP 15
#define CF_DIBV5 17

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif
#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif

// Opens the clipboard for the calling thread, on behalf of hWndNewOwner (may be null). Fails
// (ERROR_ACCESS_DENIED) while another thread has it open; opening again on the same thread
// succeeds.
BOOL OpenClipboard(HWND hWndNewOwner);
// Closes it; what changed since it was opened is published to other programs.
BOOL CloseClipboard();
// Frees every handle the clipboard holds and makes the opening window its owner (an owner in
// this process that is another window first gets WM_DESTROYCLIPBOARD).
BOOL EmptyClipboard();
// Places data: a global memory handle for every format but CF_BITMAP, which takes a bitmap.
// The clipboard owns the handle from then on. Null on failure (clipboard not open, no handle).
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// The handle of the format, owned by the clipboard (do not free it); null when absent.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
// The formats in order: 0 starts, the result is the next one, 0 after the last.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
// A process-wide id of 0xC000 or above for the name (names compare without ASCII case); the same
// name gives the same id. 0 for an empty or missing name.
UINT RegisterClipboardFormatA(LPCSTR lpszFormat);
#define RegisterClipboardFormat RegisterClipboardFormatA
// The registered name of a format (standard formats have none): characters copied, 0 when none.
int GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName, int cchMaxCount);
#define GetClipboardFormatName GetClipboardFormatNameA
// The window that emptied the clipboard last, when it is one of the user's windows; else null.
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
// Goes up each time the clipboard's content changes (here or in another program, as far as seen).
DWORD GetClipboardSequenceNumber();

namespace win32::clipboard
{

// Largest piece of outside data taken in (one format, or the whole shared file).
constexpr size_t kMaxForeignBytes = 256u * 1024u * 1024u;

// The display's ClipboardChanged events: another program took the clipboard.
void HandleDisplayEvent(const display::Event& e);

// The shared file of the headless display ("" without a runtime folder).
std::string SharedFilePath();

// Forgets this process's clipboard and its registered formats' handles (tests).
void Reset();

} // namespace win32::clipboard
