/*
 * Runs a modal dialog with a tree of shell folders and returns the chosen one as an id list that
 * the caller frees. Both entry points pack their BROWSEINFO into a Request with UTF-8 text, and
 * Run shows a FolderBrowser for it. Tree items point to Nodes holding absolute id lists, and an
 * item's children are read when it is first opened. The client's callback hears of the start and
 * of selection changes, and steers the dialog with BFFM_ messages that Handle carries out. Ok
 * leaves the choice in chosen, which counts only if the dialog ends with 1.
 */
#include "dialogs/folderbrowser.h"

#include "controls/treeview.h"
#include "shell/folderobject.h"
#include "shell/namespacepath.h"
#include "shell/shlobj.h"
#include "utf8.h"
#include "windows.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using win32::shell::ResolvePath;

constexpr int kMargin = 8;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kEditHeight = 22;
constexpr int kLine = 16;
// Limits how many levels SelectList goes down, so a namespace that keeps leading back into itself
// can't hold it forever.
constexpr int kMaxWalk = 4096;

// The common form of the ANSI and wide BROWSEINFO. The title is copied as UTF-8, while root and
// data stay the caller's and must last as long as the modal call.
struct Request
{
    HWND owner = nullptr;
    PCIDLIST_ABSOLUTE root = nullptr;
    std::string title;
    UINT flags = 0;
    BFFCALLBACK callback = nullptr;
    LPARAM data = 0;
    // Decides whether a failed validation reaches the callback as UTF-16 or as UTF-8 text.
    bool wide = false;
};

// Carries the result out of the dialog. The pidl is a raw owning pointer that passes from Ok
// through Run to the API's caller; null means nothing was chosen.
struct Chosen
{
    PIDLIST_ABSOLUTE pidl = nullptr;
    std::string name;
    int image = 0;
};

struct ListFree
{
    void operator()(ITEMIDLIST* p) const { ILFree(p); }
};
using IdList = std::unique_ptr<ITEMIDLIST, ListFree>;

// What a tree item's lParam points to. The list is absolute, counted from the desktop, so it can
// be used without knowing the parent item.
struct Node
{
    IdList pidl;
    // Set at the first attempt to read the children, even if that finds none, so they are not
    // listed twice.
    bool filled = false;
};

std::string Narrow(LPCWSTR text)
{
    return text ? win32::utf8::Utf16ToUtf8(std::u16string(text)) : std::string();
}

// Tests whether prefix is path itself or a folder above it, by whole components: "/home/al" does
// not hold "/home/alice", because the next character is not a slash. "/" holds every absolute
// path, since it ends in a slash itself.
bool IsPathPrefix(const std::string& prefix, const std::string& path)
{
    if (prefix.empty() || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    return path.size() == prefix.size() || prefix.back() == '/' || path[prefix.size()] == '/';
}

class FolderBrowser
{
  public:
    explicit FolderBrowser(const Request& request) : request_(request) { SHGetDesktopFolder(&desktop_); }
    ~FolderBrowser()
    {
        if (desktop_)
            desktop_->Release();
    }

    // The browser's address comes in as the lParam of WM_INITDIALOG and is read from DWLP_USER
    // afterwards.
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    Chosen chosen;

  private:
    INT_PTR Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void Create();
    void Layout();
    HWND Child(const char* cls, const char* text, DWORD style, int id, DWORD exStyle = 0);
    int Call(UINT msg, LPARAM lParam);

    HTREEITEM Insert(HTREEITEM parent, IdList pidl);
    void Fill(HTREEITEM item);
    Node* NodeOf(HTREEITEM item) const;
    HTREEITEM Selected() const;
    std::string NameOf(PCIDLIST_ABSOLUTE pidl) const;
    std::vector<HTREEITEM> Children(HTREEITEM item) const;
    bool SelectList(PCIDLIST_ABSOLUTE target, bool expandOnly);
    bool SelectPath(const std::string& path, bool expandOnly);

    void SelectionChanged();
    void UpdateOk();
    void Ok();
    void MakeNewFolder();
    bool Rename(HTREEITEM item, const char* text);

    Request request_;
    // An owned reference, released by the destructor. Absolute lists are bound and named through
    // it.
    IShellFolder* desktop_ = nullptr;
    HWND hwnd_ = nullptr;
    HWND tree_ = nullptr;
    // The title, status, edit and new-folder handles stay null when the flags don't ask for them,
    // and the code tests them for that.
    HWND title_ = nullptr;
    HWND status_ = nullptr;
    HWND edit_ = nullptr;
    HWND editLabel_ = nullptr;
    HWND newFolder_ = nullptr;
    HWND ok_ = nullptr;
    HWND cancel_ = nullptr;
    // Owns the nodes. Each is allocated on its own because the tree items keep raw pointers that
    // must survive the vector's growth. Nodes are freed only with the browser, after the dialog is
    // over.
    std::vector<std::unique_ptr<Node>> nodes_;
    // Keeps selection changes made while the controls are being built from reaching the callback
    // before BFFM_INITIALIZED.
    bool initialized_ = false;
    // Tells whether the callback has already heard of a selection, so the start-up code doesn't
    // report it a second time.
    bool selChangeReported_ = false;
};

INT_PTR CALLBACK FolderBrowser::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        auto* self = reinterpret_cast<FolderBrowser*>(lParam);
        // Stored before Handle runs, because creating the controls already sends messages back to
        // this procedure. Messages that come before WM_INITDIALOG find no object and get FALSE.
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        self->hwnd_ = hwnd;
        return self->Handle(msg, wParam, lParam);
    }
    auto* self = reinterpret_cast<FolderBrowser*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    return self ? self->Handle(msg, wParam, lParam) : FALSE;
}

