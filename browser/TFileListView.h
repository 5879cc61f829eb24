// The one list through which the program shows picture files: the contents of a folder, read
// through the shell's name space, or the paths of its album. Each item carries a file description
// that gives the column texts, the info tip, the thumbnail and the order when sorting; the control
// keeps no texts of its own. In thumbnail mode the view draws every item itself and decodes one
// thumbnail per tick of a 5 ms timer, in the order the items are shown. Columns can be hidden and
// shown again with their widths; a click on a column's header sorts by it, and the header shows
// an arrow for the way of the sort.
#pragma once
#include "Album.h"
#include "FileDescBase.h"
#include "GFileSortCriterion.h"
#include "TCustomListView.h"

#include "shell/shellfolder.h"

#include <array>
#include <memory>

class TBitmap;
class TImageList;
class TTimer;

class TFileListView : public TCustomListView
{
  public:
    // The columns by kind, in the order they stand.
    enum ColumnKind
    {
        ckName = 0,
        ckSize = 1,
        ckType = 2,
        ckDate = 3,
        ckMedia = 4,
        ckDesc = 5,
        kColumnKinds = 6,
    };
    // The kinds of item TypeFilter lets in.
    enum TypeBits
    {
        tfFolders = 1,
        tfPictures = 2,
        tfHidden = 4,
        tfOthers = 8,
        tfAll = 15,
    };

    explicit TFileListView(TComponent* owner);
    ~TFileListView() override;
    AnsiString ClassName() const override { return "TFileListView"; }

    // The folder listed when UseAlbum is false; after a listing the folder's path as the shell
    // gives it. Writing it (not empty) lists the folder, also when it is the same.
    const AnsiString& GetPath() const { return m_path; }
    void SetPath(const AnsiString& value);
    bool GetUseAlbum() const { return m_useAlbum; }
    void SetUseAlbum(bool value);
    bool GetThumbnailView() const { return m_thumbnailView; }
    void SetThumbnailView(bool value);
    TListArrangement GetItemArrangement() const { return m_arrangement; }
    void SetItemArrangement(TListArrangement value);
    int GetThumbWidth() const { return m_thumbWidth; }
    void SetThumbWidth(int value);
    int GetThumbHeight() const { return m_thumbHeight; }
    void SetThumbHeight(int value);
    int GetThumbBorder() const { return m_thumbBorder; }
    void SetThumbBorder(int value);
    bool GetShowMedia() const { return m_showMedia; }
    void SetShowMedia(bool value);
    int GetTypeFilter() const { return m_typeFilter; }
    void SetTypeFilter(int value);
    GFileSortCriterion GetSortCat() const { return m_sortCat; }
    void SetSortCat(GFileSortCriterion value);
    // True sorts descending.
    bool GetSortForward() const { return m_sortForward; }
    void SetSortForward(bool value);

    // Column widths, used when a column is built or shown again.
    int GetColumnWidthOf(ColumnKind kind) const { return m_widths[kind]; }
    void SetColumnWidthOf(ColumnKind kind, int value) { m_widths[kind] = value; }
    int GetCW_Name() const { return m_widths[ckName]; }
    void SetCW_Name(int value) { m_widths[ckName] = value; }
    int GetCW_Size() const { return m_widths[ckSize]; }
    void SetCW_Size(int value) { m_widths[ckSize] = value; }
    int GetCW_Type() const { return m_widths[ckType]; }
    void SetCW_Type(int value) { m_widths[ckType] = value; }
    int GetCW_Date() const { return m_widths[ckDate]; }
    void SetCW_Date(int value) { m_widths[ckDate] = value; }
    int GetCW_Media() const { return m_widths[ckMedia]; }
    void SetCW_Media(int value) { m_widths[ckMedia] = value; }
    int GetCW_Desc() const { return m_widths[ckDesc]; }
    void SetCW_Desc(int value) { m_widths[ckDesc] = value; }

    // Shown columns; the name column is always shown.
    bool GetColumnVisible(ColumnKind kind) const { return m_visible[kind]; }
    void SetColumnVisible(ColumnKind kind, bool value);
    bool GetCVisible_Size() const { return m_visible[ckSize]; }
    void SetCVisible_Size(bool value) { SetColumnVisible(ckSize, value); }
    bool GetCVisible_Type() const { return m_visible[ckType]; }
    void SetCVisible_Type(bool value) { SetColumnVisible(ckType, value); }
    bool GetCVisible_Date() const { return m_visible[ckDate]; }
    void SetCVisible_Date(bool value) { SetColumnVisible(ckDate, value); }
    bool GetCVisible_Media() const { return m_visible[ckMedia]; }
    void SetCVisible_Media(bool value) { SetColumnVisible(ckMedia, value); }
    bool GetCVisible_Desc() const { return m_visible[ckDesc]; }
    void SetCVisible_Desc(bool value) { SetColumnVisible(ckDesc, value); }
    // The kind of the column at a place among the shown ones; -1 past them.
    int ColumnKindAt(int position) const;

    // Builds the columns from the widths and the shown kinds; owners call it once.
    void InitColumns();

