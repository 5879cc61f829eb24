/*
 * Builds and runs a picture-picking dialog with two lists: DirView shows candidates and ImageView
 * collects the chosen ones. DirView is filled either from the folder selected in DirTree or by a
 * recursive file name search, depending on the active tab. AddItems copies paths from DirView to
 * ImageView by button, double-click or drag, and RemoveSelected takes them out again. After such
 * changes DirViewChange and ImageViewChange recompute the button states, and DirViewChange also
 * the title. The constructor builds the controls and then loads the settings; the destructor saves
 * them while the controls still exist.
 */
#include "TImageSelector.h"

#include "AddTrailingBackslash.h"
#include "FileDesc.h"
#include "GDirScan.h"
#include "GFileName.h"
#include "GFunctor.h"
#include "GIniFile.h"
#include "GTmpCurDir.h"
#include "GTmpWaitCursor.h"
#include "GcButton.h"
#include "GcFolderBrowser.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TDirTree.h"
#include "TFileListView.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TPageControl.h"
#include "TPopupMenu.h"
#include "TStringList.h"
#include "TTabSheet.h"
#include "clipboard.h"
#include "dropfiles.h"
#include "globalmem.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// ReadSettings and WriteSettings share this section and must use the same key names, otherwise
// saved values are not found again.
const char* const kSection = "ImgSel";

// Texts of the dialog.
constexpr int kCaptionSelect = 50703;
constexpr int kSource = 50704;
constexpr int kFolder = 49869;
constexpr int kSearchPictures = 50705;
constexpr int kFileName = 49362;
constexpr int kSearchIn = 50706;
constexpr int kSubfolders = 50707;
constexpr int kStart = 50051;
constexpr int kStop = 50708;
constexpr int kAdd = 49572;
constexpr int kAddAll = 50709;
constexpr int kSelected = 50710;
constexpr int kRemove = 49464;
constexpr int kRemoveAll = 50711;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;
constexpr int kNoFolder = 50712;
constexpr int kTooMany = 50713;
constexpr int kAvailable = 50714;
constexpr int kCopy = 49654;
constexpr int kSorting = 50715;
constexpr int kDescending = 50722;
constexpr int kAscending = 50723;
constexpr int kSelectFolder = 50724;
// The sort menu's items, criteria 0 to 10.
constexpr int kSortTexts[11] = {49788, 49362, 50717, 49364, 50718, 49445, 50719, 50720, 49318, 50721, 50702};

// The length is passed explicitly, so the copy does not depend on finding a terminating zero and
// keeps embedded ones.
std::string Str(const AnsiString& text)
{
    return std::string(text.c_str(), size_t(text.Length()));
}

// The button gets a parent window but no owning component, so the returned unique_ptr alone
// decides its lifetime. The height is fixed at 25.
std::unique_ptr<GcButton> MakeButton(TWinControl* parent, int left, int top, int width, const GString& text)
{
    auto button = std::make_unique<GcButton>(nullptr);
    button->SetParentWindow(parent);
    button->SetBounds(left, top, width, 25);
    button->SetCaption(text);
    button->Show();
    return button;
}

// The label belongs to the owner component, which deletes it; callers keep only a plain pointer.
TLabel* MakeLabel(TWinControl* parent, TComponent* owner, int left, int top, const AnsiString& text)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(text);
    return label;
}

// Holds the setup common to both lists. Type filter, album use and event handlers differ and are
// set by the constructor, which also turns thumbnails on at its very end.
TFileListView* MakeView(TWinControl* parent, TComponent* owner, int left, int top, int width, int height)
{
    auto* view = new TFileListView(owner);
    view->SetParent(parent);
    view->SetBounds(left, top, width, height);
    for (int kind = TFileListView::ckSize; kind < TFileListView::kColumnKinds; ++kind)
        view->SetColumnVisible(TFileListView::ColumnKind(kind), true);
    // Indexed by ColumnKind, so the order must follow that enumeration. A kind added without an
    // entry here would be zero-initialised and get width 0.
    const int widths[TFileListView::kColumnKinds] = {160, 80, 120, 90, 120, 200};
    for (int kind = 0; kind < TFileListView::kColumnKinds; ++kind)
        view->SetColumnWidthOf(TFileListView::ColumnKind(kind), widths[kind]);
    view->SetDragMode(dmAutomatic);
    view->SetMultiSelect(true);
    view->SetHideSelection(false);
    view->SetReadOnly(true);
    view->SetShowHint(true);
    view->SetViewStyle(vsIcon);
    view->SetThumbWidth(58);
    view->SetThumbHeight(60);
    view->SetThumbBorder(2);
    view->SetShowMedia(false);
    view->SetSortForward(true);
    view->CreateDesc = NewFileDesc;
    view->InitColumns();
    return view;
}

} // namespace

