/*
 * Adds shell items to a tree as nodes that carry an AlbumNodeData, taking files as well as
 * folders. AddItem returns null for unsuitable items before any node data is made, then builds the
 * data, the icons and the node; the folder flag stored there is what IsFolderNode reads back
 * later.
 */
#include "TAlbumTree.h"

#include "TTreeNode.h"
#include "shell/desktopfolder.h"
#include "shell/fileinfo.h"
#include "shell/strret.h"

#include <memory>

TAlbumTree::TAlbumTree(TComponent* owner) : TDirTree(owner) {}

bool TAlbumTree::HasItemData(TTreeNode* node)
{
    return node && node->GetData();
}

bool TAlbumTree::IsFolderNode(TTreeNode* node)
{
    if (!node)
        return false;
    // Without data, or with data of another class, the node counts as a folder.
    auto* data = dynamic_cast<AlbumNodeData*>(static_cast<TreeNodeData*>(node->GetData()));
    return !node->GetData() || !data || data->IsFolder;
}

bool TAlbumTree::CanEdit(TTreeNode* node)
{
    // The albums folder itself keeps its name.
    if (!node || !node->GetParent())
        return false;
    return TDirTree::CanEdit(node);
}

TTreeNode* TAlbumTree::AddItem(IMalloc* allocator, TTreeNode* parent, IShellFolder* parentFolder,
                               PCUITEMID_CHILD item, PCIDLIST_ABSOLUTE parentAbsolute, bool checkDuplicates)
{
    if (!parentFolder || !item)
        return nullptr;
    // The mask asks for these bits and comes back with those that apply. A plain file returns
    // SFGAO_FILESYSTEM and passes both tests; a virtual folder with neither file system bit fails
    // the first.
    SFGAOF attributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    if (FAILED(parentFolder->GetAttributesOf(1, &item, &attributes)))
        return nullptr;
    // Files as well as folders, but only what lies in the file system or above it.
    if (!(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
        return nullptr;
    if (!(attributes & (SFGAO_FOLDER | SFGAO_FILESYSTEM)))
        return nullptr;
    const bool folder = (attributes & SFGAO_FOLDER) != 0;

    STRRET name{};
    if (FAILED(parentFolder->GetDisplayNameOf(item, SHGDN_NORMAL, &name)))
        return nullptr;
    char text[MAX_PATH] = "";
    if (FAILED(StrRetToBufA(&name, item, text, sizeof text)) || !text[0])
        return nullptr;
    // Duplicates are judged by the displayed name, among this parent's children only.
    if (checkDuplicates && parent)
        for (TTreeNode* child = parent->getFirstChild(); child; child = child->getNextSibling())
            if (child->GetText() == AnsiString(text))
                return nullptr;

    // Owned here until the node has it, so an exception in between frees it.
    auto data = std::make_unique<AlbumNodeData>(allocator, parentFolder, item, parentAbsolute, folder);
    SHFILEINFOA icon{};
    // SHGFI_PIDL makes the first argument an item list, not a path.
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(data->AbsoluteIDList), 0, &icon, sizeof icon,
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    SHFILEINFOA open{};
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(data->AbsoluteIDList), 0, &open, sizeof open,
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (folder ? SHGFI_OPENICON : 0));
    TTreeNode* node = GetItems()->AddChildObject(parent, text, data.get());
    data.release(); // the node's deletion frees it
    // Only folders have children.
    node->SetHasChildren(folder);
    node->SetImageIndex(icon.iIcon);
    node->SetSelectedIndex(open.iIcon);
    return node;
}