// Without a callback the answer is 0, which Ok takes as leave to close after a failed validation.
int FolderBrowser::Call(UINT msg, LPARAM lParam)
{
    return request_.callback ? request_.callback(hwnd_, msg, lParam, request_.data) : 0;
}

// Makes a control of placeholder size; Layout gives it its real place.
HWND FolderBrowser::Child(const char* cls, const char* text, DWORD style, int id, DWORD exStyle)
{
    HWND child = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                                 nullptr);
    // Child windows don't take over the dialog's font by themselves, so it is passed on.
    if (child)
        SendMessageA(child, WM_SETFONT, SendMessageA(hwnd_, WM_GETFONT, 0, 0), FALSE);
    return child;
}

// Makes the controls the flags ask for, fills the tree's top and places the window. The order of
// creation is also the Tab order: tree, edit field, new-folder button, OK, Cancel.
void FolderBrowser::Create()
{
    const bool newStyle = request_.flags & BIF_NEWDIALOGSTYLE;
    if (!request_.title.empty())
        title_ = Child("Static", request_.title.c_str(), SS_LEFT | SS_NOPREFIX, win32::kFolderBrowserTitle);
    // The status line exists only in the old style; in the new one the flag is ignored and later
    // status texts are dropped.
    if ((request_.flags & BIF_STATUSTEXT) && !newStyle)
        status_ = Child("Static", "", SS_LEFT | SS_NOPREFIX, win32::kFolderBrowserStatus);
    tree_ = Child(WC_TREEVIEWA, "",
                  WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS |
                      (newStyle ? TVS_EDITLABELS : 0),
                  win32::kFolderBrowserTree, WS_EX_CLIENTEDGE);
    // The system image list, because Insert gives the items system icon indexes.
    SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(win32::SystemImageList(false)));
    if (request_.flags & BIF_EDITBOX)
    {
        editLabel_ = Child("Static", "Folder:", SS_LEFT, -1);
        edit_ = Child("Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, win32::kFolderBrowserEdit);
    }
    if (newStyle && !(request_.flags & BIF_NONEWFOLDERBUTTON))
        newFolder_ =
            Child("Button", "&Make New Folder", WS_TABSTOP | BS_PUSHBUTTON, win32::kFolderBrowserNewFolder);
    ok_ = Child("Button", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
    cancel_ = Child("Button", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);

    // The root: the caller's folder or the desktop.
    IdList root(request_.root ? ILClone(request_.root)
                              : ILClone(reinterpret_cast<PCIDLIST_ABSOLUTE>("\0\0")));
    HTREEITEM top = Insert(TVI_ROOT, std::move(root));
    SendMessageA(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top));
    // initialized_ is still false here, so this selection is not reported; WM_INITDIALOG does that
    // later.
    SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(top));

    const int width = newStyle ? 340 : 300;
    const int height = newStyle ? 400 : 340;
    // The values stand if the work area can't be read.
    RECT area{0, 0, 800, 600};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT over = area;
    if (request_.owner && IsWindow(request_.owner))
        GetWindowRect(request_.owner, &over);
    // Centres over the owner, or over the work area without one: in an area 1920 wide, a 340 wide
    // dialog starts at 790.
    int x = (over.left + over.right - width) / 2;
    int y = (over.top + over.bottom - height) / 2;
    // Keeps the dialog inside the work area. An owner spanning 1800 to 2000 gives 1730, which is
    // pulled back to 1580. The outer max lets the left and top edges win when the area is smaller
    // than the dialog.
    x = std::max<int>(area.left, std::min<int>(x, area.right - width));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - height));
    SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
}