TImageSelector::TImageSelector(TComponent* owner, const AnsiString& initialFolder)
    : DialogSkinForm(owner), m_initialFolder(initialFolder)
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(772);
    SetClientHeight(510);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kCaptionSelect) + "...");

    SourceGroup = new TGroupBox(this);
    SourceGroup->SetParent(this);
    SourceGroup->SetBounds(4, 0, 765, 297);
    SourceGroup->SetCaption(LoadRStr(kSource));
    PageControl = new TPageControl(this);
    PageControl->SetParent(SourceGroup);
    PageControl->SetBounds(8, 16, 289, 273);
    FolderPage = new TTabSheet(this);
    FolderPage->SetPageControl(PageControl);
    FolderPage->SetCaption(LoadRStr(kFolder));
    SearchPage = new TTabSheet(this);
    SearchPage->SetPageControl(PageControl);
    SearchPage->SetCaption(LoadRStr(kSearchPictures));
    PageControl->SetActivePage(FolderPage);
    // Attached after the active page is set, because PageControlChange uses DirView and the
    // buttons, which are not created until further down.
    PageControl->OnChange = [this](TObject* sender) { PageControlChange(sender); };

    DirTree = new TDirTree(this);
    DirTree->SetParent(FolderPage);
    DirTree->SetAlign(alClient);
    DirTree->SetShowLines(false);
    DirTree->SetIndent(19);
    DirTree->SetHideSelection(false);
    DirTree->SetReadOnly(true);
    DirTree->OnDirChange = [this](TObject* sender, const AnsiString& path) { DirTreeChange(sender, path); };
    DirTree->Reset();

    FileNameLabel = MakeLabel(SearchPage, this, 8, 14, LoadRStr(kFileName) + ":");
    PatternBox = new TComboBox(this);
    PatternBox->SetParent(SearchPage);
    PatternBox->SetBounds(8, 32, 161, 21);
    PatternBox->SetDropDownCount(kHistory);
    SearchInLabel = MakeLabel(SearchPage, this, 8, 62, LoadRStr(kSearchIn));
    FolderBox = new TComboBox(this);
    FolderBox->SetParent(SearchPage);
    FolderBox->SetBounds(8, 80, 161, 21);
    FolderBox->SetDropDownCount(kHistory);
    BrowseButton = MakeButton(SearchPage, 170, 80, 21, ">>");
    // MakeButton fixes the height at 25; the second call brings it to 21 to match FolderBox beside
    // it.
    BrowseButton->SetBounds(170, 80, 21, 21);
    BrowseButton->SetOnClick(
        new GFunctor1_void<TImageSelector, GcButton*>(this, &TImageSelector::BrowseClick));
    SubfoldersBox = new TCheckBox(this);
    SubfoldersBox->SetParent(SearchPage);
    SubfoldersBox->SetBounds(8, 108, 180, 17);
    SubfoldersBox->SetCaption(LoadRStr(kSubfolders));
    StartButton = MakeButton(SearchPage, 12, 160, 81, LoadRStrGString(kStart) + "...");
    StartButton->SetOnClick(new GFunctor1_void<TImageSelector, GcButton*>(this, &TImageSelector::StartClick));
    StopButton = MakeButton(SearchPage, 100, 160, 81, LoadRStrGString(kStop));
    StopButton->SetOnClick(new GFunctor1_void<TImageSelector, GcButton*>(this, &TImageSelector::StopClick));
    StopButton->SetEnabled(false);

    DirView = MakeView(SourceGroup, this, 312, 16, 444, 241);
    // The name is functional: ImageView's drag-over handler compares it to decide whether to
    // accept a drag.
    DirView->SetName("DirView");
    DirView->SetTypeFilter(TFileListView::tfPictures | TFileListView::tfHidden);
    DirView->SetItemArrangement(arDefault);
    DirView->OnChange = [this](TObject*, TListItem*, TItemChange) { DirViewChange(); };
    // A double-click does the same as the Add button: it adds the selected pictures and then
    // clears the selection.
    DirView->OnDblClick = [this](TObject*) { AddItems(false, true); };
    DirView->OnSortChange = [this](TObject*) { UpdateSortChecks(); };
    AddButton = MakeButton(SourceGroup, 320, 264, 89, LoadRStrGString(kAdd));
    AddButton->SetOnClick(new GFunctor1_void<TImageSelector, GcButton*>(this, &TImageSelector::AddClick));
    AddAllButton = MakeButton(SourceGroup, 416, 264, 89, LoadRStrGString(kAddAll));
    AddAllButton->SetOnClick(
        new GFunctor1_void<TImageSelector, GcButton*>(this, &TImageSelector::AddAllClick));

    SelectedGroup = new TGroupBox(this);
    SelectedGroup->SetParent(this);
    SelectedGroup->SetBounds(4, 300, 765, 177);
    SelectedGroup->SetCaption(LoadRStr(kSelected));
    ImageView = MakeView(SelectedGroup, this, 8, 16, 750, 121);
    ImageView->SetTypeFilter(TFileListView::tfAll);
    ImageView->SetItemArrangement(arAlignTop);
    // ImageView stays in album mode for good, since its pictures may come from many folders.
    // DirView switches between the modes in PageControlChange.
    ImageView->SetUseAlbum(true);
    ImageView->OnChange = [this](TObject*, TListItem*, TItemChange) { ImageViewChange(); };
    ImageView->OnKeyDown = [this](TObject*, WORD& key, TShiftState)
    {
        if (key == VK_DELETE)
            RemoveSelected();
    };
    ImageView->OnDragOver = [](TObject*, TObject* source, int, int, TDragState, bool& accept)
    {
        const auto* view = dynamic_cast<TFileListView*>(source);
        accept = view && view->GetName() == "DirView";
    };
    // Acts only when the source is this dialog's own DirView. Unlike the Add button, a drop leaves
    // the selection in DirView as it was.
    ImageView->OnDragDrop = [this](TObject*, TObject* source, int, int)
    {
        if (source == DirView)
            AddItems(false, false);
    };
    RemoveButton = MakeButton(SelectedGroup, 8, 144, 89, LoadRStrGString(kRemove));
    RemoveButton->SetOnClick(
        new GFunctor1_void<TImageSelector, GcButton*>(this, &TImageSelector::RemoveClick));
    RemoveAllButton = MakeButton(SelectedGroup, 104, 144, 89, LoadRStrGString(kRemoveAll));
    RemoveAllButton->SetOnClick(
        new GFunctor1_void<TImageSelector, GcButton*>(this, &TImageSelector::RemoveAllClick));
    // Both lists start empty. DirViewChange and ImageViewChange enable these buttons once there is
    // something to act on.
    for (GcButton* b : {AddButton.get(), AddAllButton.get(), RemoveButton.get(), RemoveAllButton.get()})
        b->SetEnabled(false);

    OkButton = MakeButton(this, 328, 482, 73, LoadRStrGString(kOk));
    OkButton->SetOnClick(new GFunctor1_void<TImageSelector, GcButton*>(this, &TImageSelector::OkClick));
    OkButton->SetDefault(true);
    CancelButton = MakeButton(this, 408, 482, 73, LoadRStrGString(kCancel));
    CancelButton->SetOnClick(
        new GFunctor1_void<TImageSelector, GcButton*>(this, &TImageSelector::CancelClick));
    CancelButton->SetCancel(true);
    CancelButton->SetShortCut(27);

    DirViewMenu = new TPopupMenu(this);
    CopyItem = new TMenuItem(DirViewMenu);
    CopyItem->SetCaption(LoadRStr(kCopy));
    CopyItem->OnClick = [this](TObject* sender) { CopyClick(sender); };
    DirViewMenu->GetItems()->Add(CopyItem);
    // A menu item whose caption is a single dash is drawn as a separator line.
    auto Separator = [this](TMenuItem* parent)
    {
        auto* line = new TMenuItem(DirViewMenu);
        line->SetCaption("-");
        parent->Add(line);
    };
    Separator(DirViewMenu->GetItems());
    auto* sorting = new TMenuItem(DirViewMenu);
    sorting->SetCaption(LoadRStr(kSorting));
    DirViewMenu->GetItems()->Add(sorting);
    // The index serves as text index, tag and sort criterion at once. Item 3, for example, shows
    // text 49364 and carries tag 3, so clicking it makes SortClick set GFileSortCriterion(3).
    // Reordering kSortTexts without the enumeration would attach texts to the wrong criteria.
    for (int i = 0; i < 11; ++i)
    {
        SortItems[i] = new TMenuItem(DirViewMenu);
        SortItems[i]->SetCaption(LoadRStr(kSortTexts[i]));
        SortItems[i]->SetRadioItem(true);
        SortItems[i]->SetGroupIndex(1);
        SortItems[i]->SetTag(i);
        SortItems[i]->OnClick = [this](TObject* sender) { SortClick(sender); };
        sorting->Add(SortItems[i]);
    }
    Separator(sorting);
    DescendingItem = new TMenuItem(DirViewMenu);
    DescendingItem->SetCaption(LoadRStr(kDescending));
    AscendingItem = new TMenuItem(DirViewMenu);
    AscendingItem->SetCaption(LoadRStr(kAscending));
    for (TMenuItem* item : {DescendingItem, AscendingItem})
    {
        item->SetRadioItem(true);
        // A separate radio group from the criteria, which use group 1, so checking a direction
        // does not uncheck the current criterion.
        item->SetGroupIndex(2);
        item->OnClick = [this](TObject* sender) { SortClick(sender); };
        sorting->Add(item);
    }
    DirViewMenu->OnPopup = [this](TObject*) { CopyItem->SetVisible(DirView->GetSelCount() > 0); };
    DirView->SetPopupMenu(DirViewMenu);
    // Has to come after the loops above, because it writes to each entry of SortItems and to both
    // direction items.
    UpdateSortChecks();

    // ShowError and ChooseFolder are replaceable callbacks. ShowError is called without a test and
    // must stay set, while an empty ChooseFolder merely makes the browse button do nothing.
    ShowError = [](const GString& text) { ShowErrorBox(text); };
    ChooseFolder = [this](GString& folder)
    {
        GcFolderBrowser browser(GetHandle(), LoadRStrGString(kSelectFolder));
        return browser.Execute(folder);
    };
    OnShow = [this](TObject* sender) { FormShow(sender); };

    ReadSettings();
    // Last, once the settings are in: the views make thumbnails from now on.
    DirView->SetThumbnailView(true);
    ImageView->SetThumbnailView(true);
}

