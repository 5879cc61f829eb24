/*
 * Builds, checks and walks item id lists, which are packed bytes. Items are gathered in a string
 * with AppendItem, and FinishList copies them with a terminator into task allocator memory.
 * ReadItem and IsValidList check what they read, whereas the IL functions follow the size fields
 * without checking kinds or names. A list of unknown origin therefore has to pass IsValidList
 * before the IL functions walk it.
 */
#include "shell/itemidlist.h"

#include "shell/taskallocator.h"

#include <cstring>

namespace
{

constexpr size_t kHeader = sizeof(USHORT) + 2; // size, kind, flags
constexpr size_t kMaxItems = 4096;             // deeper than any path: a longer list is damaged

// Items follow each other without padding, so one can start at an odd address: after the 9-byte
// item for "root" the next size is at offset 9. Copying the bytes avoids a misaligned read.
USHORT SizeOf(const void* at)
{
    USHORT cb;
    std::memcpy(&cb, at, sizeof cb);
    return cb;
}

} // namespace

namespace win32::shell
{

bool IsValidName(std::string_view name)
{
    // The whole item must fit its 16-bit size: with 4 header bytes and the terminating zero, a
    // name may have at most 65530 bytes. An inner zero would cut the name short for readers that
    // stop at it.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name.size() + kHeader + 1 <= 0xFFFF;
}

bool ReadItem(LPCSHITEMID item, ItemView& out)
{
    if (!item)
        return false;
    const USHORT cb = SizeOf(item);
    // The smallest item is 6 bytes: header, one character and the zero. This check comes first
    // because the reads of the kind and of the last byte depend on it.
    if (cb < kHeader + 2)
        return false;
    const auto* bytes = reinterpret_cast<const BYTE*>(item);
    const BYTE kind = bytes[2];
    if (kind != static_cast<BYTE>(ItemKind::Place) && kind != static_cast<BYTE>(ItemKind::Entry))
        return false;
    if (bytes[cb - 1] != 0)
        return false;
    // The view points into the item itself and is good only as long as the list is. A size of 9
    // leaves 9 - 4 - 1 = 4 characters, as in "root".
    std::string_view name(reinterpret_cast<const char*>(bytes + kHeader), cb - kHeader - 1);
    if (!IsValidName(name))
        return false;
    // The output is written only on success; the flags are passed on unchecked.
    out = {static_cast<ItemKind>(kind), bytes[3], name};
    return true;
}

bool IsValidList(PCUIDLIST_RELATIVE pidl)
{
    if (!pidl)
        return false;
    const auto* at = reinterpret_cast<const BYTE*>(pidl);
    // Pass n looks at what follows n items, so 4096 items and their terminator are accepted and a
    // 4097th item is not.
    for (size_t n = 0; n <= kMaxItems; ++n)
    {
        if (SizeOf(at) == 0)
            return true;
        ItemView view;
        if (!ReadItem(reinterpret_cast<LPCSHITEMID>(at), view))
            return false;
        at += SizeOf(at);
    }
    return false;
}

void AppendItem(std::string& bytes, ItemKind kind, BYTE flags, std::string_view name)
{
    // The cast would silently wrap for an overlong name, so callers check with IsValidName first.
    // The name "root" gives 4 + 4 + 1 = 9.
    const auto cb = static_cast<USHORT>(kHeader + name.size() + 1);
    bytes.append(reinterpret_cast<const char*>(&cb), sizeof cb);
    bytes += static_cast<char>(kind);
    bytes += static_cast<char>(flags);
    bytes.append(name);
    bytes += '\0';
}

// An empty string gives a valid empty list, just the two-byte terminator.
PIDLIST_RELATIVE FinishList(const std::string& bytes)
{
    auto* list = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size() + sizeof(USHORT)));
    if (!list)
        return nullptr;
    std::memcpy(list, bytes.data(), bytes.size());
    std::memset(list + bytes.size(), 0, sizeof(USHORT));
    return reinterpret_cast<PIDLIST_RELATIVE>(list);
}

PITEMID_CHILD MakeItem(ItemKind kind, BYTE flags, std::string_view name)
{
    if (!IsValidName(name))
        return nullptr;
    std::string bytes;
    AppendItem(bytes, kind, flags, name);
    return FinishList(bytes);
}

} // namespace win32::shell

