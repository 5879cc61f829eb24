// The clipboard: opening and emptying it, placing and reading formats (made from one another as
// needed), registered formats, the owner and the sequence number.
#include "clipboard.h"
#include "clipboardimpl.h"

#include "UriList.h"
#include "dropblock.h"
#include "error.h"
#include "gdiobj.h"
#include "globalmem.h"
#include "ipc.h"
#include "utf8.h"
#include "window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>

using namespace win32::clipboard::detail;

namespace
{
using win32::utf8::Utf16ToUtf8;

std::string LocalHostName()
{
    char name[256] = {};
    // The zeroed buffer and the byte held back from gethostname keep a cut-off name terminated.
    // Failure gives an empty string.
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

bool SameThreadOpen(const State& s)
{
    // The flag has to be tested as well, because CloseClipboard leaves openThread at its last
    // value.
    return s.open && s.openThread == std::this_thread::get_id();
}

// Folds only A to Z, so the result does not depend on the locale and other bytes must match
// exactly.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// An id is the name's position plus kFirstRegistered, so the third name has kFirstRegistered + 2.
// Names may therefore only be appended, never removed or reordered. Returns 0 for an unknown name.
// As with the other Locked functions, the caller holds s.lock.
UINT RegisteredIdLocked(State& s, const std::string& name)
{
    for (size_t i = 0; i < s.names.size(); ++i)
        if (EqualNoCase(s.names[i], name))
            return UINT(kFirstRegistered + i);
    return 0;
}

void FreeHandle(UINT format, HANDLE h)
{
    if (!h)
        return;
    // Follows the two kinds of handle that SetClipboardData accepts: a GDI bitmap for CF_BITMAP
    // and a global memory block for the rest.
    if (format == CF_BITMAP)
        DeleteObject(static_cast<HGDIOBJ>(h));
    else
        GlobalFree(h);
}
} // namespace

namespace win32::clipboard::detail
{
State& S()
{
    static State* s = new State; // handles may be freed by static destructors of others
    return *s;
}

// Cached handles were made from the current content, so they must go when it changes. Handles that
// GetClipboardData gave out from the cache become invalid here.
void ClearCacheLocked(State& s)
{
    for (auto& [format, h] : s.cache)
        FreeHandle(format, h);
    s.cache.clear();
}

// The clipboard owns the placed handles and frees them here, together with the cached ones derived
// from them.
void ClearContentLocked(State& s)
{
    for (auto& [format, h] : s.content)
        FreeHandle(format, h);
    s.content.clear();
    ClearCacheLocked(s);
}

HANDLE PlacedLocked(State& s, UINT format)
{
    for (auto& [f, h] : s.content)
        if (f == format)
            return h;
    return nullptr;
}

// Everything this process placed, as typed data for other programs.
Snapshot RenderLocked(State& s)
{
    Snapshot out;
    bool haveText = false;
    std::string text;
    // CF_TEXT wins when both text formats were placed; CF_UNICODETEXT is converted only when it
    // stands alone.
    if (HANDLE h = PlacedLocked(s, CF_TEXT))
    {
        text = TextOf(h);
        haveText = true;
    }
    else if (HANDLE h = PlacedLocked(s, CF_UNICODETEXT))
    {
        text = Utf16ToUtf8(UnicodeOf(h));
        haveText = true;
    }
    // The flag decides, not the length, so an empty text that was placed is still offered as text.
    if (haveText)
        for (const char* type : kTextTypes)
            out[type] = text;
    std::string bmp;
    if (HANDLE h = PlacedLocked(s, CF_DIB))
        bmp = BmpFileOfDib(h);
    else if (HANDLE h = PlacedLocked(s, CF_BITMAP))
    {
        // The DIB is only a step towards the file bytes and never enters the cache, so it is freed
        // here.
        if (HGLOBAL dib = DibFromBitmap(h))
        {
            bmp = BmpFileOfDib(dib);
            GlobalFree(dib);
        }
    }
    if (!bmp.empty())
        out[kBmpType] = bmp;
    if (HANDLE h = PlacedLocked(s, CF_HDROP))
    {
        const std::string block = GlobalBytes(h);
        const std::vector<std::string> names = win32::dropfiles::NamesOfDropBlock(block.data(), block.size());
        const std::string uris = display::UriListFromFiles(names);
        if (!uris.empty())
        {
            out[kUriListType] = uris;
            // The file managers' own form of a copied file list: "copy" and the addresses.
            std::string copied = "copy";
            // Turns A CRLF B CRLF into copy LF A LF B, with no line end after the last address.
            // The loop counts on each address, the last one too, ending in CRLF.
            for (size_t at = 0; at < uris.size();)
            {
                const size_t end = uris.find("\r\n", at);
                copied += "\n" + uris.substr(at, end - at);
                at = end + 2;
            }
            out[kCopiedFilesType] = copied;
        }
    }
    // Registered formats go out as raw bytes under their names, since the ids are positions in
    // this process's own table. A placed format that is neither registered nor handled above stays
    // inside the process.
    for (auto& [format, h] : s.content)
        if (format >= kFirstRegistered && format - kFirstRegistered < s.names.size())
            out[s.names[format - kFirstRegistered]] = GlobalBytes(h);
    return out;
}
} // namespace win32::clipboard::detail

namespace
{
// The formats on offer, in order: the placed ones, then the synthesised ones.
std::vector<UINT> FormatsLocked(State& s)
{
    std::vector<UINT> out;
    auto add = [&](UINT f)
    {
        // Keeps the first position of a format, so one that was both placed and synthesised is
        // listed once. With only CF_UNICODETEXT placed, the list is CF_UNICODETEXT, then CF_TEXT.
        if (std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    };
    if (s.local)
    {
        for (auto& [f, h] : s.content)
            add(f);
        if (PlacedLocked(s, CF_TEXT) || PlacedLocked(s, CF_UNICODETEXT))
        {
            add(CF_TEXT);
            add(CF_UNICODETEXT);
        }
        if (PlacedLocked(s, CF_DIB) || PlacedLocked(s, CF_BITMAP))
        {
            add(CF_DIB);
            add(CF_BITMAP);
        }
        return out;
    }
    if (ForeignHasText(s))
    {
        add(CF_TEXT);
        add(CF_UNICODETEXT);
    }
    if (ForeignHas(s, kBmpType))
    {
        add(CF_DIB);
        add(CF_BITMAP);
    }
    if (ForeignHas(s, kUriListType))
        add(CF_HDROP);
    // A foreign type shows up only once this process has registered its name, because without that
    // it has no id to be listed under.
    for (const std::string& type : s.foreignTypes)
        if (UINT id = RegisteredIdLocked(s, type))
            add(id);
    return out;
}

// Makes the handle of a format that was not placed here: synthesised or taken in from outside.
HANDLE MakeLocked(State& s, UINT format)
{
    // Only the partner format is looked up here, since a placed format is returned by
    // GetClipboardData before it gets this far. The result is a new handle that the caller must
    // store or free.
    if (s.local)
    {
        switch (format)
        {
        case CF_TEXT:
            if (HANDLE u = PlacedLocked(s, CF_UNICODETEXT))
                return TextGlobal(Utf16ToUtf8(UnicodeOf(u)));
            return nullptr;
        case CF_UNICODETEXT:
            if (HANDLE t = PlacedLocked(s, CF_TEXT))
                return UnicodeGlobal(win32::utf8::Utf8ToUtf16(TextOf(t)));
            return nullptr;
        case CF_DIB:
            if (HANDLE b = PlacedLocked(s, CF_BITMAP))
                return DibFromBitmap(b);
            return nullptr;
        case CF_BITMAP:
            if (HANDLE d = PlacedLocked(s, CF_DIB))
                return BitmapFromDib(d);
            return nullptr;
        default:
            return nullptr;
        }
    }
    switch (format)
    {
    case CF_TEXT:
        return ForeignHasText(s) ? TextGlobal(ForeignText(s)) : nullptr;
    case CF_UNICODETEXT:
        return ForeignHasText(s) ? UnicodeGlobal(win32::utf8::Utf8ToUtf16(ForeignText(s))) : nullptr;
    case CF_DIB:
    case CF_BITMAP:
    {
        std::string file;
        if (!ForeignRead(s, kBmpType, file))
            return nullptr;
        const std::string packed = DibOfBmpFile(file);
        if (packed.empty())
            return nullptr;
        HGLOBAL dib = MakeGlobal(packed.data(), packed.size());
        // CF_DIB is finished at this point. For CF_BITMAP the block is only the source of the
        // bitmap and is freed after the conversion.
        if (format == CF_DIB || !dib)
            return dib;
        HBITMAP bitmap = BitmapFromDib(dib);
        GlobalFree(dib);
        return bitmap;
    }
    case CF_HDROP:
    {
        std::string list;
        if (!ForeignRead(s, kUriListType, list))
            return nullptr;
        const std::vector<std::string> paths = display::FilesFromUriList(list, LocalHostName());
        if (paths.empty())
            return nullptr;
        const std::string block = win32::dropfiles::DropBlockOfNames(paths);
        return MakeGlobal(block.data(), block.size());
    }
    default:
        // The lower bound is tested first, because the unsigned difference would wrap for a
        // smaller format.
        if (format >= kFirstRegistered && format - kFirstRegistered < s.names.size())
        {
            std::string data;
            if (ForeignRead(s, s.names[format - kFirstRegistered], data))
                return MakeGlobal(data.data(), data.size());
        }
        return nullptr;
    }
}

// The content of another program becomes this process's own, so that formats placed without
// emptying the clipboard join what was there.
void AdoptForeignLocked(State& s)
{
    if (s.local)
        return;
    std::vector<std::pair<UINT, HANDLE>> adopted;
    // The handles are made while the state still counts as foreign, because MakeLocked picks its
    // source by s.local and reads the foreign data. Only then may the old content be cleared and
    // the flag turned. A format that cannot be made is left out.
    for (UINT format : FormatsLocked(s))
    {
        if (format == CF_UNICODETEXT || format == CF_BITMAP)
            continue; // synthesised again from their partners
        if (HANDLE h = MakeLocked(s, format))
            adopted.emplace_back(format, h);
    }
    ClearContentLocked(s);
    s.content = std::move(adopted);
    s.local = true;
    // Adopted content has no owner window here, so a later EmptyClipboard sends no
    // WM_DESTROYCLIPBOARD for it.
    s.owner = nullptr;
    s.foreignTypes.clear();
    s.foreignData.clear();
}
} // namespace

BOOL OpenClipboard(HWND hWndNewOwner)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (hWndNewOwner && !IsWindow(hWndNewOwner))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The same thread may open again, which only replaces the open window. No count is kept, so a
    // single CloseClipboard ends it.
    if (s.open && s.openThread != std::this_thread::get_id())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The outside state is taken in on the first open only. While the clipboard is open the other
    // calls skip SyncLocked, and a nested open must not lose the changed flag.
    if (!s.open)
    {
        SyncLocked(s);
        s.changed = false;
    }
    s.open = true;
    s.openThread = std::this_thread::get_id();
    s.openWindow = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!SameThreadOpen(s))
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    s.open = false;
    s.openWindow = nullptr;
    // The whole set goes out once at closing rather than format by format, and not at all if
    // nothing was emptied or placed.
    if (s.changed)
    {
        s.changed = false;
        Publish(s);
    }
    return TRUE;
}

