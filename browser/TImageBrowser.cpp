/*
 * Runs the picture browser window: a folder tree and an album tree on two tab pages, a file list
 * beside them, a tool bar, popup menus and a status bar. Which tab page is in front decides
 * whether the list shows a folder or an album, and most commands ask for that first. A choice in a
 * tree goes through its change handler to the list, and from there to the caption, the buttons and
 * the status panels. The list itself holds sort, filter, view and columns; menu ticks and saved
 * settings are read from it. Pictures are opened, printed and shown through optional callbacks of
 * g_browserHost.
 */
#include "TImageBrowser.h"

#include "Album.h"
#include "BrowserHost.h"
#include "ColorVCL.h"
#include "DescriptION.h"
#include "FileDesc.h"
#include "FileDescBase.h"
#include "GFileName.h"
#include "GFunctor.h"
#include "GIniFile.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcToolBar.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "TAlbumTree.h"
#include "TDirTree.h"
#include "TFileListView.h"
#include "TImageList.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TMenuItem.h"
#include "TPageControl.h"
#include "TPanel.h"
#include "TPopupMenu.h"
#include "TSpeedButton.h"
#include "TSplitter.h"
#include "TStatusBar.h"
#include "TStatusPanel.h"
#include "TStatusPanels.h"
#include "TTabSheet.h"
#include "TTreeNode.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <sys/stat.h>

namespace
{

// ReadSettings and WriteSettings must use the same section, or the window forgets its state.
const char* const kSection = "ImageBrowser";

// Texts looked up once for the whole run.
struct Texts
{
    // The last two hold a "%d" that Format replaces by a count; albumsAlbum, albumsFolder,
    // albumsFile and browserFolder are prefixes for a path.
    GString browser, browserFolder, albums, albumsAlbum, albumsFolder, albumsFile, objects, objectsSelected;
};

// The texts are loaded at the first call and kept. They fill the struct by position, so the ids
// must stand in the same order as the fields.
const Texts& CaptionTexts()
{
    // The prefixes end in a blank before the path follows.
    static const Texts texts{LoadRStrGString(51010),       LoadRStrGString(51011) + " ",
                             LoadRStrGString(51012),       LoadRStrGString(51013) + " ",
                             LoadRStrGString(51014) + " ", LoadRStrGString(51015) + " ",
                             LoadRStrGString(51016),       LoadRStrGString(51017)};
    return texts;
}

GString Text(int id)
{
    return LoadRStrGString(id);
}

// Copies by length, not up to the first zero byte.
std::string Str(const AnsiString& text)
{
    return std::string(text.c_str(), size_t(text.Length()));
}

// Tells an album file from a folder by its last four characters, in either case: "trip/a.PLB"
// counts, "plb" is too short. The length test comes first because the pointer would otherwise
// start before the text.
bool EndsWithPlb(const std::string& path)
{
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".plb") == 0;
}

// Asks the file system, so an empty, missing or unreadable path gives false, and a link to a
// folder gives true.
bool IsFolderPath(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The width of the text in the window's own font, as its panels draw it.
int TextWidthIn(HWND window, const GString& text)
{
    // Without a window or text the width is 0, which callers can use as it is.
    if (!window || text.IsEmpty())
        return 0;
    HDC dc = GetDC(window);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
    // WM_GETFONT gives null for a window that was never given a font; the stock font stands in so
    // that something sensible is measured.
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.GetData(), text.GetLength(), &size);
    // The old font goes back before the device context is released, since the selected font
    // belongs to the window.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

// Puts the number in place of "%d" in a loaded text. The text itself is never handed to snprintf
// as a format, so other percent signs in it stay plain characters.
GString Format(const GString& format, int value)
{
    char text[256];
    std::snprintf(text, sizeof text, "%d", value);
    return format.Replace("%d", text);
}

// The skin names and hints of the tool bar's buttons, left to right.
struct ButtonDef
{
    const char* skinName;
    int hint;
};
// The order must agree with the bt indexes: BuildToolBar takes skin and hint by position but
// attaches each action by its bt name, so a swapped entry would show one button's picture on
// another's action.
constexpr ButtonDef kButtons[TImageBrowser::kButtonCount] = {
    {"ParentFolder", 51026}, {"Update", 51027}, {"Search", 50705}, {"Open", 51028},        {"Print", 51029},
    {"SlideShow", 49377},    {"Copy", 51030},   {"Move", 51031},   {"Delete", 51032},      {"Rename", 51007},
    {"View", 51034},         {"Sort", 51063},   {"Filter", 51035}, {"Preferences", 51033},
};

// The sort items' texts by criterion 0 to 10.
constexpr int kSortTexts[11] = {51051, 51052, 50717, 51053, 50718, 49445, 50719, 50720, 51055, 50721, 50702};
// The view items by code: details, list, small, big, thumbnails.
constexpr int kViewTexts[5] = {51050, 51049, 51048, 51047, 51046};
// The column items: size, type, modified, properties, description.
constexpr int kColumnTexts[5] = {51060, 50700, 50701, 49445, 50702};

// A click functor that runs a function.
class ClickCall : public GFunctorBase1_void<GcButton*>
{
  public:
    // Lets a lambda serve where a GcButton expects a functor object; the button passed to Invoke
    // is not forwarded.
    explicit ClickCall(std::function<void()> function) : m_function(std::move(function)) {}
    void Invoke(GcButton*) override
    {
        if (m_function)
            m_function();
    }
    // Functions cannot be compared, so a functor equals only itself.
    bool IsEqual(const GFunctorBase1_void<GcButton*>& other) const override { return &other == this; }

  private:
    std::function<void()> m_function;
};

} // namespace