// Takes space from the top for the texts and from the bottom for the buttons and edit field; the
// tree gets what is left. With a client height of 360, a title and an edit field, the tree runs
// from 44 to 292.
void FolderBrowser::Layout()
{
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int w = client.right;
    const int h = client.bottom;
    int top = kMargin;
    if (title_)
    {
        MoveWindow(title_, kMargin, top, w - 2 * kMargin, 2 * kLine, TRUE);
        top += 2 * kLine + 4;
    }
    if (status_)
    {
        MoveWindow(status_, kMargin, top, w - 2 * kMargin, kLine, TRUE);
        top += kLine + 4;
    }
    const int buttonsTop = h - kMargin - kButtonHeight;
    int bottom = buttonsTop - kMargin;
    if (edit_)
    {
        const int editTop = bottom - kEditHeight;
        MoveWindow(editLabel_, kMargin, editTop + 3, 50, kLine, TRUE);
        MoveWindow(edit_, kMargin + 54, editTop, w - 2 * kMargin - 54, kEditHeight, TRUE);
        bottom = editTop - 6;
    }
    // The floor of 20 keeps the height from going negative in a very low window.
    MoveWindow(tree_, kMargin, top, w - 2 * kMargin, std::max(bottom - top, 20), TRUE);
    MoveWindow(cancel_, w - kMargin - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight, TRUE);
    MoveWindow(ok_, w - kMargin - 2 * kButtonWidth - 6, buttonsTop, kButtonWidth, kButtonHeight, TRUE);
    if (newFolder_)
        MoveWindow(newFolder_, kMargin, buttonsTop, kButtonWidth + 40, kButtonHeight, TRUE);
}

// Gives null for no item or one the tree can't read, so callers can pass Selected() straight in.
// The node stays owned by nodes_.
Node* FolderBrowser::NodeOf(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    TVITEMA tvi{};
    tvi.mask = TVIF_PARAM | TVIF_HANDLE;
    tvi.hItem = item;
    if (!SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi)))
        return nullptr;
    return reinterpret_cast<Node*>(tvi.lParam);
}

HTREEITEM FolderBrowser::Selected() const
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// Collects the handles first, so the caller's loop does not depend on the tree's sibling links
// while it works.
std::vector<HTREEITEM> FolderBrowser::Children(HTREEITEM item) const
{
    std::vector<HTREEITEM> kids;
    for (auto kid = reinterpret_cast<HTREEITEM>(
             SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
         kid; kid = reinterpret_cast<HTREEITEM>(
                  SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(kid))))
        kids.push_back(kid);
    return kids;
}

// An empty string stands for a name that can't be had.
std::string FolderBrowser::NameOf(PCIDLIST_ABSOLUTE pidl) const
{
    STRRET name{};
    char text[MAX_PATH];
    if (FAILED(desktop_->GetDisplayNameOf(pidl, SHGDN_NORMAL, &name)) ||
        FAILED(StrRetToBufA(&name, pidl, text, sizeof text)))
        return std::string();
    return text;
}

// Adds one item under parent and takes over the list. Returns null, with the list freed, if the
// list is null or the tree refuses the item.
HTREEITEM FolderBrowser::Insert(HTREEITEM parent, IdList pidl)
{
    if (!pidl)
        return nullptr;
    const std::string name = NameOf(pidl.get());
    SHFILEINFOA info{};
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidl.get()), 0, &info, sizeof info,
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    // Saved now, because the next call overwrites info with the open-folder icon used for the
    // selected state.
    const int image = info.iIcon;
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidl.get()), 0, &info, sizeof info,
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
    const SFGAOF attributes =
        win32::shell::ItemAttributes(std::string(), pidl.get(), SFGAO_HASSUBFOLDER | SFGAO_FOLDER);
    auto node = std::make_unique<Node>();
    node->pidl = std::move(pidl);
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<char*>(name.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = info.iIcon;
    // The item gets a raw pointer; moving the unique_ptr into nodes_ below doesn't change the
    // address.
    insert.item.lParam = reinterpret_cast<LPARAM>(node.get());
    // With files shown every folder may have children: found out on expanding.
    const bool files = (request_.flags & BIF_BROWSEINCLUDEFILES) && (attributes & SFGAO_FOLDER);
    // Shows an expand button without reading the folder. The top item gets one in any case, and
    // Fill takes it away again if nothing turns up.
    insert.item.cChildren = parent == TVI_ROOT || (attributes & SFGAO_HASSUBFOLDER) || files ? 1 : 0;
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // Only a node that an item points to is kept; otherwise it is freed on return.
    if (item)
        nodes_.push_back(std::move(node));
    return item;
}

