/*
 * Shows the files of a shell folder or of an album as a sortable list or as thumbnails. Each item
 * carries a FileDescBase made by the CreateDesc callback; texts, icons, sorting and drawing all
 * read from it, and Delete frees it with the item. SetPath goes through ListFolder and
 * FillFromAlbum walks the album, and both insert what passes the type filter, start the thumbnail
 * timer and sort. Settings that change what is listed or how large it is go through Relist, which
 * makes the items anew. CreateDesc therefore has to be set before the first listing.
 */
#include "TFileListView.h"

#include "AddTrailingBackslash.h"
#include "GTmpWaitCursor.h"
#include "RStr.h"
#include "TBitmap.h"
#include "TImageList.h"
#include "TTimer.h"
#include "controls/imagelist.h"
#include "controls/listview.h"
#include "shell/desktopfolder.h"
#include "shell/fileinfo.h"
#include "shell/itemidlist.h"
#include "shell/strret.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// Captions of the columns by kind.
constexpr int kCaptionIds[TFileListView::kColumnKinds] = {49362, 49543, 50700, 50701, 49445, 50702};

// The column kind that shows a criterion; -1 for criteria without a column.
int KindOfCriterion(GFileSortCriterion criterion)
{
    switch (criterion)
    {
    case scrName:
        return TFileListView::ckName;
    case scrFileSize:
        return TFileListView::ckSize;
    case scrType:
        return TFileListView::ckType;
    case scrDate:
        return TFileListView::ckDate;
    case scrMedia:
        return TFileListView::ckMedia;
    case scrDesc:
        return TFileListView::ckDesc;
    default:
        return -1;
    }
}

// The way back from KindOfCriterion, indexed by column kind like kCaptionIds. A new kind needs its
// entry in both tables and its case in KindOfCriterion and in ItemText.
constexpr GFileSortCriterion kCriterionOfKind[TFileListView::kColumnKinds] = {scrName, scrFileSize, scrType,
                                                                              scrDate, scrMedia,    scrDesc};

std::string Str(const AnsiString& text)
{
    return std::string(text.c_str(), size_t(text.Length()));
}

AnsiString Ansi(const GString& text)
{
    return AnsiString(text.GetData(), text.GetLength());
}

// The name of an item in its folder as the shell shows it.
std::string DisplayName(IShellFolder* folder, PCUITEMID_CHILD item, SHGDNF flags)
{
    // The folder chooses the form in which it returns the name. StrRetToBufA copies each form into
    // the buffer and frees what the shell allocated. On failure the name is empty.
    STRRET name{};
    char text[MAX_PATH * 4] = {};
    if (FAILED(folder->GetDisplayNameOf(item, flags, &name)) ||
        FAILED(StrRetToBufA(&name, item, text, sizeof text)))
        return {};
    return text;
}

// What one sort compares by: the callback takes the items and this.
struct SortContext
{
    // Lives on the stack of SortItems for the length of one sort. The second field receives
    // m_sortForward.
    GFileSortCriterion criterion;
    bool descending;
};

bool IsParentEntry(const FileDescBase& desc)
{
    return std::strcmp(desc.GetName().GetData(), "..") == 0;
}

// Items without a description come first. The descriptions put ".." first when it is the one
// asked; the same answer the other way round keeps the order one order whichever item the sort
// asks first.
int CompareDescs(intptr_t a, intptr_t b, intptr_t data)
{
    const auto* context = reinterpret_cast<const SortContext*>(data);
    const FileDescBase* first = TFileListView::DescOf(reinterpret_cast<TListItem*>(a));
    const FileDescBase* second = TFileListView::DescOf(reinterpret_cast<TListItem*>(b));
    // The answers mirror each other: none against one gives -1, one against none gives 1, and two
    // items without descriptions are equal.
    if (!first)
        return second ? -1 : 0;
    if (!second)
        return 1;
    // Decided before the criterion and the direction count: "a.png" against ".." gives 1 in either
    // direction, so the parent entry stays on top.
    if (IsParentEntry(*second))
        return IsParentEntry(*first) ? 0 : 1;
    return first->Compare(*second, context->criterion, context->descending);
}

// The right and bottom edges lie outside the rectangle, hence the -1: for 0 to 10 the lines run on
// 0 and 9. LineTo leaves out its end point, so the top right corner gets the second pen, while the
// bottom left one keeps the first.
void Frame(HDC dc, const RECT& r, HPEN topLeft, HPEN bottomRight)
{
    HGDIOBJ old = SelectObject(dc, topLeft);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, bottomRight);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old);
}

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

} // namespace

// Item lists from the shell and from ILClone come from the shell's allocator, so they have to go
// back through ILFree and not through delete.
void TFileListView::IdListFree::operator()(ITEMIDLIST* list) const
{
    ILFree(list);
}