TImageSelector::~TImageSelector()
{
    // Reads the check box and both combo boxes, so it must run before the form destroys its
    // components.
    WriteSettings();
    // No component owns these buttons, so they are released here while the windows they sit in
    // still exist.
    for (auto* b : {&BrowseButton, &StartButton, &StopButton, &AddButton, &AddAllButton, &RemoveButton,
                    &RemoveAllButton, &OkButton, &CancelButton})
        b->reset();
}

void TImageSelector::ReadSettings()
{
    // Without a settings file the controls keep their initial state: empty histories and the check
    // box as created.
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    SubfoldersBox->SetChecked(ini->ReadBool(kSection, "Subfolders", false));
    // The history is stored as one comma text, whose quoting keeps entries with commas or spaces
    // in one piece.
    FolderBox->GetItems()->SetCommaText(ini->ReadString(kSection, "Folderlist", "").GetData());
    PatternBox->GetItems()->SetCommaText(ini->ReadString(kSection, "Filterlist", "").GetData());
}

void TImageSelector::WriteSettings()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    ini->WriteBool(kSection, "Subfolders", SubfoldersBox->GetChecked());
    ini->WriteString(kSection, "Folderlist", FolderBox->GetItems()->GetCommaText().c_str());
    ini->WriteString(kSection, "Filterlist", PatternBox->GetItems()->GetCommaText().c_str());
}

