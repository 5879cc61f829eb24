/*
 * Shows a modal folder dialog and returns the chosen path. The entry point picks one of two shell
 * interfaces by Windows version, and both take their UTF-8 arguments through the same conversion
 * to UTF-16 and bring the result back as a CString. Cancelling and failing look alike to the
 * caller, since either way the helpers return empty text. Both dialogs use COM, so the calling
 * thread must have initialised it.
 */
#include "BrowseForFolder.h"

#include "PathFunctions.h"
#include "TextDecoding.h"

#include <string>

namespace cptlib
{
namespace
{
// Null and empty text both give an empty string, which the callers take as "not set". A failed
// conversion ends up the same way.
std::u16string Wide(LPCSTR text)
{
    if (!text || !*text)
        return std::u16string();
    // The length -1 makes the count include the terminator: "abc" gives 4, and the last resize
    // cuts the string back to 3.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::u16string wide(static_cast<size_t>(n > 0 ? n : 1), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    wide.resize(wide.size() - 1);
    return wide;
}

int CALLBACK SelectInitialFolder(HWND hwnd, UINT msg, LPARAM, LPARAM data)
{
    // TRUE says that data is a path string, not an item list. It is 0 when there is no initial
    // folder.
    if (msg == BFFM_INITIALIZED && data)
        SendMessage(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

CString OldDialog(HWND owner, LPCSTR initialFolder, LPCSTR title)
{
    const std::u16string initial = Wide(initialFolder);
    const std::u16string caption = Wide(title);
    WCHAR displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = caption.empty() ? nullptr : caption.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = SelectInitialFolder;
    // The callback reads this pointer while the dialog is open, so the string must live until
    // SHBrowseForFolderW returns.
    info.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return CString();
    WCHAR path[MAX_PATH] = {};
    const BOOL ok = SHGetPathFromIDListW(chosen, path);
    // The item list belongs to the caller and is freed whether or not it had a path.
    CoTaskMemFree(const_cast<ITEMIDLIST*>(chosen));
    return ok ? Utf16ToString(path, -1) : CString();
}

CString NewDialog(HWND owner, LPCSTR initialFolder, LPCSTR title)
{
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog))) ||
        !dialog)
        return CString();
    CString result;
    FILEOPENDIALOGOPTIONS options = 0;
    // Read first so that the dialog's default options survive the added flags.
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_DEFAULTNOMINIMODE);
    const std::u16string caption = Wide(title);
    if (!caption.empty())
        dialog->SetTitle(caption.c_str());
    const std::u16string initial = Wide(initialFolder);
    if (!initial.empty())
    {
        // Looked up at each use: without it the dialog opens at its default folder.
        typedef HRESULT(WINAPI * CreateItem)(LPCWSTR, IBindCtx*, REFIID, void**);
        if (HMODULE shell = LoadLibrary("shell32.dll"))
        {
            if (auto create =
                    reinterpret_cast<CreateItem>(GetProcAddress(shell, "SHCreateItemFromParsingName")))
            {
                IShellItem* item = nullptr;
                if (SUCCEEDED(
                        create(initial.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(&item))) &&
                    item)
                {
                    dialog->SetFolder(item);
                    item->Release();
                }
            }
            FreeLibrary(shell);
        }
    }
    // Show also fails when the user cancels, which leaves the result empty.
    if (SUCCEEDED(dialog->Show(owner)))
    {
        IShellItem* item = nullptr;
        if (SUCCEEDED(dialog->GetResult(&item)) && item)
        {
            LPWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path)
            {
                result = Utf16ToString(path, -1);
                CoTaskMemFree(path);
            }
            item->Release();
        }
    }
    dialog->Release();
    return result;
}
} // namespace

CString BrowseForFolder(HWND owner, LPCSTR initialFolder, LPCSTR newDialogTitle, LPCSTR oldDialogTitle)
{
    // The major version is the lowest byte: 6.1 arrives as 0x0106 in the low word and gives 6.
    const bool vistaOrLater = LOBYTE(LOWORD(GetVersion())) >= 6;
    const CString folder = vistaOrLater ? NewDialog(owner, initialFolder, newDialogTitle)
                                        : OldDialog(owner, initialFolder, oldDialogTitle);
    return AddTrailingBackslash(folder);
}
} // namespace cptlib