TFileListView::TFileListView(TComponent* owner)
    : TCustomListView(owner), m_album(std::make_unique<Album>()),
      m_thumbImages(std::make_unique<TImageList>(nullptr)), m_arrowUp(std::make_unique<TBitmap>()),
      m_arrowDown(std::make_unique<TBitmap>())
{
    // The items get no text of their own, as InsertDesc stores nothing but the description.
    // ItemText and ItemImage answer from it on request.
    SetTextsOnRequest(true);
    SetShowColumnHeaders(true);
    SetHideSelection(false);
    SetReadOnly(false);
    // The shell's system lists are shared: the view never destroys them.
    SHFILEINFOA info{};
    auto* large = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA("/", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_LARGEICON));
    auto* small = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA("/", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    m_systemLarge = std::make_unique<TImageList>(nullptr);
    m_systemLarge->SetShareImages(true);
    m_systemLarge->SetHandle(large);
    m_systemSmall = std::make_unique<TImageList>(nullptr);
    m_systemSmall->SetShareImages(true);
    m_systemSmall->SetHandle(small);
    SetLargeImages(m_systemLarge.get());
    SetSmallImages(m_systemSmall.get());
    ApplyThumbnailSize();
    try
    {
        m_arrowUp->LoadFromResourceName(GetModuleHandleA(nullptr), "BMP_LVUP");
        m_arrowDown->LoadFromResourceName(GetModuleHandleA(nullptr), "BMP_LVDOWN");
    }
    catch (...)
    {
        // A module without the arrows shows the sort without them.
    }
    // The view owns the pens and the memory DC; the destructor frees them. Frame uses the pens,
    // and each new description is handed the DC.
    m_blackPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_whitePen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    m_descDC = CreateCompatibleDC(nullptr);
    IShellFolder* desktop = nullptr;
    if (SUCCEEDED(SHGetDesktopFolder(&desktop)))
        m_desktop.reset(desktop);
    OnInfoTip = [](TObject*, TListItem* item, AnsiString& tip)
    {
        // An item without a description leaves the tip as it came.
        if (const FileDescBase* desc = DescOf(item))
            tip = Ansi(desc->GetInfoTip());
    };
}

// The order matters: first the timer stops, so that no tick meets a half-cleared list, then the
// window and the items go, and then what they used.
TFileListView::~TFileListView()
{
    // The items go while this view can still free their descriptions.
    if (m_thumbTimer)
        m_thumbTimer->SetEnabled(false);
    DestroyHandle();
    GetItems()->Clear();
    // The image lists are members and are freed before the base class is destroyed, so the base
    // must not point to them any longer.
    SetLargeImages(nullptr);
    SetSmallImages(nullptr);
    if (m_blackPen)
        DeleteObject(m_blackPen);
    if (m_whitePen)
        DeleteObject(m_whitePen);
    if (m_descDC)
        DeleteDC(m_descDC);
}

// The item's data pointer is its description. Null means an item that has none, and the callers
// have to allow for that.
FileDescBase* TFileListView::DescOf(const TListItem* item)
{
    return item ? static_cast<FileDescBase*>(item->GetData()) : nullptr;
}

void TFileListView::Delete(TListItem* item)
{
    // The base goes first, while the description can still be read. Clearing the pointer
    // afterwards makes DescOf answer null instead of freed memory.
    TCustomListView::Delete(item);
    delete DescOf(item);
    item->SetData(nullptr);
}

// Properties

void TFileListView::SetPath(const AnsiString& value)
{
    if (value.IsEmpty())
        return;
    // Stored before it is parsed, so a path the shell can't resolve at the moment is still the one
    // that Relist tries next.
    m_path = AddTrailingBackslash(value);
    if (!m_desktop)
        return;
    std::u16string wide = win32::utf8::Utf8ToUtf16(Str(m_path));
    ULONG eaten = 0;
    PIDLIST_RELATIVE list = nullptr;
    if (FAILED(m_desktop->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &list, nullptr)) || !list)
        return; // the items stay as they were
    IdListPtr owned(list);
    ListFolder(owned.get());
}

void TFileListView::SetUseAlbum(bool value)
{
    if (value == m_useAlbum)
        return;
    // Has to be set before the calls below, because FillFromAlbum and Relist both look at it.
    m_useAlbum = value;
    if (value)
        FillFromAlbum();
    else
        Relist();
}

void TFileListView::SetThumbnailView(bool value)
{
    if (value == m_thumbnailView)
        return;
    m_thumbnailView = value;
    if (value)
    {
        SetColor(clAppWorkSpace);
        // The spacing goes in before the list and the style, so the icons are laid out once with
        // the right distances.
        ApplyIconSpacing();
        SetLargeImages(m_thumbImages.get());
        SetViewStyle(vsIcon);
    }
    else
    {
        // The view style is left alone: the view stays in icon style with the shell's large icons
        // until the caller sets another one.
        SetLargeImages(m_systemLarge.get());
        SetIconSpacing(0, 0);
        SetColor(clWindow);
    }
    SortItems();
    Arrange(m_arrangement);
}