BOOL EmptyClipboard()
{
    State& s = S();
    HWND previousOwner = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (!SameThreadOpen(s))
        {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        previousOwner = s.local ? s.owner : nullptr;
    }
    // Sent without holding the lock: the owner may belong to another thread, and its procedure
    // would block for good if it called a clipboard function while this thread waited with the
    // lock.
    if (previousOwner && IsWindow(previousOwner))
        SendMessageA(previousOwner, WM_DESTROYCLIPBOARD, 0, 0);
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    ClearContentLocked(s);
    s.foreignTypes.clear();
    s.foreignData.clear();
    s.foreignOwner = nullptr;
    s.local = true;
    // The window named at opening becomes the owner; after opening with null there is none.
    s.owner = s.openWindow;
    s.changed = true;
    ++s.sequence;
    return TRUE;
}

// On success the clipboard owns hMem and the caller must not free it; on failure it stays with the
// caller.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!SameThreadOpen(s))
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    const bool validHandle = uFormat == CF_BITMAP ? GetObjectType(static_cast<HGDIOBJ>(hMem)) == OBJ_BITMAP
                                                  : win32::globalmem::IsLive(hMem);
    if (!hMem || uFormat == 0 || !validHandle)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Adoption must come before the new format is stored, or it would clear that format along with
    // the old content. After EmptyClipboard the state is local and this does nothing.
    AdoptForeignLocked(s);
    ClearCacheLocked(s);
    for (auto it = s.content.begin(); it != s.content.end(); ++it)
    {
        if (it->first == uFormat)
        {
            // Placing the same handle again must not free it, as it is about to be stored once
            // more.
            if (it->second != hMem)
                FreeHandle(uFormat, it->second);
            s.content.erase(it);
            break;
        }
    }
    // Placed beside its partner (CF_TEXT and CF_UNICODETEXT, CF_DIB and CF_BITMAP), each format
    // stands for itself: nothing is synthesised for a format that was placed.
    s.content.emplace_back(uFormat, hMem);
    s.changed = true;
    ++s.sequence;
    return hMem;
}

