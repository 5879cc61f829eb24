/*
 * Shows the shell's folders as a tree and reads them step by step, as nodes are opened, walked
 * through or refreshed. Populate makes the top node when given none and passes a folder's entries
 * to AddItem, which filters them and attaches a TreeNodeData that OnDeletion later frees. The top
 * node carries no such data, and that is how the other methods recognise it. NavigateTo and
 * FindNode share Walk, which compares slash-ended paths level by level; the first selects and
 * expands on its way, the second does not. Rebuild frees every node, so node pointers held across
 * it are dead.
 */
#include "TDirTree.h"

#include "Exception.h"
#include "TImageList.h"
#include "TreeNodeData.h"
#include "folders.h"
#include "keyboard.h"
#include "shell/desktopfolder.h"
#include "shell/fileinfo.h"
#include "utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{

// Entries that are not folders are asked for too; AddItem decides by the attributes of each one.
constexpr SHCONTF kEnumerated = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;
// Past this many taken names the folder is given up on rather than searched for ever.
constexpr int kLastCounter = 100000;

// An empty path stays empty, so callers can still test for "no path". Ending both sides in a slash
// makes comparisons exact: "/home/a" becomes "/home/a/", and "/" stays as it is.
std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

bool IsFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks start at the top of the file system; a relative path would depend on the working folder.
bool IsWalkable(const std::string& path)
{
    return !path.empty() && path.front() == '/' && IsFolder(path);
}

// Null for the top node as well as for a null node, since Populate adds the top node without data.
TreeNodeData* DataOf(TTreeNode* node)
{
    return node ? static_cast<TreeNodeData*>(node->GetData()) : nullptr;
}

SFGAOF AttributesOf(const TreeNodeData* data, SFGAOF asked)
{
    if (!data || !data->ParentFolder || !data->RelativeIDList)
        return 0;
    PCUITEMID_CHILD item = data->RelativeIDList;
    // The variable goes in as the question and comes back as the answer; the mask below drops bits
    // that were not asked for. A failure reads as "no attributes".
    SFGAOF attributes = asked;
    if (FAILED(data->ParentFolder->GetAttributesOf(1, &item, &attributes)))
        return 0;
    return attributes & asked;
}

bool IsDescendant(TTreeNode* node, TTreeNode* ancestor)
{
    return node && node != ancestor && node->HasAsParent(ancestor);
}

// A name that stands for one entry of a folder.
bool IsEntryName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

TDirTree::TDirTree(TComponent* owner) : TCustomTreeView(owner)
{
    char desktop[MAX_PATH] = "";
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop)))
        m_desktopDirectory = WithSlash(desktop);

    // The system's small icons, shared: the list outlives the tree.
    m_images = std::make_unique<TImageList>(nullptr);
    SHFILEINFOA info{};
    const auto systemList = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA("/", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    m_images->SetShareImages(true);
    if (systemList)
        m_images->SetHandle(systemList);
    SetImages(m_images.get());

    // A node is filled at the moment it is about to open. Expansion is allowed even if nothing
    // could be read.
    OnExpanding = [this](TObject*, TTreeNode* node, bool& allow)
    {
        FillOnExpanding(node);
        allow = true;
    };
    // Captures nothing: the deletions of the last nodes come from the tree view's destructor.
    OnDeletion = [](TObject*, TTreeNode* node)
    {
        delete static_cast<TreeNodeData*>(node->GetData());
        node->SetData(nullptr);
    };
    SetSortType(stNone);
    SetHideSelection(false);
    SetShowRoot(false);

    IShellFolder* desktopFolder = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktopFolder)) || !desktopFolder)
        throw Exception("The shell's desktop folder is not available");
    m_desktop.reset(desktopFolder);
}

TDirTree::~TDirTree()
{
    // Cleared here, while the tree and its image list are still whole; the images are then
    // detached before they are released.
    GetItems()->Clear();
    SetImages(nullptr);
    m_images.reset();
}

void TDirTree::Reset()
{
    Rebuild();
    if (TTreeNode* first = GetItems()->GetFirstNode())
        first->Expand(false);
}