// The order of the steps matters. The menus attach themselves to the list and the album tree, so
// those are built first; the settings are applied to the list, the folder tree and the sort items,
// so they are read after all four Build steps.
TImageBrowser::TImageBrowser(TComponent* owner) : ResizeSkinForm(owner)
{
    HandleNeeded();
    // Placed by its settings, not centred.
    TCustomForm::SetPosition(poDesigned);
    // The same numbers are the defaults in ReadSettings, so the window has this placement also
    // when there is no settings file.
    SetBounds(183, 228, 755, 541);
    SetCaption(CaptionTexts().browser);

    BuildToolBar();
    BuildTrees();
    BuildFileViewer();
    BuildMenus();

    m_descriptions = std::make_unique<DescriptION>();
    // The object is reached through a static instance pointer while this window owns it; the
    // destructor clears the pointer before it frees the object.
    DescriptION::SetInstance(m_descriptions.get());

    ReadSettings();
    GFileName albums = GetUserDataFolder();
    std::string albumsFolder = std::string(albums.GetData()) + "albums/";
    AlbumTree->SetRoot(albumsFolder.c_str());
    // ReadSettings ticks the sort items but not the filter items, and returns early without a
    // settings file, so the filter ticks are set here in either case.
    CheckFilterItems();

    const TColor barColor = ColorVCL::ToTColor(g_skinColors[kMainTbBgColor]);
    StatusBar->SetColor(barColor);
    ToolBar->SetColor(barColor);
    GetConstraints()->SetMinWidth(640);
    GetConstraints()->SetMinHeight(480);
    OnResize = [this](TObject*) { LayOutToolBar(); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    // Enter and Delete in the list are the browser's before they are the main window's shortcuts.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift)
    {
        // While a label is being edited Enter and Delete belong to the edit box, so both the focus
        // and IsEditing are tested.
        if ((key == 13 || key == 46) && FileViewer->HandleAllocated() &&
            GetFocus() == FileViewer->GetHandle() && !FileViewer->IsEditing())
        {
            FileViewerKeyDown(sender, key, shift);
            // A zero key marks the key as used, so it goes no further.
            key = 0;
        }
    };
    LayOutToolBar();
}

// The album is saved first, because ClearAll empties it. The items go before the DescriptION
// object, and the settings are written while the list and the folder tree still exist to be asked.
TImageBrowser::~TImageBrowser()
{
    // An exception leaving a destructor would end the program, so it stops here.
    try
    {
        SaveAlbum();
    }
    catch (...)
    {
        // An album that cannot be written keeps what it had on disk.
    }
    if (FileViewer)
        FileViewer->ClearAll();
    DescriptION::SetInstance(nullptr);
    m_descriptions.reset();
    WriteSettings();
    // The skinned bar goes while ToolBar, its parent window, still exists.
    SkinToolBar.reset();
}

// Creates an empty panel that only reserves the strip at the top, and a skinned bar that is laid
// over it by LayOutToolBar. The bar gets its buttons and actions first and its parent window last.
void TImageBrowser::BuildToolBar()
{
    ToolBar = new TPanel(this);
    ToolBar->SetParent(this);
    ToolBar->SetAlign(alTop);
    ToolBar->SetHeight(33);
    ToolBar->SetBevelOuter(bvNone);

    SkinSrv* skins = SkinSrv::GetInstance();
    // Without a skin service the buttons are still made, with hints and actions but no pictures.
    GSkin* browserSkin = skins ? skins->GetBrowserSkin() : nullptr;
    GSkin* barSkin = skins ? skins->GetMainTbSkin() : nullptr;
    SkinToolBar = std::make_unique<GcToolBar>(nullptr, barSkin);
    for (int i = 0; i < kButtonCount; ++i)
    {
        auto* button = new GcButton(SkinToolBar.get());
        if (browserSkin)
            button->SetPhases(browserSkin->GetButtonPhases(kButtons[i].skinName));
        button->SetHint(Text(kButtons[i].hint));
        SkinToolBar->Add(button);
        Buttons[i] = button;
    }
    const auto on = [this](int index, std::function<void()> action)
    { Buttons[index]->SetOnClick(new ClickCall(action)); };
    on(btParentFolder, [this] { ParentFolderButtonClick(); });
    on(btUpdate, [this] { UpdateItemClick(); });
    on(btSearch, [this] { SearchButtonClick(); });
    on(btOpen, [this] { OpenItemClick(); });
    on(btPrint, [this] { PrintItemClick(); });
    on(btSlideShow, [this] { SlideshowButtonClick(); });
    on(btCopy, [this] { CopyToItemClick(); });
    on(btMove, [this] { MoveToItemClick(); });
    on(btDelete, [this] { DeleteItemClick(); });
    on(btRename, [this] { RenameItemClick(); });
    // The lambda holds this and reads ViewItem when clicked; the menu item does not exist yet when
    // this line runs. The same goes for SortItem and FilterItem.
    on(btView, [this] { ShowSubmenu(ViewItem, Buttons[btView]); });
    on(btSort, [this] { ShowSubmenu(SortItem, Buttons[btSort]); });
    on(btFilter, [this] { ShowSubmenu(FilterItem, Buttons[btFilter]); });
    on(btPreferences, [this] { PrefsButtonClick(); });
    SkinToolBar->SetParentWindow(ToolBar);
    SkinToolBar->Show();
}

// Builds the left side: the status bar, the two tab pages with a tree on each, and the splitter.
// DirTree lies on TabSheet1 and AlbumTree on TabSheet2, which is what IsAlbumMode relies on.
void TImageBrowser::BuildTrees()
{
    StatusBar = new TStatusBar(this);
    StatusBar->SetParent(this);
    StatusBar->SetAlign(alBottom);
    StatusBar->SetHeight(20);
    // Starting widths only; FileViewerChange fits panels 1 to 4 to their texts.
    const int widths[5] = {256, 50, 50, 50, 50};
    for (int i = 0; i < 5; ++i)
    {
        TStatusPanel* panel = StatusBar->GetPanels()->Add();
        panel->SetWidth(widths[i]);
        // Panel 1 shows an icon beside its text, so StatusBarDrawPanel draws it.
        if (i == 1)
            panel->SetStyle(psOwnerDraw);
    }
    StatusBar->OnDrawPanel = [this](TStatusBar* bar, TStatusPanel* panel, const TRect& rect)
    { StatusBarDrawPanel(bar, panel, rect); };

    TreePage = new TPageControl(this);
    TreePage->SetParent(this);
    TreePage->SetAlign(alLeft);
    TreePage->SetWidth(169);
    TreePage->GetConstraints()->SetMinWidth(130);
    TabSheet1 = new TTabSheet(this);
    TabSheet1->SetPageControl(TreePage);
    TabSheet1->SetCaption(LoadRStr(49869));
    TabSheet2 = new TTabSheet(this);
    TabSheet2->SetPageControl(TreePage);
    TabSheet2->SetCaption(LoadRStr(51012));
    TreePage->SetActivePage(TabSheet1);
    TreePage->OnChange = [this](TObject* sender) { TreePageChange(sender); };

    Panel1 = new TPanel(this);
    Panel1->SetParent(TabSheet2);
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(85);
    Panel1->SetBevelOuter(bvNone);
    // Makes one flat button of the album page. The tops 4, 30 and 56 with a height of 25 leave one
    // pixel between the buttons, and the last ends at 81 within the panel's 85.
    const auto speed = [this](int top, int caption, int hint, std::function<void()> action)
    {
        auto* button = new TSpeedButton(this);
        button->SetParent(Panel1);
        button->SetBounds(4, top, 150, 25);
        button->SetFlat(true);
        button->SetCaption(LoadRStr(caption));
        button->SetHint(LoadRStr(hint));
        button->SetShowHint(true);
        button->OnClick = [action](TObject*) { action(); };
        return button;
    };
    AddImgButton = speed(4, 51020, 51021, [this] { AddImgItemClick(); });
    NewAlbumButton = speed(30, 51022, 51023, [this] { ATNewAlbumItemClick(); });
    NewFolderButton = speed(56, 51024, 51025, [this] { ATNewDirItemClick(); });

    DirTree = new TDirTree(this);
    DirTree->SetParent(TabSheet1);
    DirTree->SetAlign(alClient);
    DirTree->SetDragMode(dmAutomatic);
    DirTree->SetHideSelection(false);
    DirTree->SetIndent(19);
    DirTree->SetReadOnly(true);
    DirTree->SetShowLines(false);
    DirTree->GetConstraints()->SetMinWidth(10);
    DirTree->OnDirChange = [this](TObject* sender, const AnsiString& path)
    { DirTreeDirChange(sender, path); };
    DirTree->OnDragOver = [this](TObject* sender, TObject* source, int x, int y, TDragState state,
                                 bool& accept) { DirTreeDragOver(sender, source, x, y, state, accept); };
    DirTree->OnDragDrop = [this](TObject* sender, TObject* source, int x, int y)
    { DirTreeDragDrop(sender, source, x, y); };
    DirTree->Reset();

    AlbumTree = new TAlbumTree(this);
    AlbumTree->SetParent(TabSheet2);
    AlbumTree->SetAlign(alClient);
    AlbumTree->SetHideSelection(false);
    AlbumTree->SetIndent(19);
    // Album names can be edited in place, and AlbumTreeEdited handles the result; the folder tree
    // is read-only.
    AlbumTree->SetReadOnly(false);
    AlbumTree->SetShowLines(false);
    AlbumTree->OnDirChange = [this](TObject* sender, const AnsiString& path)
    { AlbumTreeDirChange(sender, path); };
    AlbumTree->OnEdited = [this](TObject* sender, TTreeNode* node, AnsiString& text)
    { AlbumTreeEdited(sender, node, text); };

    Splitter1 = new TSplitter(this);
    Splitter1->SetParent(this);
    Splitter1->SetAlign(alLeft);
    // Controls aligned to the same side are placed by their left edge, so the splitter starts just
    // beyond the tree page, at 169 + 1 = 170, to end up on its right.
    Splitter1->SetLeft(TreePage->GetWidth() + 1);
    Splitter1->SetWidth(5);
}

// Sets up the list completely before InitColumns, which builds the columns from the widths and the
// visible kinds given above it.
void TImageBrowser::BuildFileViewer()
{
    FileViewer = new TFileListView(this);
    FileViewer->SetName("FileViewer");
    FileViewer->SetParent(this);
    FileViewer->SetAlign(alClient);
    const int widths[TFileListView::kColumnKinds] = {160, 80, 120, 90, 120, 200};
    for (int kind = 0; kind < TFileListView::kColumnKinds; ++kind)
    {
        FileViewer->SetColumnWidthOf(TFileListView::ColumnKind(kind), widths[kind]);
        FileViewer->SetColumnVisible(TFileListView::ColumnKind(kind), true);
    }
    FileViewer->SetDragMode(dmAutomatic);
    FileViewer->SetHideSelection(false);
    FileViewer->SetMultiSelect(true);
    FileViewer->SetRowSelect(true);
    FileViewer->SetShowHint(true);
    FileViewer->SetViewStyle(vsIcon);
    FileViewer->SetItemArrangement(arDefault);
    FileViewer->SetThumbWidth(90);
    FileViewer->SetThumbHeight(74);
    FileViewer->SetThumbBorder(2);
    // 7 is folders (1), pictures (2) and hidden files (4); other files (8) stay out. It is also
    // the default in ReadSettings.
    FileViewer->SetTypeFilter(7);
    FileViewer->SetSortForward(true);
    // The list shows nothing until it has this function, so it must be set before the first folder
    // is listed.
    FileViewer->CreateDesc = NewFileDesc;
    FileViewer->OnChange = [this](TObject*, TListItem*, TItemChange) { FileViewerChange(); };
    FileViewer->OnDblClick = [this](TObject* sender) { FileViewerDblClick(sender); };
    FileViewer->OnEdited = [this](TObject* sender, TListItem* item, AnsiString& text)
    { FileViewerEdited(sender, item, text); };
    FileViewer->OnDragOver =
        [this](TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)
    { FileViewerDragOver(sender, source, x, y, state, accept); };
    FileViewer->OnDragDrop = [this](TObject* sender, TObject* source, int x, int y)
    { FileViewerDragDrop(sender, source, x, y); };
    FileViewer->OnSortChange = [this](TObject* sender) { FileViewerSortChange(sender); };
    FileViewer->InitColumns();
}

// Builds the list's context menu and the album tree's. The tool bar has no menus of its own:
// ShowSubmenu borrows the View, Sort and Filter branches made here. Items that share a click
// handler are told apart by their tags.
void TImageBrowser::BuildMenus()
{
    ThumbMenu = new TPopupMenu(this);
    ThumbMenu->OnPopup = [this](TObject* sender) { ThumbMenuPopup(sender); };
    TMenuItem* root = ThumbMenu->GetItems();
    // Adds one item under a parent. A null click leaves OnClick unset, as the items that only open
    // a submenu need; the caption "-" makes a separator.
    const auto item = [this](TMenuItem* parent, const GString& caption, std::function<void(TObject*)> click)
    {
        auto* mi = new TMenuItem(this);
        mi->SetCaption(caption.GetData());
        if (click)
            mi->OnClick = [click](TObject* sender) { click(sender); };
        parent->Add(mi);
        return mi;
    };
    const auto separator = [&](TMenuItem* parent) { item(parent, "-", nullptr); };
    OpenItem = item(root, Text(51028), [this](TObject*) { OpenItemClick(); });
    PrintItem = item(root, Text(51029) + "...", [this](TObject*) { PrintItemClick(); });
    SlideshowItem = item(root, Text(49377), [this](TObject*) { SlideshowButtonClick(); });
    InsertInAlbumItem = item(root, Text(51036), [this](TObject*) { InsertInAlbumItemClick(); });
    separator(root);
    ClipboardInsertItem = item(root, Text(51037), [this](TObject*) { ClipboardInsertItemClick(); });
    ClipboardCopyItem = item(root, Text(51038), [this](TObject*) { ClipboardCopyItemClick(); });
    separator(root);
    CopyToItem = item(root, Text(51030), [this](TObject*) { CopyToItemClick(); });
    MoveToItem = item(root, Text(51031), [this](TObject*) { MoveToItemClick(); });
    separator(root);
    DeleteItem = item(root, Text(51032), [this](TObject*) { DeleteItemClick(); });
    RenameItemMI = item(root, Text(51007), [this](TObject*) { RenameItemClick(); });
    BatchrenameItem = item(root, Text(51000) + "...", [this](TObject*) { BatchrenameItemClick(); });
    DescribeItem = item(root, Text(51039), [this](TObject*) { DescribeItemClick(); });
    JPEGTrafoItem = item(root, Text(51040), nullptr);
    for (int i = 0; i < 5; ++i)
    {
        // The captions are five texts with consecutive ids, 51041 to 51045, and the tag carries
        // the same index to the shared handler.
        JPGItems[i] =
            item(JPEGTrafoItem, Text(51041 + i), [this](TObject* sender) { JPG90ItemClick(sender); });
        JPGItems[i]->SetTag(i);
    }
    separator(root);
    UpdateItem = item(root, Text(51027), [this](TObject*) { UpdateItemClick(); });
    separator(root);
    ViewItem = item(root, Text(51034), nullptr);
    // The menu lists thumbnails first, details last.
    for (int code = 4; code >= 0; --code)
    {
        TMenuItem* mi =
            item(ViewItem, Text(kViewTexts[code]), [this](TObject* sender) { ViewThumbsItemClick(sender); });
        // The tag is the code that SetViewStyle takes. The array is indexed by code too, so the
        // reversed order in the menu does not matter to the ticks.
        mi->SetTag(code);
        mi->SetRadioItem(true);
        mi->SetGroupIndex(1);
        ViewItems[code] = mi;
    }
    SortItem = item(root, Text(51063), nullptr);
    for (int i = 0; i < 11; ++i)
    {
        TMenuItem* mi =
            item(SortItem, Text(kSortTexts[i]), [this](TObject* sender) { SortItemClick(sender); });
        // The tag is the criterion's number, which SortItemClick casts back; kSortTexts must keep
        // that order.
        mi->SetTag(i);
        mi->SetRadioItem(true);
        mi->SetGroupIndex(1);
        SortItems[i] = mi;
    }
    separator(SortItem);
    SortDesItem = item(SortItem, Text(50722), [this](TObject* sender) { SortDesItemClick(sender); });
    SortAscItem = item(SortItem, Text(50723), [this](TObject* sender) { SortDesItemClick(sender); });
    SortDesItem->SetRadioItem(true);
    // Criterion and direction are separate radio groups, 1 and 2, in one menu; with a shared
    // group, ticking a direction would clear the criterion.
    SortDesItem->SetGroupIndex(2);
    SortAscItem->SetRadioItem(true);
    SortAscItem->SetGroupIndex(2);
    FilterItem = item(root, Text(51035), nullptr);
    FilterPicsItem = item(FilterItem, Text(51056), [this](TObject* sender) { FilterPicsItemClick(sender); });
    FilterDirsItem = item(FilterItem, Text(49869), [this](TObject* sender) { FilterPicsItemClick(sender); });
    FilterOtherItem = item(FilterItem, Text(51057), [this](TObject* sender) { FilterPicsItemClick(sender); });
    separator(FilterItem);
    FilterHiddenItem =
        item(FilterItem, Text(51058), [this](TObject* sender) { FilterPicsItemClick(sender); });
    // Each tag is one bit of the list's type filter, used directly as a mask by CheckFilterItems
    // and FilterPicsItemClick.
    FilterPicsItem->SetTag(TFileListView::tfPictures);
    FilterDirsItem->SetTag(TFileListView::tfFolders);
    FilterOtherItem->SetTag(TFileListView::tfOthers);
    FilterHiddenItem->SetTag(TFileListView::tfHidden);
    ColumnsItem = item(root, Text(51059), nullptr);
    for (int i = 0; i < 5; ++i)
    {
        ColumnItems[i] = item(ColumnsItem, Text(kColumnTexts[i]),
                              [this](TObject* sender) { ColumnSizeItemClick(sender); });
        // The tags run from ckSize (1) to ckDesc (5); the name column has no item because it is
        // always shown.
        ColumnItems[i]->SetTag(TFileListView::ckSize + i);
    }
    separator(root);
    AddImgItem = item(root, Text(51061), [this](TObject*) { AddImgItemClick(); });
    FileViewer->SetPopupMenu(ThumbMenu);

    AlbumTreePopup = new TPopupMenu(this);
    AlbumTreePopup->OnPopup = [this](TObject* sender) { AlbumTreePopupPopup(sender); };
    TMenuItem* albumRoot = AlbumTreePopup->GetItems();
    ATNewAlbumItem = item(albumRoot, Text(51022), [this](TObject*) { ATNewAlbumItemClick(); });
    ATNewDirItem = item(albumRoot, Text(51024), [this](TObject*) { ATNewDirItemClick(); });
    separator(albumRoot);
    ATDeleteItem = item(albumRoot, Text(51032), [this](TObject*) { ATDeleteItemClick(); });
    ATRenameItem = item(albumRoot, Text(51007), [this](TObject*) { ATRenameItemClick(); });
    AlbumTree->SetPopupMenu(AlbumTreePopup);
}

void TImageBrowser::LayOutToolBar()
{
    // Keeps the bar as wide as its panel and at the panel's height of 33. The width is at least 1,
    // also when the client area has shrunk to nothing.
    if (SkinToolBar && ToolBar)
        SkinToolBar->SetBounds(0, 0, std::max(1, ToolBar->GetClientWidth()), 33);
}

// Applies the saved state to the window, the list and the folder tree. Each key has a default, so
// a missing one does no harm, and without a settings file everything keeps what the Build methods
// set.
void TImageBrowser::ReadSettings()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    const int left = ini->ReadInt(kSection, "FloatXPos", 183);
    const int top = ini->ReadInt(kSection, "FloatYPos", 228);
    const int width = ini->ReadInt(kSection, "FloatDX", 755);
    const int height = ini->ReadInt(kSection, "FloatDY", 541);
    // The normal placement is set before the window may be maximised.
    SetBounds(left, top, width, height);
    SetSkinWindowState(ini->ReadBool(kSection, "InitMax", false) ? StateMaximized : StateNormal);
    // The number comes from a file that may hold anything; it is held to 0 to 10, the range of the
    // sort items, so a stored 14 becomes 10.
    FileViewer->SetSortCat(GFileSortCriterion(std::clamp(ini->ReadInt(kSection, "SortBy", 0), 0, 10)));
    FileViewer->SetSortForward(ini->ReadBool(kSection, "SortFwd", true));
    FileViewer->SetTypeFilter(ini->ReadInt(kSection, "Filter", 7));
    // An unknown code is ignored by SetViewStyle and leaves the view as it is.
    SetViewStyle(ini->ReadInt(kSection, "ViewStyle", 4));
    // One bit for each column after the name, the lowest for size. 31 shows all five; 5 (bits 0
    // and 2) shows size and date only.
    const int columns = ini->ReadInt(kSection, "Columns", 31);
    for (int i = 0; i < 5; ++i)
        FileViewer->SetColumnVisible(TFileListView::ColumnKind(TFileListView::ckSize + i),
                                     (columns >> i) & 1);
    CheckSortItems();
    const GString start = ini->ReadString("RecentFiles", "ImgBrowserDir", "");
    // The folder may have been removed or renamed since the last run; then the tree keeps its own
    // start.
    if (!start.IsEmpty() && IsFolderPath(start.GetData()))
    {
        DirTree->SetDirectory(start.GetData());
        // Makes the selected path equal to the directory, so that FormShow lists this folder
        // directly.
        DirTree->SetSelectedPath(DirTree->GetDirectory());
    }
}

