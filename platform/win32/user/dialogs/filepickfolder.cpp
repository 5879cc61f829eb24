/*
 * Turns an IFileOpenDialog client's calls into one SHBrowseForFolderW call. The setters store
 * options, texts and folders, Show packs them into a BROWSEINFOW, and StartAtFolder hands the
 * start folder and button label to the browser once its window exists. The chosen id list stays in
 * the object, and GetResult builds a shell item from it, so FOS_PICKFOLDERS must be set before
 * Show and Show must succeed before GetResult. Folders are held as owned id lists, not as
 * references to the caller's items.
 */
#include "dialogs/filepickfolder.h"

#include "dialogs/folderbrowser.h"
#include "shell/refcounted.h"
#include "shell/taskallocator.h"
#include "utf8.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

const CLSID CLSID_FileOpenDialog = {
    0xDC1C5A9C, 0xE88A, 0x4dde, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};
const IID IID_IModalWindow = {0xb4db1657, 0x70d7, 0x485e, {0x8e, 0x3e, 0x6f, 0xcb, 0x5a, 0x5c, 0x18, 0x02}};
const IID IID_IFileDialog = {0x42f85136, 0xdb7e, 0x439c, {0x85, 0xf1, 0xe4, 0x07, 0x5d, 0x13, 0x5f, 0xc8}};
const IID IID_IFileOpenDialog = {
    0xd57c7288, 0xd4ad, 0x4768, {0xbe, 0x02, 0x9d, 0x96, 0x95, 0x32, 0xd9, 0x60}};