void TDirTree::Rebuild()
{
    TTreeNodes* items = GetItems();
    items->BeginUpdate();
    // The code below can throw, and the guard still pairs BeginUpdate with EndUpdate then.
    struct EndUpdate
    {
        TTreeNodes* items;
        ~EndUpdate() { items->EndUpdate(); }
    } endUpdate{items};
    // Selection and drop target are dropped before Clear frees the nodes they may point to.
    SetSelected(nullptr);
    SetDropTarget(nullptr);
    items->Clear();
    IShellFolder* desktopFolder = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktopFolder)) || !desktopFolder)
        throw Exception("The shell's desktop folder is not available");
    m_desktop.reset(desktopFolder);
    m_desktop->AddRef(); // Populate consumes one reference
    // The null node makes Populate create the top node and fill its first level.
    Populate(m_desktop.get(), nullptr, nullptr, false);
}

void TDirTree::SetRoot(const AnsiString& path)
{
    const std::string text = path.c_str();
    if (text == m_rootPath)
        return;
    // An empty path passes and puts the desktop back at the top; a path that is no folder leaves
    // the tree unchanged.
    if (!text.empty() && !IsFolder(text))
        return;
    m_rootPath = WithSlash(text);
    SetSelected(nullptr);
    SetDropTarget(nullptr);
    GetItems()->Clear();
    Rebuild();
    if (TTreeNode* first = GetItems()->GetFirstNode())
        first->Expand(false);
}

void TDirTree::SetDirectory(const AnsiString& path)
{
    const std::string text = path.c_str();
    if (text.empty() || text == m_directory)
        return;
    const std::string folder = WithSlash(text);
    if (!IsFolder(folder))
        return;
    m_directory = folder;
    NavigateTo(folder.c_str());
}

// Takes over one reference to the folder and releases it on every way out, the early returns
// included. Without a node it first makes the top one, from the desktop or from m_rootPath; with a
// node it only adds children to it.
void TDirTree::Populate(IShellFolder* folder, PCIDLIST_ABSOLUTE parentAbsolute, TTreeNode* node,
                        bool checkDuplicates)
{
    ShellFolderPtr held(folder);
    IMalloc* rawAllocator = nullptr;
    if (FAILED(SHGetMalloc(&rawAllocator)) || !rawAllocator)
        return;
    std::unique_ptr<IMalloc, ComRelease> allocator(rawAllocator);

    struct ListFree
    {
        void operator()(ITEMIDLIST* list) const { ILFree(list); }
    };
    // Declared at this level because parentAbsolute may point to this list until the last entry
    // has been added.
    std::unique_ptr<ITEMIDLIST, ListFree> topList;
    if (!node)
    {
        PIDLIST_ABSOLUTE list = nullptr;
        if (m_rootPath.empty())
        {
            if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &list)))
                return;
            topList.reset(list);
        }
        else
        {
            // ParseDisplayName takes a writable UTF-16 buffer, hence the local copy.
            std::u16string wide = win32::utf8::Utf8ToUtf16(WithSlash(m_rootPath));
            ULONG eaten = 0;
            if (FAILED(m_desktop->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &list, nullptr)) ||
                !list)
                throw Exception(("The folder \"" + m_rootPath + "\" cannot be shown").c_str());
            topList.reset(list);
            IShellFolder* bound = nullptr;
            if (FAILED(m_desktop->BindToObject(list, nullptr, IID_IShellFolder,
                                               reinterpret_cast<void**>(&bound))) ||
                !bound)
                throw Exception(("The folder \"" + m_rootPath + "\" cannot be shown").c_str());
            // From here the root folder is enumerated instead of the desktop, whose reference is
            // released by this reset.
            held.reset(bound);
        }
        parentAbsolute = topList.get();
        SHFILEINFOA info{};
        // With SHGFI_PIDL the first argument is an item list and not a path, which is why it is
        // cast.
        if (!SHGetFileInfoA(reinterpret_cast<LPCSTR>(parentAbsolute), 0, &info, sizeof info,
                            SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
            return;
        node = GetItems()->AddChild(nullptr, info.szDisplayName);
        node->SetImageIndex(info.iIcon);
        node->SetSelectedIndex(info.iIcon);
    }

    IEnumIDList* rawEnum = nullptr;
    // The parent's handle is used only if it already exists, so that filling the tree does not
    // force the window to be created.
    const HWND owner =
        GetParent() && GetParent()->HandleAllocated() ? GetParent()->GetHandle() : GetParentWindow();
    if (FAILED(held->EnumObjects(owner, kEnumerated, &rawEnum)) || !rawEnum)
        return;
    std::unique_ptr<IEnumIDList, ComRelease> items(rawEnum);
    PITEMID_CHILD item = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &item, &fetched) == S_OK && fetched == 1)
    {
        // Frees the entry's list at the end of each turn, also when AddItem turns the entry down.
        std::unique_ptr<ITEMIDLIST, ListFree> owned(item);
        AddItem(allocator.get(), node, held.get(), item, parentAbsolute, checkDuplicates);
    }
}

