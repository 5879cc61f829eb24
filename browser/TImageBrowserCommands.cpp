// The image browser's commands on files: the shell's file operations with the descriptions kept in
// step, drops, the clipboard, renaming, lossless JPEG turns, descriptions, printing, the slideshow
// and the picture search.
#include "TImageBrowser.h"

#include "Album.h"
#include "BrowserHost.h"
#include "DescriptION.h"
#include "FileDesc.h"
#include "GFileName.h"
#include "GTmpWaitCursor.h"
#include "GcFolderBrowser.h"
#include "JpegTransform.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "TAlbumTree.h"
#include "TBatchrenaming.h"
#include "TDescriptionDialog.h"
#include "TDirTree.h"
#include "TFileListView.h"
#include "TImageSelector.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TMenuItem.h"
#include "TPageControl.h"
#include "TStatusBar.h"
#include "TStatusPanel.h"
#include "TStatusPanels.h"
#include "TTabSheet.h"
#include "TTreeNode.h"
#include "TransformJpegFileInPlace.h"
#include "clipboard.h"
#include "dropblock.h"
#include "dropfiles.h"
#include "globalmem.h"
#include "shell/desktopfolder.h"
#include "shell/namespacepath.h"
#include "utf8.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>

namespace
{

// Turns the selection, a drop or the clipboard into lists of paths and acts on them. Copying,
// moving and deleting meet in RunFileOperation, which runs the shell operation, looks at the disk
// to see what really happened to each file, adjusts the descriptions accordingly and moves the
// tree off folders that are gone. Its callers read FileOp afterwards to learn of a cancelled
// operation. Renaming takes another way, through the shell folder of the file, and the batch
// command repeats it for each item. Printing, the slideshow and opening files are handed to the
// functions in g_browserHost, which may be unset.
constexpr int kCopyTo = 51030;
constexpr int kMoveTo = 51031;
constexpr int kNoPrinter = 49631;
constexpr int kNoPictures = 49873;
constexpr int kOnlyPictures = 51062;

std::string Str(const AnsiString& text)
{
    return std::string(text.c_str(), size_t(text.Length()));
}

// An empty path stays empty instead of becoming the root "/".
std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// Trailing slashes go first, so the folder "/a/b/" gives "b" and not an empty name.
std::string BaseName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The slash is kept: "/a/b.jpg" gives "/a/". A path without one gives an empty string, on which
// RenameItem gives up.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// stat follows links, so this asks about the target of a link. The caller's record is filled only
// if it passes one.
bool ExistsAny(const std::string& path, struct stat* st = nullptr)
{
    struct stat local;
    return stat(path.c_str(), st ? st : &local) == 0;
}

// Reverses PathList: "a", zero, "b", zero, zero is read at positions 0 and 2, and the zero at
// position 4 ends the loop. It relies on a zero byte after each path. An empty string gives an
// empty list.
std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < list.size() && list[at] != '\0')
    {
        const size_t end = list.find('\0', at);
        out.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

void Warn(int id)
{
    ShowMessageBox(LoadRStrGString(id), MsgButtonsOk, MsgIconWarning, false, GString());
}

} // namespace

std::string TImageBrowser::PathList(const std::vector<GString>& paths)
{
    std::string list;
    for (const GString& p : paths)
    {
        list += p.GetData();
        list.push_back('\0');
    }
    // The shell finds the end of the list only by this second zero byte; without it, it would read
    // on past the last path.
    list.push_back('\0');
    return list;
}

