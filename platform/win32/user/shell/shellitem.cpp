/*
 * Wraps one absolute item id list in a reference-counted COM object and answers questions about it
 * mostly by asking the desktop folder. The creating functions give each object a list of its own,
 * either a clone or a freshly parsed one, and the destructor frees it. A list comes back out
 * through SHGetIDListFromObject, which asks the object for it under an interface id private to
 * this code and clones it. Compare takes the same road to reach the other item's list.
 */
#include "shell/shellitem.h"

#include "shell/desktopfolder.h"
#include "shell/folderobject.h"
#include "shell/namespacepath.h"
#include "shell/refcounted.h"
#include "shell/taskallocator.h"
#include "utf8.h"

#include <algorithm>
#include <atomic>

const IID IID_IShellItem = {0x43826d1e, 0xe718, 0x42ee, {0xbc, 0x55, 0xa1, 0xe2, 0x61, 0xc3, 0x7b, 0xfe}};
const GUID BHID_SFObject = {0x3981e224, 0xf559, 0x11d3, {0x8e, 0x3a, 0x00, 0xc0, 0x4f, 0x68, 0x37, 0xd5}};

namespace
{

// Our items answer this to hand out their list without a copy through a public interface.
const IID kIdListOwner = {0x7b1d7e40, 0x31c2, 0x4f0e, {0x9a, 0x54, 0x62, 0x13, 0x0a, 0x8e, 0x11, 0x05}};

class ShellItem final : public win32::shell::RefCounted<IShellItem>
{
  public:
    // Takes ownership of the list: whoever passes it must neither free it nor keep using it.
    explicit ShellItem(PIDLIST_ABSOLUTE pidl) : pidl_(pidl) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IShellItem)
        {
            *ppv = static_cast<IShellItem*>(this);
            AddRef();
            return S_OK;
        }
        // What goes out here is the raw list and not an interface pointer, so it stays valid only
        // while the caller still holds the item.
        if (riid == kIdListOwner)
        {
            *ppv = pidl_; // no reference: the caller copies at once
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT BindToHandler(IBindCtx*, REFGUID bhid, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!(bhid == BHID_SFObject))
            return E_NOTIMPL;
        IShellFolder* desktop = nullptr;
        SHGetDesktopFolder(&desktop);
        HRESULT hr;
        // An empty list stands for the desktop itself. There is nothing to bind to, so the desktop
        // folder is asked for the wanted interface directly.
        if (ILIsEmpty(pidl_))
            hr = desktop->QueryInterface(riid, ppv);
        else
            hr = desktop->BindToObject(pidl_, nullptr, riid, ppv);
        desktop->Release();
        return hr;
    }

    HRESULT GetParent(IShellItem** ppsi) override
    {
        if (!ppsi)
            return E_POINTER;
        *ppsi = nullptr;
        if (ILIsEmpty(pidl_))
            return MK_E_NOOBJECT;
        // ILRemoveLastID shortens a list in place, so it has to work on a clone or this item would
        // change too. A list of three ids gives a parent of two, and the new item then owns the
        // clone.
        PIDLIST_ABSOLUTE parent = ILClone(pidl_);
        if (!parent)
            return E_OUTOFMEMORY;
        ILRemoveLastID(parent);
        *ppsi = new ShellItem(parent);
        return S_OK;
    }

    // Turns the requested form into folder flags, takes the name as a STRRET, makes 8-bit text of
    // it and then UTF-16. The 8-bit copy is freed here, while the wide one belongs to the caller.
    // Forms without a case, such as SIGDN_URL, end in E_INVALIDARG.
    HRESULT GetDisplayName(SIGDN sigdnName, LPWSTR* ppszName) override
    {
        if (!ppszName)
            return E_POINTER;
        *ppszName = nullptr;
        SHGDNF flags = SHGDN_NORMAL;
        switch (sigdnName)
        {
        case SIGDN_FILESYSPATH:
        {
            // Only items that are folders or files of the file system have a path.
            if (!(win32::shell::ItemAttributes(std::string(), pidl_, SFGAO_FILESYSTEM) & SFGAO_FILESYSTEM))
                return E_INVALIDARG;
            flags = SHGDN_FORPARSING;
            break;
        }
        case SIGDN_DESKTOPABSOLUTEPARSING:
        case SIGDN_DESKTOPABSOLUTEEDITING:
            flags = SHGDN_FORPARSING;
            break;
        case SIGDN_PARENTRELATIVEPARSING:
            flags = SHGDN_FORPARSING | SHGDN_INFOLDER;
            break;
        case SIGDN_NORMALDISPLAY:
        case SIGDN_PARENTRELATIVEEDITING:
        case SIGDN_PARENTRELATIVEFORADDRESSBAR:
        case SIGDN_PARENTRELATIVE:
            flags = SHGDN_INFOLDER;
            break;
        default:
            return E_INVALIDARG;
        }
        IShellFolder* desktop = nullptr;
        SHGetDesktopFolder(&desktop);
        STRRET name{};
        HRESULT hr = desktop->GetDisplayNameOf(pidl_, flags, &name);
        desktop->Release();
        if (FAILED(hr))
            return hr;
        char* text = nullptr;
        hr = StrRetToStrA(&name, pidl_, &text);
        if (FAILED(hr))
            return hr;
        const std::u16string wide = win32::utf8::Utf8ToUtf16(text);
        CoTaskMemFree(text);
        auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
        if (!copy)
            return E_OUTOFMEMORY;
        // The extra character carries the terminating zero along.
        std::copy_n(wide.c_str(), wide.size() + 1, copy);
        *ppszName = copy;
        return S_OK;
    }

