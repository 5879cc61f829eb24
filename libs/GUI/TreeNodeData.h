// What ties a folder tree's node to its shell item: the folder that holds the item (a reference
// held), the item's list relative to that folder and its absolute list (both owned).
#pragma once
#include "shell/shellfolder.h"
#include "shell/taskallocator.h"

class TreeNodeData
{
  public:
    // Copies the relative list with the allocator and appends it to the parent's absolute list
    // (the item alone when there is none); adds a reference to the parent folder.
    TreeNodeData(IMalloc* allocator, IShellFolder* parentFolder, PCUITEMID_CHILD relative,
                 PCIDLIST_ABSOLUTE parentAbsolute);
    virtual ~TreeNodeData();
    TreeNodeData(const TreeNodeData&) = delete;
    TreeNodeData& operator=(const TreeNodeData&) = delete;

    IShellFolder* ParentFolder = nullptr;
    PITEMID_CHILD RelativeIDList = nullptr;
    PIDLIST_ABSOLUTE AbsoluteIDList = nullptr;
    bool Filled = false;
};