bool TImageBrowser::OnSameFileSystem(const GString& folder, const GString& path)
{
    // Drive letters say nothing here, every path starts at "/": the file systems do.
    struct stat a, b;
    // The folder is followed through links because the files land in its target, while the path is
    // taken as the link itself because that is what would be moved. If either cannot be read the
    // answer is false, so a drop copies and the source stays.
    if (stat(folder.GetData(), &a) != 0 || lstat(path.GetData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev;
}

// Returns the shell's own result, 0 for success. A cancelled operation shows in
// FileOp.fAnyOperationsAborted, so DeleteItemClick and ATDeleteItemClick test both. Descriptions
// are settled file by file from what is on the disk, whatever the overall result, because the user
// may have skipped some of the files.
int TImageBrowser::RunFileOperation(const std::string& sources, const std::string& destination,
                                    UINT operation)
{
    // FileOp holds bare pointers into these strings and outlives the call, so the text is kept in
    // members and not in locals.
    m_fileOpFrom = sources;
    m_fileOpTo = destination;
    FileOp = SHFILEOPSTRUCTA{};
    FileOp.hwnd = HandleAllocated() ? GetHandle() : nullptr;
    FileOp.wFunc = operation;
    FileOp.pFrom = m_fileOpFrom.c_str();
    // A deletion passes an empty destination, which becomes a null pointer here.
    FileOp.pTo = m_fileOpTo.empty() ? nullptr : m_fileOpTo.c_str();
    // Only deletion may be undone (the Trash); copy and move let the shell ask its questions.
    FileOp.fFlags = operation == FO_DELETE ? FOF_ALLOWUNDO : 0;

    // The source files' times, taken before: a copy keeps them, so equal times tell a destination
    // that was written from its source from one the user chose to keep.
    const std::vector<std::string> from = SplitList(sources);
    int result;
    {
        GTmpWaitCursor wait;
        result = SHFileOperationA(&FileOp);
    }

    DescriptION* store = DescriptION::GetInstance();
    const std::vector<std::string> to = SplitList(destination);
    const std::string folder = to.empty() ? std::string() : WithSlash(to[0]);
    if (store)
        for (const std::string& source : from)
        {
            // The try block lies inside the loop so that a failure with one file does not keep the
            // others from being handled.
            try
            {
                // Moving "/a/x.jpg" to "/b/" gives "/b/x.jpg". For a deletion the folder is empty
                // and the target is not used.
                const std::string target = folder + BaseName(source);
                switch (operation)
                {
                case FO_DELETE:
                    // A source that is still there was not deleted, so it keeps its description.
                    if (!ExistsAny(source))
                        store->DeleteDescription(source.c_str());
                    break;
                case FO_MOVE:
                    // Both halves are needed: the target alone may be an older file of that name,
                    // with the source left in place because the user refused to replace it.
                    if (ExistsAny(target) && !ExistsAny(source))
                        store->MoveDescription(source.c_str(), target.c_str());
                    break;
                case FO_COPY:
                {
                    struct stat s, t;
                    // Both times are read after the operation and must agree to the nanosecond. If
                    // they differ, the file at the target is taken for another one and keeps its
                    // own description.
                    if (ExistsAny(target, &t) && ExistsAny(source, &s) &&
                        s.st_mtim.tv_sec == t.st_mtim.tv_sec && s.st_mtim.tv_nsec == t.st_mtim.tv_nsec)
                    {
                        const GString text = store->GetDescription(source.c_str());
                        // An empty source description is not written, so it does not wipe one that
                        // the target already has.
                        if (!text.IsEmpty())
                            store->SetDescription(target.c_str(), text);
                    }
                    break;
                }
                default:
                    break;
                }
            }
            catch (...)
            {
                // A description file that cannot be written keeps what it had.
            }
        }
    // The operation may have removed the very folder the tree stands on, so this comes last,
    // whatever the result.
    KeepTreeOnExistingFolder();
    return result;
}

// Climbs one level per pass until the selected path exists. If "/a/b/" is gone while "/a/b/c/" is
// selected, the first pass selects b and the second a. Each step runs the tree's change handler,
// so the list may be refilled: callers must not count on items they fetched earlier.
void TImageBrowser::KeepTreeOnExistingFolder()
{
    TDirTree* tree = ActiveTree();
    for (;;)
    {
        const std::string path = Str(tree->GetSelectedPath());
        if (path.empty())
            return;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 &&
            (S_ISDIR(st.st_mode) || (tree == AlbumTree && S_ISREG(st.st_mode))))
            return; // an album file that is there counts as present
        TTreeNode* node = tree->GetSelected();
        if (!node || !node->GetParent())
        {
            // There is no parent left to try. The empty path marks that no folder is chosen.
            tree->SetSelectedPath("");
            return;
        }
        const AnsiString parent = tree->GetNodePath(node->GetParent());
        tree->SetSelected(node->GetParent());
        tree->SetSelectedPath(parent.IsEmpty() ? AnsiString() : AnsiString((WithSlash(Str(parent))).c_str()));
        if (tree == AlbumTree)
            AlbumTreeDirChange(AlbumTree, AlbumTree->GetSelectedPath());
        else
            DirTreeDirChange(DirTree, DirTree->GetSelectedPath());
    }
}

// Returns -1 when nothing is selected, otherwise the shell's result. The first path decides for
// the whole batch whether it is moved or copied.
int TImageBrowser::DropSelectedFiles(const GString& folder)
{
    std::vector<GString> paths;
    for (TListItem* item : SelectedItems())
        paths.push_back(TFileListView::DescOf(item)->GetPath());
    if (paths.empty())
        return -1;
    const UINT op = OnSameFileSystem(folder, paths.front()) ? FO_MOVE : FO_COPY;
    return RunFileOperation(PathList(paths), PathList({folder}), op);
}

int TImageBrowser::DropTreeFolder(const GString& folder)
{
    std::string source = Str(DirTree->GetSelectedPath());
    // Without its trailing slash the path names the folder entry itself. With the slash, lstat in
    // OnSameFileSystem would follow a link to its target.
    while (source.size() > 1 && source.back() == '/')
        source.pop_back();
    if (source.empty())
        return -1;
    const UINT op = OnSameFileSystem(folder, source.c_str()) ? FO_MOVE : FO_COPY;
    return RunFileOperation(PathList({source.c_str()}), PathList({folder}), op);
}

// The folder comes back even if the shell operation failed or was cancelled; callers that need the
// outcome have to look at FileOp.
std::string TImageBrowser::TransferSelectedTo(int titleId, UINT operation)
{
    const std::vector<TListItem*> items = SelectedItems();
    GString folder;
    const GString title = LoadRStrGString(titleId);
    const bool chosen =
        ChooseFolder ? ChooseFolder(title, folder) : GcFolderBrowser(GetHandle(), title).Execute(folder);
    if (!chosen || folder.IsEmpty())
        return std::string();
    std::vector<GString> paths;
    for (TListItem* item : items)
        paths.push_back(TFileListView::DescOf(item)->GetPath());
    const std::string target = WithSlash(folder.GetData());
    RunFileOperation(PathList(paths), PathList({target.c_str()}), operation);
    return target;
}

void TImageBrowser::CopyToItemClick()
{
    // Unlike moving, copying is allowed in album mode as well: the originals stay where the
    // album's entries point.
    if (SelectedItems().empty())
        return;
    const std::string target = TransferSelectedTo(kCopyTo, FO_COPY);
    if (target.empty())
        return;
    DirTree->SetDirectory(target.c_str());
    FileViewerChange();
}

void TImageBrowser::MoveToItemClick()
{
    // Moving is refused in album mode, as nothing here would carry the album's entries over to the
    // new paths.
    if (SelectedItems().empty() || IsAlbumMode())
        return;
    const std::string target = TransferSelectedTo(kMoveTo, FO_MOVE);
    if (target.empty())
        return;
    // The tree goes to the target first, because the change handler is given the path that is
    // selected by then.
    DirTree->NavigateTo(target.c_str());
    DirTreeDirChange(DirTree, DirTree->GetSelectedPath());
}

void TImageBrowser::DeleteItemClick()
{
    const std::vector<TListItem*> items = SelectedItems();
    if (items.empty())
        return;
    if (IsAlbumMode())
    {
        // In an album only the entries go; the files stay.
        FileViewer->BeginUpdate();
        for (TListItem* item : items)
            FileViewer->RemoveItem(item);
        FileViewer->EndUpdate(true);
        FileViewerChange();
        return;
    }
    std::vector<GString> paths;
    for (TListItem* item : items)
        paths.push_back(TFileListView::DescOf(item)->GetPath());
    const int result = RunFileOperation(PathList(paths), std::string(), FO_DELETE);
    // The items leave the list only if the operation succeeded and nothing was cancelled;
    // otherwise they all stay.
    if (result == 0 && !FileOp.fAnyOperationsAborted)
    {
        FileViewer->BeginUpdate();
        for (TListItem* item : items)
            FileViewer->DeleteItem(item);
        FileViewer->EndUpdate(true);
    }
    FileViewerChange();
}

void TImageBrowser::RenameItemClick()
{
    const std::vector<TListItem*> items = SelectedItems();
    // One item is edited in place in the list; two or more go to the batch dialog.
    if (items.size() < 2)
    {
        if (!items.empty())
            items.front()->EditCaption();
        return;
    }
    BatchrenameItemClick();
}

void TImageBrowser::FileViewerEdited(TObject*, TListItem* item, AnsiString& text)
{
    RenameItem(item, GString(text.c_str()));
    // The description's name changes only if the rename succeeded, so after a refusal the old name
    // goes back into the list.
    if (const FileDescBase* desc = TFileListView::DescOf(item))
        text = desc->GetName().GetData();
    FileViewerChange();
}

// Asks the shell folder that holds the file to rename it, then rebinds the same description object
// to the new item, so the list item stays valid. The description store, the album and the folder
// tree follow only after success. Each step depends on the one before, and the clean-up at the end
// tests which objects were really obtained.
void TImageBrowser::RenameItem(TListItem* item, const GString& newName)
{
    FileDescBase* desc = TFileListView::DescOf(item);
    if (!desc || newName.IsEmpty())
        return;
    // This is a copy, because after Rebind the description gives the new path while the store and
    // the album still need the old one.
    const std::string oldPath = desc->GetPath().GetData();
    const std::string folder = FolderOf(oldPath);
    if (oldPath.empty() || folder.empty())
        return;

    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop)
        return;
    PIDLIST_RELATIVE folderList = nullptr;
    IShellFolder* shellFolder = nullptr;
    // ParseDisplayName takes a writable buffer, hence a string that is not const.
    std::u16string wideFolder = win32::utf8::Utf8ToUtf16(folder);
    ULONG eaten = 0;
    bool ok = SUCCEEDED(desktop->ParseDisplayName(GetHandle(), nullptr, wideFolder.data(), &eaten,
                                                  &folderList, nullptr)) &&
              folderList &&
              SUCCEEDED(desktop->BindToObject(folderList, nullptr, IID_IShellFolder,
                                              reinterpret_cast<void**>(&shellFolder))) &&
              shellFolder;
    PITEMID_CHILD newChild = nullptr;
    if (ok)
    {
        const std::u16string wideName = win32::utf8::Utf8ToUtf16(newName.GetData());
        ok = SUCCEEDED(shellFolder->SetNameOf(GetHandle(), desc->GetIdList(), wideName.c_str(), SHGDN_NORMAL,
                                              &newChild)) &&
             newChild;
    }
    if (ok)
    {
        // The new child is handed to the description and not freed on this path; it is freed here
        // only when the rename failed.
        desc->Rebind(newChild, ILCombine(reinterpret_cast<PCIDLIST_ABSOLUTE>(folderList), newChild));
        desc->SetName(newName);
        desc->ReadInfo();
        if (FileViewer->GetThumbnailView() && desc->IsPicture())
            desc->MakeThumbnail(FileViewer->GetThumbWidth(), FileViewer->GetThumbHeight());
        const std::string newPath = desc->GetPath().GetData();
        if (DescriptION* store = DescriptION::GetInstance())
            try
            {
                store->MoveDescription(oldPath.c_str(), newPath.c_str());
            }
            catch (...)
            {
            }
        if (IsAlbumMode())
        {
            Album& album = FileViewer->GetAlbum();
            // The album's entries are compared without regard to case here, as its file is.
            for (int i = 0; i < album.GetCount(); ++i)
                if (strcasecmp(album.GetPath(i).GetData(), oldPath.c_str()) == 0)
                {
                    // The removal shifts the entries behind it, so the loop must end here. Only
                    // the first match is replaced.
                    album.Remove(album.GetPath(i));
                    break;
                }
            album.Add(newPath.c_str());
        }
        // A renamed folder also appears in the tree. It is a child of the folder shown, so that
        // node is refreshed, or the first node if none is selected.
        if (desc->IsFolder())
            DirTree->RefreshNode(DirTree->GetSelected() ? DirTree->GetSelected()
                                                        : DirTree->GetItems()->GetFirstNode());
        item->Update();
    }
    else if (newChild)
        ILFree(newChild);
    if (folderList)
        ILFree(folderList);
    if (shellFolder)
        shellFolder->Release();
    desktop->Release();
}

