// The picture browser: a resizable skinned window with a folder tree and an album tree on the
// left, the file list on the right, a skinned tool bar on top and a status bar below. In folder
// mode the list shows the folder chosen in the folder tree, in album mode the pictures of the
// album chosen in the album tree. It opens pictures into the editor and copies, moves, deletes,
// renames, turns and describes files, keeping the folders' picture descriptions in step. It owns
// the program's one description store while it exists, and keeps its settings in the user
// settings file (section "ImageBrowser").
#pragma once
#include "GString.h"
#include "ResizeSkinForm.h"

#include "shell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DescriptION;
class GcButton;
class GcToolBar;
class GIniFile;
class TAlbumTree;
class TDirTree;
class TFileListView;
class TImageList;
class TListItem;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TSplitter;
class TStatusBar;
class TStatusPanel;
class TTabSheet;
class TTreeNode;

class TImageBrowser : public ResizeSkinForm
{
  public:
    explicit TImageBrowser(TComponent* owner);
    // Saves the album in use and writes the settings.
    ~TImageBrowser() override;
    AnsiString ClassName() const override { return "TImageBrowser"; }

    // The skinned frame draws the caption; the window's own text (the desktop's) follows it.
    void SetCaption(const GString& caption) override;

    // Points the folder tree at the folder (not when empty, the same or no folder).
    void SetFolder(const GString& folder);

    // ---- the window (TImageBrowser.cpp)
    void FormShow(TObject* sender);
    void UpdateCaption();
    void OpenSelection();
    void DirTreeDirChange(TObject* sender, const AnsiString& path);
    void FileViewerChange();
    void FileViewerDblClick(TObject* sender);
    void FileViewerKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void FileViewerSortChange(TObject* sender);
    void StatusBarDrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    void TreePageChange(TObject* sender);
    void ThumbMenuPopup(TObject* sender);
    void ParentFolderButtonClick();
    void UpdateItemClick();
    void OpenItemClick();
    void ViewThumbsItemClick(TObject* sender);
    void SortItemClick(TObject* sender);
    void SortDesItemClick(TObject* sender);
    void FilterPicsItemClick(TObject* sender);
    void ColumnSizeItemClick(TObject* sender);
    void PrefsButtonClick();
    // View-style codes: 0 details, 1 list, 2 small symbols, 3 big symbols, 4 thumbnails.
    void SetViewStyle(int code);
    int GetViewStyleCode() const;

    // ---- the file commands (TImageBrowserCommands.cpp)
    int RunFileOperation(const std::string& sources, const std::string& destination, UINT operation);
    int DropSelectedFiles(const GString& folder);
    int DropTreeFolder(const GString& folder);
    void RenameItem(TListItem* item, const GString& newName);
    void CopyToItemClick();
    void MoveToItemClick();
    void DeleteItemClick();
    void RenameItemClick();
    void FileViewerEdited(TObject* sender, TListItem* item, AnsiString& text);
    void BatchrenameItemClick();
    void FileViewerDragOver(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept);
    void FileViewerDragDrop(TObject* sender, TObject* source, int x, int y);
    void DirTreeDragOver(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept);
    void DirTreeDragDrop(TObject* sender, TObject* source, int x, int y);
    void ClipboardCopyItemClick();
    void ClipboardInsertItemClick();
    void JPG90ItemClick(TObject* sender);
    void DescribeItemClick();
    void PrintItemClick();
    void SlideshowButtonClick();
    void SearchButtonClick();
    // Whether a folder and a path lie on one file system (so a drop moves rather than copies).
    static bool OnSameFileSystem(const GString& folder, const GString& path);
    // A list of paths as the shell's file operations take it: each path and a zero byte, then
    // one more zero byte.
    static std::string PathList(const std::vector<GString>& paths);

    // ---- the album commands (TImageBrowserAlbums.cpp)
    bool OpenAlbumFile(const GString& path);
    void SaveAlbum();
    void AlbumTreeDirChange(TObject* sender, const AnsiString& path);
    void AlbumTreeEdited(TObject* sender, TTreeNode* node, AnsiString& text);
    void AlbumTreePopupPopup(TObject* sender);
    void ATNewAlbumItemClick();
    void ATNewDirItemClick();
    void ATRenameItemClick();
    void ATDeleteItemClick();
    void AddImgItemClick();
    void InsertInAlbumItemClick();
    // The first free name: name, then name with " (2)", " (3)" ... before the extension (at the
    // end of a folder's name), in the folder.
    static GString FreeName(const GString& folder, const GString& name, bool isFile);