// Reads a folder's children into the tree the first time they are needed. Calling it again costs
// nothing, so both the expand notification and SelectList may do so.
void FolderBrowser::Fill(HTREEITEM item)
{
    Node* node = NodeOf(item);
    if (!node || node->filled)
        return;
    // Set before the listing, so a nested call for the same item returns at once instead of adding
    // the children twice.
    node->filled = true;
    IShellFolder* folder = nullptr;
    // An empty list is the desktop itself, which is not a child to bind to. Querying it yields a
    // reference of its own, so the Release below fits both branches.
    if (ILIsEmpty(node->pidl.get()))
        desktop_->QueryInterface(IID_IShellFolder, reinterpret_cast<void**>(&folder));
    else
        desktop_->BindToObject(node->pidl.get(), nullptr, IID_IShellFolder,
                               reinterpret_cast<void**>(&folder));
    int added = 0;
    if (folder)
    {
        IEnumIDList* items = nullptr;
        const SHCONTF flags =
            SHCONTF_FOLDERS | ((request_.flags & BIF_BROWSEINCLUDEFILES) ? SHCONTF_NONFOLDERS : 0);
        if (SUCCEEDED(folder->EnumObjects(hwnd_, flags, &items)) && items)
        {
            PITEMID_CHILD child = nullptr;
            while (items->Next(1, &child, nullptr) == S_OK)
            {
                // The enumerator's ids are relative to this folder, while nodes hold absolute
                // lists. ILCombine copies, so the child is freed right after.
                IdList absolute(ILCombine(node->pidl.get(), child));
                ILFree(child);
                if (Insert(item, std::move(absolute)))
                    ++added;
            }
            items->Release();
        }
        folder->Release();
    }
    // The expand button was only a guess. A folder that is empty, unreadable or holds nothing that
    // can be shown loses it.
    if (added == 0)
    {
        TVITEMA tvi{};
        tvi.mask = TVIF_CHILDREN | TVIF_HANDLE;
        tvi.hItem = item;
        tvi.cChildren = 0;
        SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
    }
}