void TFileListView::SetItemArrangement(TListArrangement value)
{
    if (value == m_arrangement)
        return;
    m_arrangement = value;
    Arrange(m_arrangement);
}

void TFileListView::SetThumbWidth(int value)
{
    if (value == m_thumbWidth || value <= 0)
        return;
    m_thumbWidth = value;
    ApplyThumbnailSize();
    // Listing again replaces the descriptions, so the timer makes their thumbnails in the new
    // size. The same holds for the height.
    Relist();
}

void TFileListView::SetThumbHeight(int value)
{
    if (value == m_thumbHeight || value <= 0)
        return;
    m_thumbHeight = value;
    ApplyThumbnailSize();
    Relist();
}

void TFileListView::SetThumbBorder(int value)
{
    if (value == m_thumbBorder || value < 0)
        return;
    m_thumbBorder = value;
    ApplyThumbnailSize();
    Relist();
}

void TFileListView::SetShowMedia(bool value)
{
    if (value == m_showMedia)
        return;
    m_showMedia = value;
    ApplyThumbnailSize();
    Relist();
}

void TFileListView::ApplyThumbnailSize()
{
    // The slot is the thumbnail with its border on both sides: 96 by 96 with a border of 4 gives
    // 104 by 104, or 104 by 116 when the media line is shown.
    m_thumbImages->SetSize(m_thumbWidth + 2 * m_thumbBorder,
                           m_thumbHeight + 2 * m_thumbBorder + (m_showMedia ? 12 : 0));
    if (!m_thumbnailView)
        return;
    // The control takes the new slot size when the list is given to it again.
    SetLargeImages(nullptr);
    SetLargeImages(m_thumbImages.get());
    ApplyIconSpacing();
}

void TFileListView::ApplyIconSpacing()
{
    // Larger than the slot of ApplyThumbnailSize by a fixed 22 across and 36 down: a slot of 104
    // by 116 gives a spacing of 126 by 152. The two formulas have to change together.
    SetIconSpacing(m_thumbWidth + 2 * m_thumbBorder + 22,
                   m_thumbHeight + 2 * m_thumbBorder + 36 + (m_showMedia ? 12 : 0));
}

void TFileListView::SetTypeFilter(int value)
{
    if (value == m_typeFilter)
        return;
    m_typeFilter = value;
    // Refused files have no item, so a wider filter can bring them back only by listing again.
    Relist();
}

void TFileListView::SetSortCat(GFileSortCriterion value)
{
    if (value == m_sortCat)
        return;
    SetSort(value, m_sortForward);
}

void TFileListView::SetSortForward(bool value)
{
    if (value == m_sortForward)
        return;
    SetSort(m_sortCat, value);
}

// Sets both values with one sort and one event. It does not test for a change; SetSortCat and
// SetSortForward do that before they call it.
void TFileListView::SetSort(GFileSortCriterion criterion, bool forward)
{
    m_sortCat = criterion;
    m_sortForward = forward;
    SortItems();
    UpdateSortArrows();
    if (OnSortChange)
        OnSortChange(this);
}

void TFileListView::SetViewStyle(TViewStyle value)
{
    // Compared before the base call, after which GetViewStyle already answers the new style.
    const bool changed = value != GetViewStyle();
    TCustomListView::SetViewStyle(value);
    if (changed)
        UpdateSortArrows();
}

// Columns

int TFileListView::ColumnKindAt(int position) const
{
    // The position counts down on visible columns only, because && skips the decrement for hidden
    // ones. With name, size and date shown and type hidden, position 2 goes to 1 at name and to 0
    // at size, passes type by and ends at date.
    for (int kind = 0; kind < kColumnKinds; ++kind)
        if (m_visible[size_t(kind)] && position-- == 0)
            return kind;
    return -1;
}

int TFileListView::PositionOf(ColumnKind kind) const
{
    // Counts the visible columns in front of the kind and not the kind itself, so the answer is
    // the same just before it is shown, while it is shown and just before it is hidden.
    int position = 0;
    for (int k = 0; k < kind; ++k)
        position += m_visible[size_t(k)] ? 1 : 0;
    return position;
}

void TFileListView::AddColumnAt(int position, ColumnKind kind)
{
    TListColumn* column = GetColumns()->Insert(position);
    column->SetCaption(LoadRStr(kCaptionIds[kind]));
    column->SetWidth(m_widths[kind]);
    column->SetAlignment(kind == ckSize ? taRightJustify : taLeftJustify);
}