    HRESULT GetAttributes(SFGAOF sfgaoMask, SFGAOF* psfgaoAttribs) override
    {
        if (!psfgaoAttribs)
            return E_POINTER;
        *psfgaoAttribs = win32::shell::ItemAttributes(std::string(), pidl_, sfgaoMask);
        // S_OK means that the whole mask came back. An item with one of two requested bits gives
        // S_FALSE, with that bit still reported.
        return *psfgaoAttribs == sfgaoMask ? S_OK : S_FALSE;
    }

    HRESULT Compare(IShellItem* psi, SICHINTF, int* piOrder) override
    {
        if (!psi || !piOrder)
            return E_INVALIDARG;
        // An object that does not answer to the private id fails here, so only items that can hand
        // out a list are compared.
        PIDLIST_ABSOLUTE other = nullptr;
        HRESULT hr = SHGetIDListFromObject(psi, &other);
        if (FAILED(hr))
            return hr;
        IShellFolder* desktop = nullptr;
        SHGetDesktopFolder(&desktop);
        hr = desktop->CompareIDs(0, pidl_, other);
        desktop->Release();
        ILFree(other);
        // A successful CompareIDs carries the order in its low 16 bits. The cast through short
        // restores the sign, so 0xFFFF becomes -1 and not 65535.
        if (FAILED(hr))
            return hr;
        *piOrder = static_cast<short>(static_cast<USHORT>(hr & 0xFFFF));
        return *piOrder == 0 ? S_OK : S_FALSE;
    }

  private:
    ~ShellItem() { ILFree(pidl_); }

    PIDLIST_ABSOLUTE pidl_;
};

} // namespace

HRESULT SHCreateItemFromIDList(PCIDLIST_ABSOLUTE pidl, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!pidl || !win32::shell::ResolvePath(std::string_view(), pidl))
        return E_INVALIDARG;
    PIDLIST_ABSOLUTE copy = ILClone(pidl);
    if (!copy)
        return E_OUTOFMEMORY;
    // The item starts with the creator's reference and QueryInterface adds the caller's. Release
    // drops the first, so a refused riid destroys the item and its list with it.
    auto* item = new ShellItem(copy);
    const HRESULT hr = item->QueryInterface(riid, ppv);
    item->Release();
    return hr;
}

HRESULT SHCreateItemFromParsingName(LPCWSTR pszPath, IBindCtx*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!pszPath)
        return E_INVALIDARG;
    PIDLIST_RELATIVE pidl = nullptr;
    const HRESULT hr =
        win32::shell::ParseAbsolutePath(win32::utf8::Utf16ToUtf8(std::u16string(pszPath)), &pidl);
    if (FAILED(hr))
        return hr;
    // The parsed list is already a new one, so it goes to the item without another clone.
    auto* item = new ShellItem(pidl);
    const HRESULT result = item->QueryInterface(riid, ppv);
    item->Release();
    return result;
}

HRESULT SHGetIDListFromObject(IUnknown* punk, PIDLIST_ABSOLUTE* ppidl)
{
    if (!ppidl)
        return E_POINTER;
    *ppidl = nullptr;
    if (!punk)
        return E_INVALIDARG;
    void* list = nullptr;
    if (FAILED(punk->QueryInterface(kIdListOwner, &list)) || !list)
        return E_NOINTERFACE;
    *ppidl = ILClone(static_cast<PCIDLIST_ABSOLUTE>(list));
    return *ppidl ? S_OK : E_OUTOFMEMORY;
}