// Writes back what ReadSettings reads, with the same keys. The values come from the controls
// themselves, so this must run before they are destroyed.
void TImageBrowser::WriteSettings()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    // The Float keys keep the last normal placement.
    if (!IsMaximized())
    {
        ini->WriteInt(kSection, "FloatXPos", GetLeft());
        ini->WriteInt(kSection, "FloatYPos", GetTop());
        ini->WriteInt(kSection, "FloatDX", GetWidth());
        ini->WriteInt(kSection, "FloatDY", GetHeight());
    }
    ini->WriteBool(kSection, "InitMax", IsMaximized());
    ini->WriteInt(kSection, "SortBy", int(FileViewer->GetSortCat()));
    ini->WriteBool(kSection, "SortFwd", FileViewer->GetSortForward());
    ini->WriteInt(kSection, "Filter", FileViewer->GetTypeFilter());
    ini->WriteInt(kSection, "ViewStyle", GetViewStyleCode());
    int columns = 0;
    // The reverse of the mask in ReadSettings: with only size (bit 0) and description (bit 4)
    // shown the value is 1 + 16 = 17.
    for (int i = 0; i < 5; ++i)
        if (FileViewer->GetColumnVisible(TFileListView::ColumnKind(TFileListView::ckSize + i)))
            columns |= 1 << i;
    ini->WriteInt(kSection, "Columns", columns);
    ini->WriteString("RecentFiles", "ImgBrowserDir", DirTree->GetSelectedPath().c_str());
}