// Tries the placed handle, then the cached one, then makes one. The result stays the clipboard's
// property in each case, so the caller must not free it.
HANDLE GetClipboardData(UINT uFormat)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!SameThreadOpen(s))
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (s.local)
        if (HANDLE h = PlacedLocked(s, uFormat))
            return h;
    auto it = s.cache.find(uFormat);
    if (it != s.cache.end())
        return it->second;
    const std::vector<UINT> formats = FormatsLocked(s);
    if (std::find(formats.begin(), formats.end(), uFormat) == formats.end())
        return nullptr;
    HANDLE h = MakeLocked(s, uFormat);
    // The cache gives repeated reads the same handle until the content changes. A failure is not
    // stored, so the next call tries again.
    if (h)
        s.cache[uFormat] = h;
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // This call works without opening the clipboard, so it has to bring the state up to date
    // itself.
    if (!s.open)
        SyncLocked(s);
    const std::vector<UINT> formats = FormatsLocked(s);
    // Goes by the list of formats and converts nothing, so GetClipboardData can still return null
    // for a format reported here.
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

UINT EnumClipboardFormats(UINT format)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!SameThreadOpen(s))
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    const std::vector<UINT> formats = FormatsLocked(s);
    // Cleared so that a 0 at the end of the list can be told from a failure. With only CF_TEXT
    // placed, the calls go from 0 to CF_TEXT, then CF_UNICODETEXT, then 0.
    SetLastError(ERROR_SUCCESS);
    if (format == 0)
        return formats.empty() ? 0 : formats.front();
    auto it = std::find(formats.begin(), formats.end(), format);
    if (it == formats.end() || ++it == formats.end())
        return 0;
    return *it;
}

