// The albums folder as a tree: its subfolders and its files (the ".plb" albums among them). The
// first node, the albums folder itself, cannot be renamed; every other node can, in place.
#pragma once
#include "TDirTree.h"
#include "TreeNodeData.h"

// The node data of the album tree: whether the item is a folder.
class AlbumNodeData : public TreeNodeData
{
  public:
    AlbumNodeData(IMalloc* allocator, IShellFolder* parentFolder, PCUITEMID_CHILD relative,
                  PCIDLIST_ABSOLUTE parentAbsolute, bool folder)
        : TreeNodeData(allocator, parentFolder, relative, parentAbsolute), IsFolder(folder)
    {
    }
    bool IsFolder;
};

class TAlbumTree : public TDirTree
{
  public:
    explicit TAlbumTree(TComponent* owner);
    AnsiString ClassName() const override { return "TAlbumTree"; }

    // Whether the node stands for a folder (the first node, without data, does).
    static bool IsFolderNode(TTreeNode* node);
    static bool HasItemData(TTreeNode* node);

  protected:
    bool CanEdit(TTreeNode* node) override;
    TTreeNode* AddItem(IMalloc* allocator, TTreeNode* parent, IShellFolder* parentFolder,
                       PCUITEMID_CHILD item, PCIDLIST_ABSOLUTE parentAbsolute, bool checkDuplicates) override;
};