// The codes are those of the View menu's tags and of the ViewStyle setting: 0 details, 1 list, 2
// small icons, 3 big icons, 4 thumbnails. Thumbnails are a mode of the list beside its view style,
// so the other four switch it off first.
void TImageBrowser::SetViewStyle(int code)
{
    switch (code)
    {
    case 0:
        FileViewer->SetThumbnailView(false);
        FileViewer->SetViewStyle(vsReport);
        break;
    case 1:
        FileViewer->SetThumbnailView(false);
        FileViewer->SetViewStyle(vsList);
        break;
    case 2:
        FileViewer->SetThumbnailView(false);
        FileViewer->SetViewStyle(vsSmallIcon);
        break;
    case 3:
        FileViewer->SetThumbnailView(false);
        FileViewer->SetViewStyle(vsIcon);
        break;
    case 4:
        FileViewer->SetThumbnailView(true);
        break;
    default:
        break;
    }
}

int TImageBrowser::GetViewStyleCode() const
{
    // Thumbnail mode is tested first, since the view style alone does not tell it from big icons.
    if (FileViewer->GetThumbnailView())
        return 4;
    switch (FileViewer->GetViewStyle())
    {
    case vsReport:
        return 0;
    case vsList:
        return 1;
    case vsSmallIcon:
        return 2;
    default:
        return 3;
    }
}