AnsiString TImageSelector::GetFolder() const
{
    return DirTree->GetSelectedPath();
}

void TImageSelector::FormShow(TObject*)
{
    // The starting folder is applied each time the form is shown, not in the constructor, so
    // showing it again returns the tree to that folder.
    DirTree->NavigateTo(m_initialFolder);
    DirTree->SetSelectedPath(m_initialFolder);
}

void TImageSelector::DirTreeChange(TObject*, const AnsiString& path)
{
    // While the search page is active, DirView holds search results, which a change in the tree
    // must not replace. PageControlChange picks up the tree's selection when the user returns.
    if (path.IsEmpty() || PageControl->GetActivePage() != FolderPage)
        return;
    DirView->SetPath(path);
    DirView->Scroll(16, 0);
    DirViewChange();
}

void TImageSelector::PageControlChange(TObject*)
{
    // Returning to the folder page drops the search results and loads the tree's folder again, as
    // changes made there meanwhile were ignored. Going to the search page only switches DirView to
    // album mode.
    if (PageControl->GetActivePage() == FolderPage)
    {
        DirView->SetUseAlbum(false);
        DirView->ClearAll();
        const AnsiString path = DirTree->GetSelectedPath();
        if (!path.IsEmpty())
            DirView->SetPath(path);
    }
    else
        DirView->SetUseAlbum(true);
    DirViewChange();
}

