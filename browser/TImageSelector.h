// The dialog in which the user collects pictures: from a folder of the folder tree, or from a
// search by a name pattern through a folder and its subfolders, into the list of selected
// pictures. The callers read the chosen paths from the selection list's album after OK. The
// search box and folder box keep their last 16 entries, and "Include subfolders" its state, in
// the user settings file (section "ImgSel"), read when the dialog is made and written when it goes.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>

class GcButton;
class TCheckBox;
class TComboBox;
class TDirTree;
class TFileListView;
class TGroupBox;
class TLabel;
class TListItem;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TTabSheet;

class TImageSelector : public DialogSkinForm
{
  public:
    // Builds the dialog and reads the settings; the folder is selected when the dialog shows.
    TImageSelector(TComponent* owner, const AnsiString& initialFolder);
    // Writes the settings.
    ~TImageSelector() override;
    AnsiString ClassName() const override { return "TImageSelector"; }

    // The folder last chosen in the tree.
    AnsiString GetFolder() const;

    // What the dialog does on its events (public for the callers and the tests).
    void FormShow(TObject* sender);
    void DirTreeChange(TObject* sender, const AnsiString& path);
    void PageControlChange(TObject* sender);
    void StartClick(GcButton* button);
    void StopClick(GcButton* button);
    void BrowseClick(GcButton* button);
    void AddClick(GcButton* button);
    void AddAllClick(GcButton* button);
    void RemoveClick(GcButton* button);
    void RemoveAllClick(GcButton* button);
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);
    void DirViewChange();
    void ImageViewChange();
    void CopyClick(TObject* sender);
    void SortClick(TObject* sender);
    // Searches one folder: false when the search is to stop.
    bool SearchFolder(const std::string& folder, const std::string& pattern, bool subfolders);

    // Says what went wrong; an error box unless replaced.
    std::function<void(const GString& text)> ShowError;
    // Asks for the folder to search in; the shell's folder browser unless replaced.
    std::function<bool(GString& folder)> ChooseFolder;

    TGroupBox* SourceGroup = nullptr;
    TPageControl* PageControl = nullptr;
    TTabSheet* FolderPage = nullptr;
    TTabSheet* SearchPage = nullptr;
    TDirTree* DirTree = nullptr;
    TLabel* FileNameLabel = nullptr;
    TComboBox* PatternBox = nullptr;
    TLabel* SearchInLabel = nullptr;
    TComboBox* FolderBox = nullptr;
    TCheckBox* SubfoldersBox = nullptr;
    TFileListView* DirView = nullptr;
    TGroupBox* SelectedGroup = nullptr;
    TFileListView* ImageView = nullptr;
    TPopupMenu* DirViewMenu = nullptr;
    TMenuItem* CopyItem = nullptr;
    TMenuItem* SortItems[11] = {};
    TMenuItem* DescendingItem = nullptr;
    TMenuItem* AscendingItem = nullptr;
    std::unique_ptr<GcButton> BrowseButton;
    std::unique_ptr<GcButton> StartButton;
    std::unique_ptr<GcButton> StopButton;
    std::unique_ptr<GcButton> AddButton;
    std::unique_ptr<GcButton> AddAllButton;
    std::unique_ptr<GcButton> RemoveButton;
    std::unique_ptr<GcButton> RemoveAllButton;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

    // How many entries the folder and pattern boxes keep.
    static constexpr int kHistory = 16;
    // The search stops when this many pictures are listed.
    static constexpr int kMaxFound = 1000;

  private:
    void ReadSettings();
    void WriteSettings();
    // Adds the items' paths to the selection list.
    void AddItems(bool all, bool clearSelection);
    void RemoveSelected();
    void UpdateSortChecks();
    void UpdateTitle();
    // Puts the text first in the box unless it is there already; keeps at most kHistory entries.
    static void Remember(TComboBox* box, const AnsiString& text, bool ignoreCase);

    AnsiString m_initialFolder;
    // Set by the Stop button's click during a search.
    bool m_stopped = false;
    bool m_searching = false;
    // The folders the running search has entered, by device and inode: a link back up is not
    // followed again.
    std::set<std::pair<dev_t, ino_t>> m_visited;
};