void TImageBrowser::SetCaption(const GString& caption)
{
    // The text goes straight to the default window procedure, so the system's window text changes
    // without passing through the form's own message handling. The base class then keeps the
    // caption for itself.
    if (HandleAllocated())
        DefWindowProcA(GetHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.GetData()));
    ResizeSkinForm::SetCaption(caption);
}

// Moves the folder tree to a folder. An empty path, one that is no folder, or the current
// directory is ignored. The comparison is exact, so the same folder written with a further slash
// counts as a new one.
void TImageBrowser::SetFolder(const GString& folder)
{
    if (folder.IsEmpty() || Str(DirTree->GetDirectory()) == folder.GetData() ||
        !IsFolderPath(folder.GetData()))
        return;
    DirTree->SetDirectory(folder.GetData());
}

// The one test for the mode: nothing else is stored, so the answer changes the moment the page
// does.
bool TImageBrowser::IsAlbumMode() const
{
    return TreePage->GetActivePage() == TabSheet2;
}

TDirTree* TImageBrowser::ActiveTree() const
{
    return IsAlbumMode() ? static_cast<TDirTree*>(AlbumTree) : DirTree;
}

// Collects the selected items that carry a description, so callers may use DescOf on them without
// a test. The pointers hold only until the list is filled again; a caller that changes the folder
// must stop using them.
std::vector<TListItem*> TImageBrowser::SelectedItems() const
{
    std::vector<TListItem*> items;
    for (TListItem* item = FileViewer->GetSelected(); item;
         item = FileViewer->GetNextItem(item, sdAll, TItemStates(isSelected)))
        if (TFileListView::DescOf(item))
            items.push_back(item);
    return items;
}

// True when there is at least one item and each is a picture; folder tells whether a folder is
// among them. A picture and a folder together give false with folder set; no items give false for
// both. The items must come from SelectedItems, as their descriptions are not tested.
bool TImageBrowser::AllPictures(const std::vector<TListItem*>& items, bool& folder) const
{
    bool pictures = !items.empty();
    folder = false;
    for (TListItem* item : items)
    {
        const FileDescBase* desc = TFileListView::DescOf(item);
        if (!desc->IsPicture())
            pictures = false;
        if (desc->IsFolder())
            folder = true;
    }
    return pictures;
}

