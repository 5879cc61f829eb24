/*
 * Turns a drop event into a WM_DROPFILES message and serves the calls its receiver makes on the
 * HDROP. HandleDisplayEvent finds the target window, MakeDrop packs the drop point and the names
 * into one global block, and the posted message carries that block as its wParam. The query
 * functions unpack the block anew on each call, so nothing is kept here between them. Once the
 * post succeeds the block belongs to the receiver.
 */
#include "dropfiles.h"

#include "error.h"
#include "globalmem.h"
#include "message.h"
#include "window.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The names of a drop block, read with every bound checked.
bool ReadDrop(HDROP hDrop, std::vector<std::string>* files, DROPFILES* header)
{
    HGLOBAL h = reinterpret_cast<HGLOBAL>(hDrop);
    const SIZE_T size = GlobalSize(h);
    // A block too small for the header is not locked, so the early return has nothing to unlock.
    // GlobalSize gives 0 for a bad handle, which ends here too.
    const auto* p = static_cast<const char*>(size >= sizeof(DROPFILES) ? GlobalLock(h) : nullptr);
    if (!p)
        return false;
    DROPFILES d;
    std::memcpy(&d, p, sizeof d);
    bool ok = !d.fWide && d.pFiles >= sizeof(DROPFILES) && d.pFiles <= size;
    if (ok && files)
    {
        size_t at = d.pFiles;
        while (at < size && p[at] != '\0')
        {
            const void* end = std::memchr(p + at, '\0', size - at);
            if (!end)
            {
                ok = false;
                break;
            }
            const size_t len = static_cast<const char*>(end) - (p + at);
            files->emplace_back(p + at, len);
            at += len + 1;
        }
    }
    GlobalUnlock(h);
    if (ok && header)
        *header = d;
    return ok;
}

} // namespace

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    if (!IsWindow(hWnd))
        return;
    const LONG_PTR ex = GetWindowLongA(hWnd, GWL_EXSTYLE);
    SetWindowLongA(hWnd, GWL_EXSTYLE,
                   fAccept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~LONG_PTR(WS_EX_ACCEPTFILES)));
}

UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch)
{
    std::vector<std::string> files;
    if (!ReadDrop(hDrop, &files, nullptr))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (iFile == 0xFFFFFFFFu)
        return UINT(files.size());
    if (iFile >= files.size())
        return 0;
    const std::string& name = files[iFile];
    if (!lpszFile)
        return UINT(name.size());
    if (cch == 0)
        return 0;
    // Room is kept for the terminator: a 10-character name with cch 5 copies 4 characters and a
    // zero, and returns 4.
    const size_t n = std::min<size_t>(name.size(), cch - 1);
    std::memcpy(lpszFile, name.data(), n);
    lpszFile[n] = '\0';
    return UINT(n);
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT ppt)
{
    DROPFILES d{};
    if (!ppt || !ReadDrop(hDrop, nullptr, &d))
        return FALSE;
    *ppt = d.pt;
    return d.fNC ? FALSE : TRUE;
}

void DragFinish(HDROP hDrop)
{
    GlobalFree(reinterpret_cast<HGLOBAL>(hDrop));
}

namespace win32::dropfiles
{

HDROP MakeDrop(HWND hwnd, POINT screen, const std::vector<std::string>& files)
{
    // One byte for the empty name that ends the list, then a terminator for each name. GHND zeroes
    // the block, so the code below never writes these zeros itself.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& f : files)
        size += f.size() + 1;
    HGLOBAL h = GlobalAlloc(GHND, size);
    if (!h)
        return nullptr;
    auto* p = static_cast<char*>(GlobalLock(h));
    DROPFILES d{};
    d.pFiles = sizeof(DROPFILES);
    POINT client = screen;
    ScreenToClient(hwnd, &client);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    d.pt = client;
    d.fNC = client.x < rc.left || client.y < rc.top || client.x >= rc.right || client.y >= rc.bottom;
    d.fWide = FALSE;
    std::memcpy(p, &d, sizeof d);
    size_t at = sizeof d;
    for (const std::string& f : files)
    {
        // A name with a zero byte in it would split in two; it cannot be a path anyway.
        const size_t len = std::min(f.size(), std::strlen(f.c_str()));
        std::memcpy(p + at, f.data(), len);
        at += len + 1;
    }
    GlobalUnlock(h);
    return reinterpret_cast<HDROP>(h);
}

void HandleDisplayEvent(const display::Event& e)
{
    if (e.kind != display::Event::Kind::DropFiles || e.files.empty())
        return;
    const POINT pt{e.x, e.y};
    HWND w = win32::OwnWindowFromPoint(pt);
    // Climbs only from child windows. A top-level window that does not accept files ends the
    // search, so a drop is not passed on to its owner.
    while (w && !(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        w = (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) ? GetAncestor(w, GA_PARENT) : nullptr;
    if (!w)
        return;
    HDROP drop = MakeDrop(w, pt, e.files);
    // After a failed post there is no receiver to free the block, so it is freed here.
    if (drop && !PostMessageA(w, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0))
        DragFinish(drop);
}

} // namespace win32::dropfiles