    // True in album mode (the Albums tab in front).
    bool IsAlbumMode() const;
    // The selected items that have a description, in list order.
    std::vector<TListItem*> SelectedItems() const;
    // The folder browser of Copy to and Move to; the shell's unless replaced (tests).
    std::function<bool(const GString& title, GString& folder)> ChooseFolder;
    // Runs the browser's modal dialogs (renaming, description, the picture selector); ShowModal
    // unless replaced (tests).
    std::function<int(TCustomForm& dialog)> RunDialog;

    // The window's parts.
    TPanel* ToolBar = nullptr;
    TStatusBar* StatusBar = nullptr;
    TPageControl* TreePage = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TPanel* Panel1 = nullptr;
    TSpeedButton* AddImgButton = nullptr;
    TSpeedButton* NewAlbumButton = nullptr;
    TSpeedButton* NewFolderButton = nullptr;
    TSplitter* Splitter1 = nullptr;
    TPopupMenu* ThumbMenu = nullptr;
    TPopupMenu* AlbumTreePopup = nullptr;
    TDirTree* DirTree = nullptr;
    TAlbumTree* AlbumTree = nullptr;
    TFileListView* FileViewer = nullptr;
    std::unique_ptr<GcToolBar> SkinToolBar;

    enum ButtonIndex
    {
        btParentFolder,
        btUpdate,
        btSearch,
        btOpen,
        btPrint,
        btSlideShow,
        btCopy,
        btMove,
        btDelete,
        btRename,
        btView,
        btSort,
        btFilter,
        btPreferences,
        kButtonCount,
    };
    GcButton* Buttons[kButtonCount] = {};

    // The menu items by the names they carry.
    TMenuItem* OpenItem = nullptr;
    TMenuItem* PrintItem = nullptr;
    TMenuItem* SlideshowItem = nullptr;
    TMenuItem* InsertInAlbumItem = nullptr;
    TMenuItem* ClipboardInsertItem = nullptr;
    TMenuItem* ClipboardCopyItem = nullptr;
    TMenuItem* CopyToItem = nullptr;
    TMenuItem* MoveToItem = nullptr;
    TMenuItem* DeleteItem = nullptr;
    TMenuItem* RenameItemMI = nullptr;
    TMenuItem* BatchrenameItem = nullptr;
    TMenuItem* DescribeItem = nullptr;
    TMenuItem* JPEGTrafoItem = nullptr;
    TMenuItem* JPGItems[5] = {};
    TMenuItem* UpdateItem = nullptr;
    TMenuItem* ViewItem = nullptr;
    TMenuItem* ViewItems[5] = {}; // by view-style code
    TMenuItem* SortItem = nullptr;
    TMenuItem* SortItems[11] = {};
    TMenuItem* SortDesItem = nullptr;
    TMenuItem* SortAscItem = nullptr;
    TMenuItem* FilterItem = nullptr;
    TMenuItem* FilterPicsItem = nullptr;
    TMenuItem* FilterDirsItem = nullptr;
    TMenuItem* FilterOtherItem = nullptr;
    TMenuItem* FilterHiddenItem = nullptr;
    TMenuItem* ColumnsItem = nullptr;
    TMenuItem* ColumnItems[5] = {};
    TMenuItem* AddImgItem = nullptr;
    TMenuItem* ATNewAlbumItem = nullptr;
    TMenuItem* ATNewDirItem = nullptr;
    TMenuItem* ATDeleteItem = nullptr;
    TMenuItem* ATRenameItem = nullptr;

    // The shell's file operation record of the last operation.
    SHFILEOPSTRUCTA FileOp{};

  protected:
    void Activated() override;
    void Deactivated() override;
    void BeforeClose() override;

  private:
    // Copy to and Move to: asks for the folder under the title given and runs the operation on the
    // selected files; the target with its trailing "/", or empty when nothing was chosen.
    std::string TransferSelectedTo(int titleId, UINT operation);
    void BuildToolBar();
    void BuildTrees();
    void BuildFileViewer();
    void BuildMenus();
    void ReadSettings();
    void WriteSettings();
    void LayOutToolBar();
    void ShowSubmenu(TMenuItem* submenu, GcButton* button);
    void CheckSortItems();
    void CheckFilterItems();
    // Makes sure the active tree still stands on an existing folder (or album file).
    void KeepTreeOnExistingFolder();
    bool AllPictures(const std::vector<TListItem*>& items, bool& folder) const;
    TDirTree* ActiveTree() const;

    std::unique_ptr<DescriptION> m_descriptions;
    std::string m_fileOpFrom;
    std::string m_fileOpTo;
};