void TImageBrowser::FormShow(TObject*)
{
    // With equal paths the tree has no change to report, so the handler is called directly to fill
    // the list; otherwise the tree is sent to the selected path.
    if (DirTree->GetSelectedPath() == DirTree->GetDirectory())
        DirTreeDirChange(DirTree, DirTree->GetSelectedPath());
    else
        DirTree->SetDirectory(DirTree->GetSelectedPath());
    UpdateCaption();
}

void TImageBrowser::Activated()
{
    BringToFront();
}

void TImageBrowser::Deactivated() {}

void TImageBrowser::BeforeClose()
{
    // Host callbacks may be unset, so each is tested before it is called, here and in the other
    // methods.
    if (g_browserHost.browserVisibilityChanged)
        g_browserHost.browserVisibilityChanged(false);
}

// Sets the caption from the active tree's selection, and enables the add button and the parent
// button to match. It must follow each change of page or selection.
void TImageBrowser::UpdateCaption()
{
    const Texts& texts = CaptionTexts();
    TDirTree* tree = ActiveTree();
    TTreeNode* node = tree->GetSelected();
    if (IsAlbumMode())
    {
        std::string relative = Str(AlbumTree->GetSelectedPath());
        const std::string root = Str(AlbumTree->GetRoot());
        // Album paths are shown relative to the root: with the root "/u/albums/",
        // "/u/albums/trip/a.plb" becomes "trip/a.plb" and is captioned as an album. The root
        // itself leaves an empty text and gets the plain title.
        if (relative.compare(0, root.size(), root) == 0)
            relative.erase(0, root.size());
        bool addEnabled = false;
        if (!node || relative.empty())
            SetCaption(texts.albums);
        else if (EndsWithPlb(relative))
        {
            SetCaption(texts.albumsAlbum + relative.c_str());
            addEnabled = true;
        }
        else if (TAlbumTree::IsFolderNode(node))
            SetCaption(texts.albumsFolder + relative.c_str());
        else
            SetCaption(texts.albumsFile + relative.c_str());
        // Pictures can be added only to an album file, not to a folder of albums. The button lies
        // on the album page, so folder mode leaves it alone.
        AddImgButton->SetEnabled(addEnabled);
    }
    else
    {
        std::string path = Str(DirTree->GetSelectedPath());
        // Drops closing slashes but keeps a lone one: "/pics/" becomes "/pics", and "/" stays.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (!node || path.empty())
            SetCaption(texts.browser);
        else
            SetCaption(texts.browserFolder + path.c_str());
    }
    bool parent = false;
    // A parent node without a path cannot be listed. ParentFolderButtonClick makes the same test,
    // so the button is enabled just when it would do something.
    if (node && node->GetParent())
        parent = !Str(tree->GetNodePath(node->GetParent())).empty();
    Buttons[btParentFolder]->SetEnabled(parent);
}

void TImageBrowser::ParentFolderButtonClick()
{
    TDirTree* tree = ActiveTree();
    TTreeNode* node = tree->GetSelected();
    if (!node || !node->GetParent())
        return;
    // A label edit still open on the node is cancelled before the selection leaves it.
    node->EndEdit(true);
    const AnsiString parent = tree->GetNodePath(node->GetParent());
    if (parent.IsEmpty())
        return;
    tree->SetSelected(node->GetParent());
    tree->NavigateTo(parent);
    // The change handler is called here by name, so the list is filled whatever the tree itself
    // reports.
    if (tree == AlbumTree)
        AlbumTreeDirChange(AlbumTree, AlbumTree->GetSelectedPath());
    else
        DirTreeDirChange(DirTree, DirTree->GetSelectedPath());
}

// Lists the selected folder. The arguments are not used; the path comes from the tree, which lets
// other methods call this to refresh. In album mode only the caption is brought up to date, so the
// album's items are not replaced.
void TImageBrowser::DirTreeDirChange(TObject*, const AnsiString&)
{
    UpdateCaption();
    if (IsAlbumMode())
        return;
    const AnsiString path = DirTree->GetSelectedPath();
    if (path.IsEmpty())
        return;
    // SetPath lists the folder again even when it is the same one, and UpdateItemClick depends on
    // that.
    FileViewer->SetPath(path);
    // The number of items and the selection are new now, so the status bar and buttons have to
    // follow.
    FileViewerChange();
}

void TImageBrowser::UpdateItemClick()
{
    if (IsAlbumMode())
        AlbumTreeDirChange(AlbumTree, AlbumTree->GetSelectedPath());
    else
        DirTreeDirChange(DirTree, DirTree->GetSelectedPath());
}

void TImageBrowser::OpenItemClick()
{
    OpenSelection();
}

// Opens the selected pictures one by one in list order and skips other files. At the first folder
// it goes into that folder and stops.
void TImageBrowser::OpenSelection()
{
    for (TListItem* item : SelectedItems())
    {
        const FileDescBase* desc = TFileListView::DescOf(item);
        if (desc->IsFolder())
        {
            DirTree->NavigateTo(desc->GetPath().GetData());
            DirTreeDirChange(DirTree, DirTree->GetSelectedPath());
            // Going into the folder fills the list anew, so the remaining item pointers no longer
            // hold and the loop must end.
            return;
        }
        if (!desc->IsPicture())
            continue;
        if (g_browserHost.openFile)
            g_browserHost.openFile(desc->GetPath());
        if (g_browserHost.bringMainToFront)
            g_browserHost.bringMainToFront();
    }
}

void TImageBrowser::FileViewerKeyDown(TObject*, WORD& key, TShiftState)
{
    // 13 is Enter and 46 is Delete. The form's OnKeyDown calls this and clears the key afterwards.
    if (key == 13)
        OpenSelection();
    else if (key == 46)
        DeleteItemClick();
}

void TImageBrowser::FileViewerDblClick(TObject*)
{
    const std::vector<TListItem*> items = SelectedItems();
    if (items.empty())
        return;
    // The first selected item decides: a picture opens the whole selection, a folder is entered,
    // and any other file does nothing.
    const FileDescBase* first = TFileListView::DescOf(items.front());
    if (first->IsPicture())
        OpenSelection();
    else if (first->IsFolder())
    {
        DirTree->NavigateTo(first->GetPath().GetData());
        DirTreeDirChange(DirTree, DirTree->GetSelectedPath());
    }
}