void TImageBrowser::BatchrenameItemClick()
{
    const std::vector<TListItem*> items = SelectedItems();
    if (items.empty())
        return;
    TBatchrenaming dialog(this);
    dialog.Files = items;
    if ((RunDialog ? RunDialog(dialog) : dialog.ShowModal()) != mrOk)
        return;
    const GString templ = dialog.GetTemplate();
    int number = dialog.GetStartNumber();
    FileViewer->BeginUpdate();
    // With start number 5 and three files the numbers are 5, 6 and 7, even if the second rename
    // fails.
    for (TListItem* item : items)
    {
        const FileDescBase* desc = TFileListView::DescOf(item);
        if (!desc)
            continue;
        RenameItem(item, TBatchrenaming::MakeName(desc->GetName(), templ, number));
        item->Update();
        // The number goes on also past a file whose rename failed.
        ++number;
    }
    FileViewer->EndUpdate(true);
    FileViewer->Invalidate();
    FileViewerChange();
}

void TImageBrowser::FileViewerDragOver(TObject*, TObject* source, int x, int y, TDragState, bool& accept)
{
    accept = false;
    if (source != FileViewer && source != DirTree)
        return;
    // Only a folder in the list takes a drop; over a file or empty space the answer stays false.
    const FileDescBase* desc = TFileListView::DescOf(FileViewer->GetItemAt(x, y));
    accept = desc && desc->IsFolder();
}