TTreeNode* TDirTree::AddItem(IMalloc* allocator, TTreeNode* parent, IShellFolder* parentFolder,
                             PCUITEMID_CHILD item, PCIDLIST_ABSOLUTE parentAbsolute, bool checkDuplicates)
{
    if (!parentFolder || !item)
        return nullptr;
    SFGAOF attributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    if (FAILED(parentFolder->GetAttributesOf(1, &item, &attributes)))
        return nullptr;
    // An entry must be a folder and either belong to the file system or lead to something that
    // does. Purely virtual folders have neither bit and get no node.
    if (!(attributes & SFGAO_FOLDER) || !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
        return nullptr;

    STRRET name{};
    if (FAILED(parentFolder->GetDisplayNameOf(item, SHGDN_NORMAL, &name)))
        return nullptr;
    char text[MAX_PATH] = "";
    if (FAILED(StrRetToBufA(&name, item, text, sizeof text)) || !text[0])
        return nullptr;
    // Compares the displayed names, so of two entries shown alike only the first gets a node. Only
    // RefreshNode asks for this check, which goes through all siblings for every entry.
    if (checkDuplicates && parent)
        for (TTreeNode* child = parent->getFirstChild(); child; child = child->getNextSibling())
            if (child->GetText() == AnsiString(text))
                return nullptr;

    auto data = std::make_unique<TreeNodeData>(allocator, parentFolder, item, parentAbsolute);
    SHFILEINFOA icon{};
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(data->AbsoluteIDList), 0, &icon, sizeof icon,
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    SHFILEINFOA open{};
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(data->AbsoluteIDList), 0, &open, sizeof open,
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
    // The unique_ptr keeps the data until the node holds it, so an exception while adding the node
    // does not leak it.
    TTreeNode* node = GetItems()->AddChildObject(parent, text, data.get());
    data.release(); // the node's deletion frees it
    // Gives the node its expand button without reading the folder; FillOnExpanding does the
    // reading later.
    node->SetHasChildren((attributes & SFGAO_HASSUBFOLDER) != 0);
    node->SetImageIndex(icon.iIcon);
    node->SetSelectedIndex(open.iIcon);
    return node;
}

void TDirTree::FillOnExpanding(TTreeNode* node)
{
    // Having children is the only sign of a filled node, so a folder that turned out empty is read
    // again on each call.
    if (!node || node->GetCount() > 0)
        return;
    const std::string path = GetNodePath(node).c_str();
    // Cleared before reading, so a folder that yields no nodes does not keep an expand button.
    node->SetHasChildren(false);
    FillNode(node);
    // Folders of the file system read in name order; the desktop's places keep theirs.
    if (!path.empty())
        node->AlphaSort(false);
}

// Does nothing for the top node, which has no data; its children come from Rebuild. The reference
// gained by BindToObject passes to Populate.
void TDirTree::FillNode(TTreeNode* node)
{
    TreeNodeData* data = DataOf(node);
    if (!data || !data->ParentFolder)
        return;
    IShellFolder* folder = nullptr;
    if (SUCCEEDED(data->ParentFolder->BindToObject(data->RelativeIDList, nullptr, IID_IShellFolder,
                                                   reinterpret_cast<void**>(&folder))) &&
        folder)
        Populate(folder, data->AbsoluteIDList, node, false);
}

// Gives an empty string for a node outside the file system. Callers that compare paths add the
// slash themselves, because the top node's path already ends in one and the shell's paths
// generally do not.
AnsiString TDirTree::GetNodePath(TTreeNode* node)
{
    if (!node)
        return AnsiString();
    if (TreeNodeData* data = DataOf(node))
    {
        char path[MAX_PATH] = "";
        if ((AttributesOf(data, SFGAO_FILESYSTEM) & SFGAO_FILESYSTEM) &&
            SHGetPathFromIDListA(data->AbsoluteIDList, path))
            return path;
        return AnsiString();
    }
    if (node == GetItems()->GetFirstNode())
        return (m_rootPath.empty() ? m_desktopDirectory : m_rootPath).c_str();
    return AnsiString();
}

// Returns the parent node's own list if the parent has data. Under the top node there is none to
// return, so a list is newly allocated from the desktop directory or m_rootPath. The top node
// itself gives null.
PIDLIST_ABSOLUTE TDirTree::GetParentIDList(TTreeNode* node)
{
    TTreeNode* parent = node ? node->GetParent() : nullptr;
    if (!parent)
        return nullptr;
    if (TreeNodeData* data = DataOf(parent))
        return data->AbsoluteIDList;
    PIDLIST_ABSOLUTE list = nullptr;
    if (m_rootPath.empty())
    {
        if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &list)))
            return nullptr;
        return list;
    }
    std::u16string wide = win32::utf8::Utf8ToUtf16(m_rootPath);
    ULONG eaten = 0;
    if (FAILED(m_desktop->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &list, nullptr)))
        return nullptr;
    return list;
}