int CountClipboardFormats()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.open)
        SyncLocked(s);
    return int(FormatsLocked(s).size());
}

UINT RegisterClipboardFormatA(LPCSTR lpszFormat)
{
    if (!lpszFormat || !*lpszFormat)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // A name that differs only in ASCII case gets the id already given, and the first spelling is
    // kept.
    if (UINT id = RegisteredIdLocked(s, lpszFormat))
        return id;
    // Equality still passes, because the name added then receives exactly kLastRegistered.
    if (s.names.size() > kLastRegistered - kFirstRegistered)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    s.names.emplace_back(lpszFormat);
    return UINT(kFirstRegistered + s.names.size() - 1);
}

int GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName, int cchMaxCount)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (format < kFirstRegistered || format - kFirstRegistered >= s.names.size() || !lpszFormatName ||
        cchMaxCount < 1)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string& name = s.names[format - kFirstRegistered];
    // A longer name is cut to leave room for the terminator, and the length copied is returned.
    const size_t n = std::min(name.size(), size_t(cchMaxCount - 1));
    std::memcpy(lpszFormatName, name.data(), n);
    lpszFormatName[n] = '\0';
    return int(n);
}

HWND GetClipboardOwner()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.open)
        SyncLocked(s);
    // The stored handle may outlive its window, so a destroyed owner is reported as none.
    if (s.local)
        return s.owner && IsWindow(s.owner) ? s.owner : nullptr;
    return s.foreignOwner && IsWindow(s.foreignOwner) ? s.foreignOwner : nullptr;
}

HWND GetOpenClipboardWindow()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.open ? s.openWindow : nullptr;
}

DWORD GetClipboardSequenceNumber()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.open)
        SyncLocked(s);
    return s.sequence;
}

namespace win32::clipboard
{
// Frees the content and returns to the closed state without publishing anything. The registered
// names stay, so ids already given out remain valid, and the sequence number moves on instead of
// restarting, so a reader that remembers the old one sees a change.
void Reset()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    ClearContentLocked(s);
    s.open = false;
    s.openWindow = nullptr;
    s.changed = false;
    s.owner = nullptr;
    s.local = false;
    s.foreignTypes.clear();
    s.foreignData.clear();
    s.foreignOwner = nullptr;
    s.seenToken = 0;
    s.ownToken = 0;
    s.lost = false;
    ++s.sequence;
}
} // namespace win32::clipboard