UINT ILGetSize(PCUIDLIST_RELATIVE pidl)
{
    if (!pidl)
        return 0;
    const auto* at = reinterpret_cast<const BYTE*>(pidl);
    size_t size = 0;
    // The sum leaves out the terminator, which is added at the end: one 9-byte item gives 11, an
    // empty list 2.
    for (USHORT cb; (cb = SizeOf(at + size)) != 0;)
        size += cb;
    return static_cast<UINT>(size + sizeof(USHORT));
}

PCUIDLIST_RELATIVE ILGetNext(PCUIDLIST_RELATIVE pidl)
{
    if (!pidl || SizeOf(pidl) == 0)
        return nullptr;
    const auto* next = reinterpret_cast<const BYTE*>(pidl) + SizeOf(pidl);
    // The terminator counts as no item, so null comes back both after the last item and for an
    // empty list.
    return SizeOf(next) ? reinterpret_cast<PCUIDLIST_RELATIVE>(next) : nullptr;
}

PCUITEMID_CHILD ILFindLastID(PCUIDLIST_RELATIVE pidl)
{
    if (!pidl)
        return nullptr;
    PCUIDLIST_RELATIVE last = pidl;
    for (PCUIDLIST_RELATIVE next = ILGetNext(pidl); next; next = ILGetNext(next))
        last = next;
    return last;
}

BOOL ILRemoveLastID(PIDLIST_RELATIVE pidl)
{
    if (!pidl || SizeOf(pidl) == 0)
        return FALSE;
    auto* last = const_cast<ITEMIDLIST*>(ILFindLastID(pidl));
    // Zeroing the size turns the last item into the terminator. The rest of its bytes stay in the
    // block, which keeps its allocated size.
    std::memset(last, 0, sizeof(USHORT));
    return TRUE;
}

BOOL ILIsEmpty(PCUIDLIST_RELATIVE pidl)
{
    return !pidl || SizeOf(pidl) == 0;
}

PIDLIST_RELATIVE ILClone(PCUIDLIST_RELATIVE pidl)
{
    if (!pidl)
        return nullptr;
    const UINT size = ILGetSize(pidl);
    auto* copy = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(size));
    if (copy)
        std::memcpy(copy, pidl, size);
    return copy;
}

PITEMID_CHILD ILCloneFirst(PCUIDLIST_RELATIVE pidl)
{
    if (!pidl)
        return nullptr;
    // For an empty list this is 0, and the copy is another empty list, not null.
    const USHORT cb = SizeOf(pidl);
    auto* copy = static_cast<BYTE*>(CoTaskMemAlloc(cb + sizeof(USHORT)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, pidl, cb);
    std::memset(copy + cb, 0, sizeof(USHORT));
    return reinterpret_cast<PITEMID_CHILD>(copy);
}

PIDLIST_ABSOLUTE ILCombine(PCIDLIST_ABSOLUTE pidl1, PCUIDLIST_RELATIVE pidl2)
{
    if (!pidl1 && !pidl2)
        return nullptr;
    if (!pidl1)
        return ILClone(pidl2);
    if (!pidl2)
        return ILClone(pidl1);
    // The first list loses its terminator so that the second follows on directly: lists of 11 and
    // 11 bytes join into 9 + 11 = 20.
    const UINT size1 = ILGetSize(pidl1) - sizeof(USHORT);
    const UINT size2 = ILGetSize(pidl2);
    auto* list = static_cast<BYTE*>(CoTaskMemAlloc(size1 + size2));
    if (!list)
        return nullptr;
    std::memcpy(list, pidl1, size1);
    std::memcpy(list + size1, pidl2, size2);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(list);
}

BOOL ILIsEqual(PCIDLIST_ABSOLUTE pidl1, PCIDLIST_ABSOLUTE pidl2)
{
    if (!pidl1 || !pidl2)
        return pidl1 == pidl2;
    const UINT size = ILGetSize(pidl1);
    // Flags and letter case count too, so lists for the same path differ if one was made before
    // the entry became a folder.
    return size == ILGetSize(pidl2) && std::memcmp(pidl1, pidl2, size) == 0;
}

void ILFree(PIDLIST_RELATIVE pidl)
{
    CoTaskMemFree(pidl);
}
