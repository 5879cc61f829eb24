// The image browser's album tree and album commands: choosing, making, renaming and deleting albums
// and folders in the albums folder, and adding pictures to the album shown.
#include "TImageBrowser.h"

#include "Album.h"
#include "DescriptION.h"
#include "FileDescBase.h"
#include "GIniFile.h"
#include "ProgramFolders.h"
#include "TAlbumTree.h"
#include "TFileListView.h"
#include "TImageSelector.h"
#include "TListItem.h"
#include "TMenuItem.h"
#include "TPageControl.h"
#include "TStatusBar.h"
#include "TStatusPanel.h"
#include "TStatusPanels.h"
#include "TTabSheet.h"
#include "TTreeNode.h"
#include "TreeNodeData.h"
#include "shell/desktopfolder.h"
#include "shell/namespacepath.h"
#include "utf8.h"

#include <strings.h>
#include <sys/stat.h>

#include <memory>

namespace
{

// Keeps the list in step with the album tree. AlbumTreeDirChange saves the album in use, empties
// the list and loads the album file of the selected node; the commands that create and delete
// entries call it too. The Album object held by the list is the shared state: SaveAlbum passes no
// path, so renaming rebinds the album's file name and deletion clears it. Names for new entries
// come from FreeName, deletion runs through RunFileOperation, and renaming goes through the shell
// folder stored with the node.
std::string Str(const AnsiString& text)
{
    return std::string(text.c_str(), size_t(text.Length()));
}

// An empty path stays empty, so "no folder" does not turn into "/", the root of the file system.
std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// "/a/b//" becomes "/a/b", while a lone "/" is kept because the loop stops at one character.
std::string WithoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// lstat looks at the entry itself, so a symbolic link whose target is gone still counts as a taken
// name.
bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

// With "New album.plb" and "New album (2).plb" present, the result is "New album (3).plb". A
// folder "Trip.2" is not split, so its next name is "Trip.2 (2)". Nothing is created here: the
// name is free only at the moment of the test.
GString TImageBrowser::FreeName(const GString& folder, const GString& name, bool isFile)
{
    const std::string dir = WithSlash(folder.GetData());
    std::string base = name.GetData();
    std::string extension;
    // The split is at the last dot, and a leading dot does not count: ".plb" stays whole as the
    // base.
    if (isFile)
        if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0)
        {
            extension = base.substr(dot);
            base.erase(dot);
        }
    std::string candidate = base + extension;
    for (int n = 2; Exists(dir + candidate) && n < 100000; ++n)
        candidate = base + " (" + std::to_string(n) + ")" + extension;
    return candidate.c_str();
}

// Other paths are turned down before the album or the list is touched. After that the order
// counts: Load takes no path and relies on the name set just before it, and the list is filled
// from what was loaded.
bool TImageBrowser::OpenAlbumFile(const GString& path)
{
    if (!Album::IsAlbumFileName(path))
        return false;
    Album& album = FileViewer->GetAlbum();
    album.SetFileName(path);
    album.Load();
    FileViewer->FillFromAlbum();
    return true;
}

void TImageBrowser::SaveAlbum()
{
    FileViewer->GetAlbum().Save();
}

// Both arguments are ignored: the node selected in the tree decides, so callers select the node
// first. With no node selected the list stays as it is.
void TImageBrowser::AlbumTreeDirChange(TObject*, const AnsiString&)
{
    UpdateCaption();
    // The album must be saved while it still has its file name and entries, because the lines
    // below drop both.
    SaveAlbum();
    TTreeNode* node = AlbumTree->GetSelected();
    if (node)
    {
        FileViewer->GetAlbum().SetFileName("");
        FileViewer->ClearAll();
        // For a folder node, or one without item data, the list simply stays empty and the album
        // keeps no file name.
        if (TAlbumTree::HasItemData(node) && !TAlbumTree::IsFolderNode(node))
        {
            const std::string path = WithoutSlash(Str(AlbumTree->GetNodePath(node)));
            if (!path.empty())
                OpenAlbumFile(path.c_str());
        }
        FileViewerChange();
    }
}