void TFileListView::InitColumns()
{
    GetColumns()->Clear();
    // The name column is part of every layout; SetColumnVisible refuses to change it.
    m_visible[ckName] = true;
    int position = 0;
    for (int kind = 0; kind < kColumnKinds; ++kind)
        if (m_visible[size_t(kind)])
            AddColumnAt(position++, ColumnKind(kind));
    m_columnsBuilt = true;
    UpdateSortArrows();
}

void TFileListView::SetColumnVisible(ColumnKind kind, bool value)
{
    if (kind <= ckName || kind >= kColumnKinds || value == m_visible[kind])
        return;
    // Before InitColumns there is no column to insert or delete. The flag is enough, since
    // InitColumns builds from the flags.
    if (!m_columnsBuilt)
    {
        m_visible[kind] = value;
        return;
    }
    if (value)
    {
        m_visible[kind] = true;
        AddColumnAt(PositionOf(kind), kind);
    }
    else
    {
        // Position and width have to be read while the column still exists.
        const int position = PositionOf(kind);
        // The width the user gave it comes back when the column is shown again.
        m_widths[kind] = GetColumns()->GetItem(position)->GetWidth();
        m_visible[kind] = false;
        GetColumns()->Delete(position);
    }
    // Putting the columns into the window again cleared the arrow.
    UpdateSortArrows();
    Invalidate();
}

void TFileListView::ColClick(TListColumn* column)
{
    TCustomListView::ColClick(column);
    const int kind = ColumnKindAt(column->GetIndex());
    if (kind < 0)
        return;
    const GFileSortCriterion criterion = kCriterionOfKind[kind];
    // A click on the sorted column turns the direction round; a click on another one keeps the
    // direction and changes the criterion.
    SetSort(criterion, criterion == m_sortCat ? !m_sortForward : m_sortForward);
}