// Fills the node in either case, because a walk needs its children next. With show false neither
// the selection nor the expansion changes, which is what FindNode relies on.
void TDirTree::ShowNode(TTreeNode* node, bool show)
{
    FillOnExpanding(node);
    if (!show)
        return;
    SetSelected(node);
    node->Expand(false);
}

// Starts at the children of the top node and takes one path piece per turn. For "/home/a/" walked
// becomes "/", then "/home/", then "/home/a/", and each turn looks for a child with that path. If
// no child fits, current becomes null and the loop ends without setting fellBack, which leaves the
// search to SecondPass.
TTreeNode* TDirTree::FirstPass(const std::string& target, bool show, bool& fellBack)
{
    TTreeNode* current = GetItems()->GetFirstNode();
    TTreeNode* found = nullptr;
    std::string rest = target;
    std::string walked;
    while (current && rest.find('/') != std::string::npos)
    {
        const size_t cut = rest.find('/') + 1;
        walked += rest.substr(0, cut);
        rest.erase(0, cut);
        FillOnExpanding(current);
        TTreeNode* next = nullptr;
        for (TTreeNode* child = current->getFirstChild(); child; child = child->getNextSibling())
        {
            if (!DataOf(child))
            {
                fellBack = true;
                return nullptr;
            }
            const std::string path = WithSlash(GetNodePath(child).c_str());
            // Tested before walked, because at the last piece both are equal; the other branch
            // would step into the node without reporting it as found.
            if (path == target)
            {
                ShowNode(child, show);
                rest.clear();
                found = child;
                break;
            }
            if (path == walked)
            {
                ShowNode(child, show);
                next = child;
                break;
            }
            // Lets the walk start deeper than "/". With the top at "/srv/" and the target
            // "/srv/x/y/", walked is "/" but the child "/srv/x/" begins the target, so rest
            // becomes "y/". The closing slashes keep "/home/a/" from matching "/home/ab/".
            if (!path.empty() && target.starts_with(path))
            {
                rest = target.substr(path.size());
                walked = path;
                ShowNode(child, show);
                next = child;
                break;
            }
        }
        current = next;
    }
    return found;
}

// Repeats the walk one level lower, beginning at the children of the top node's first child and
// accepting exact steps only. Running out of nodes with pieces left sets fellBack. A miss on the
// very last piece does not: rest is empty by then, the loop ends and the result is plain null.
TTreeNode* TDirTree::SecondPass(const std::string& target, bool show, bool& fellBack)
{
    TTreeNode* root = GetItems()->GetFirstNode();
    if (!root)
        return nullptr;
    FillOnExpanding(root);
    TTreeNode* current = root->getFirstChild();
    std::string rest = target;
    std::string walked;
    while (rest.find('/') != std::string::npos)
    {
        if (!current)
        {
            fellBack = true;
            return nullptr;
        }
        const size_t cut = rest.find('/') + 1;
        walked += rest.substr(0, cut);
        rest.erase(0, cut);
        FillOnExpanding(current);
        TTreeNode* next = nullptr;
        for (TTreeNode* child = current->getFirstChild(); child; child = child->getNextSibling())
        {
            if (!DataOf(child))
            {
                fellBack = true;
                return nullptr;
            }
            const std::string path = WithSlash(GetNodePath(child).c_str());
            if (path == target)
            {
                ShowNode(child, show);
                return child;
            }
            if (path == walked)
            {
                ShowNode(child, show);
                next = child;
                break;
            }
        }
        current = next;
    }
    return nullptr;
}

