// Item id lists: a run of items, each starting with its 16-bit size (the size field included),
// ended by a zero size. Our items name one entry of the name space: a kind byte, a flags byte and
// the entry's name with its terminating zero.
#pragma once
#include "wintypes.h"

#include <string>
#include <string_view>

#pragma pack(push, 1)
struct SHITEMID
{
    USHORT cb;
    BYTE abID[1];
};
struct ITEMIDLIST
{
    SHITEMID mkid;
};
#pragma pack(pop)

typedef SHITEMID* LPSHITEMID;
typedef const SHITEMID* LPCSHITEMID;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;
typedef ITEMIDLIST* PIDLIST_RELATIVE;
typedef const ITEMIDLIST* PCIDLIST_RELATIVE;
typedef ITEMIDLIST* PITEMID_CHILD;
typedef const ITEMIDLIST* PCITEMID_CHILD;
typedef const ITEMIDLIST* PCUIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCUIDLIST_RELATIVE;
typedef const ITEMIDLIST* PCUITEMID_CHILD;
typedef const PCUITEMID_CHILD* PCUITEMID_CHILD_ARRAY;

// The list's size in bytes with its terminator; 0 for no list.
UINT ILGetSize(PCUIDLIST_RELATIVE pidl);
// The item after the first one, or null at the end of the list.
PCUIDLIST_RELATIVE ILGetNext(PCUIDLIST_RELATIVE pidl);
// The last item (the list itself when it is empty); null for no list.
PCUITEMID_CHILD ILFindLastID(PCUIDLIST_RELATIVE pidl);
// Cuts the last item off in place; FALSE when there is none.
BOOL ILRemoveLastID(PIDLIST_RELATIVE pidl);
BOOL ILIsEmpty(PCUIDLIST_RELATIVE pidl);
// New lists from the task allocator (free them with ILFree or CoTaskMemFree).
PIDLIST_RELATIVE ILClone(PCUIDLIST_RELATIVE pidl);
PITEMID_CHILD ILCloneFirst(PCUIDLIST_RELATIVE pidl);
// The first list followed by the second; either may be null.
PIDLIST_ABSOLUTE ILCombine(PCIDLIST_ABSOLUTE pidl1, PCUIDLIST_RELATIVE pidl2);
// Whether both lists hold the same bytes.
BOOL ILIsEqual(PCIDLIST_ABSOLUTE pidl1, PCIDLIST_ABSOLUTE pidl2);
void ILFree(PIDLIST_RELATIVE pidl);

namespace win32::shell
{

// What an item stands for.
enum class ItemKind : BYTE
{
    Place = 1, // an entry of the desktop; its name is the place's key
    Entry = 2, // a file or folder by its name within the folder before it
};

inline constexpr BYTE kItemFolder = 0x01; // the entry was a folder when the item was made

struct ItemView
{
    ItemKind kind;
    BYTE flags;
    std::string_view name;
};

// Reads one item, checking its size, kind and name (not empty, no "/", not "." or ".."); false
// for anything else, so that a damaged list is never walked past its items.
bool ReadItem(LPCSHITEMID item, ItemView& out);
// Whether every item of the list reads; the longest list accepted is bounded.
bool IsValidList(PCUIDLIST_RELATIVE pidl);
// A one-item list from the task allocator; null when the name is not a valid one.
PITEMID_CHILD MakeItem(ItemKind kind, BYTE flags, std::string_view name);
// Appends one item to a list being built in memory.
void AppendItem(std::string& bytes, ItemKind kind, BYTE flags, std::string_view name);
// A list from the task allocator holding the built items and the terminator.
PIDLIST_RELATIVE FinishList(const std::string& bytes);
// Whether the name may stand as one item: not empty, no "/", not "." or "..".
bool IsValidName(std::string_view name);

} // namespace win32::shell