// Walks down from the root to the item of the list, expanding each folder on the way; a step goes
// to the child that is the list itself or holds its path most closely.
bool FolderBrowser::SelectList(PCIDLIST_ABSOLUTE target, bool expandOnly)
{
    // A null or malformed list leaves the tree as it was.
    if (!target || !win32::shell::IsValidList(target))
        return false;
    // May be empty for a target without a path, in which case only an equal id list can match.
    const std::optional<std::string> targetPath = ResolvePath(std::string_view(), target);
    auto at = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // With expandOnly the item is opened and the selection stays where it is.
    auto finish = [&](HTREEITEM item)
    {
        if (expandOnly)
            SendMessageA(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        else
        {
            SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            SendMessageA(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        }
        return true;
    };
    // The loop below tests children only, so the top item has to be tested here.
    if (Node* node = NodeOf(at); node && ILIsEqual(node->pidl.get(), target))
        return finish(at);
    for (int step = 0; at && step < kMaxWalk; ++step)
    {
        // Called directly, so the children exist whether or not the tree asks for them when it
        // expands.
        Fill(at);
        SendMessageA(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(at));
        HTREEITEM best = nullptr;
        size_t bestLength = 0;
        for (HTREEITEM kid : Children(at))
        {
            Node* node = NodeOf(kid);
            if (!node)
                continue;
            if (ILIsEqual(node->pidl.get(), target))
                return finish(kid);
            // The same folder can appear under different lists, so paths are compared too. For the
            // target "/home/ann/docs", a child at "/home/ann" beats one at "/", and the walk goes
            // on from there. On equal length the first child wins.
            const std::optional<std::string> path = ResolvePath(std::string_view(), node->pidl.get());
            if (!targetPath || !path || !IsPathPrefix(*path, *targetPath) || path->size() <= bestLength)
                continue;
            // A prefix as long as the target is the target's own path.
            if (path->size() == targetPath->size())
                return finish(kid);
            best = kid;
            bestLength = path->size();
        }
        // Null when no child leads closer, which ends the walk. Folders opened on the way stay
        // open.
        at = best;
    }
    return false;
}

bool FolderBrowser::SelectPath(const std::string& path, bool expandOnly)
{
    PIDLIST_RELATIVE pidl = nullptr;
    if (FAILED(win32::shell::ParseAbsolutePath(path, &pidl)))
        return false;
    // Takes ownership of the parsed list, which is needed only during the walk.
    IdList owned(pidl);
    return SelectList(pidl, expandOnly);
}

// Enables OK for a selected item, and under the file system flags only if it also has the wanted
// attribute and still exists.
void FolderBrowser::UpdateOk()
{
    Node* node = NodeOf(Selected());
    bool enable = node != nullptr;
    if (node && (request_.flags & (BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS)))
    {
        // If both flags are set, the stricter file system test is used.
        const SFGAOF want =
            (request_.flags & BIF_RETURNONLYFSDIRS) ? SFGAO_FILESYSTEM : SFGAO_FILESYSANCESTOR;
        enable = (win32::shell::ItemAttributes(std::string(), node->pidl.get(), want) & want) != 0;
        // A folder removed since it was listed has no path to hand back any more.
        const std::optional<std::string> path = ResolvePath(std::string_view(), node->pidl.get());
        struct stat st;
        // lstat looks at the entry itself, so a symbolic link counts as present even when its
        // target is gone.
        enable = enable && path && ::lstat(path->c_str(), &st) == 0;
    }
    EnableWindow(ok_, enable);
}

void FolderBrowser::SelectionChanged()
{
    // Done before the callback runs, so that a BFFM_ENABLEOK sent from there has the last word.
    UpdateOk();
    Node* node = NodeOf(Selected());
    if (edit_ && node)
        SetWindowTextA(edit_, NameOf(node->pidl.get()).c_str());
    if (initialized_ && node)
    {
        selChangeReported_ = true;
        // The list is only lent for the call; it still belongs to the node.
        Call(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(node->pidl.get()));
    }
}

// Settles the result from the selection or from the typed text, and closes the dialog only once
// that is a usable list. Every early return leaves chosen empty.
void FolderBrowser::Ok()
{
    // IDOK can arrive as a command without a click on the button, so its state is checked here as
    // well.
    if (!IsWindowEnabled(ok_))
        return;
    Node* node = NodeOf(Selected());
    if (!node)
        return;
    // A copy, because the node keeps its own list and frees it with the browser.
    IdList result(ILClone(node->pidl.get()));
    if (edit_)
    {
        // UTF-8 can take four bytes for a character, hence four times MAX_PATH.
        char typed[MAX_PATH * 4] = "";
        GetWindowTextA(edit_, typed, sizeof typed);
        const std::string text = typed;
        // SelectionChanged puts the selected name into the field, so text equal to that name means
        // the user typed nothing new.
        if (!text.empty() && text != NameOf(node->pidl.get()))
        {
            // A path of its own, or one folder within the selected one.
            std::string path;
            if (text.front() == '/')
                path = text;
            else if (win32::shell::IsValidName(text))
                if (std::optional<std::string> base = ResolvePath(std::string_view(), node->pidl.get()))
                    path = win32::shell::JoinPath(*base, text);
            // With "/home/ann" selected, "notes" has become "/home/ann/notes". The path is still
            // empty if the text was no valid name or the selection has no path, and that counts as
            // invalid.
            PIDLIST_RELATIVE typedList = nullptr;
            bool valid = !path.empty() && SUCCEEDED(win32::shell::ParseAbsolutePath(path, &typedList));
            IdList owned(typedList);
            // Unless files may be chosen, the path must lead to a folder.
            if (valid && !(request_.flags & BIF_BROWSEINCLUDEFILES))
                valid = win32::shell::IsFolderPath(path);
            if (!valid)
            {
                // Without BIF_VALIDATE nobody is asked: the dialog beeps and stays open with the
                // text in place.
                if (!(request_.flags & BIF_VALIDATE))
                {
                    MessageBeep(0);
                    return;
                }
                int keep;
                if (request_.wide)
                {
                    // Named, so that the buffer lives until the callback has returned.
                    const std::u16string wide = win32::utf8::Utf8ToUtf16(text);
                    keep = Call(BFFM_VALIDATEFAILEDW, reinterpret_cast<LPARAM>(wide.c_str()));
                }
                else
                    keep = Call(BFFM_VALIDATEFAILEDA, reinterpret_cast<LPARAM>(text.c_str()));
                // Zero from the callback closes the dialog without a result; anything else keeps
                // it open. The callback may already have destroyed the window, hence the IsWindow
                // test.
                if (keep == 0 && IsWindow(hwnd_))
                    EndDialog(hwnd_, 0);
                return;
            }
            result = std::move(owned);
        }
    }
    SHFILEINFOA info{};
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(result.get()), 0, &info, sizeof info,
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    chosen.name = NameOf(result.get());
    chosen.image = info.iIcon;
    // From here the list is a raw pointer that Run must free or pass on. NameOf and the icon query
    // above needed it while it was still owned here.
    chosen.pidl = result.release();
    EndDialog(hwnd_, 1);
}

// Creates a folder on disk inside the selected one, shows it in the tree and starts editing its
// name. It needs a selection with a real folder path; otherwise it beeps.
void FolderBrowser::MakeNewFolder()
{
    HTREEITEM parent = Selected();
    Node* node = NodeOf(parent);
    if (!node)
        return;
    const std::optional<std::string> base = ResolvePath(std::string_view(), node->pidl.get());
    if (!base || !win32::shell::IsFolderPath(*base))
    {
        MessageBeep(0);
        return;
    }
    std::string made;
    // Tries "New Folder", then "New Folder (2)" up to "New Folder (999)". mkdir itself tells
    // whether a name is taken, so nothing can slip in between a check and the creation. An error
    // other than EEXIST would hit the next name too and ends the loop.
    for (int n = 1; n < 1000 && made.empty(); ++n)
    {
        const std::string name = n == 1 ? "New Folder" : "New Folder (" + std::to_string(n) + ")";
        const std::string path = win32::shell::JoinPath(*base, name);
        if (::mkdir(path.c_str(), 0777) == 0)
            made = path;
        else if (errno != EEXIST)
            break;
    }
    if (made.empty())
    {
        MessageBeep(0);
        return;
    }
    PIDLIST_RELATIVE pidl = nullptr;
    if (FAILED(win32::shell::ParseAbsolutePath(made, &pidl)))
        return;
    IdList madeList(pidl);
    // A folder already read is not read again, so its new child is added by hand. In an unread
    // one, the Fill inside SelectPath finds the new folder on disk.
    if (node->filled)
    {
        TVITEMA tvi{};
        tvi.mask = TVIF_CHILDREN | TVIF_HANDLE;
        tvi.hItem = parent;
        // Brings back the expand button that Fill removes from a folder without children.
        tvi.cChildren = 1;
        SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
        // Joins the last id to the parent's own list, which may differ from the list parsed out of
        // the path.
        IdList absolute(ILCombine(node->pidl.get(), ILFindLastID(madeList.get())));
        Insert(parent, std::move(absolute));
    }
    SelectPath(made, false);
    HTREEITEM item = Selected();
    // If the walk did not reach the new folder, the parent is still selected, and it must not be
    // opened for renaming.
    if (item != parent)
    {
        SetFocus(tree_);
        SendMessageA(tree_, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item));
    }
}

// Renames the folder through its parent and updates the node. True lets the tree keep the typed
// text, false makes it go back to the old one. The desktop itself has no parent to ask and is
// refused.
bool FolderBrowser::Rename(HTREEITEM item, const char* text)
{
    Node* node = NodeOf(item);
    if (!node || !text || !*text || ILIsEmpty(node->pidl.get()))
        return false;
    IdList parentList(ILClone(node->pidl.get()));
    ILRemoveLastID(parentList.get());
    IShellFolder* folder = nullptr;
    if (ILIsEmpty(parentList.get()))
        return false; // the desktop's places keep their names
    if (FAILED(desktop_->BindToObject(parentList.get(), nullptr, IID_IShellFolder,
                                      reinterpret_cast<void**>(&folder))))
        return false;
    // The shell interface takes UTF-16, while the tree's label is UTF-8.
    const std::u16string wide = win32::utf8::Utf8ToUtf16(text);
    PITEMID_CHILD renamed = nullptr;
    const HRESULT hr =
        folder->SetNameOf(hwnd_, ILFindLastID(node->pidl.get()), wide.c_str(), SHGDN_INFOLDER, &renamed);
    folder->Release();
    if (FAILED(hr) || !renamed)
    {
        ILFree(renamed);
        MessageBeep(0);
        return false;
    }
    // The old list has to last until here, because ILFindLastID pointed into it for SetNameOf. The
    // folder returns the new id, which is joined to the unchanged parent list.
    node->pidl.reset(ILCombine(parentList.get(), renamed));
    ILFree(renamed);
    // The selection is the same item but its name and list are new, so the edit field, OK and the
    // callback are brought up to date.
    if (item == Selected())
        SelectionChanged();
    return true;
}

// Handles the dialog's messages: start-up, size, commands, the tree's notifications and the BFFM_
// requests from the callback. The return value says whether a message was handled; answers to
// notifications go through DWLP_MSGRESULT.
INT_PTR FolderBrowser::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_INITDIALOG:
        Create();
        // Comes before BFFM_INITIALIZED, so the callback can override the button's state.
        UpdateOk();
        // Set before the call, so a selection the callback makes in answer to BFFM_INITIALIZED is
        // reported to it.
        initialized_ = true;
        Call(BFFM_INITIALIZED, 0);
        // If that call changed no selection, the top item is reported now. The callback may also
        // have closed the dialog, so the window is tested before each further use.
        if (!selChangeReported_ && IsWindow(hwnd_))
            if (Node* node = NodeOf(Selected()))
                Call(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(node->pidl.get()));
        if (IsWindow(hwnd_))
            SetFocus(tree_);
        // FALSE, because the focus was set by hand; TRUE would let the dialog manager move it to
        // its own choice.
        return FALSE;
    case WM_SIZE:
        // Sizing messages can arrive before the controls exist.
        if (tree_)
            Layout();
        return TRUE;
    case WM_GETMINMAXINFO:
    {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = 260;
        info->ptMinTrackSize.y = 240;
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDOK:
            Ok();
            return TRUE;
        case IDCANCEL:
            EndDialog(hwnd_, 0);
            return TRUE;
        case win32::kFolderBrowserNewFolder:
            if (HIWORD(wParam) == BN_CLICKED)
                MakeNewFolder();
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY:
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header || header->hwndFrom != tree_)
            return FALSE;
        switch (header->code)
        {
        case TVN_ITEMEXPANDINGA:
        {
            auto* nm = reinterpret_cast<NMTREEVIEWA*>(lParam);
            // The children must be in place before the tree opens the item. Collapsing needs
            // nothing.
            if (nm->action & TVE_EXPAND)
                Fill(nm->itemNew.hItem);
            // FALSE allows the expansion; TRUE would stop it.
            SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, FALSE);
            return TRUE;
        }
        case TVN_SELCHANGEDA:
            SelectionChanged();
            return TRUE;
        case TVN_BEGINLABELEDITA:
        {
            auto* nm = reinterpret_cast<NMTVDISPINFOA*>(lParam);
            Node* node = NodeOf(nm->item.hItem);
            const bool can = node && !ILIsEmpty(node->pidl.get()) &&
                             (win32::shell::ItemAttributes(std::string(), node->pidl.get(), SFGAO_CANRENAME) &
                              SFGAO_CANRENAME);
            // Here TRUE forbids the edit. The desktop and items that don't report SFGAO_CANRENAME
            // are refused.
            SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, can ? FALSE : TRUE);
            return TRUE;
        }
        case TVN_ENDLABELEDITA:
        {
            auto* nm = reinterpret_cast<NMTVDISPINFOA*>(lParam);
            // The text is null when the user gave up editing, and then nothing is renamed.
            const bool accepted = nm->item.pszText && Rename(nm->item.hItem, nm->item.pszText);
            SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, accepted ? TRUE : FALSE);
            return TRUE;
        }
        default:
            return FALSE;
        }
    }
    // A nonzero wParam means the lParam is a path, zero means it is an id list. The wide form
    // differs only in the path's encoding.
    case BFFM_SETSELECTIONA:
        if (wParam)
            SelectPath(lParam ? reinterpret_cast<const char*>(lParam) : "", false);
        else
            SelectList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), false);
        return TRUE;
    case BFFM_SETSELECTIONW:
        if (wParam)
            SelectPath(Narrow(reinterpret_cast<LPCWSTR>(lParam)), false);
        else
            SelectList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), false);
        return TRUE;
    // Takes its path as UTF-16 in both kinds of call; there is no ANSI form.
    case BFFM_SETEXPANDED:
        if (wParam)
            SelectPath(Narrow(reinterpret_cast<LPCWSTR>(lParam)), true);
        else
            SelectList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), true);
        return TRUE;
    case BFFM_SETSTATUSTEXTA:
        if (status_)
            SetWindowTextA(status_, lParam ? reinterpret_cast<const char*>(lParam) : "");
        return TRUE;
    case BFFM_SETSTATUSTEXTW:
        if (status_)
            SetWindowTextA(status_, Narrow(reinterpret_cast<LPCWSTR>(lParam)).c_str());
        return TRUE;
    case BFFM_ENABLEOK:
        // The state comes in lParam. It holds until the next selection change, when UpdateOk
        // decides again.
        EnableWindow(ok_, lParam != 0);
        return TRUE;
    case BFFM_SETOKTEXT:
        SetWindowTextA(ok_, Narrow(reinterpret_cast<LPCWSTR>(lParam)).c_str());
        return TRUE;
    default:
        return FALSE;
    }
}