void TImageBrowser::FileViewerDragDrop(TObject*, TObject* source, int x, int y)
{
    const FileDescBase* desc = TFileListView::DescOf(FileViewer->GetItemAt(x, y));
    if (!desc || !desc->IsFolder())
        return;
    // The path is copied now, because the drop can refill the list and the description may then be
    // gone.
    const std::string target = WithSlash(desc->GetPath().GetData());
    if (source == FileViewer)
        DropSelectedFiles(target.c_str());
    else if (source == DirTree)
        DropTreeFolder(target.c_str());
    else
        return;
    // Both ends of the drop may have gained or lost subfolders. The target is refreshed only if
    // the tree has a node for it.
    DirTree->RefreshNode(DirTree->GetSelected());
    if (TTreeNode* node = DirTree->FindNode(target.c_str()))
        DirTree->RefreshNode(node);
    if (!DirTree->GetSelectedPath().IsEmpty())
        FileViewer->SetPath(DirTree->GetSelectedPath());
    FileViewerChange();
}

void TImageBrowser::DirTreeDragOver(TObject*, TObject* source, int x, int y, TDragState, bool& accept)
{
    accept = false;
    if (source != FileViewer && source != DirTree)
        return;
    TTreeNode* target = DirTree->GetNodeAt(x, y);
    // The selected folder is refused: it is what is being dragged, or it already holds the files
    // shown.
    if (!target || target == DirTree->GetSelected())
        return;
    const AnsiString path = DirTree->GetNodePath(target);
    if (path.IsEmpty() || DirTree->GetSelectedPath().IsEmpty())
        return;
    // DirTreeDragDrop takes this node first and looks under the pointer only if none is set.
    DirTree->SetDropTarget(target);
    StatusBar->GetPanels()->GetItem(0)->SetText(path);
    accept = true;
}