void TFileListView::UpdateSortArrows()
{
    // The arrows live in the window's header. Without a window there is nothing to mark, and
    // CreateWnd calls this again.
    if (!HandleAllocated())
        return;
    HWND header = reinterpret_cast<HWND>(SendMessageA(GetHandle(), LVM_GETHEADER, 0, 0));
    if (!header)
        return;
    const int sortKind = KindOfCriterion(m_sortCat);
    const int count = int(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    for (int position = 0; position < count; ++position)
    {
        HDITEMA item{};
        // The format is read first, so that setting it below keeps the column's alignment and its
        // other bits.
        item.mask = HDI_FORMAT;
        if (!SendMessageA(header, HDM_GETITEMA, WPARAM(position), reinterpret_cast<LPARAM>(&item)))
            continue;
        item.mask = HDI_FORMAT | HDI_BITMAP;
        if (ColumnKindAt(position) == sortKind && sortKind >= 0)
        {
            item.fmt |= HDF_BITMAP | HDF_STRING;
            // In a left-aligned column the arrow stands behind the caption. The size column is
            // right-aligned and keeps it in front.
            if ((item.fmt & HDF_JUSTIFYMASK) == HDF_LEFT)
                item.fmt |= HDF_BITMAP_ON_RIGHT;
            item.hbm = m_sortForward ? m_arrowDown->GetHandle() : m_arrowUp->GetHandle();
        }
        else
        {
            item.fmt &= ~(HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
            // A null bitmap sent with HDI_BITMAP takes away the arrow left by an earlier sort.
            item.hbm = nullptr;
        }
        SendMessageA(header, HDM_SETITEMA, WPARAM(position), reinterpret_cast<LPARAM>(&item));
    }
}

void TFileListView::CreateWnd()
{
    TCustomListView::CreateWnd();
    // A newly created window has a new header, which knows nothing of the arrow.
    UpdateSortArrows();
}

void TFileListView::Resize()
{
    TCustomListView::Resize();
    const TSize size(GetWidth(), GetHeight());
    // A call that brings the same size again does not rearrange the icons.
    if (size.cx == m_lastSize.cx && size.cy == m_lastSize.cy)
        return;
    m_lastSize = size;
    Arrange(m_arrangement);
}

// Texts

AnsiString TFileListView::ItemText(TListItem* item, int column)
{
    const FileDescBase* desc = DescOf(item);
    if (!desc)
        return AnsiString();
    // The column number is a position among the visible columns, not a kind, so it has to be
    // translated first.
    switch (ColumnKindAt(column))
    {
    case ckName:
        return Ansi(desc->GetName());
    case ckSize:
        return Ansi(desc->GetSizeText());
    case ckType:
        return Ansi(desc->GetTypeText());
    case ckDate:
        return Ansi(desc->GetDateText());
    case ckMedia:
        return Ansi(desc->GetMediaText());
    case ckDesc:
        return Ansi(desc->GetDescription());
    default:
        return AnsiString();
    }
}

int TFileListView::ItemImage(TListItem* item)
{
    const FileDescBase* desc = DescOf(item);
    return desc ? desc->GetIconIndex() : I_IMAGENONE;
}

// Listing

FileDescBase* TFileListView::MakeDesc(PCUITEMID_CHILD item, PCIDLIST_ABSOLUTE parent, IShellFolder* folder)
{
    // The caller owns the result until InsertDesc takes it. Null means that no factory is set or
    // that it declined.
    if (!CreateDesc)
        return nullptr;
    FileDescBase* desc = CreateDesc(m_descDC, parent, item);
    if (!desc)
        return nullptr;
    // The name is set before ReadInfo runs, so the description has it by then.
    desc->SetName(GString(DisplayName(folder, item, SHGDN_NORMAL).c_str()));
    desc->ReadInfo();
    return desc;
}

bool TFileListView::Passes(const FileDescBase& desc) const
{
    // tfAll skips every test, the hidden one included. Otherwise a file needs the bit for its sort
    // and, when hidden, tfHidden on top: with tfPictures alone a visible picture passes, while a
    // hidden picture, a folder and a text file are refused.
    if (m_typeFilter == tfAll)
        return true;
    if (desc.IsFolder() && !(m_typeFilter & tfFolders))
        return false;
    if (desc.IsPicture() && !(m_typeFilter & tfPictures))
        return false;
    if (!desc.IsFolder() && !desc.IsPicture() && !(m_typeFilter & tfOthers))
        return false;
    if (desc.IsHidden() && !(m_typeFilter & tfHidden))
        return false;
    return true;
}

// Takes over the description in every case: it goes to the new item or is deleted when the filter
// refuses it. After a null answer the caller must not touch it again.
TListItem* TFileListView::InsertDesc(FileDescBase* desc, int index)
{
    if (!desc)
        return nullptr;
    if (!Passes(*desc))
    {
        delete desc;
        return nullptr;
    }
    // An index past the end appends: 10 in a list of 3 items becomes 3.
    TListItem* item = GetItems()->Insert(std::clamp(index, 0, GetItems()->GetCount()));
    item->SetData(desc);
    return item;
}

// Takes over the description like InsertDesc, but asks no filter and leaves the album alone.
TListItem* TFileListView::AppendDescription(FileDescBase* desc)
{
    if (!desc)
        return nullptr;
    TListItem* item = GetItems()->Add();
    item->SetData(desc);
    return item;
}

TListItem* TFileListView::InsertShellItem(PCUITEMID_CHILD item, PCIDLIST_ABSOLUTE parent, int index,
                                          IShellFolder* folder)
{
    return InsertDesc(MakeDesc(item, parent, folder), index);
}

TFileListView::Resolved TFileListView::Resolve(const std::string& path)
{
    Resolved out;
    // Cuts the path at its last slash: "/a/b.png" gives the folder "/a/" and the name "b.png". A
    // path without a slash or with nothing behind it resolves to nothing.
    const size_t slash = path.rfind('/');
    if (!m_desktop || slash == std::string::npos || slash + 1 >= path.size())
        return out;
    const std::string folderPath = path.substr(0, slash + 1);
    std::u16string wide = win32::utf8::Utf8ToUtf16(folderPath);
    ULONG eaten = 0;
    PIDLIST_RELATIVE list = nullptr;
    if (FAILED(m_desktop->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &list, nullptr)) || !list)
        return out;
    IdListPtr folderList(list);
    IShellFolder* bound = nullptr;
    if (FAILED(m_desktop->BindToObject(folderList.get(), nullptr, IID_IShellFolder,
                                       reinterpret_cast<void**>(&bound))) ||
        !bound)
        return out;
    FolderPtr folder(bound);
    std::u16string name = win32::utf8::Utf8ToUtf16(path.substr(slash + 1));
    PIDLIST_RELATIVE child = nullptr;
    if (FAILED(folder->ParseDisplayName(nullptr, nullptr, name.data(), &eaten, &child, nullptr)) || !child)
        return out;
    // Filled once every step has succeeded, so callers need to test the item alone.
    out.item.reset(child);
    out.folderList = std::move(folderList);
    out.folder = std::move(folder);
    return out;
}

TListItem* TFileListView::InsertPath(const std::string& path)
{
    Resolved r = Resolve(path);
    if (!r.item)
        return nullptr;
    // Appended behind the last item; sorting is left to the caller.
    return InsertShellItem(r.item.get(), r.folderList.get(), GetItems()->GetCount(), r.folder.get());
}

void TFileListView::SelectFirst()
{
    if (GetItems()->GetCount() == 0)
        return;
    TListItem* first = GetItems()->GetItem(0);
    SetSelected(first);
    first->SetFocused(true);
    first->MakeVisible(false);
}

void TFileListView::ListFolder(PCIDLIST_ABSOLUTE folder)
{
    GetItems()->BeginUpdate();
    // A copy, because the list passed in belongs to the caller; SetPath frees its own on return.
    m_folderList.reset(folder ? ILClone(folder) : nullptr);
    if (!m_useAlbum)
    {
        if (m_path.IsEmpty())
        {
            GetItems()->Clear();
            // BeginUpdate has to be matched on this early way out too, or the list would stay
            // frozen.
            GetItems()->EndUpdate();
            return;
        }
        FolderPtr bound;
        // An empty item list means the desktop itself, which is already at hand and needs no
        // binding.
        if (folder && !ILIsEmpty(folder))
        {
            IShellFolder* sub = nullptr;
            if (SUCCEEDED(m_desktop->BindToObject(folder, nullptr, IID_IShellFolder,
                                                  reinterpret_cast<void**>(&sub))))
                bound.reset(sub);
        }
        else if (m_desktop)
        {
            // The local pointer releases its folder at the end of the block. The extra reference
            // keeps m_desktop's own one valid.
            m_desktop->AddRef();
            bound.reset(m_desktop.get());
        }
        // When the folder can't be bound, the old items stay in the list.
        if (bound)
        {
            GTmpWaitCursor wait;
            IEnumIDList* rawEnum = nullptr;
            const SHCONTF flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
            GetItems()->Clear();
            if (SUCCEEDED(bound->EnumObjects(nullptr, flags, &rawEnum)) && rawEnum)
            {
                std::unique_ptr<IEnumIDList, ComRelease> items(rawEnum);
                int index = 0;
                PITEMID_CHILD child = nullptr;
                ULONG fetched = 0;
                while (items->Next(1, &child, &fetched) == S_OK && fetched == 1)
                {
                    IdListPtr owned(child);
                    // The index moves on only for items really inserted, so refused files leave no
                    // gap.
                    if (InsertShellItem(owned.get(), folder, index, bound.get()))
                        ++index;
                }
            }
            // This just arms the timer. Its ticks come through the message loop, after the sort
            // below, so thumbnails are made in the order shown.
            StartThumbnails();
            SortItems();
            UpdateSortArrows();
            Arrange(m_arrangement);
        }
    }
    // Takes over the shell's spelling of the path. A folder without a file system path leaves
    // m_path as it is.
    if (!m_path.IsEmpty() && folder)
    {
        char path[MAX_PATH * 4] = {};
        if (SHGetPathFromIDListA(folder, path) && path[0])
            m_path = path;
    }
    SelectFirst();
    GetItems()->EndUpdate();
}

void TFileListView::FillFromAlbum()
{
    if (!m_useAlbum)
        return;
    GetItems()->BeginUpdate();
    {
        GTmpWaitCursor wait;
        GetItems()->Clear();
        // The album is sorted: the files of one folder come together, and their folder is bound once.
        std::string boundPath;
        IdListPtr folderList;
        FolderPtr folder;
        int index = 0;
        for (int i = 0; i < m_album->GetCount(); ++i)
        {
            const GString entry = m_album->GetPath(i);
            const std::string path(entry.GetData(), size_t(entry.GetLength()));
            const size_t slash = path.rfind('/');
            // Entries that can't be split or found are passed over; they get no item but stay in
            // the album.
            if (slash == std::string::npos || slash + 1 >= path.size())
                continue;
            const std::string folderPath = path.substr(0, slash + 1);
            // "/a/1.png", "/a/2.png" and "/b/3.png" bind two folders. The second test matters
            // after a failed binding: boundPath then already equals the folder, and without the
            // test a null folder would be used.
            if (folderPath != boundPath || !folder)
            {
                folder.reset();
                folderList.reset();
                boundPath = folderPath;
                std::u16string wide = win32::utf8::Utf8ToUtf16(folderPath);
                ULONG eaten = 0;
                PIDLIST_RELATIVE list = nullptr;
                if (!m_desktop ||
                    FAILED(
                        m_desktop->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &list, nullptr)) ||
                    !list)
                    continue;
                folderList.reset(list);
                IShellFolder* bound = nullptr;
                if (FAILED(m_desktop->BindToObject(folderList.get(), nullptr, IID_IShellFolder,
                                                   reinterpret_cast<void**>(&bound))) ||
                    !bound)
                    continue;
                folder.reset(bound);
            }
            std::u16string name = win32::utf8::Utf8ToUtf16(path.substr(slash + 1));
            ULONG eaten = 0;
            PIDLIST_RELATIVE child = nullptr;
            if (FAILED(folder->ParseDisplayName(nullptr, nullptr, name.data(), &eaten, &child, nullptr)) ||
                !child)
                continue;
            IdListPtr owned(child);
            if (InsertShellItem(owned.get(), folderList.get(), index, folder.get()))
                ++index;
        }
        StartThumbnails();
        SortItems();
        UpdateSortArrows();
        Arrange(m_arrangement);
    }
    GetItems()->EndUpdate();
}