// An empty template: the controls are made and placed when the dialog starts.
std::vector<DWORD> MakeTemplate(bool resizable)
{
    // A dialog template is a run of 16-bit words, so it is built as words and copied to aligned
    // memory at the end.
    std::vector<WORD> words;
    const DWORD style =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | (resizable ? WS_THICKFRAME : 0);
    words.push_back(static_cast<WORD>(style & 0xFFFF));
    words.push_back(static_cast<WORD>(style >> 16));
    words.push_back(0);
    words.push_back(0); // extended style
    words.push_back(0); // no controls
    // Position and size stay zero, because Create sets them in pixels.
    for (int i = 0; i < 4; ++i)
        words.push_back(0);
    words.push_back(0); // no menu
    words.push_back(0); // the dialog class
    for (char c : std::string("Browse For Folder"))
        words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    // The point size and typeface name must follow the title, because DS_SETFONT is in the style.
    words.push_back(8);
    for (char c : std::string("MS Shell Dlg"))
        words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    // The template must start on a DWORD boundary, hence the vector of DWORDs. The size is rounded
    // up: these 43 words are 86 bytes and need 22 DWORDs.
    std::vector<DWORD> aligned((words.size() * 2 + 3) / 4, 0);
    std::memcpy(aligned.data(), words.data(), words.size() * 2);
    return aligned;
}

