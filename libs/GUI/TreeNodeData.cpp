/*
 * Ties an item's identifier lists to a counted folder reference: the constructor builds both
 * lists, the destructor gives everything back.
 */
#include "TreeNodeData.h"

#include <cstring>

TreeNodeData::TreeNodeData(IMalloc* allocator, IShellFolder* parentFolder, PCUITEMID_CHILD relative,
                           PCIDLIST_ABSOLUTE parentAbsolute)
    : ParentFolder(parentFolder)
{
    if (ParentFolder)
        ParentFolder->AddRef();
    if (relative)
    {
        // The size includes the list's terminator, so the copy is complete.
        const UINT size = ILGetSize(relative);
        void* copy = allocator ? allocator->Alloc(size) : CoTaskMemAlloc(size);
        if (copy)
            std::memcpy(copy, relative, size);
        RelativeIDList = static_cast<PITEMID_CHILD>(copy);
    }
    AbsoluteIDList = parentAbsolute ? ILCombine(parentAbsolute, relative) : ILClone(relative);
    Filled = true;
}

TreeNodeData::~TreeNodeData()
{
    if (ParentFolder)
        ParentFolder->Release();
    // CoTaskMemFree ignores null, so a list that was never made needs no test.
    CoTaskMemFree(RelativeIDList);
    CoTaskMemFree(AbsoluteIDList);
}