// Search

void TImageSelector::Remember(TComboBox* box, const AnsiString& text, bool ignoreCase)
{
    // Puts a new text at the top of the history and drops the oldest entries beyond kHistory. With
    // ignoreCase, "*.JPG" counts as already present when "*.jpg" is listed; without it, "/Pics"
    // and "/pics" are two entries.
    TStrings* items = box->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
    {
        const AnsiString entry = items->GetStrings(i);
        if (ignoreCase ? strcasecmp(entry.c_str(), text.c_str()) == 0 : entry == text)
            return; // an entry already there keeps its place
    }
    items->Insert(0, text);
    while (items->GetCount() > kHistory)
        items->Delete(items->GetCount() - 1);
}

void TImageSelector::StartClick(GcButton*)
{
    // Guards against a second start while a search is running, which would clear the list and the
    // visited set under it.
    if (m_searching)
        return;
    DirView->ClearAll();
    const AnsiString typedFolder = FolderBox->GetText();
    std::string folder = Str(AddTrailingBackslash(typedFolder));
    if (folder.empty())
        folder = GetCurrentDir().GetData();
    if (!GFileName(folder.c_str()).DirExists())
    {
        ShowError(LoadRStrGString(kNoFolder));
        return;
    }
    const AnsiString typedPattern = PatternBox->GetText();
    std::string pattern = Str(typedPattern);
    if (pattern.empty())
        pattern = "*";
    // Makes the typed text match anywhere in a name: "cat" becomes "cat*" and then "*cat*", and
    // "*.jpg" becomes "*.jpg*". An empty box has already become "*", which both tests leave alone.
    if (pattern.back() != '*')
        pattern += '*';
    if (pattern.front() != '*')
        pattern.insert(pattern.begin(), '*');

    StartButton->SetEnabled(false);
    StopButton->SetEnabled(true);
    // The histories store what the user typed, not the completed pattern or folder, and only after
    // the folder has proved to exist. Empty boxes are not recorded.
    if (!typedPattern.IsEmpty())
        Remember(PatternBox, typedPattern, true);
    if (!typedFolder.IsEmpty())
        Remember(FolderBox, typedFolder, false); // folders are paths: compared exactly

    // A late Stop click may have left m_stopped set, and m_visited still holds the folders of the
    // previous search. Without clearing both, a new search could end early or skip folders it
    // should enter.
    m_searching = true;
    m_stopped = false;
    m_visited.clear();
    {
        // SearchFolder changes the current directory and does not put it back, so this object
        // spans the whole search.
        GTmpCurDir keep(GetCurrentDir());
        DirView->BeginUpdate();
        GTmpWaitCursor wait;
        SearchFolder(folder, pattern, SubfoldersBox->GetChecked());
        // Thumbnails are started once for the finished list, also when the search was stopped or
        // hit the limit, since the result of SearchFolder is not needed here.
        DirView->StartThumbnails();
    }
    // Closes the BeginUpdate above; the two must stay paired on each path through the search.
    DirView->EndUpdate(true);
    m_searching = false;
    StartButton->SetEnabled(true);
    StopButton->SetEnabled(false);
    DirViewChange();
}

void TImageSelector::StopClick(GcButton*)
{
    // SearchFolder checks this flag as well as the click still waiting in the queue. If the click
    // is handled only after the search has ended, the flag stays set until the next StartClick
    // clears it.
    m_stopped = true;
}