void TImageBrowser::DirTreeDragDrop(TObject*, TObject* source, int x, int y)
{
    TTreeNode* target = DirTree->GetDropTarget();
    if (!target)
        target = DirTree->GetNodeAt(x, y);
    const std::string path = target ? Str(DirTree->GetNodePath(target)) : std::string();
    if (path.empty())
        return;
    const std::string folder = WithSlash(path);
    if (source == FileViewer)
        DropSelectedFiles(folder.c_str());
    else if (source == DirTree)
        DropTreeFolder(folder.c_str());
    else
        return;
    // Takes the drop mark off the node before the tree is refreshed.
    DirTree->SetDropTarget(nullptr);
    DirTree->RefreshNode(DirTree->GetSelected());
    if (TTreeNode* node = DirTree->FindNode(folder.c_str()))
        DirTree->RefreshNode(node);
    if (!DirTree->GetSelectedPath().IsEmpty())
        FileViewer->SetPath(DirTree->GetSelectedPath());
    UpdateCaption();
    FileViewerChange();
}

void TImageBrowser::ClipboardCopyItemClick()
{
    std::vector<std::string> names;
    for (TListItem* item : SelectedItems())
        names.push_back(TFileListView::DescOf(item)->GetPath().GetData());
    // With nothing to copy the clipboard is not even opened and keeps its content.
    if (names.empty())
        return;
    if (!OpenClipboard(HandleAllocated() ? GetHandle() : nullptr))
        return;
    const std::string block = win32::dropfiles::DropBlockOfNames(names);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, block.size());
    if (memory)
    {
        std::memcpy(GlobalLock(memory), block.data(), block.size());
        GlobalUnlock(memory);
        // The old content is thrown away only once the new block is ready, so a failed allocation
        // loses nothing.
        EmptyClipboard();
        // Once this succeeds the system owns the memory; it may be freed here only if the call
        // failed.
        if (!SetClipboardData(CF_HDROP, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

void TImageBrowser::ClipboardInsertItemClick()
{
    if (!IsClipboardFormatAvailable(CF_HDROP) || !OpenClipboard(HandleAllocated() ? GetHandle() : nullptr))
        return;
    std::vector<GString> files;
    if (auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP)))
    {
        const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < count; ++i)
        {
            const UINT length = DragQueryFileA(drop, i, nullptr, 0);
            // The length leaves out the closing zero: "/a/b.jpg" has 8 characters and needs 9
            // bytes. The resize below drops the extra one.
            std::string name(length + 1, '\0');
            DragQueryFileA(drop, i, name.data(), length + 1);
            name.resize(length);
            if (!name.empty())
                files.push_back(name.c_str());
        }
    }
    // The names are copied by now, so the clipboard is released before the copying, which can take
    // long and may ask questions.
    CloseClipboard();
    if (files.empty())
        return;
    if (IsAlbumMode())
    {
        if (!Album::IsAlbumFileName(AlbumTree->GetSelectedPath().c_str()))
            return;
        // Files that were not accepted are gathered into a single warning after the whole list.
        bool refused = false;
        FileViewer->BeginUpdate();
        for (const GString& file : files)
            if (!FileViewer->AddPictureFile(file.GetData()))
                refused = true;
        FileViewer->EndUpdate(true);
        FileViewer->StartThumbnails();
        if (refused)
            Warn(kOnlyPictures);
        FileViewerChange();
        return;
    }
    std::string target = Str(FileViewer->GetPath());
    const std::vector<TListItem*> selected = SelectedItems();
    // A single selected folder receives the files; with several items selected, or a file, they go
    // to the folder shown.
    if (selected.size() == 1 && TFileListView::DescOf(selected.front())->IsFolder())
        target = TFileListView::DescOf(selected.front())->GetPath().GetData();
    if (target.empty())
        return;
    RunFileOperation(PathList(files), PathList({WithSlash(target).c_str()}), FO_COPY);
    UpdateItemClick();
}