// Shows the dialog for either entry point and returns an empty Chosen for every outcome without a
// choice, so callers need test only the pidl.
Chosen Run(const Request& request)
{
    // With nobody to answer, a modal dialog would wait forever, so this ends like a cancel.
    if (!win32::CanAskUser() && !win32::HasScriptedAnswers())
        return {};
    if (request.root && !ResolvePath(std::string_view(), request.root))
        return {}; // a root that leads nowhere
    FolderBrowser browser(request);
    const std::vector<DWORD> tmpl = MakeTemplate(request.flags & BIF_NEWDIALOGSTYLE);
    // A window handle that is no longer valid is replaced by no owner.
    HWND owner = request.owner && IsWindow(request.owner) ? request.owner : nullptr;
    const INT_PTR result =
        DialogBoxIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(tmpl.data()),
                                owner, FolderBrowser::Proc, reinterpret_cast<LPARAM>(&browser));
    // Moving a raw pointer leaves it in the browser as well, but the browser's destructor doesn't
    // free it, so this copy is the one that owns the list.
    Chosen chosen = std::move(browser.chosen);
    if (result != 1 && chosen.pidl)
    {
        ILFree(chosen.pidl);
        chosen.pidl = nullptr;
    }
    return chosen;
}

} // namespace

// Texts are UTF-8 here and pass through unconverted. The display name and icon index are written
// only when a folder was chosen.
PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA lpbi)
{
    if (!lpbi)
        return nullptr;
    Request request;
    request.owner = lpbi->hwndOwner;
    request.root = lpbi->pidlRoot;
    request.title = lpbi->lpszTitle ? lpbi->lpszTitle : "";
    request.flags = lpbi->ulFlags;
    request.callback = lpbi->lpfn;
    request.data = lpbi->lParam;
    Chosen chosen = Run(request);
    if (chosen.pidl)
    {
        if (lpbi->pszDisplayName)
        {
            size_t n = std::min<size_t>(chosen.name.size(), MAX_PATH - 1);
            // A name cut at 259 bytes must not end inside a character. If a two-byte character
            // fills bytes 258 and 259, byte 259 is a continuation byte, so n goes back to 258 and
            // the character is dropped whole.
            while (n > 0 && n < chosen.name.size() &&
                   (static_cast<unsigned char>(chosen.name[n]) & 0xC0) == 0x80)
                --n;
            std::memcpy(lpbi->pszDisplayName, chosen.name.data(), n);
            lpbi->pszDisplayName[n] = '\0';
        }
        lpbi->iImage = chosen.image;
    }
    return chosen.pidl;
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi)
{
    if (!lpbi)
        return nullptr;
    Request request;
    request.owner = lpbi->hwndOwner;
    request.root = lpbi->pidlRoot;
    request.title = Narrow(lpbi->lpszTitle);
    request.flags = lpbi->ulFlags;
    request.callback = lpbi->lpfn;
    request.data = lpbi->lParam;
    // Has the callback receive UTF-16 text if validation fails.
    request.wide = true;
    Chosen chosen = Run(request);
    if (chosen.pidl)
    {
        if (lpbi->pszDisplayName)
        {
            const std::u16string wide = win32::utf8::Utf8ToUtf16(chosen.name);
            size_t n = std::min<size_t>(wide.size(), MAX_PATH - 1);
            // The same care for UTF-16: if the last unit kept is the first half of a surrogate
            // pair, it goes too. A pair at units 258 and 259 cuts the name to 258.
            if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] < 0xDC00)
                --n;
            std::copy_n(wide.data(), n, lpbi->pszDisplayName);
            lpbi->pszDisplayName[n] = 0;
        }
        lpbi->iImage = chosen.image;
    }
    return chosen.pidl;
}