// Clears the list and makes each item and description anew from the current source, so selections
// and pointers to items don't outlive it.
void TFileListView::Relist()
{
    if (m_useAlbum)
    {
        FillFromAlbum();
        return;
    }
    if (!m_path.IsEmpty())
        SetPath(m_path);
}

// Adding and removing

void TFileListView::BeginUpdate()
{
    // Holds back the album and the list together; each call needs its EndUpdate.
    m_album->BeginUpdate();
    GetItems()->BeginUpdate();
}

void TFileListView::EndUpdate(bool sort)
{
    m_album->EndUpdate();
    GetItems()->EndUpdate();
    // Sorting can be left out by a caller that added its items in the wanted order.
    if (sort)
        SortItems();
    Arrange(m_arrangement);
}

TListItem* TFileListView::AddFile(const AnsiString& path)
{
    const GString key(path.c_str());
    // The file enters the album even when it then gets no item, because the filter refuses it or
    // the shell can't find it. A null answer therefore doesn't mean that it wasn't stored.
    if (m_album->Contains(key) || !m_album->Add(key))
        return nullptr;
    TListItem* item = InsertPath(Str(path));
    StartThumbnails();
    return item;
}

TListItem* TFileListView::AddFileIfShown(const AnsiString& path)
{
    const GString key(path.c_str());
    // The path is tested before the item is made, so an item isn't shown for a path the album
    // can't store.
    if (m_album->Contains(key) || !Album::IsStorablePath(key))
        return nullptr;
    TListItem* item = InsertPath(Str(path));
    // The other way round from AddFile: a file enters the album once it has an item. Thumbnails
    // aren't started here.
    if (item)
        m_album->Add(key);
    return item;
}