// The second pass runs only if the first neither found the target nor gave up.
TTreeNode* TDirTree::Walk(const std::string& target, bool show, bool& fellBack)
{
    TTreeNode* found = FirstPass(target, show, fellBack);
    if (found || fellBack)
        return found;
    return SecondPass(target, show, fellBack);
}

void TDirTree::NavigateTo(const AnsiString& path)
{
    const std::string text = path.c_str();
    if (!IsWalkable(text))
        return;
    const std::string target = WithSlash(text);
    TTreeNodes* items = GetItems();
    bool fellBack = false;
    {
        // The block closes the update before the fallback and OnDirChange below, so a handler
        // never runs inside this BeginUpdate.
        items->BeginUpdate();
        struct EndUpdate
        {
            TTreeNodes* items;
            ~EndUpdate() { items->EndUpdate(); }
        } endUpdate{items};
        TTreeNode* root = items->GetFirstNode();
        // Collapses all levels, so that afterwards only the branch leading to the target is open.
        if (root && root->GetExpanded())
            root->Collapse(true);
        bool done = false;
        // The walks compare only nodes below the top one, so the top node has to be matched here.
        if (root && !m_rootPath.empty() && target == m_rootPath)
        {
            ShowNode(root, true);
            done = true;
        }
        else if (root && m_rootPath.empty() && target == m_desktopDirectory)
            ShowNode(root, true);
        if (!done)
            Walk(target, true, fellBack);
    }
    // Shows the desktop directory when the walk gave up. The flag and the comparison with the
    // target limit this to one nested call.
    if (fellBack && !m_fallingBack && target != m_desktopDirectory)
    {
        m_fallingBack = true;
        NavigateTo(m_desktopDirectory.c_str());
        m_fallingBack = false;
    }
    // Going to the path that was reported last raises no event.
    if (m_selectedPath != target)
    {
        m_selectedPath = target;
        if (OnDirChange)
            OnDirChange(this, m_selectedPath.c_str());
    }
}

TTreeNode* TDirTree::FindNode(const AnsiString& path)
{
    const std::string text = path.c_str();
    if (!IsWalkable(text))
        return nullptr;
    const std::string target = WithSlash(text);
    TTreeNode* root = GetItems()->GetFirstNode();
    if (root && !m_rootPath.empty() && target == m_rootPath)
        return root;
    bool fellBack = false;
    // May read folders and add nodes on the way, but leaves the selection as it is.
    TTreeNode* found = Walk(target, false, fellBack);
    return fellBack ? nullptr : found;
}

void TDirTree::RefreshNode(TTreeNode* node)
{
    if (!node)
        return;
    // The selection moves up to the node itself before its children are deleted; a drop target
    // among them is cleared.
    if (IsDescendant(GetSelected(), node))
        SetSelected(node);
    if (IsDescendant(GetDropTarget(), node))
        SetDropTarget(nullptr);
    node->DeleteChildren();
    if (TreeNodeData* data = DataOf(node))
    {
        IShellFolder* folder = nullptr;
        if (data->ParentFolder &&
            SUCCEEDED(data->ParentFolder->BindToObject(data->RelativeIDList, nullptr, IID_IShellFolder,
                                                       reinterpret_cast<void**>(&folder))) &&
            folder)
            Populate(folder, data->AbsoluteIDList, node, true);
        return;
    }
    // The top node has no folder to bind to, so the whole tree is made anew. The node passed in no
    // longer exists after this, and a caller must fetch the top node again.
    Rebuild();
    if (TTreeNode* first = GetItems()->GetFirstNode())
        first->Expand(false);
}

TTreeNode* TDirTree::CreateFolder(TTreeNode* node, const AnsiString& name)
{
    return CreateEntry(node, name.c_str(), true);
}

