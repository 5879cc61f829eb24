// The file dialog object of the newer kind (IFileOpenDialog) in its folder-pick form: with
// FOS_PICKFOLDERS it shows the folder browser and hands back the chosen folder as a shell item.
// The form that picks files is the classic file dialog's: Show answers E_NOTIMPL without
// FOS_PICKFOLDERS.
#pragma once
#include "error.h"
#include "shell/shellitem.h"

typedef GUID CLSID;
typedef const GUID& REFCLSID;

extern const CLSID CLSID_FileOpenDialog;
extern const IID IID_IModalWindow;
extern const IID IID_IFileDialog;
extern const IID IID_IFileOpenDialog;

typedef DWORD FILEOPENDIALOGOPTIONS;
#define FOS_OVERWRITEPROMPT 0x00000002u
#define FOS_STRICTFILETYPES 0x00000004u
#define FOS_NOCHANGEDIR 0x00000008u
#define FOS_PICKFOLDERS 0x00000020u
#define FOS_FORCEFILESYSTEM 0x00000040u
#define FOS_ALLNONSTORAGEITEMS 0x00000080u
#define FOS_NOVALIDATE 0x00000100u
#define FOS_ALLOWMULTISELECT 0x00000200u
#define FOS_PATHMUSTEXIST 0x00000800u
#define FOS_FILEMUSTEXIST 0x00001000u
#define FOS_CREATEPROMPT 0x00002000u
#define FOS_SHAREAWARE 0x00004000u
#define FOS_NOREADONLYRETURN 0x00008000u
#define FOS_NOTESTFILECREATE 0x00010000u
#define FOS_HIDEMRUPLACES 0x00020000u
#define FOS_HIDEPINNEDPLACES 0x00040000u
#define FOS_NODEREFERENCELINKS 0x00100000u
#define FOS_DONTADDTORECENT 0x02000000u
#define FOS_FORCESHOWHIDDEN 0x10000000u
#define FOS_DEFAULTNOMINIMODE 0x20000000u

struct COMDLG_FILTERSPEC
{
    LPCWSTR pszName;
    LPCWSTR pszSpec;
};

typedef int FDAP;
#define FDAP_BOTTOM 0
#define FDAP_TOP 1

struct IFileDialogEvents; // events are not sent
struct IShellItemFilter;  // nor are items filtered
struct IShellItemArray;   // one item at a time: GetResult

struct IModalWindow : IUnknown
{
    // S_OK when the user chose; HRESULT_FROM_WIN32(ERROR_CANCELLED) when not.
    virtual HRESULT Show(HWND hwndOwner) = 0;
};

struct IFileDialog : IModalWindow
{
    virtual HRESULT SetFileTypes(UINT cFileTypes, const COMDLG_FILTERSPEC* rgFilterSpec) = 0;
    virtual HRESULT SetFileTypeIndex(UINT iFileType) = 0;
    virtual HRESULT GetFileTypeIndex(UINT* piFileType) = 0;
    virtual HRESULT Advise(IFileDialogEvents* pfde, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT SetOptions(FILEOPENDIALOGOPTIONS fos) = 0;
    virtual HRESULT GetOptions(FILEOPENDIALOGOPTIONS* pfos) = 0;
    virtual HRESULT SetDefaultFolder(IShellItem* psi) = 0;
    virtual HRESULT SetFolder(IShellItem* psi) = 0;
    virtual HRESULT GetFolder(IShellItem** ppsi) = 0;
    virtual HRESULT GetCurrentSelection(IShellItem** ppsi) = 0;
    virtual HRESULT SetFileName(LPCWSTR pszName) = 0;
    virtual HRESULT GetFileName(LPWSTR* pszName) = 0;
    virtual HRESULT SetTitle(LPCWSTR pszTitle) = 0;
    virtual HRESULT SetOkButtonLabel(LPCWSTR pszText) = 0;
    virtual HRESULT SetFileNameLabel(LPCWSTR pszLabel) = 0;
    virtual HRESULT GetResult(IShellItem** ppsi) = 0;
    virtual HRESULT AddPlace(IShellItem* psi, FDAP fdap) = 0;
    virtual HRESULT SetDefaultExtension(LPCWSTR pszDefaultExtension) = 0;
    virtual HRESULT Close(HRESULT hr) = 0;
    virtual HRESULT SetClientGuid(REFGUID guid) = 0;
    virtual HRESULT ClearClientData() = 0;
    virtual HRESULT SetFilter(IShellItemFilter* pFilter) = 0;
};

struct IFileOpenDialog : IFileDialog
{
    virtual HRESULT GetResults(IShellItemArray** ppenum) = 0;
    virtual HRESULT GetSelectedItems(IShellItemArray** ppsai) = 0;
};

namespace win32
{
// A new dialog object answering riid (IFileOpenDialog, IFileDialog, IModalWindow or IUnknown).
HRESULT CreateFileOpenDialog(REFIID riid, void** ppv);
} // namespace win32
