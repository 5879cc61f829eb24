/*
 * Connects the desktop name space to special folders, native paths and display names. An absolute
 * list is built either from a folder number, which becomes the empty list, a place item or a
 * parsed path, or from display text. The way back resolves the list to a UTF-8 path and copies it
 * out as bytes or as UTF-16. Results are cleared before the work starts, so a failed lookup leaves
 * no stale list or text behind.
 */
#include "shell/desktopfolder.h"

#include "shell/folderobject.h"
#include "shell/namespacepath.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>

HRESULT SHGetDesktopFolder(IShellFolder** ppshf)
{
    if (!ppshf)
        return E_INVALIDARG;
    *ppshf = new win32::shell::FolderObject(std::string());
    return S_OK;
}

HRESULT SHGetFolderLocation(HWND, int csidl, HANDLE, DWORD, PIDLIST_ABSOLUTE* ppidl)
{
    using namespace win32::shell;
    if (!ppidl)
        return E_INVALIDARG;
    *ppidl = nullptr;
    // The flag bits share the integer with the folder number and must go before any comparison or
    // lookup.
    const int folder = csidl & ~CSIDL_FLAG_MASK;
    if (folder == CSIDL_DESKTOP)
    {
        *ppidl = FinishList(std::string());
        return *ppidl ? S_OK : E_OUTOFMEMORY;
    }
    // Made only for its effect of creating the folder: the path in `made` is dropped, and the
    // checks below decide whether the folder is there.
    if (csidl & CSIDL_FLAG_CREATE)
    {
        char made[MAX_PATH];
        SHGetFolderPathA(nullptr, csidl, nullptr, 0, made);
    }
    // Places come before plain paths, so that such a folder yields a single place item instead of
    // a list parsed from its path.
    if (const Place* place = FindPlaceByCsidl(folder))
    {
        if (!IsFolderPath(PlacePath(*place)))
            return HRESULT_FROM_WIN32(2);
        *ppidl = MakeItem(ItemKind::Place, kItemFolder, place->key);
        return *ppidl ? S_OK : E_OUTOFMEMORY;
    }
    const std::string path = win32::SpecialFolder(folder);
    if (path.empty())
        return E_INVALIDARG;
    if (!IsFolderPath(path))
        return HRESULT_FROM_WIN32(2);
    return ParseAbsolutePath(path, ppidl);
}

HRESULT SHGetSpecialFolderLocation(HWND hwnd, int csidl, PIDLIST_ABSOLUTE* ppidl)
{
    // Without the flags a missing folder is not created here, only reported.
    return SHGetFolderLocation(hwnd, csidl & ~CSIDL_FLAG_MASK, nullptr, 0, ppidl);
}

namespace
{
// The path of the list when the list leads to one that fits MAX_PATH with its terminator.
std::optional<std::string> FittingPath(PCIDLIST_ABSOLUTE pidl)
{
    if (!pidl)
        return std::nullopt;
    std::optional<std::string> path = win32::shell::ResolvePath(std::string_view(), pidl);
    if (!path || path->empty())
        return std::nullopt;
    // The length is left to the callers, since each counts in its own character unit.
    return path;
}
} // namespace

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath)
{
    if (!pszPath)
        return FALSE;
    pszPath[0] = '\0';
    const std::optional<std::string> path = FittingPath(pidl);
    if (!path || path->size() >= MAX_PATH)
        return FALSE;
    std::memcpy(pszPath, path->c_str(), path->size() + 1);
    return TRUE;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath)
{
    if (!pszPath)
        return FALSE;
    pszPath[0] = 0;
    const std::optional<std::string> path = FittingPath(pidl);
    if (!path)
        return FALSE;
    // Measured after the conversion: a letter such as "é" takes two bytes in UTF-8 but one UTF-16
    // unit, so a path too long for the byte version may fit here.
    const std::u16string wide = win32::utf8::Utf8ToUtf16(*path);
    if (wide.size() >= MAX_PATH)
        return FALSE;
    std::copy_n(wide.c_str(), wide.size() + 1, pszPath);
    return TRUE;
}

HRESULT SHParseDisplayName(LPCWSTR pszName, IBindCtx*, PIDLIST_ABSOLUTE* ppidl, SFGAOF sfgaoIn,
                           SFGAOF* psfgaoOut)
{
    if (!ppidl)
        return E_INVALIDARG;
    *ppidl = nullptr;
    if (psfgaoOut)
        *psfgaoOut = 0;
    if (!pszName)
        return E_INVALIDARG;
    const HRESULT hr =
        win32::shell::ParseAbsolutePath(win32::utf8::Utf16ToUtf8(std::u16string(pszName)), ppidl);
    if (SUCCEEDED(hr) && psfgaoOut)
        *psfgaoOut = win32::shell::ItemAttributes(std::string(), *ppidl, sfgaoIn);
    return hr;
}