// Brings the status bar and the tool buttons in line with the list. It runs on each change the
// list reports, and is also called after a listing or a change of page.
void TImageBrowser::FileViewerChange()
{
    const Texts& texts = CaptionTexts();
    const int selected = FileViewer->GetSelCount();
    TStatusPanels* panels = StatusBar->GetPanels();
    panels->GetItem(0)->SetText(selected > 0
                                    ? Format(texts.objectsSelected, selected).GetData()
                                    : Format(texts.objects, FileViewer->GetItems()->GetCount()).GetData());
    TListItem* focused = FileViewer->GetItemFocused();
    const FileDescBase* desc = TFileListView::DescOf(focused);
    HWND bar = StatusBar->GetHandle();
    const auto setPanel = [&](int index, const GString& text)
    {
        panels->GetItem(index)->SetText(text.GetData());
        // An empty text gets width 0, so its panel vanishes; otherwise 10 pixels are left as
        // margin.
        panels->GetItem(index)->SetWidth(text.IsEmpty() ? 0 : TextWidthIn(bar, text) + 10);
    };
    // With several items selected the details of one would mislead, so panels 2 to 4 are emptied.
    // With none selected the focused item still shows its own.
    if (desc && selected <= 1)
    {
        const GString size = desc->GetSizeText();
        const GString date = desc->GetDateText();
        // An item without a size, when its size text is empty, shows the date alone without the
        // comma.
        setPanel(2, size.IsEmpty() ? date + " " : size + ",  " + date + " ");
        setPanel(3, desc->GetMediaText());
        setPanel(4, desc->GetDescription());
    }
    else
        for (int i = 2; i < 5; ++i)
        {
            panels->GetItem(i)->SetText("");
            panels->GetItem(i)->SetWidth(0);
        }
    if (desc)
    {
        const GString text = IsAlbumMode() ? desc->GetPath() : desc->GetName();
        // Must measure the same text that StatusBarDrawPanel draws. With a 16 pixel icon and a
        // text 100 wide the panel gets 132; the text starts at 20, ends at 120 and leaves 12 free.
        panels->GetItem(1)->SetWidth(TextWidthIn(bar, text) + GetSystemMetrics(SM_CXSMICON) + 16);
    }
    else
        panels->GetItem(1)->SetWidth(10);
    // Panel 1 gets no text of its own, so a new focused item with an equally long name would not
    // cause a redraw by itself.
    StatusBar->Invalidate();

    const std::vector<TListItem*> items = SelectedItems();
    bool folder = false;
    const bool pictures = AllPictures(items, folder);
    const bool any = !items.empty();
    const bool album = IsAlbumMode();
    // Either pictures only, or exactly one folder, as only one folder can be entered.
    Buttons[btOpen]->SetEnabled(any && (pictures || (items.size() == 1 && folder)));
    Buttons[btPrint]->SetEnabled(any && pictures && bool(g_browserHost.printPictures));
    // Without a selection the slide show stays available; a selection must then be pictures only.
    Buttons[btSlideShow]->SetEnabled((!any || pictures) && bool(g_browserHost.showSlideshow));
    Buttons[btCopy]->SetEnabled(any);
    // Album items are paths to files elsewhere, so moving is offered only for a folder's items.
    Buttons[btMove]->SetEnabled(any && !album);
    Buttons[btDelete]->SetEnabled(any);
    Buttons[btRename]->SetEnabled(any);
}