    // Bracket a series of AddFile calls; EndUpdate sorts when asked, then arranges.
    void BeginUpdate();
    void EndUpdate(bool sort);
    // Adds a file by its full path; none when the path is in the album already (compared
    // exactly), was filtered out or cannot be found. The album keeps the path in the last two
    // cases; a path that cannot stand in an album is not added at all.
    TListItem* AddFile(const AnsiString& path);
    // Like AddFile, but the album takes the path only when the item was listed, and the
    // thumbnails do not start again.
    TListItem* AddFileIfShown(const AnsiString& path);
    // Adds the file when it is a picture; true also when it is there already or cannot be found,
    // false when it is no picture or no description can be made.
    bool AddPictureFile(const AnsiString& path);
    // Takes the item's path out of the album, then deletes the item.
    void RemoveItem(TListItem* item);
    // Deletes the item only.
    void DeleteItem(TListItem* item);
    // Appends an item for a description made by the caller (an open picture, say), which the item
    // then owns; it is listed whatever TypeFilter says and its path does not enter the album.
    TListItem* AppendDescription(FileDescBase* desc);
    // The device context descriptions of this view make their bitmaps on.
    HDC GetDescDC() const { return m_descDC; }
    // Deletes every item and empties the album.
    void ClearAll();
    // Makes the thumbnails again from the first item on.
    void StartThumbnails();
    bool ThumbnailsRunning() const;
    // Sorts by SortCat and SortForward.
    void SortItems();
    // Shows the arrow on the header of the sorted column.
    void UpdateSortArrows();

    // Lists a folder (absolute item id list), or the album.
    void ListFolder(PCIDLIST_ABSOLUTE folder);
    void FillFromAlbum();

    Album& GetAlbum() { return *m_album; }
    static FileDescBase* DescOf(const TListItem* item);

    using TCustomListView::GetMultiSelect;
    using TCustomListView::GetReadOnly;
    using TCustomListView::SetHideSelection;
    using TCustomListView::SetMultiSelect;
    using TCustomListView::SetReadOnly;
    void SetViewStyle(TViewStyle value) override;

    // Makes the description of each item; while unset nothing is listed.
    CreateFileDescFunc CreateDesc = nullptr;
    // After a change of the sort's criterion or way (by a property or a header click).
    TNotifyEvent OnSortChange;

  protected:
    void CreateWnd() override;
    void Resize() override;
    void Delete(TListItem* item) override;
    void ColClick(TListColumn* column) override;
    bool CustomDrawItem(TListItem* item, TCustomDrawState state) override;
    bool IsCustomDrawnItem() const override { return true; }
    AnsiString ItemText(TListItem* item, int column) override;
    int ItemImage(TListItem* item) override;

  private:
    struct ComRelease
    {
        void operator()(IUnknown* object) const
        {
            if (object)
                object->Release();
        }
    };
    using FolderPtr = std::unique_ptr<IShellFolder, ComRelease>;
    struct IdListFree
    {
        void operator()(ITEMIDLIST* list) const;
    };
    using IdListPtr = std::unique_ptr<ITEMIDLIST, IdListFree>;

    // A file's folder (bound) and its id lists; empty when the path cannot be resolved.
    struct Resolved
    {
        IdListPtr folderList;
        FolderPtr folder;
        IdListPtr item;
    };
    Resolved Resolve(const std::string& path);
    // The description of a shell item, named and read; none without CreateDesc.
    FileDescBase* MakeDesc(PCUITEMID_CHILD item, PCIDLIST_ABSOLUTE parent, IShellFolder* folder);
    // Whether TypeFilter lets the item in.
    bool Passes(const FileDescBase& desc) const;
    // Inserts the item of the description at index, or deletes the description when it is
    // filtered out; the new item or none.
    TListItem* InsertDesc(FileDescBase* desc, int index);
    TListItem* InsertShellItem(PCUITEMID_CHILD item, PCIDLIST_ABSOLUTE parent, int index,
                               IShellFolder* folder);
    TListItem* InsertPath(const std::string& path);
    // The album or the folder again.
    void Relist();
    void ApplyThumbnailSize();
    void ApplyIconSpacing();
    void ThumbnailTick(TObject* sender);
    void SetSort(GFileSortCriterion criterion, bool forward);
    int PositionOf(ColumnKind kind) const;
    void AddColumnAt(int position, ColumnKind kind);
    void DrawThumbnailItem(TListItem* item, TCustomDrawState state);
    void SelectFirst();

    AnsiString m_path;
    bool m_useAlbum = false;
    bool m_thumbnailView = false;
    TListArrangement m_arrangement = arDefault;
    int m_thumbWidth = 84;
    int m_thumbHeight = 68;
    int m_thumbBorder = 4;
    bool m_showMedia = true;
    int m_typeFilter = tfAll;
    GFileSortCriterion m_sortCat = scrNone;
    bool m_sortForward = true;
    std::array<int, kColumnKinds> m_widths{160, 80, 120, 90, 120, 200};
    std::array<bool, kColumnKinds> m_visible{true, true, true, true, true, true};
    bool m_columnsBuilt = false;

    std::unique_ptr<Album> m_album;
    FolderPtr m_desktop;
    IdListPtr m_folderList;
    std::unique_ptr<TImageList> m_systemLarge;
    std::unique_ptr<TImageList> m_systemSmall;
    std::unique_ptr<TImageList> m_thumbImages;
    std::unique_ptr<TBitmap> m_arrowUp;
    std::unique_ptr<TBitmap> m_arrowDown;
    HPEN m_blackPen = nullptr;
    HPEN m_whitePen = nullptr;
    // The device context the descriptions make their thumbnail bitmaps on.
    HDC m_descDC = nullptr;
    TTimer* m_thumbTimer = nullptr;
    int m_nextThumb = 0;
    TSize m_lastSize{-1, -1};
};

// The colour behind the labels of picture items.
inline constexpr COLORREF kPictureItemColor = RGB(200, 247, 247);
