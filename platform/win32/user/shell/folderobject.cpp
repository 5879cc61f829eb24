/*
 * Serves a shell client's calls on one folder by turning item id lists into file system paths and
 * asking the disk about them. The object's own state is its path, and an empty one changes the
 * rules: the desktop holds places and parses absolute paths, while another folder holds entries
 * and parses single names. Calls that need the disk get their path from ResolvePath, which also
 * rejects damaged lists; CompareIDs works from the item bytes alone. Lists made by
 * ParseDisplayName and SetNameOf come from the task allocator and belong to the caller.
 */
#include "shell/folderobject.h"

#include "shell/enumidlist.h"
#include "shell/folderlisting.h"
#include "shell/namespacepath.h"
#include "utf8.h"

#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

// A const at namespace scope is private to its source file unless declared extern first, so these
// definitions rely on the declarations in shellfolder.h.
const IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IEnumIDList = {0x000214F2, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace win32::shell
{

namespace
{

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(2);
constexpr HRESULT kAlreadyExists = HRESULT_FROM_WIN32(183);

std::string NarrowOf(LPCWSTR text)
{
    return utf8::Utf16ToUtf8(std::u16string(text));
}

// The item must have a non-zero size, or the walk would stay where it is; CompareIDs checks both
// lists before it steps.
LPCSHITEMID NextItem(LPCSHITEMID at)
{
    return reinterpret_cast<LPCSHITEMID>(reinterpret_cast<const BYTE*>(at) + at->cb);
}

// The last part of a path, for the names of folders seen as a whole.
std::string_view LastPart(std::string_view path)
{
    // A trailing slash is dropped first, so "/srv/music/" gives "music", while "/" stays whole
    // instead of becoming an empty name.
    if (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

int PlaceIndex(std::string_view key)
{
    // FindPlace points into the same array that Places() spans, so the difference is the position
    // in the table: 0 for "home", 3 for "root". An unknown key gives -1 and sorts ahead of the
    // known ones.
    const Place* place = FindPlace(key);
    return place ? static_cast<int>(place - Places().data()) : -1;
}

// Places come before entries and keep their table order; among entries folders come before files,
// then names decide.
int CompareItems(const ItemView& a, const ItemView& b)
{
    if (a.kind != b.kind)
        return a.kind == ItemKind::Place ? -1 : 1;
    if (a.kind == ItemKind::Place)
        return PlaceIndex(a.name) - PlaceIndex(b.name);
    // The flag recorded in the item is used, not the disk, so sorting costs no file access and
    // still works for entries that are gone.
    const bool folderA = a.flags & kItemFolder;
    const bool folderB = b.flags & kItemFolder;
    if (folderA != folderB)
        return folderA ? -1 : 1;
    // strcasecmp needs terminated strings and a view does not promise one, hence the copies.
    const std::string nameA(a.name);
    const std::string nameB(b.name);
    const int order = ::strcasecmp(nameA.c_str(), nameB.c_str());
    // Names that differ only in case are separate files here, so the exact bytes break the tie:
    // "README" comes before "Readme" and the two never count as equal.
    return order != 0 ? order : nameA.compare(nameB);
}

HRESULT CompareResult(int order)
{
    // The sign has to sit in the low 16 bits of a result that still reads as success. An order of
    // -5 becomes -1, then 0xFFFF, then the HRESULT 0x0000FFFF; a plain -1 would be a failure code.
    const auto code = static_cast<USHORT>(static_cast<short>(order < 0 ? -1 : order > 0 ? 1 : 0));
    return static_cast<HRESULT>(code);
}

} // namespace

FolderObject::FolderObject(std::string path) : path_(std::move(path)) {}

HRESULT FolderObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IShellFolder)
    {
        *ppv = static_cast<IShellFolder*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT FolderObject::ParseDisplayName(HWND, IBindCtx*, LPWSTR pszDisplayName, ULONG* pchEaten,
                                       PIDLIST_RELATIVE* ppidl, ULONG* pdwAttributes)
{
    if (!ppidl)
        return E_INVALIDARG;
    *ppidl = nullptr;
    if (!pszDisplayName)
        return E_INVALIDARG;
    const std::u16string wide(pszDisplayName);
    // The wide text is kept as well, because pchEaten counts UTF-16 units and the UTF-8 form can
    // have a different length.
    std::string name = utf8::Utf16ToUtf8(wide);
    HRESULT hr;
    if (IsDesktop())
        hr = ParseAbsolutePath(name, ppidl);
    else
    {
        // Within a folder only one of its own entries: no path, no way up.
        if (name.size() > 1 && name.back() == '/')
            name.pop_back();
        if (!IsValidName(name))
            return E_INVALIDARG;
        const std::string path = JoinPath(path_, name);
        struct stat st;
        // lstat does not follow links, so a link whose target is missing can still be named. The
        // stat below follows it, and a link to a folder is therefore marked as a folder.
        if (::lstat(path.c_str(), &st) != 0)
            return kNotFound;
        struct stat target;
        const bool folder = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        *ppidl = MakeItem(ItemKind::Entry, folder ? kItemFolder : 0, name);
        hr = *ppidl ? S_OK : E_OUTOFMEMORY;
    }
    if (FAILED(hr))
        return hr;
    if (pchEaten)
        *pchEaten = static_cast<ULONG>(wide.size());
    // On input this holds the attributes asked for; zero asks for none and skips the disk work.
    if (pdwAttributes && *pdwAttributes)
        *pdwAttributes = AttributesOf(*ppidl, *pdwAttributes);
    return S_OK;
}

HRESULT FolderObject::EnumObjects(HWND, SHCONTF grfFlags, IEnumIDList** ppenumIDList)
{
    if (!ppenumIDList)
        return E_INVALIDARG;
    *ppenumIDList = new EnumIdList(IsDesktop() ? ListDesktop(grfFlags) : ListFolder(path_, grfFlags));
    return S_OK;
}

HRESULT FolderObject::BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    if (ILIsEmpty(pidl))
        return E_INVALIDARG;
    // The interface is checked before the path is resolved, so a request for another one costs no
    // file access.
    if (!(riid == IID_IShellFolder || riid == IID_IUnknown))
        return E_NOINTERFACE;
    const std::optional<std::string> path = ResolvePath(path_, pidl);
    if (!path)
        return E_INVALIDARG;
    // The disk decides here, not the folder flag in the item, which may be out of date.
    if (!IsFolderPath(*path))
        return E_FAIL;
    *ppv = static_cast<IShellFolder*>(new FolderObject(*path));
    // The new object already holds one reference, and that one passes to the caller; an AddRef
    // here would leak it.
    return S_OK;
}

HRESULT FolderObject::BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** ppv)
{
    if (ppv)
        *ppv = nullptr;
    return E_NOTIMPL;
}

HRESULT FolderObject::CompareIDs(LPARAM, PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2)
{
    // Checking both lists up front is what lets the loop ignore the results of ReadItem and step
    // by size. The first argument is ignored, so the order is by name whatever column is asked
    // for.
    if (!IsValidList(pidl1) || !IsValidList(pidl2))
        return E_INVALIDARG;
    LPCSHITEMID a = &pidl1->mkid;
    LPCSHITEMID b = &pidl2->mkid;
    for (; a->cb != 0 && b->cb != 0; a = NextItem(a), b = NextItem(b))
    {
        ItemView viewA;
        ItemView viewB;
        ReadItem(a, viewA);
        ReadItem(b, viewB);
        if (const int order = CompareItems(viewA, viewB))
            return CompareResult(order);
    }
    // The shorter list (the parent) comes first.
    return CompareResult((a->cb != 0) - (b->cb != 0));
}

HRESULT FolderObject::CreateViewObject(HWND, REFIID, void** ppv)
{
    if (ppv)
        *ppv = nullptr;
    return E_NOTIMPL;
}

SFGAOF FolderObject::AttributesOf(PCUIDLIST_RELATIVE pidl, SFGAOF asked) const
{
    return ItemAttributes(path_, pidl, asked);
}

SFGAOF ItemAttributes(const std::string& folder, PCUIDLIST_RELATIVE pidl, SFGAOF asked)
{
    // This also validates the list, so the reads of its last item below cannot fail.
    const std::optional<std::string> path = ResolvePath(folder, pidl);
    if (!path)
        return 0;
    ItemView last{};
    if (!ILIsEmpty(pidl))
        ReadItem(&ILFindLastID(pidl)->mkid, last);
    if (folder.empty() && PlaceOf(pidl))
    {
        // A place is a folder of the file system whatever its name.
        return PathAttributes(*path, "", kItemFolder, asked) &
               ~(SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_CANMOVE);
    }
    // The folder itself has no item to supply a name or flags, so it gets an empty name, which
    // keeps it from counting as hidden, and the folder flag in case it is gone.
    if (ILIsEmpty(pidl))
        return PathAttributes(*path, "", kItemFolder, asked) &
               ~(SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_CANMOVE);
    return PathAttributes(*path, last.name, last.flags, asked);
}

HRESULT FolderObject::GetAttributesOf(UINT cidl, PCUITEMID_CHILD_ARRAY apidl, SFGAOF* rgfInOut)
{
    if (!rgfInOut || (cidl > 0 && !apidl))
        return E_INVALIDARG;
    const SFGAOF asked = *rgfInOut;
    if (cidl == 0)
    {
        // The folder itself.
        static const USHORT kEmpty = 0;
        *rgfInOut = ItemAttributes(path_, reinterpret_cast<PCUIDLIST_RELATIVE>(&kEmpty), asked);
        return S_OK;
    }
    // Starts from what was asked and keeps what each item has: a folder and a plain file asked for
    // SFGAO_FOLDER and SFGAO_CANCOPY leave SFGAO_CANCOPY. One bad list fails the call and leaves
    // the caller's value untouched.
    SFGAOF common = asked;
    for (UINT i = 0; i < cidl; ++i)
    {
        if (ILIsEmpty(apidl[i]) || !ResolvePath(path_, apidl[i]))
            return E_INVALIDARG;
        common &= AttributesOf(apidl[i], asked);
    }
    *rgfInOut = common;
    return S_OK;
}

HRESULT FolderObject::GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void** ppv)
{
    if (ppv)
        *ppv = nullptr;
    return E_NOTIMPL;
}

HRESULT FolderObject::GetDisplayNameOf(PCUITEMID_CHILD pidl, SHGDNF uFlags, STRRET* pName)
{
    if (!pName || !pidl)
        return E_INVALIDARG;
    const std::optional<std::string> path = ResolvePath(path_, pidl);
    if (!path)
        return E_INVALIDARG;
    const bool parsing = (uFlags & SHGDN_FORPARSING) != 0;
    const bool inFolder = (uFlags & SHGDN_INFOLDER) != 0;
    if (parsing && !inFolder)
        return MakeStrRetWide(*path, pName);
    if (ILIsEmpty(pidl))
        return MakeStrRetInPlace(IsDesktop() ? std::string("Desktop") : std::string(LastPart(path_)), pName);
    ItemView last;
    PCUITEMID_CHILD lastItem = ILFindLastID(pidl);
    ReadItem(&lastItem->mkid, last);
    if (last.kind == ItemKind::Place)
    {
        // The lookup cannot fail: ResolvePath accepts a place only as the first item below the
        // desktop and has already found this key.
        const Place* place = FindPlace(last.name);
        // Even with SHGDN_INFOLDER a place parses by its full path, since the desktop's
        // ParseDisplayName takes absolute paths and would refuse a key such as "root".
        if (parsing)
            return MakeStrRetWide(*path, pName);
        return MakeStrRetInPlace(place->name, pName);
    }
    // The name as it stands in the item: handed back by its place there when the list is one item.
    if (lastItem == pidl)
        return MakeStrRetOffset(pidl, pName);
    return MakeStrRetInPlace(last.name, pName);
}

HRESULT FolderObject::SetNameOf(HWND, PCUITEMID_CHILD pidl, LPCWSTR pszName, SHGDNF, PITEMID_CHILD* ppidlOut)
{
    if (ppidlOut)
        *ppidlOut = nullptr;
    // Exactly one item is accepted, and the desktop refuses outright, so places cannot be renamed.
    if (!pidl || !pszName || IsDesktop() || !IsValidList(pidl) || ILIsEmpty(pidl) || ILGetNext(pidl))
        return E_INVALIDARG;
    ItemView item;
    ReadItem(&pidl->mkid, item);
    const std::string name = NarrowOf(pszName);
    // A new name with a slash would move the entry to another folder; IsValidName rules that out.
    if (item.kind != ItemKind::Entry || !IsValidName(name))
        return E_INVALIDARG;
    const std::string from = JoinPath(path_, item.name);
    const std::string to = JoinPath(path_, name);
    // An unchanged name succeeds without a rename, which under RENAME_NOREPLACE would fail with
    // EEXIST because the target exists.
    if (from != to)
    {
        // Never over another entry: the rename itself refuses, so no one can slip in between.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        {
            if (errno == EEXIST)
                return kAlreadyExists;
            return errno == ENOENT ? kNotFound : E_FAIL;
        }
    }
    // The rename is done by now, so E_OUTOFMEMORY below means only that the new list could not be
    // made. The folder flag is read afresh from the new path.
    if (ppidlOut)
    {
        *ppidlOut = MakeItem(ItemKind::Entry, IsFolderPath(to) ? kItemFolder : 0, name);
        if (!*ppidlOut)
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace win32::shell