void TImageBrowser::StatusBarDrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect)
{
    if (panel->GetIndex() != 1)
        return;
    const FileDescBase* desc = TFileListView::DescOf(FileViewer->GetItemFocused());
    if (!desc)
        return;
    TCanvas* canvas = bar->GetCanvas();
    const int iconWidth = GetSystemMetrics(SM_CXSMICON);
    const int iconHeight = GetSystemMetrics(SM_CYSMICON);
    SHFILEINFOA info{};
    // With SHGFI_PIDL the first argument is an id list in place of a path, hence the cast. The
    // image list returned belongs to the system and must not be destroyed.
    const HIMAGELIST icons = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA(reinterpret_cast<LPCSTR>(desc->GetFullIdList()), 0, &info, sizeof info,
                       SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (icons)
        ImageList_Draw(icons, info.iIcon, canvas->GetHandle(), rect.left + 2,
                       rect.top + (rect.Height() - iconHeight) / 2, ILD_TRANSPARENT);
    const GString text = IsAlbumMode() ? desc->GetPath() : desc->GetName();
    // A clear brush draws the letters without a filled box behind them.
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->GetFont()->SetColor(clBlack);
    // Centred by the height of "Ag", not of the text itself, so names with and without descenders
    // stand on the same line.
    canvas->TextOut(rect.left + iconWidth + 4, rect.top + (rect.Height() - canvas->TextHeight("Ag")) / 2,
                    text.GetData());
}

// Switches the list between folder and album. When leaving the album page the album is saved
// before the list turns away from it.
void TImageBrowser::TreePageChange(TObject*)
{
    if (TreePage->GetActivePage() == TabSheet1)
    {
        SaveAlbum();
        FileViewer->SetUseAlbum(false);
    }
    else
    {
        FileViewer->SetUseAlbum(true);
        // At the first visit no album node is selected, so the first one is chosen and its handler
        // called by hand; an existing selection stays.
        if (!AlbumTree->GetSelected() && AlbumTree->GetItems()->GetCount() > 0)
        {
            TTreeNode* first = AlbumTree->GetItems()->GetFirstNode();
            AlbumTree->SetSelected(first);
            AlbumTree->SetSelectedPath(AlbumTree->GetNodePath(first));
            AlbumTreeDirChange(AlbumTree, AlbumTree->GetSelectedPath());
        }
    }
    UpdateCaption();
    FileViewerChange();
}

// Ticks the criterion and the direction the list really has. They are radio items, so ticking one
// clears the others of its group. SortForward true means descending, hence SortDesItem.
void TImageBrowser::CheckSortItems()
{
    const int cat = std::clamp(int(FileViewer->GetSortCat()), 0, 10);
    SortItems[cat]->SetChecked(true);
    (FileViewer->GetSortForward() ? SortDesItem : SortAscItem)->SetChecked(true);
}

void TImageBrowser::CheckFilterItems()
{
    const int filter = FileViewer->GetTypeFilter();
    // With the filter at 7 the items tagged 2, 1 and 4 are ticked and the one for other files,
    // tagged 8, is not.
    for (TMenuItem* mi : {FilterPicsItem, FilterDirsItem, FilterOtherItem, FilterHiddenItem})
        mi->SetChecked((filter & mi->GetTag()) != 0);
}

// Sets visibility, enabling and ticks of the whole context menu from the selection, the mode and
// the list. Nothing is remembered between openings, so changes made elsewhere show the next time.
// ShowSubmenu calls it as well.
void TImageBrowser::ThumbMenuPopup(TObject*)
{
    const std::vector<TListItem*> items = SelectedItems();
    bool folder = false;
    const bool pictures = AllPictures(items, folder);
    // Starts false for an empty selection; a single item that is no JPEG is enough to disable the
    // transformations.
    bool jpeg = !items.empty();
    for (TListItem* item : items)
        if (!TFileListView::DescOf(item)->IsJpeg())
            jpeg = false;
    const bool album = IsAlbumMode();
    const bool albumOpen = album && EndsWithPlb(Str(AlbumTree->GetSelectedPath()));
    const size_t n = items.size();
    const bool one = n == 1;
    const bool any = n > 0;

    OpenItem->SetVisible(any);
    OpenItem->SetEnabled(pictures || (one && folder));
    PrintItem->SetVisible(any);
    PrintItem->SetEnabled(pictures && bool(g_browserHost.printPictures));
    SlideshowItem->SetVisible(true);
    SlideshowItem->SetEnabled((!any || pictures) && bool(g_browserHost.showSlideshow));
    InsertInAlbumItem->SetVisible(any && !album);
    // The album tree keeps its selection while the folder page is in front, and that album is the
    // target, so it must be an album file.
    InsertInAlbumItem->SetEnabled(pictures && EndsWithPlb(Str(AlbumTree->GetSelectedPath())));
    CopyToItem->SetVisible(any);
    DeleteItem->SetVisible(any);
    MoveToItem->SetVisible(any);
    MoveToItem->SetEnabled(!album);
    RenameItemMI->SetVisible(any);
    RenameItemMI->SetEnabled(one);
    BatchrenameItem->SetVisible(any);
    BatchrenameItem->SetEnabled(n > 1);
    DescribeItem->SetVisible(any);
    DescribeItem->SetEnabled(one);
    JPEGTrafoItem->SetVisible(any);
    JPEGTrafoItem->SetEnabled(jpeg);
    ClipboardCopyItem->SetEnabled(any);
    const bool fileList = IsClipboardFormatAvailable(CF_HDROP) != FALSE;
    // Files on the clipboard need one clear target: the listed folder or open album when nothing
    // is selected, or the one selected folder. With several items there is none.
    if (!any)
        ClipboardInsertItem->SetEnabled(fileList && (!album || albumOpen));
    else if (one)
        ClipboardInsertItem->SetEnabled(fileList && folder);
    else
        ClipboardInsertItem->SetEnabled(false);
    AddImgItem->SetVisible(albumOpen);

    const int code = GetViewStyleCode();
    for (int i = 0; i < 5; ++i)
        ViewItems[i]->SetChecked(i == code);
    for (int i = 0; i < 5; ++i)
        ColumnItems[i]->SetChecked(
            FileViewer->GetColumnVisible(TFileListView::ColumnKind(TFileListView::ckSize + i)));
    CheckSortItems();
    CheckFilterItems();
}

// Shows a branch of the context menu under a tool button. The ticks are set first by hand, because
// the temporary popup has no OnPopup of its own.
void TImageBrowser::ShowSubmenu(TMenuItem* submenu, GcButton* button)
{
    ThumbMenuPopup(ThumbMenu);
    // The submenu's items go into a popup of their own for the time it shows.
    TPopupMenu popup(nullptr);
    std::vector<TMenuItem*> moved;
    while (submenu->GetCount() > 0)
    {
        // Taking the first item until none is left, and appending each, keeps the order in both
        // directions.
        TMenuItem* mi = submenu->GetItem(0);
        submenu->Remove(mi);
        popup.GetItems()->Add(mi);
        moved.push_back(mi);
    }
    const GPoint at = button->ClientToScreen(GPoint(0, button->GetHeight()));
    popup.Popup(at.x, at.y);
    // The items must be back in the submenu before the local popup is destroyed; otherwise the
    // context menu would have lost them.
    for (TMenuItem* mi : moved)
    {
        popup.GetItems()->Remove(mi);
        submenu->Add(mi);
    }
}

void TImageBrowser::ViewThumbsItemClick(TObject* sender)
{
    auto* mi = dynamic_cast<TMenuItem*>(sender);
    if (!mi)
        return;
    SetViewStyle(int(mi->GetTag()));
    mi->SetChecked(true);
}

void TImageBrowser::SortItemClick(TObject* sender)
{
    auto* mi = dynamic_cast<TMenuItem*>(sender);
    if (!mi)
        return;
    mi->SetChecked(true);
    // The list then raises OnSortChange, which brings the ticks up to date through CheckSortItems.
    FileViewer->SetSortCat(GFileSortCriterion(std::clamp(int(mi->GetTag()), 0, 10)));
}

// Serves both direction items: the descending one sets SortForward to true, the ascending one to
// false.
void TImageBrowser::SortDesItemClick(TObject* sender)
{
    auto* mi = dynamic_cast<TMenuItem*>(sender);
    if (!mi)
        return;
    mi->SetChecked(true);
    FileViewer->SetSortForward(mi == SortDesItem);
}

void TImageBrowser::FileViewerSortChange(TObject*)
{
    CheckSortItems();
}

void TImageBrowser::FilterPicsItemClick(TObject* sender)
{
    auto* mi = dynamic_cast<TMenuItem*>(sender);
    if (!mi)
        return;
    // The item is switched first and its new state then sets or clears its bit. From 7, unticking
    // hidden files gives 7 without 4 = 3; ticking other files then gives 3 + 8 = 11.
    mi->SetChecked(!mi->GetChecked());
    int filter = FileViewer->GetTypeFilter();
    if (mi->GetChecked())
        filter |= int(mi->GetTag());
    else
        filter &= ~int(mi->GetTag());
    FileViewer->SetTypeFilter(filter);
}

void TImageBrowser::ColumnSizeItemClick(TObject* sender)
{
    auto* mi = dynamic_cast<TMenuItem*>(sender);
    if (!mi)
        return;
    mi->SetChecked(!mi->GetChecked());
    // The tag is the column kind itself, 1 to 5, so no table is needed between menu and list.
    FileViewer->SetColumnVisible(TFileListView::ColumnKind(mi->GetTag()), mi->GetChecked());
}

void TImageBrowser::PrefsButtonClick()
{
    if (g_browserHost.showPreferences)
        g_browserHost.showPreferences(true);
}