void TImageBrowser::JPG90ItemClick(TObject* sender)
{
    auto* mi = dynamic_cast<TMenuItem*>(sender);
    const std::vector<TListItem*> items = SelectedItems();
    if (!mi || items.empty())
        return;
    // "90°", "180°", "270°", horizontal and vertical mirroring, in the menu's order.
    static const JpegTransform kCodes[5] = {JpegRotate90, JpegRotate180, JpegRotate270, JpegFlipHorizontal,
                                            JpegFlipVertical};
    const int index = int(mi->GetTag());
    // The tag is used as an index into the five codes, so other values must stop here. Tag 2, for
    // example, picks JpegRotate270.
    if (index < 0 || index > 4)
        return;
    GTmpWaitCursor wait;
    for (TListItem* item : items)
    {
        FileDescBase* desc = TFileListView::DescOf(item);
        if (!desc->IsJpeg())
            continue;
        // A transform that fails leaves the file as it was, unreported.
        if (!TransformJpegFileInPlace(desc->GetPath(), kCodes[index]))
            continue;
        // A quarter turn swaps width and height, so the information and the thumbnail are made
        // anew before the item is redrawn.
        desc->ReadInfo();
        desc->MakeThumbnail(FileViewer->GetThumbWidth(), FileViewer->GetThumbHeight());
        item->Update();
    }
    FileViewer->Invalidate();
    FileViewerChange();
}