bool TFileListView::AddPictureFile(const AnsiString& path)
{
    if (!CreateDesc)
        return false;
    const GString key(path.c_str());
    // False is kept for "not a picture" and for a missing factory. A file already in the album,
    // not found or refused by the filter answers true, though nothing is added.
    if (m_album->Contains(key))
        return true;
    Resolved r = Resolve(Str(path));
    if (!r.item)
        return true;
    FileDescBase* probe = MakeDesc(r.item.get(), r.folderList.get(), r.folder.get());
    if (!probe || !probe->IsPicture())
    {
        delete probe;
        return false;
    }
    // Tested here as well as in InsertDesc, because the album entry below depends on the same
    // answer.
    const bool passes = Passes(*probe) && Album::IsStorablePath(key);
    if (passes)
    {
        InsertDesc(probe, GetItems()->GetCount());
        m_album->Add(key);
    }
    else
        delete probe;
    return true;
}

void TFileListView::RemoveItem(TListItem* item)
{
    if (!item)
        return;
    // The path comes from the description, so the album entry has to go before the item and its
    // description do.
    if (const FileDescBase* desc = DescOf(item))
        m_album->Remove(desc->GetPath());
    item->Delete();
}

// Takes the item out of the view and leaves the album entry, so a fill from the album brings the
// file back.
void TFileListView::DeleteItem(TListItem* item)
{
    if (item)
        item->Delete();
}

void TFileListView::ClearAll()
{
    GetItems()->Clear();
    m_album->Clear();
}

// Sorting and thumbnails

void TFileListView::SortItems()
{
    if (GetItems()->GetCount() < 2)
        return;
    // The callback gets the address of this local, which is good until CustomSort returns.
    SortContext context{m_sortCat, m_sortForward};
    CustomSort(&CompareDescs, reinterpret_cast<intptr_t>(&context));
}

void TFileListView::StartThumbnails()
{
    // Made on first use and owned by the view. It is disabled until its interval and handler are
    // set.
    if (!m_thumbTimer)
    {
        m_thumbTimer = new TTimer(this);
        m_thumbTimer->SetEnabled(false);
        m_thumbTimer->SetInterval(5);
        m_thumbTimer->OnTimer = [this](TObject* sender) { ThumbnailTick(sender); };
    }
    // Starts over at the first item, as positions may have changed since the last run.
    m_nextThumb = 0;
    m_thumbTimer->SetEnabled(true);
}

bool TFileListView::ThumbnailsRunning() const
{
    return m_thumbTimer && m_thumbTimer->GetEnabled();
}