// Adds the matching files of one folder and then descends, depth first. A false result means the
// whole search ends and is passed up through all levels; true means carry on, even if this folder
// was skipped. The folder must end with a separator, because names and pattern are appended to it
// directly.
bool TImageSelector::SearchFolder(const std::string& folder, const std::string& pattern, bool subfolders)
{
    // A folder reached again (a link to a folder above) is not searched twice.
    struct stat st
    {
    };
    // Device and inode together identify a folder, since inode numbers are unique only within one
    // file system. stat follows links, so a link to a folder already searched yields the same pair
    // and the insert fails, which prevents endless recursion.
    if (stat(folder.c_str(), &st) != 0 || !m_visited.insert({st.st_dev, st.st_ino}).second)
        return true;
    // A folder that cannot be entered is skipped without a message, and the search goes on with
    // its siblings.
    if (!GFileName(folder.c_str()).SetCurrentDir())
        return true;
    bool stopHere = false;
    for (GDirScan scan(GFileName((folder + pattern).c_str()), true); scan.IsValid(); scan.Next())
    {
        if (scan.IsDirectory())
            continue;
        DirView->AddFileIfShown((folder + scan.GetFileName().GetData()).c_str());
        // Stop takes effect after the folder's last entry; the click stays in the queue.
        if (StopButton->IsClickPending() || m_stopped)
            stopHere = true;
        // Counts the whole album, not just this folder. Returning false here unwinds all levels,
        // so the message appears once.
        if (DirView->GetAlbum().GetCount() >= kMaxFound)
        {
            ShowError(LoadRStrGString(kTooMany));
            return false;
        }
    }
    if (stopHere)
        return false;
    if (!subfolders)
        return true;
    // Needs a second scan with "*", because the file pattern would hide subfolders: with "*cat*" a
    // folder named "holiday" would not be listed. The names are collected first so that the scan
    // is closed before the recursion starts.
    std::vector<std::string> children;
    for (GDirScan scan(GFileName((folder + "*").c_str()), true); scan.IsValid(); scan.Next())
    {
        const std::string name = scan.GetFileName().GetData();
        // Skipping names with a leading dot leaves out "." and ".." and also hidden folders.
        if (scan.IsDirectory() && !name.empty() && name[0] != '.')
            children.push_back(folder + name + "/");
    }
    for (const std::string& child : children)
        if (!SearchFolder(child, pattern, true))
            return false;
    return true;
}

void TImageSelector::BrowseClick(GcButton*)
{
    GString folder;
    // FolderBox changes only if the chooser reports success, so cancelling keeps the typed text.
    if (ChooseFolder && ChooseFolder(folder))
        FolderBox->SetText(folder.GetData());
}

// Moving pictures between the lists

void TImageSelector::AddItems(bool all, bool clearSelection)
{
    // Copies paths, not list items, so DirView keeps its entries and ImageView makes its own.
    // Entries without a descriptor are passed over.
    ImageView->BeginUpdate();
    TListItems* items = DirView->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
    {
        TListItem* item = items->GetItem(i);
        if (!all && !item->GetSelected())
            continue;
        if (const FileDescBase* desc = TFileListView::DescOf(item))
            ImageView->AddFile(desc->GetPath().GetData());
    }
    ImageView->EndUpdate(true);
    // Done in a loop of its own after the copying, since the first loop relies on the selection.
    if (clearSelection)
        for (int i = 0; i < items->GetCount(); ++i)
            items->GetItem(i)->SetSelected(false);
    // Called explicitly so that the buttons of both lists and the title match the new contents and
    // selection.
    ImageViewChange();
    DirViewChange();
}

void TImageSelector::AddClick(GcButton*)
{
    AddItems(false, true);
}

void TImageSelector::AddAllClick(GcButton*)
{
    AddItems(true, true);
}

void TImageSelector::RemoveSelected()
{
    ImageView->BeginUpdate();
    // Runs from the end because removing an item moves the later ones down. With items 1 and 2
    // selected, a forward loop would remove 1, find the old 2 at index 1 and step past it.
    for (int i = ImageView->GetItems()->GetCount() - 1; i >= 0; --i)
    {
        TListItem* item = ImageView->GetItems()->GetItem(i);
        if (item->GetSelected())
            ImageView->RemoveItem(item);
    }
    ImageView->EndUpdate(true);
    ImageViewChange();
}