void TImageBrowser::DescribeItemClick()
{
    const std::vector<TListItem*> items = SelectedItems();
    if (items.empty())
        return;
    // With several items selected only the first one is described.
    FileDescBase* desc = TFileListView::DescOf(items.front());
    TDescriptionDialog dialog(this);
    dialog.SetText(desc->GetDescription());
    dialog.SelectAll();
    if ((RunDialog ? RunDialog(dialog) : dialog.ShowModal()) != mrOk)
        return;
    if (DescriptION* store = DescriptION::GetInstance())
    {
        try
        {
            store->SetDescription(desc->GetPath(), dialog.GetText());
        }
        catch (...)
        {
        }
    }
    desc->ReadInfo();
    items.front()->Update();
    FileViewerChange();
}

void TImageBrowser::PrintItemClick()
{
    std::vector<GString> paths;
    for (TListItem* item : SelectedItems())
        if (TFileListView::DescOf(item)->IsPicture())
            paths.push_back(TFileListView::DescOf(item)->GetPath());
    if (paths.empty() || !g_browserHost.printPictures)
        return;
    // If the host offers no printer test, a printer is assumed to be there.
    if (g_browserHost.hasPrinter && !g_browserHost.hasPrinter())
    {
        Warn(kNoPrinter);
        return;
    }
    g_browserHost.printPictures(this, paths);
}

void TImageBrowser::SlideshowButtonClick()
{
    if (!g_browserHost.showSlideshow)
        return;
    std::vector<GString> paths;
    const std::vector<TListItem*> selected = SelectedItems();
    if (selected.empty())
    {
        TListItems* all = FileViewer->GetItems();
        // With nothing selected, the whole list is shown in its order. Unlike SelectedItems, it
        // may hold items without a description, hence the extra test.
        for (int i = 0; i < all->GetCount(); ++i)
            if (const FileDescBase* desc = TFileListView::DescOf(all->GetItem(i)); desc && desc->IsPicture())
                paths.push_back(desc->GetPath());
        if (paths.empty())
        {
            Warn(kNoPictures);
            return;
        }
    }
    else
        for (TListItem* item : selected)
            if (TFileListView::DescOf(item)->IsPicture())
                paths.push_back(TFileListView::DescOf(item)->GetPath());
    g_browserHost.showSlideshow(this, paths);
}

void TImageBrowser::SearchButtonClick()
{
    TImageSelector selector(this, "");
    selector.PageControl->SetActivePage(selector.SearchPage);
    // The handler is called directly after the page is set, as InsertInAlbumItemClick does with
    // the tree's tabs.
    selector.PageControlChange(selector.PageControl);
    if ((RunDialog ? RunDialog(selector) : selector.ShowModal()) != mrOk)
        return;
    const Album& chosen = selector.ImageView->GetAlbum();
    std::vector<GString> paths;
    for (int i = 0; i < chosen.GetCount(); ++i)
        paths.push_back(chosen.GetPath(i));
    // In album mode the pictures found join the album; in folder mode they are opened one by one
    // through the host.
    if (IsAlbumMode())
    {
        FileViewer->BeginUpdate();
        for (const GString& path : paths)
            FileViewer->AddFile(path.GetData());
        FileViewer->EndUpdate(true);
        FileViewerChange();
        return;
    }
    for (const GString& path : paths)
    {
        if (g_browserHost.openFile)
            g_browserHost.openFile(path);
        if (g_browserHost.bringMainToFront)
            g_browserHost.bringMainToFront();
    }
}
