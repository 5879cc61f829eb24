// The description behind one item of a file list: the item's shell identity, the file's
// attributes, size and times, its texts, its thumbnail and how it sorts against another item.
// The list view calls the virtual operations; FileDesc describes a file or folder on disk,
// EditorFileDesc a picture open in the program.
#pragma once
#include "GFileSortCriterion.h"
#include "GString.h"
#include "dib.h"
#include "file.h"
#include "shell/fileinfo.h"
#include "shell/itemidlist.h"
#include "wintypes.h"

#include <cstdint>

struct Thumbnail;

class FileDescBase
{
  public:
    FileDescBase(const FileDescBase&) = delete;
    FileDescBase& operator=(const FileDescBase&) = delete;
    // Frees the thumbnail bitmap and the id lists.
    virtual ~FileDescBase();

    // Reads the item's information once (the list view calls it right after making the item).
    virtual void ReadInfo() {}
    // Makes the thumbnail of at most width x height pixels; true when one was made (or tried) now.
    virtual bool MakeThumbnail(int width, int height);
    // Draws the thumbnail centred in the cell (left, top, right, bottom), framed, with the strip of
    // the picture's size above it when mediaStrip; false when there is no thumbnail to draw.
    virtual bool DrawThumbnail(int left, int top, int right, int bottom, bool selected, bool mediaStrip,
                               HDC dc);
    // The column texts.
    virtual GString GetSizeText() const { return GString(); }
    virtual GString GetTypeText() const { return GString(); }
    virtual GString GetDateText() const { return GString(); }
    virtual GString GetMediaText() const { return GString(); }
    virtual GString GetDescription() const { return GString(); }
    // The lines of the item's info tip, joined by line feeds.
    virtual GString GetInfoTip() const { return GString(); }
    // Negative when this item sorts before the other by the criterion (ascending, or descending
    // when the flag is set). Folders come before files ascending and after them descending; ".."
    // always comes first.
    virtual int Compare(const FileDescBase& other, GFileSortCriterion criterion, bool descending) const;

    // The name the list shows (the shell's display name, set by the list view).
    const GString& GetName() const { return m_name; }
    void SetName(const GString& name) { m_name = name; }
    // The file-system path of the item; empty for an open picture or an item without one.
    const GString& GetPath() const { return m_path; }

    bool IsInfoRead() const { return !m_infoNotRead; }
    bool IsFolder() const { return m_folder; }
    bool IsPicture() const { return m_picture; }
    bool IsJpeg() const { return m_jpeg; }
    // Hidden items are those whose names begin with ".".
    bool IsHidden() const { return (m_attributes & FILE_ATTRIBUTE_HIDDEN) != 0; }
    DWORD GetAttributes() const { return m_attributes; }
    uint64_t GetFileSize() const { return uint64_t(m_sizeHigh) << 32 | m_sizeLow; }
    // The last write time as a file time (100 ns steps since 1601, UTC); 0 when unknown.
    uint64_t GetLastWriteTime() const;
    int GetIconIndex() const { return m_iconIndex; }
    // The item's absolute id list and its id list within its folder; owned by the description.
    PCIDLIST_ABSOLUTE GetFullIdList() const { return m_fullIdList; }
    // Takes the item's new id lists after a rename (owned from then on; the old ones are freed).
    void Rebind(PITEMID_CHILD idList, PIDLIST_ABSOLUTE fullIdList);
    PCUITEMID_CHILD GetIdList() const { return m_idList; }

    // The thumbnail's pixels (rows of the width MakeThumbnail was given, 4 bytes each: blue, green,
    // red, unused, from the top) and its bitmap; none before it was made.
    unsigned char* GetThumbnailPixels() const { return m_pixels; }
    HBITMAP GetThumbnailBitmap() const { return m_bitmap; }
    // The size of the preview inside the thumbnail bitmap.
    int GetThumbnailWidth() const;
    int GetThumbnailHeight() const;
    // The device context the thumbnail bitmap is made on.
    HDC GetDeviceContext() const { return m_dc; }

    // The picture header behind the size columns and the sort by picture values; none for items
    // that have no picture.
    virtual const Thumbnail* GetHeader() const { return nullptr; }

    // "2", "4", "16", "256", "32k", "64k", "16M" by bits per pixel, "?" for any other depth.
    static GString ColorText(int bitsPerPixel);

  protected:
    // The device context on which the thumbnail bitmap is made.
    explicit FileDescBase(HDC dc);

    // Makes an empty top-down 32-bit bitmap of width x height; false when it cannot be made.
    bool CreateThumbnailBitmap(int width, int height);
    void FreeThumbnail();
    // The text of the strip above the thumbnail.
    virtual GString GetStripText() const { return GString(); }
    // The resolution line of the info tip: both resolutions with two decimals, "; " between them.
    static GString ResolutionLine(double horizontal, double vertical);

    DWORD m_attributes = 0;
    FILETIME m_creationTime{};
    FILETIME m_lastAccessTime{};
    FILETIME m_lastWriteTime{};
    DWORD m_sizeHigh = 0;
    DWORD m_sizeLow = 0;
    SHFILEINFOA m_shellInfo{};

    unsigned char* m_pixels = nullptr;
    HBITMAP m_bitmap = nullptr;
    BITMAPINFO m_bitmapInfo{};
    int m_bitmapWidth = 0;
    HDC m_dc = nullptr;

    PIDLIST_ABSOLUTE m_fullIdList = nullptr;
    PITEMID_CHILD m_idList = nullptr;

    GString m_name;
    GString m_path;
    GString m_formatDescription;
    GString m_dateText;
    GString m_sizeText;
    GString m_description;
    int m_iconIndex = 0;

    bool m_infoNotRead = true;
    bool m_picture = false;
    bool m_jpeg = false;
    bool m_folder = false;
};

// Makes the description of a list item: the factory a file list calls for every shell item.
using CreateFileDescFunc = FileDescBase* (*)(HDC dc, PCIDLIST_ABSOLUTE parent, PCUITEMID_CHILD item);