void TFileListView::ThumbnailTick(TObject*)
{
    TListItems* items = GetItems();
    // One tick makes at most one thumbnail and then lets the window handle its messages. Items for
    // which MakeThumbnail answers false are passed within the same tick: three folders and then a
    // picture take one tick.
    while (m_nextThumb < items->GetCount())
    {
        TListItem* item = items->GetItem(m_nextThumb++);
        FileDescBase* desc = DescOf(item);
        if (desc && desc->MakeThumbnail(m_thumbWidth, m_thumbHeight))
        {
            if (HandleAllocated())
            {
                const TRect icon = item->DisplayRect(drIcon);
                // Without erasing, since DrawThumbnailItem fills the whole slot itself; this
                // avoids flicker.
                InvalidateRect(GetHandle(), &icon, FALSE);
                UpdateWindow(GetHandle());
            }
            break;
        }
    }
    // The tick that reaches the end switches the timer off; StartThumbnails switches it on again.
    if (m_nextThumb >= items->GetCount())
        m_thumbTimer->SetEnabled(false);
}

// Drawing

bool TFileListView::CustomDrawItem(TListItem* item, TCustomDrawState state)
{
    const bool defaultDraw = TCustomListView::CustomDrawItem(item, state);
    if (m_thumbnailView && GetViewStyle() == vsIcon)
    {
        DrawThumbnailItem(item, state);
        // False tells the control that the item is already drawn.
        return false;
    }
    const FileDescBase* desc = DescOf(item);
    // In the other styles the control still draws the item itself; the brush just gives pictures
    // their own background.
    if (desc && desc->IsPicture())
        GetCanvas()->GetBrush()->SetColor(TColor(kPictureItemColor));
    return defaultDraw;
}

void TFileListView::DrawThumbnailItem(TListItem* item, TCustomDrawState state)
{
    FileDescBase* desc = DescOf(item);
    HDC dc = GetCanvas()->GetHandle();
    if (!desc || !dc)
        return;
    const TRect icon = item->DisplayRect(drIcon);
    const TRect label = item->DisplayRect(drLabel);
    RECT client{};
    ::GetClientRect(GetHandle(), &client);
    // Items wholly above or below the window are skipped, which saves drawing their thumbnails.
    if (icon.top >= client.bottom || label.bottom <= client.top)
        return;
    // A drop target looks selected, so the user sees where dragged files would land.
    const bool selected = state.Contains(cdsSelected) || item->GetSelected() || item->GetDropTarget();
    const bool viewFocused = GetFocus() == GetHandle();
    // A selection gets the highlight colours while the view has the focus, and the button colours
    // otherwise.
    const bool strong = selected && viewFocused;
    COLORREF labelBack;
    COLORREF labelText;
    if (strong)
    {
        labelBack = GetSysColor(COLOR_HIGHLIGHT);
        labelText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    else if (selected)
    {
        labelBack = GetSysColor(COLOR_BTNFACE);
        labelText = GetSysColor(COLOR_BTNTEXT);
    }
    else
    {
        labelBack = desc->IsPicture() ? kPictureItemColor : RGB(255, 255, 255);
        labelText = GetSysColor(COLOR_BTNTEXT);
    }
    Fill(dc, label, labelBack);
    Fill(dc, icon, strong ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
    Frame(dc, icon, m_whitePen, m_blackPen);
    // While there is no thumbnail to draw, the shell's large icon stands in its place.
    if (!desc->DrawThumbnail(icon.left, icon.top, icon.right, icon.bottom, strong, m_showMedia, dc))
    {
        // These sizes hold if the list can't tell its own.
        int cx = 32, cy = 32;
        HIMAGELIST large = m_systemLarge->GetHandle();
        ImageList_GetIconSize(large, &cx, &cy);
        // Centred in the slot: 104 wide from 0 with an icon of 32 gives (104 - 32) / 2 = 36.
        const int x = icon.left + (icon.right - icon.left - cx) / 2;
        const int y = icon.top + (icon.bottom - icon.top - cy) / 2;
        const bool blend = desc->IsHidden() || strong;
        ImageList_Draw(large, desc->GetIconIndex(), dc, x, y, blend ? ILD_BLEND50 : ILD_NORMAL);
    }
    const std::string name(desc->GetName().GetData(), size_t(desc->GetName().GetLength()));
    RECT text = label;
    // The DC belongs to the control, so mode, colour and font are put back after the text.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, labelText);
    HGDIOBJ oldFont = SelectObject(dc, GetFont()->GetHandle());
    // DT_NOPREFIX shows an "&" in a name as it is. DT_EDITCONTROL leaves out a last line that
    // would be cut in half.
    DrawTextA(dc, name.c_str(), int(name.size()), &text,
              DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    // The focus rectangle takes the place of the frame round the label.
    if (item->GetFocused())
        DrawFocusRect(dc, &label);
    else
        Frame(dc, label, m_whitePen, m_blackPen);
}