void TImageBrowser::AlbumTreePopupPopup(TObject*)
{
    TTreeNode* node = AlbumTree->GetSelected();
    // A node without a parent is a root of the tree, which may be neither deleted nor renamed.
    const bool first = !node || !node->GetParent();
    ATDeleteItem->SetEnabled(!first);
    ATRenameItem->SetEnabled(!first);
}

namespace
{
// The folder new entries go into: the node's own folder, a file's folder, or the root.
std::string PlaceOf(TAlbumTree* tree, TTreeNode* node)
{
    if (!TAlbumTree::HasItemData(node))
        return WithSlash(Str(tree->GetRoot()));
    // An album "/a/Albums/x.plb" gives "/a/Albums/"; a folder node gives its own path, ending in
    // one "/".
    std::string path = WithoutSlash(Str(tree->GetNodePath(node)));
    if (!TAlbumTree::IsFolderNode(node))
    {
        const size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return WithSlash(path);
}
} // namespace

void TImageBrowser::ATNewAlbumItemClick()
{
    TTreeNode* node = AlbumTree->GetSelected();
    if (!node)
        return;
    // This must agree with PlaceOf: a folder takes the new entry itself, an album leaves it to its
    // parent. Otherwise the name would be tested in one folder and used in another.
    TTreeNode* parent = TAlbumTree::IsFolderNode(node) ? node : node->GetParent();
    const GString name = FreeName(PlaceOf(AlbumTree, node).c_str(), "New album.plb", true);
    TTreeNode* created = AlbumTree->CreateFile(parent ? parent : node, name.GetData());
    if (created)
    {
        AlbumTree->SetSelected(created);
        AlbumTree->SetSelectedPath(AlbumTree->GetNodePath(created));
        created->EditText();
    }
    // This runs after a failed creation too and then just reloads the node that is still selected.
    AlbumTreeDirChange(AlbumTree, AlbumTree->GetSelectedPath());
}

void TImageBrowser::ATNewDirItemClick()
{
    TTreeNode* node = AlbumTree->GetSelected();
    if (!node)
        return;
    TTreeNode* parent = TAlbumTree::IsFolderNode(node) ? node : node->GetParent();
    const GString name = FreeName(PlaceOf(AlbumTree, node).c_str(), "New folder", false);
    TTreeNode* created = AlbumTree->CreateFolder(parent ? parent : node, name.GetData());
    if (created)
    {
        AlbumTree->SetSelected(created);
        AlbumTree->SetSelectedPath(WithSlash(Str(AlbumTree->GetNodePath(created))).c_str());
        created->EditText();
    }
    AlbumTreeDirChange(AlbumTree, AlbumTree->GetSelectedPath());
}

void TImageBrowser::ATRenameItemClick()
{
    if (TTreeNode* node = AlbumTree->GetSelected())
        node->EditText();
}

// The text is input and output: it brings the name typed and, if the rename does not go through,
// leaves with the node's old label.
void TImageBrowser::AlbumTreeEdited(TObject*, TTreeNode* node, AnsiString& text)
{
    auto* data = node ? static_cast<TreeNodeData*>(node->GetData()) : nullptr;
    if (!data)
        return;
    const std::string oldPath = WithoutSlash(Str(AlbumTree->GetNodePath(node)));
    const size_t slash = oldPath.rfind('/');
    const std::string newName = Str(text);
    bool renamed = false;
    PITEMID_CHILD newChild = nullptr;
    if (slash != std::string::npos && !newName.empty() && data->ParentFolder)
    {
        const std::u16string wide = win32::utf8::Utf8ToUtf16(newName);
        renamed = SUCCEEDED(data->ParentFolder->SetNameOf(GetHandle(), data->RelativeIDList, wide.c_str(),
                                                          SHGDN_NORMAL, &newChild)) &&
                  newChild;
    }
    if (!renamed)
    {
        if (newChild)
            ILFree(newChild);
        text = node->GetText();
        UpdateCaption();
        return;
    }
    // The node takes the new item: its relative and absolute lists.
    PIDLIST_ABSOLUTE parentList = ILClone(data->AbsoluteIDList);
    // Without its last item the old absolute list names the parent folder, and the new child is
    // appended to that. The node's data owns both lists, so the old ones are freed and newChild is
    // not.
    ILRemoveLastID(parentList);
    CoTaskMemFree(data->RelativeIDList);
    data->RelativeIDList = newChild;
    CoTaskMemFree(data->AbsoluteIDList);
    data->AbsoluteIDList = ILCombine(parentList, newChild);
    ILFree(parentList);
    SHFILEINFOA icon{};
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(data->AbsoluteIDList), 0, &icon, sizeof icon,
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    node->SetImageIndex(icon.iIcon);
    node->SetSelectedIndex(icon.iIcon);

    // The cut includes the slash: "/a/Old.plb" renamed to "New.plb" gives "/a/" and then
    // "/a/New.plb".
    const std::string newPath = oldPath.substr(0, slash + 1) + newName;
    if (DescriptION* store = DescriptION::GetInstance())
        try
        {
            store->MoveDescription(oldPath.c_str(), newPath.c_str());
        }
        catch (...)
        {
        }
    // The album shown follows its file; its old name is gone and must not be written again.
    Album& album = FileViewer->GetAlbum();
    if (std::string(album.GetFileName().GetData()) == oldPath)
        album.Rebind(newPath.c_str());
    AlbumTree->SetSelectedPath(TAlbumTree::IsFolderNode(node) ? WithSlash(newPath).c_str() : newPath.c_str());
    UpdateCaption();
}

void TImageBrowser::ATDeleteItemClick()
{
    TTreeNode* node = AlbumTree->GetSelected();
    if (!node || !node->GetParent())
        return;
    const std::string path = WithoutSlash(Str(AlbumTree->GetNodePath(node)));
    if (path.empty())
        return;
    // The album lets go of its file before the deletion, so the save that AlbumTreeDirChange makes
    // afterwards no longer carries the deleted file's name.
    FileViewer->GetAlbum().SetFileName("");
    FileViewer->ClearAll();
    const int result = RunFileOperation(PathList({path.c_str()}), std::string(), FO_DELETE);
    if (result == 0 && !FileOp.fAnyOperationsAborted)
    {
        // The node comes from before the deletion, as RunFileOperation may already have moved the
        // selection to the parent. The selection has to leave the node before it is deleted below.
        TTreeNode* parent = node->GetParent();
        AlbumTree->SetSelected(parent);
        AlbumTree->SetSelectedPath(WithSlash(Str(AlbumTree->GetNodePath(parent))).c_str());
        if (DescriptION* store = DescriptION::GetInstance())
            try
            {
                store->DeleteDescription(path.c_str());
            }
            catch (...)
            {
            }
        node->Delete();
        AlbumTreeDirChange(AlbumTree, AlbumTree->GetSelectedPath());
    }
    UpdateCaption();
}

void TImageBrowser::AddImgItemClick()
{
    if (!IsAlbumMode())
        return;
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    const GString start = ini ? ini->ReadString("RecentFiles", "BrowserAddPicPath", "") : GString();
    TImageSelector selector(this, start.GetData());
    if ((RunDialog ? RunDialog(selector) : selector.ShowModal()) == mrOk)
    {
        const Album& chosen = selector.ImageView->GetAlbum();
        FileViewer->BeginUpdate();
        for (int i = 0; i < chosen.GetCount(); ++i)
            FileViewer->AddFile(chosen.GetPath(i).GetData());
        FileViewer->EndUpdate(true);
        FileViewerChange();
    }
    // The folder is remembered after Cancel as well as after OK.
    if (ini)
        ini->WriteString("RecentFiles", "BrowserAddPicPath", selector.GetFolder().c_str());
}

void TImageBrowser::InsertInAlbumItemClick()
{
    if (IsAlbumMode() || !Album::IsAlbumFileName(AlbumTree->GetSelectedPath().c_str()))
        return;
    // The paths are copied before the tab changes: AlbumTreeDirChange empties the list, and the
    // selected items go with it.
    std::vector<GString> paths;
    for (TListItem* item : SelectedItems())
        if (TFileListView::DescOf(item)->IsPicture())
            paths.push_back(TFileListView::DescOf(item)->GetPath());
    TreePage->SetActivePage(TabSheet2);
    TreePageChange(TreePage);
    AlbumTreeDirChange(AlbumTree, AlbumTree->GetSelectedPath());
    FileViewer->BeginUpdate();
    for (const GString& path : paths)
        FileViewer->AddFile(path.GetData());
    FileViewer->EndUpdate(true);
    FileViewerChange();
}