TTreeNode* TDirTree::CreateFile(TTreeNode* node, const AnsiString& fileName)
{
    return CreateEntry(node, fileName.c_str(), false);
}

TTreeNode* TDirTree::CreateEntry(TTreeNode* node, const std::string& name, bool folder)
{
    if (!node || !IsEntryName(name))
        return nullptr;
    // Album nodes stand for files: make the entry beside them.
    if (DataOf(node) && !(AttributesOf(DataOf(node), SFGAO_FOLDER) & SFGAO_FOLDER))
        node = node->GetParent();
    if (!node)
        return nullptr;
    // Empty for a node without a file system path, where nothing can be created.
    const std::string base = WithSlash(GetNodePath(node).c_str());
    if (base.empty())
        return nullptr;

    // The counter goes before a file's extension ("a (2).txt"), not before a leading dot.
    const size_t dot = folder ? std::string::npos : name.rfind('.');
    // "a.txt" splits into "a" and ".txt"; ".profile" has its dot at 0 and stays whole. Folder
    // names are never split, so "v1.2" is followed by "v1.2 (2)".
    const bool split = dot != std::string::npos && dot > 0;
    const std::string stem = split ? name.substr(0, dot) : name;
    const std::string extension = split ? name.substr(dot) : std::string();

    // Creating exclusively finds a free name and never replaces an entry made meanwhile.
    std::string candidate = base + name;
    bool made = false;
    // The plain name is tried first; the counter is used for the next candidate, so the second try
    // ends in " (2)".
    for (int counter = 2; counter <= kLastCounter; ++counter)
    {
        struct stat st;
        // lstat does not follow links, so a link whose target is gone still counts as a taken
        // name.
        if (::lstat(candidate.c_str(), &st) != 0)
        {
            if (folder)
                made = ::mkdir(candidate.c_str(), 0777) == 0;
            else
            {
                const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                made = fd >= 0;
                if (made)
                    ::close(fd);
            }
            // EEXIST means that the name was taken after the lstat, and the next number is tried.
            // Other errors, such as missing write permission, would recur with every name and end
            // the search.
            if (made || errno != EEXIST)
                break;
        }
        candidate = base + stem + " (" + std::to_string(counter) + ")" + extension;
    }

    // Must be found out before RefreshNode, which frees the node if it is the top one.
    const bool isFirst = !DataOf(node);
    RefreshNode(node);
    if (isFirst)
        node = GetItems()->GetFirstNode();
    if (!made || !node)
        return nullptr;
    FillOnExpanding(node);
    node->Expand(false);
    // The new node is looked up by its path, since its displayed name may differ from the name on
    // disk.
    const std::string wanted = WithSlash(candidate);
    for (TTreeNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        if (WithSlash(GetNodePath(child).c_str()) == wanted)
            return child;
    // The entry exists on disk here but has no node under that path, for example because AddItem
    // turned it down.
    return nullptr;
}

// Reports every time, even if the path is unchanged, unlike NavigateTo. The path is empty for a
// node outside the file system.
void TDirTree::ReportSelection(TTreeNode* node)
{
    m_selectedPath = GetNodePath(node).c_str();
    if (OnDirChange)
        OnDirChange(this, m_selectedPath.c_str());
}

void TDirTree::WndProc(TMessage& message)
{
    if (message.Msg == WM_LBUTTONDOWN)
    {
        // The cast to short keeps the sign: a low word of 0xFFFF is -1, not 65535.
        const int x = short(LOWORD(message.LParam));
        const int y = short(HIWORD(message.LParam));
        const THitTests hit = GetHitTestInfoAt(x, y);
        // Only the label and the icon select here; a click on the expand button goes straight to
        // the base class.
        if (hit.Contains(htOnItem) || hit.Contains(htOnIcon))
            if (TTreeNode* node = GetNodeAt(x, y))
            {
                SetSelected(node);
                ReportSelection(node);
            }
    }
    else if (message.Msg == WM_KEYUP && message.WParam >= VK_LEFT && message.WParam <= VK_DOWN)
    {
        // The four arrow keys have consecutive codes, from VK_LEFT to VK_DOWN. The report waits
        // for the release, so holding a key down does not raise an event for every node passed.
        TTreeNode* node = GetSelected();
        if (!node)
            return;
        ReportSelection(node);
    }
    TCustomTreeView::WndProc(message);
}
