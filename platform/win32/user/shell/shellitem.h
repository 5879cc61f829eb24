// Shell items: one item of the name space by its absolute item id list, as the file dialogs of the
// newer kind take and hand back.
#pragma once
#include "shell/shellfolder.h"

extern const IID IID_IShellItem;
extern const GUID BHID_SFObject;
typedef const GUID& REFGUID;

typedef DWORD SIGDN;
#define SIGDN_NORMALDISPLAY 0x00000000u
#define SIGDN_PARENTRELATIVEPARSING 0x80018001u
#define SIGDN_DESKTOPABSOLUTEPARSING 0x80028000u
#define SIGDN_PARENTRELATIVEEDITING 0x80031001u
#define SIGDN_DESKTOPABSOLUTEEDITING 0x8004c000u
#define SIGDN_FILESYSPATH 0x80058000u
#define SIGDN_URL 0x80068000u
#define SIGDN_PARENTRELATIVEFORADDRESSBAR 0x8007c001u
#define SIGDN_PARENTRELATIVE 0x80080001u

typedef DWORD SICHINTF;
#define SICHINT_DISPLAY 0x00000000u
#define SICHINT_ALLFIELDS 0x80000000u
#define SICHINT_CANONICAL 0x10000000u

#define MK_E_NOOBJECT ((HRESULT)0x800401E5L)

struct IShellItem : IUnknown
{
    virtual HRESULT BindToHandler(IBindCtx* pbc, REFGUID bhid, REFIID riid, void** ppv) = 0;
    virtual HRESULT GetParent(IShellItem** ppsi) = 0;
    // A new wide string of the task allocator; SIGDN_FILESYSPATH fails for items without a path.
    virtual HRESULT GetDisplayName(SIGDN sigdnName, LPWSTR* ppszName) = 0;
    virtual HRESULT GetAttributes(SFGAOF sfgaoMask, SFGAOF* psfgaoAttribs) = 0;
    virtual HRESULT Compare(IShellItem* psi, SICHINTF hint, int* piOrder) = 0;
};

// An item from a native absolute path (the path must exist).
HRESULT SHCreateItemFromParsingName(LPCWSTR pszPath, IBindCtx* pbc, REFIID riid, void** ppv);
// An item of an absolute list (copied).
HRESULT SHCreateItemFromIDList(PCIDLIST_ABSOLUTE pidl, REFIID riid, void** ppv);
// The absolute list of an item, a new one the caller frees.
HRESULT SHGetIDListFromObject(IUnknown* punk, PIDLIST_ABSOLUTE* ppidl);