void TImageSelector::RemoveClick(GcButton*)
{
    RemoveSelected();
}

void TImageSelector::RemoveAllClick(GcButton*)
{
    ImageView->ClearAll();
    ImageViewChange();
}

void TImageSelector::OkClick(GcButton*)
{
    // Only ends the modal loop; the chosen pictures remain in ImageView.
    SetModalResult(mrOk);
}

void TImageSelector::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

// Buttons, title and menu

void TImageSelector::DirViewChange()
{
    // Add needs a selection, while Add All needs only a non-empty list. The title is refreshed
    // too, as it shows either the selected path or the number of pictures.
    const int count = DirView->GetItems()->GetCount();
    const bool selection = count > 0 && DirView->GetSelCount() > 0;
    AddButton->SetEnabled(selection);
    AddAllButton->SetEnabled(count > 0);
    UpdateTitle();
}

void TImageSelector::ImageViewChange()
{
    const int count = ImageView->GetItems()->GetCount();
    RemoveAllButton->SetEnabled(count > 0);
    RemoveButton->SetEnabled(count > 0 && ImageView->GetSelCount() > 0);
}

void TImageSelector::UpdateTitle()
{
    GString title = LoadRStrGString(kCaptionSelect) + "... -- ";
    const FileDescBase* desc = TFileListView::DescOf(DirView->GetSelected());
    if (desc)
        title += desc->GetPath();
    else
    {
        GString available;
        // The text for kAvailable serves as the format string, so each translation must contain
        // exactly one integer placeholder for the count.
        available.Format(LoadRStrGString(kAvailable).GetData(), DirView->GetItems()->GetCount());
        title += available;
    }
    SetCaption(title);
}

void TImageSelector::UpdateSortChecks()
{
    // The checks are derived from DirView's actual state rather than from the clicked item, so
    // they also follow sort changes made in the list itself through OnSortChange.
    const int criterion = int(DirView->GetSortCat());
    for (int i = 0; i < 11; ++i)
        SortItems[i]->SetChecked(i == criterion);
    DescendingItem->SetChecked(DirView->GetSortForward());
    AscendingItem->SetChecked(!DirView->GetSortForward());
}

void TImageSelector::SortClick(TObject* sender)
{
    // The direction items must be tested first. They are TMenuItems too but get no tag, so the
    // last branch would read their default 0 and switch to criterion 0.
    if (sender == DescendingItem)
        DirView->SetSortForward(true);
    else if (sender == AscendingItem)
        DirView->SetSortForward(false);
    else if (auto* item = dynamic_cast<TMenuItem*>(sender))
        DirView->SetSortCat(GFileSortCriterion(item->GetTag()));
    UpdateSortChecks();
}

void TImageSelector::CopyClick(TObject*)
{
    // The file-drop list: the header, every full path with its zero, and one more zero.
    std::string names;
    TListItems* items = DirView->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
    {
        TListItem* item = items->GetItem(i);
        const FileDescBase* desc = TFileListView::DescOf(item);
        if (!item->GetSelected() || !desc)
            continue;
        names.append(desc->GetPath().GetData(), size_t(desc->GetPath().GetLength()));
        names += '\0';
    }
    // With nothing selected the function leaves here, before the clipboard is touched, so its
    // previous contents survive.
    if (names.empty())
        return;
    names += '\0';
    // The clipboard requires movable memory. For "/a/x.jpg" and "/b/y.jpg" names holds 9 + 9 + 1 =
    // 19 bytes, which follow directly after the header.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(DROPFILES) + names.size());
    if (!memory)
        return;
    auto* block = static_cast<unsigned char*>(GlobalLock(memory));
    // Zero initialisation leaves fWide false, which tells receivers that the names are single-byte
    // strings. pFiles is the offset from the start of the block to the first name.
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    std::memcpy(block, &header, sizeof header);
    std::memcpy(block + sizeof header, names.data(), names.size());
    GlobalUnlock(memory);
    // Until SetClipboardData succeeds the block still belongs to this function, so each failure
    // must free it.
    if (!OpenClipboard(GetHandle()))
    {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    // On success the system owns the block, and it must not be freed or written to here any more.
    if (!SetClipboardData(CF_HDROP, memory))
        GlobalFree(memory);
    CloseClipboard();
}
