// The shell folder interfaces: a folder of the name space parses names into item id lists,
// enumerates its items, binds to sub-folders and answers attributes and display names.
#pragma once
#include "ole.h"
#include "shell/itemidlist.h"
#include "shell/strret.h"
#include "wintypes.h"

extern const IID IID_IShellFolder;
extern const IID IID_IEnumIDList;

typedef DWORD SHCONTF;
#define SHCONTF_FOLDERS 0x0020
#define SHCONTF_NONFOLDERS 0x0040
#define SHCONTF_INCLUDEHIDDEN 0x0080

typedef DWORD SHGDNF;
#define SHGDN_NORMAL 0x0000
#define SHGDN_INFOLDER 0x0001
#define SHGDN_FOREDITING 0x1000
#define SHGDN_FORADDRESSBAR 0x4000
#define SHGDN_FORPARSING 0x8000

typedef ULONG SFGAOF;
#define SFGAO_CANCOPY 0x00000001ul
#define SFGAO_CANMOVE 0x00000002ul
#define SFGAO_CANLINK 0x00000004ul
#define SFGAO_STORAGE 0x00000008ul
#define SFGAO_CANRENAME 0x00000010ul
#define SFGAO_CANDELETE 0x00000020ul
#define SFGAO_HASPROPSHEET 0x00000040ul
#define SFGAO_DROPTARGET 0x00000100ul
#define SFGAO_CAPABILITYMASK 0x00000177ul
#define SFGAO_LINK 0x00010000ul
#define SFGAO_SHARE 0x00020000ul
#define SFGAO_READONLY 0x00040000ul
#define SFGAO_HIDDEN 0x00080000ul
#define SFGAO_DISPLAYATTRMASK 0x000FC000ul
#define SFGAO_STREAM 0x00400000ul
#define SFGAO_STORAGEANCESTOR 0x00800000ul
#define SFGAO_VALIDATE 0x01000000ul
#define SFGAO_REMOVABLE 0x02000000ul
#define SFGAO_BROWSABLE 0x08000000ul
#define SFGAO_FILESYSANCESTOR 0x10000000ul
#define SFGAO_FOLDER 0x20000000ul
#define SFGAO_FILESYSTEM 0x40000000ul
#define SFGAO_HASSUBFOLDER 0x80000000ul
#define SFGAO_CONTENTSMASK 0x80000000ul

#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x)                                                                                \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x)&0x0000FFFF) | (7 << 16) | 0x80000000)))
#endif

struct IBindCtx; // bind contexts are not used: callers pass none

struct IEnumIDList : IUnknown
{
    // Up to celt new lists (the caller frees them); S_FALSE when fewer were left.
    virtual HRESULT Next(ULONG celt, PITEMID_CHILD* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumIDList** ppenum) = 0;
};
typedef IEnumIDList* LPENUMIDLIST;

struct IShellFolder : IUnknown
{
    virtual HRESULT ParseDisplayName(HWND hwnd, IBindCtx* pbc, LPWSTR pszDisplayName, ULONG* pchEaten,
                                     PIDLIST_RELATIVE* ppidl, ULONG* pdwAttributes) = 0;
    virtual HRESULT EnumObjects(HWND hwnd, SHCONTF grfFlags, IEnumIDList** ppenumIDList) = 0;
    virtual HRESULT BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx* pbc, REFIID riid, void** ppv) = 0;
    virtual HRESULT BindToStorage(PCUIDLIST_RELATIVE pidl, IBindCtx* pbc, REFIID riid, void** ppv) = 0;
    // The sign of the result's low 16 bits orders the items (lParam's low 16 bits: the column, 0 the name).
    virtual HRESULT CompareIDs(LPARAM lParam, PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2) = 0;
    virtual HRESULT CreateViewObject(HWND hwndOwner, REFIID riid, void** ppv) = 0;
    // In: the attributes asked for; out: those that all the items have.
    virtual HRESULT GetAttributesOf(UINT cidl, PCUITEMID_CHILD_ARRAY apidl, SFGAOF* rgfInOut) = 0;
    virtual HRESULT GetUIObjectOf(HWND hwndOwner, UINT cidl, PCUITEMID_CHILD_ARRAY apidl, REFIID riid,
                                  UINT* rgfReserved, void** ppv) = 0;
    virtual HRESULT GetDisplayNameOf(PCUITEMID_CHILD pidl, SHGDNF uFlags, STRRET* pName) = 0;
    virtual HRESULT SetNameOf(HWND hwnd, PCUITEMID_CHILD pidl, LPCWSTR pszName, SHGDNF uFlags,
                              PITEMID_CHILD* ppidlOut) = 0;
};
typedef IShellFolder* LPSHELLFOLDER;
