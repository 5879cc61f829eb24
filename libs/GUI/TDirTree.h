// A tree of the shell's folders: the desktop's places (home, desktop, pictures, the file system)
// and the folders below them, each node filled the first time it opens. The tree keeps a
// selected path, tells its owner when the user picks another folder, walks to a folder path,
// and makes a new folder or an empty file under a node with a name not yet taken. Paths here are
// the file system's own: compared exactly, folders carrying one trailing "/".
#pragma once
#include "AnsiString.h"
#include "TCustomTreeView.h"

#include "shell/shellfolder.h"
#include "shell/taskallocator.h"

#include <functional>
#include <memory>
#include <string>

class TImageList;

using TDirChangeEvent = std::function<void(TObject* sender, const AnsiString& selectedPath)>;

class TDirTree : public TCustomTreeView
{
  public:
    explicit TDirTree(TComponent* owner);
    ~TDirTree() override;
    AnsiString ClassName() const override { return "TDirTree"; }

    // Builds the first level anew and opens the first node.
    void Reset();
    // Removes every node and builds the first level from the desktop (or the root path).
    void Rebuild();
    // Shows only the subtree of the folder; the empty text shows the whole name space again. A
    // path that is not an existing folder is refused and the tree stays as it was.
    void SetRoot(const AnsiString& path);
    // Walks to the folder unless it is the one last walked to (compared as given).
    void SetDirectory(const AnsiString& path);
    // Expands and selects the nodes on the way to the folder; the selected path names the folder
    // afterwards even when the walk stopped before it.
    void NavigateTo(const AnsiString& path);
    void SetSelectedPath(const AnsiString& path) { m_selectedPath = path.c_str(); }
    AnsiString GetSelectedPath() const { return m_selectedPath.c_str(); }
    AnsiString GetDirectory() const { return m_directory.c_str(); }
    AnsiString GetRoot() const { return m_rootPath.c_str(); }
    AnsiString GetDesktopDirectory() const { return m_desktopDirectory.c_str(); }

    // The node's file-system path (no trailing "/"); for the first node the root path or the
    // desktop's folder (with one); empty for no node and for items outside the file system.
    AnsiString GetNodePath(TTreeNode* node);
    // The node of an existing folder, filling the nodes on the way without showing them.
    TTreeNode* FindNode(const AnsiString& path);
    // Deletes the node's children and reads them again (the first node rebuilds the tree).
    void RefreshNode(TTreeNode* node);
    // Makes the folder (or an empty file) under the node, as "name (2)", "name (3)" ... when the
    // name is taken; the new child's node, or none (also when the system refuses).
    TTreeNode* CreateFolder(TTreeNode* node, const AnsiString& name);
    TTreeNode* CreateFile(TTreeNode* node, const AnsiString& fileName);
    // The absolute list of the node's parent folder: owned by the parent's node data, except for a
    // child of the first node, where the caller owns the new list (free it with ILFree).
    PIDLIST_ABSOLUTE GetParentIDList(TTreeNode* node);

    TDirChangeEvent OnDirChange;

    // The tree view's properties the owner sets.
    using TCustomTreeView::GetBorderStyle;
    using TCustomTreeView::GetHideSelection;
    using TCustomTreeView::GetImages;
    using TCustomTreeView::GetIndent;
    using TCustomTreeView::GetReadOnly;
    using TCustomTreeView::GetShowButtons;
    using TCustomTreeView::GetShowLines;
    using TCustomTreeView::GetShowRoot;
    using TCustomTreeView::GetSortType;
    using TCustomTreeView::SetBorderStyle;
    using TCustomTreeView::SetHideSelection;
    using TCustomTreeView::SetIndent;
    using TCustomTreeView::SetReadOnly;
    using TCustomTreeView::SetShowButtons;
    using TCustomTreeView::SetShowLines;
    using TCustomTreeView::SetShowRoot;
    using TCustomTreeView::SetSortType;

  protected:
    void WndProc(TMessage& message) override;
    // Adds a node for one item of the parent folder when it is a file-system folder (or holds
    // some); the album tree lets more items in. Null when the item was skipped.
    virtual TTreeNode* AddItem(IMalloc* allocator, TTreeNode* parent, IShellFolder* parentFolder,
                               PCUITEMID_CHILD item, PCIDLIST_ABSOLUTE parentAbsolute, bool checkDuplicates);

  private:
    struct ComRelease
    {
        void operator()(IUnknown* object) const
        {
            if (object)
                object->Release();
        }
    };
    using ShellFolderPtr = std::unique_ptr<IShellFolder, ComRelease>;

    // Adds the node's children; the folder's reference is consumed.
    void Populate(IShellFolder* folder, PCIDLIST_ABSOLUTE parentAbsolute, TTreeNode* node,
                  bool checkDuplicates);
    // What opening a node does first: fills it when it has no children yet.
    void FillOnExpanding(TTreeNode* node);
    void FillNode(TTreeNode* node);
    // Both passes of a walk to target (a folder with its trailing "/"); show selects and expands
    // the nodes on the way. fellBack tells that a node without a shell item stopped the walk.
    TTreeNode* Walk(const std::string& target, bool show, bool& fellBack);
    TTreeNode* FirstPass(const std::string& target, bool show, bool& fellBack);
    TTreeNode* SecondPass(const std::string& target, bool show, bool& fellBack);
    void ShowNode(TTreeNode* node, bool show);
    TTreeNode* CreateEntry(TTreeNode* node, const std::string& name, bool folder);
    void ReportSelection(TTreeNode* node);

    std::string m_selectedPath;
    std::string m_directory;
    std::string m_desktopDirectory;
    std::string m_rootPath;
    ShellFolderPtr m_desktop;
    std::unique_ptr<TImageList> m_images;
    // Walking to the desktop's folder instead happens once per walk.
    bool m_fallingBack = false;
};
