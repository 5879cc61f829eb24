// A folder of the name space: the desktop (no path) or a folder of the file system.
#pragma once
#include "shell/refcounted.h"
#include "shell/shellfolder.h"

#include <atomic>
#include <string>

namespace win32::shell
{

class FolderObject final : public RefCounted<IShellFolder>
{
  public:
    // An empty path makes the desktop.
    explicit FolderObject(std::string path);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT ParseDisplayName(HWND hwnd, IBindCtx* pbc, LPWSTR pszDisplayName, ULONG* pchEaten,
                             PIDLIST_RELATIVE* ppidl, ULONG* pdwAttributes) override;
    HRESULT EnumObjects(HWND hwnd, SHCONTF grfFlags, IEnumIDList** ppenumIDList) override;
    HRESULT BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx* pbc, REFIID riid, void** ppv) override;
    HRESULT BindToStorage(PCUIDLIST_RELATIVE pidl, IBindCtx* pbc, REFIID riid, void** ppv) override;
    HRESULT CompareIDs(LPARAM lParam, PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2) override;
    HRESULT CreateViewObject(HWND hwndOwner, REFIID riid, void** ppv) override;
    HRESULT GetAttributesOf(UINT cidl, PCUITEMID_CHILD_ARRAY apidl, SFGAOF* rgfInOut) override;
    HRESULT GetUIObjectOf(HWND hwndOwner, UINT cidl, PCUITEMID_CHILD_ARRAY apidl, REFIID riid,
                          UINT* rgfReserved, void** ppv) override;
    HRESULT GetDisplayNameOf(PCUITEMID_CHILD pidl, SHGDNF uFlags, STRRET* pName) override;
    HRESULT SetNameOf(HWND hwnd, PCUITEMID_CHILD pidl, LPCWSTR pszName, SHGDNF uFlags,
                      PITEMID_CHILD* ppidlOut) override;

    bool IsDesktop() const { return path_.empty(); }

  private:
    ~FolderObject() = default;
    SFGAOF AttributesOf(PCUIDLIST_RELATIVE pidl, SFGAOF asked) const;

    std::string path_;
};

// The attributes of an item given by its list relative to the folder at path (empty: the desktop).
SFGAOF ItemAttributes(const std::string& folder, PCUIDLIST_RELATIVE pidl, SFGAOF asked);

} // namespace win32::shell