namespace
{

// A failure code, so a caller that tests FAILED on Show also stops when the user cancels.
constexpr HRESULT kCancelled = HRESULT_FROM_WIN32(ERROR_CANCELLED);

struct ListFree
{
    void operator()(ITEMIDLIST* p) const { ILFree(p); }
};
using IdList = std::unique_ptr<ITEMIDLIST, ListFree>;

// Gives null both for a null item and for one that has no id list; the folder setters turn either
// into E_INVALIDARG and keep their old value.
IdList ListOf(IShellItem* item)
{
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (!item || FAILED(SHGetIDListFromObject(item, &pidl)))
        return nullptr;
    return IdList(pidl);
}

// Clears the out pointer before looking at the list, so a caller that ignores the E_FAIL for a
// null list still finds null.
HRESULT ItemOf(PCIDLIST_ABSOLUTE pidl, IShellItem** ppsi)
{
    if (!ppsi)
        return E_POINTER;
    *ppsi = nullptr;
    if (!pidl)
        return E_FAIL;
    return SHCreateItemFromIDList(pidl, IID_IShellItem, reinterpret_cast<void**>(ppsi));
}

// The copy belongs to the caller, who frees it with CoTaskMemFree. The extra unit is the
// terminator: three characters take 8 bytes, and an empty text still yields a valid empty string.
HRESULT CopyWide(const std::u16string& text, LPWSTR* out)
{
    if (!out)
        return E_POINTER;
    auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::copy_n(text.c_str(), text.size() + 1, copy);
    *out = copy;
    return S_OK;
}

// Borrowed pointers into the dialog object. They live on Show's stack, which is enough because the
// browser is modal and its callback runs only inside that call.
struct ShowState
{
    PCIDLIST_ABSOLUTE folder;
    const std::u16string* okLabel;
};

int CALLBACK StartAtFolder(HWND hwnd, UINT msg, LPARAM, LPARAM data)
{
    const auto* state = reinterpret_cast<const ShowState*>(data);
    // The label and selection need the button and tree, which exist by the time this message is
    // sent.
    if (msg != BFFM_INITIALIZED)
        return 0;
    // FALSE marks the lParam as an id list; TRUE would have it read as a path.
    if (state->folder)
        SendMessageA(hwnd, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(state->folder));
    if (!state->okLabel->empty())
        SendMessageA(hwnd, BFFM_SETOKTEXT, 0, reinterpret_cast<LPARAM>(state->okLabel->c_str()));
    return 0;
}

// The state behind one dialog. Of the options, only FOS_PICKFOLDERS and FOS_FORCEFILESYSTEM change
// what Show does; the others are just stored and returned.
class FileOpenDialog final : public win32::shell::RefCounted<IFileOpenDialog>
{
  public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IModalWindow || riid == IID_IFileDialog ||
            riid == IID_IFileOpenDialog)
        {
            *ppv = static_cast<IFileOpenDialog*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT Show(HWND hwndOwner) override
    {
        if (!(options_ & FOS_PICKFOLDERS))
            return E_NOTIMPL;
        // The browser runs a message loop, in which the client could call Show on this same object
        // again.
        if (showing_)
            return E_UNEXPECTED;
        showing_ = true;
        // A folder from SetFolder wins over the default one; with neither, the browser keeps its
        // own starting selection.
        const ShowState state{folder_ ? folder_.get() : defaultFolder_.get(), &okLabel_};
        BROWSEINFOW info{};
        info.hwndOwner = hwndOwner;
        WCHAR name[MAX_PATH];
        // The browser writes up to MAX_PATH units here. The result itself comes from the returned
        // list.
        info.pszDisplayName = name;
        info.lpszTitle = title_.empty() ? nullptr : title_.c_str();
        info.ulFlags = BIF_NEWDIALOGSTYLE | ((options_ & FOS_FORCEFILESYSTEM) ? BIF_RETURNONLYFSDIRS : 0);
        info.lpfn = StartAtFolder;
        info.lParam = reinterpret_cast<LPARAM>(&state);
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
        showing_ = false;
        if (!chosen)
            return kCancelled;
        // Takes ownership of the returned list and frees the one from an earlier Show.
        result_.reset(chosen);
        return S_OK;
    }

    HRESULT SetFileTypes(UINT, const COMDLG_FILTERSPEC*) override
    {
        return S_OK; // folders have no types
    }
    HRESULT SetFileTypeIndex(UINT iFileType) override
    {
        typeIndex_ = iFileType;
        return S_OK;
    }
    HRESULT GetFileTypeIndex(UINT* piFileType) override
    {
        if (!piFileType)
            return E_POINTER;
        *piFileType = typeIndex_;
        return S_OK;
    }
    HRESULT Advise(IFileDialogEvents*, DWORD* pdwCookie) override
    {
        if (pdwCookie)
            *pdwCookie = 0;
        return E_NOTIMPL;
    }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    // Replaces the whole set. To keep the defaults, a client reads them first and adds its flag:
    // 0x1808 with FOS_PICKFOLDERS becomes 0x1828.
    HRESULT SetOptions(FILEOPENDIALOGOPTIONS fos) override
    {
        options_ = fos;
        return S_OK;
    }
    HRESULT GetOptions(FILEOPENDIALOGOPTIONS* pfos) override
    {
        if (!pfos)
            return E_POINTER;
        *pfos = options_;
        return S_OK;
    }
    HRESULT SetDefaultFolder(IShellItem* psi) override
    {
        IdList pidl = ListOf(psi);
        if (!pidl)
            return E_INVALIDARG;
        defaultFolder_ = std::move(pidl);
        return S_OK;
    }
    HRESULT SetFolder(IShellItem* psi) override
    {
        IdList pidl = ListOf(psi);
        if (!pidl)
            return E_INVALIDARG;
        folder_ = std::move(pidl);
        return S_OK;
    }
    HRESULT GetFolder(IShellItem** ppsi) override
    {
        return ItemOf(folder_ ? folder_.get() : defaultFolder_.get(), ppsi);
    }
    HRESULT GetCurrentSelection(IShellItem** ppsi) override { return ItemOf(result_.get(), ppsi); }
    HRESULT SetFileName(LPCWSTR pszName) override
    {
        fileName_ = pszName ? std::u16string(pszName) : std::u16string();
        return S_OK;
    }
    HRESULT GetFileName(LPWSTR* pszName) override { return CopyWide(fileName_, pszName); }
    HRESULT SetTitle(LPCWSTR pszTitle) override
    {
        title_ = pszTitle ? std::u16string(pszTitle) : std::u16string();
        return S_OK;
    }
    HRESULT SetOkButtonLabel(LPCWSTR pszText) override
    {
        okLabel_ = pszText ? std::u16string(pszText) : std::u16string();
        return S_OK;
    }
    HRESULT SetFileNameLabel(LPCWSTR) override
    {
        return S_OK; // the folder browser has no file name field
    }
    HRESULT GetResult(IShellItem** ppsi) override
    {
        if (!ppsi)
            return E_POINTER;
        *ppsi = nullptr;
        // Asking before a successful Show gives E_UNEXPECTED, whereas GetCurrentSelection gives
        // E_FAIL in the same state.
        if (!result_)
            return E_UNEXPECTED;
        return ItemOf(result_.get(), ppsi);
    }
    HRESULT AddPlace(IShellItem*, FDAP) override { return E_NOTIMPL; }
    HRESULT SetDefaultExtension(LPCWSTR) override { return S_OK; }
    HRESULT Close(HRESULT) override { return E_NOTIMPL; }
    HRESULT SetClientGuid(REFGUID) override
    {
        return S_OK; // nothing is remembered between runs
    }
    HRESULT ClearClientData() override { return S_OK; }
    HRESULT SetFilter(IShellItemFilter*) override { return E_NOTIMPL; }
    HRESULT GetResults(IShellItemArray** ppenum) override
    {
        if (ppenum)
            *ppenum = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetSelectedItems(IShellItemArray** ppsai) override
    {
        if (ppsai)
            *ppsai = nullptr;
        return E_NOTIMPL;
    }

  private:
    // Private, so outside code can't delete the object or put it on the stack; it goes through its
    // reference count.
    ~FileOpenDialog() = default;

    FILEOPENDIALOGOPTIONS options_ = FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_NOCHANGEDIR;
    UINT typeIndex_ = 1;
    IdList folder_;
    IdList defaultFolder_;
    IdList result_;
    std::u16string title_;
    std::u16string okLabel_;
    std::u16string fileName_;
    bool showing_ = false;
};

} // namespace

namespace win32
{
HRESULT CreateFileOpenDialog(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    auto* dialog = new FileOpenDialog();
    const HRESULT hr = dialog->QueryInterface(riid, ppv);
    // Drops the creation reference. After a successful query the caller's reference keeps the
    // object alive; after a refused riid this call frees it.
    dialog->Release();
    return hr;
}
} // namespace win32
