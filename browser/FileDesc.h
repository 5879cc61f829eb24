// The description of a file or folder on disk, made by a file list for one shell item: what the
// file system, the shell, the picture's header, its EXIF data and the folder's descriptions say
// of it, and its thumbnail decoded on request.
#pragma once
#include "FileDescBase.h"
#include "Thumbnail.h"

class FileDesc : public FileDescBase
{
  public:
    // The id lists are copied: the caller keeps its own. The full id list is the parent's
    // followed by the item's.
    FileDesc(HDC dc, PCIDLIST_ABSOLUTE parent, PCUITEMID_CHILD item);
    ~FileDesc() override;

    void ReadInfo() override;
    bool MakeThumbnail(int width, int height) override;
    GString GetSizeText() const override { return m_sizeText; }
    GString GetTypeText() const override { return GString(m_shellInfo.szTypeName); }
    GString GetDateText() const override { return m_dateText; }
    GString GetMediaText() const override;
    GString GetDescription() const override { return m_description; }
    GString GetInfoTip() const override;
    const Thumbnail* GetHeader() const override { return &m_thumbnail; }

    // The EXIF lines of the info tip, each beginning with a line feed; empty before the thumbnail
    // was made or for a file without EXIF data.
    const GString& GetExifText() const { return m_exifText; }
    const GString& GetFormatDescription() const { return m_formatDescription; }

    // The size text of a file of that many bytes: whole KiB rounded down, at least 1 for a file
    // that is not empty.
    static GString SizeText(uint64_t bytes);
    // The date text of a file time: the user's short date and time without seconds, in local time;
    // empty for 0 or a time that cannot be shown.
    static GString DateText(const FILETIME& time);

  protected:
    GString GetStripText() const override;

  private:
    void ReadExif();

    Thumbnail m_thumbnail;
    GString m_exifText;
    // A preview was tried and could not be decoded: the item shows its icon and is not tried again.
    bool m_previewFailed = false;
};

// The factory that the owners of a file list install: a new FileDesc for the item.
FileDescBase* NewFileDesc(HDC dc, PCIDLIST_ABSOLUTE parent, PCUITEMID_CHILD item);
