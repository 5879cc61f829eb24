/*
 * Copies text into a movable global block and hands it to the clipboard as CF_TEXT, or reads such
 * a block back into a string, closing the clipboard after each successful open.
 */
#include "controls/cliptext.h"

#include "windows.h"

#include <cstring>

namespace win32::controls
{

bool PutClipboardText(HWND owner, std::string_view text)
{
    // One byte more than the text, for the NUL that ends CF_TEXT.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!mem)
        return false;
    if (char* p = static_cast<char*>(GlobalLock(mem)))
    {
        std::memcpy(p, text.data(), text.size());
        p[text.size()] = 0;
        GlobalUnlock(mem);
    }
    if (!OpenClipboard(owner))
    {
        GlobalFree(mem);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_TEXT, mem) != nullptr;
    // A successful SetClipboardData makes the block the system's own, so it is freed here only on
    // failure.
    if (!put)
        GlobalFree(mem);
    CloseClipboard();
    return put;
}

std::optional<std::string> ClipboardText(HWND owner)
{
    if (!OpenClipboard(owner))
        return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_TEXT))
    {
        if (const char* p = static_cast<const char*>(GlobalLock(data)))
        {
            text.emplace(p, strnlen(p, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace win32::controls
