/*
 * Describes one entry of a shell folder. ReadInfo turns the item id list into a path and collects
 * the attributes, the image header and the stored description; MakeThumbnail then decodes the
 * preview and reads the EXIF lines, and the text methods put together what these two have left in
 * the members. ReadInfo has to come first, since MakeThumbnail does nothing until an image header
 * was recognised. Calling ReadInfo again drops the thumbnail and the EXIF text, so MakeThumbnail
 * must follow it anew.
 */
#include "FileDesc.h"

#include "Core.h"
#include "DescriptION.h"
#include "EStreamError.h"
#include "ExifTags.h"
#include "GEx.h"
#include "GFileName.h"
#include "GFileStream.h"
#include "GPoint.h"
#include "JPX.h"
#include "LoaderSrv.h"
#include "MonitorGammaTable.h"
#include "RStr.h"
#include "file.h"
#include "shell/namespacepath.h"
#include "wintime.h"

#include <string>

namespace
{

constexpr int kSizeKB = 50540; // "%d KB"
constexpr int kDpi = 50371;    // "dpi"
constexpr GImageFormat kJpegFormat = 5;

// The tags the info tip shows, in the order of their numbers; the first three only when they
// hold a text.
struct ExifLine
{
    unsigned short tag;
    // Set for 270, 315 and 33432: these give no line when their value is empty, while the others
    // then show their name alone.
    bool onlyWhenSet;
};
constexpr ExifLine kExifLines[] = {
    {270, true},    {271, false},   {272, false},   {305, false},   {306, false},
    {315, true},    {33432, true},  {33434, false}, {33437, false}, {34855, false},
    {37380, false}, {37383, false}, {37385, false}, {37386, false},
};

const ExifLine* FindExifLine(unsigned short tag)
{
    for (const ExifLine& line : kExifLines)
        if (line.tag == tag)
            return &line;
    return nullptr;
}

} // namespace

FileDesc::FileDesc(HDC dc, PCIDLIST_ABSOLUTE parent, PCUITEMID_CHILD item) : FileDescBase(dc)
{
    // The clone and the combined list are copies of their own, so the caller may free its lists
    // after the construction.
    if (item)
        m_idList = static_cast<PITEMID_CHILD>(ILClone(item));
    m_fullIdList = ILCombine(parent, item);
}

FileDesc::~FileDesc() = default;

FileDescBase* NewFileDesc(HDC dc, PCIDLIST_ABSOLUTE parent, PCUITEMID_CHILD item)
{
    return new FileDesc(dc, parent, item);
}

GString FileDesc::SizeText(uint64_t bytes)
{
    // Rounds down, but never to 0 for a file with content: 0 bytes give 0, 1 to 1023 give 1, 1536
    // gives 1 and 2048 gives 2.
    const uint64_t kib = bytes == 0 ? 0 : (bytes < 1024 ? 1 : bytes / 1024);
    // The count is put in as text: files of 2 TiB and more do not fit the format's int.
    return LoadRStrGString(kSizeKB).Replace("%d", std::to_string(kib).c_str());
}

GString FileDesc::DateText(const FILETIME& time)
{
    // ReadInfo leaves a zero time when the attributes could not be read; converted, it would show
    // as a date around 1601.
    if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0)
        return GString();
    FILETIME local;
    SYSTEMTIME calendar;
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &calendar))
        return GString();
    char date[128];
    char clock[128];
    if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &calendar, nullptr, date, sizeof date) == 0 ||
        GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &calendar, nullptr, clock, sizeof clock) == 0)
        return GString();
    GString text(date);
    text += " ";
    text += clock;
    return text;
}

// Resets everything first, so that a step that fails leaves empty values and not those of an
// earlier reading.
void FileDesc::ReadInfo()
{
    m_attributes = 0;
    m_creationTime = m_lastAccessTime = m_lastWriteTime = FILETIME{};
    m_sizeHigh = m_sizeLow = 0;
    m_dateText.Clear();
    m_formatDescription.Clear();
    m_description.Clear();
    m_folder = m_picture = m_jpeg = false;
    m_path.Clear();
    // A thumbnail made before belongs to what the file was then.
    FreeThumbnail();
    m_previewFailed = false;
    m_thumbnail.Clear();
    m_exifText.Clear();

    m_shellInfo = SHFILEINFOA{};
    // SHGFI_PIDL makes the function take its first argument as an id list, hence the cast to a
    // string pointer.
    if (m_fullIdList)
        SHGetFileInfoA(reinterpret_cast<LPCSTR>(m_fullIdList), 0, &m_shellInfo, sizeof m_shellInfo,
                       SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_DISPLAYNAME | SHGFI_TYPENAME);
    m_iconIndex = m_shellInfo.iIcon;

    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (m_fullIdList)
        if (const std::optional<std::string> path = win32::shell::ResolvePath("", m_fullIdList))
        {
            m_path = path->c_str();
            // On failure the zeroed data gives an empty date, a size of 0 and no folder flag.
            if (!GetFileAttributesExA(path->c_str(), GetFileExInfoStandard, &data))
                data = WIN32_FILE_ATTRIBUTE_DATA{};
        }

    m_dateText = DateText(data.ftLastWriteTime);
    m_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined. A high part of 1
    // and a low part of 0 make 4294967296 bytes.
    const uint64_t size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    m_sizeText = m_folder ? GString() : SizeText(size);
    m_attributes = data.dwFileAttributes;
    m_sizeHigh = data.nFileSizeHigh;
    m_sizeLow = data.nFileSizeLow;
    m_creationTime = data.ftCreationTime;
    m_lastAccessTime = data.ftLastAccessTime;
    m_lastWriteTime = data.ftLastWriteTime;

    LoaderService* loader = Core::GetLoaderSrv();
    if (!m_folder && loader && !m_path.IsEmpty())
    {
        // Reads the header only: no preview is asked for, so there is neither a box nor a pixel
        // buffer.
        if (loader->ReadImageInfo(GFileName(m_path), m_thumbnail, false, GPoint(), nullptr))
        {
            if (const auto* service = dynamic_cast<LoaderSrv*>(loader))
                m_formatDescription = service->GetFormatDescription(m_thumbnail.format);
            m_picture = true;
            m_jpeg = m_thumbnail.format == kJpegFormat;
        }
    }

    // There may be no store, and then the description stays empty. The lookup makes the file's
    // folder the store's loaded one.
    if (DescriptION* store = DescriptION::GetInstance(); store && !m_path.IsEmpty())
    {
        try
        {
            m_description = store->GetDescription(m_path);
        }
        catch (const EStreamError&)
        {
            // An unreadable "descript.ion" costs the folder its descriptions, not its listing.
        }
    }
    m_infoNotRead = false;
}

// True means that an attempt was made, even if no preview came of it; false means there was
// nothing to do. m_previewFailed keeps a picture that cannot be decoded from being tried again
// until the next ReadInfo.
bool FileDesc::MakeThumbnail(int width, int height)
{
    if (!m_picture || m_thumbnail.width == 0 || m_bitmap || m_previewFailed)
        return false;
    LoaderService* loader = Core::GetLoaderSrv();
    if (!loader || !CreateThumbnailBitmap(width, height))
        return false;

    const GFileName path(m_path);
    const GPoint box(width, height);
    // The header as it was read: a preview that cannot be decoded must not cost the item its size
    // and media texts.
    const Thumbnail header = m_thumbnail;
    bool made = false;
    if (auto* service = dynamic_cast<LoaderSrv*>(loader))
    {
        const JPX jpx(path, *service);
        if (jpx.HasInfo() && service->ReadImageInfo(path, m_thumbnail, false, GPoint(), nullptr))
            made = jpx.ApplyToThumbnail(box, m_pixels, m_thumbnail);
    }
    // The loader's own preview is asked for only when the JPX gave none.
    if (!made)
        made = loader->ReadImageInfo(path, m_thumbnail, true, box, m_pixels);
    // The preview must lie within the box: the loops below step through m_pixels by its width and
    // height and would otherwise leave the bitmap's rows.
    if (!made || m_thumbnail.previewWidth <= 0 || m_thumbnail.previewHeight <= 0 ||
        m_thumbnail.previewWidth > width || m_thumbnail.previewHeight > height)
    {
        m_thumbnail = header;
        m_thumbnail.previewWidth = m_thumbnail.previewHeight = 0;
        m_previewFailed = true;
        FreeThumbnail();
        // The EXIF lines do not depend on the preview, so they are read in this case too.
        ReadExif();
        return true;
    }

    // Shown through the monitor's gamma curves, each channel through its own.
    const unsigned char* red = MonitorGammaTable.data();
    // The table holds three runs of 256 entries: red from 0, green from 256, blue from 512.
    const unsigned char* green = red + 256;
    const unsigned char* blue = red + 512;
    for (int y = 0; y < m_thumbnail.previewHeight; ++y)
    {
        // Rows are as wide as the bitmap, not the preview: with a width of 100, row 2 starts at
        // byte 800 even if the preview is only 60 wide. The bytes of a pixel run blue, green, red,
        // and the fourth stays as it is.
        unsigned char* p = m_pixels + size_t(4) * size_t(y) * size_t(width);
        for (int x = 0; x < m_thumbnail.previewWidth; ++x, p += 4)
        {
            p[0] = blue[p[0]];
            p[1] = green[p[1]];
            p[2] = red[p[2]];
        }
    }
    ReadExif();
    return true;
}

// m_exifText is set only at the end, so an exception on the way leaves it as it was, empty after
// ReadInfo, and never half filled.
void FileDesc::ReadExif()
{
    try
    {
        GFileStream stream(GFileName(m_path), GFileStream::OpenExisting, GStream::AccessRead);
        ExifTags tags;
        if (!tags.Read(stream))
            return;
        GString text;
        for (const auto& [number, tag] : tags.GetMainMap())
        {
            const ExifLine* line = FindExifLine(number);
            if (!line || !tag || (line->onlyWhenSet && tag->GetValue().IsEmpty()))
                continue;
            // Each line starts with its own line feed. GetInfoTip puts another before the whole,
            // which sets the EXIF lines off by an empty line.
            text += "\n";
            text += tag->GetName();
            text += ": ";
            text += tag->GetValue();
        }
        m_exifText = text;
    }
    catch (const GEx&)
    {
        // No EXIF lines then.
    }
}

GString FileDesc::GetMediaText() const
{
    if (!m_picture)
        return GString();
    GString text;
    text.Format("%dx%dx%s %s", m_thumbnail.width, m_thumbnail.height,
                ColorText(m_thumbnail.bitsPerPixel).GetData(), m_formatDescription.GetData());
    return text;
}

GString FileDesc::GetStripText() const
{
    GString text;
    text.Format("%dx%dx%s", m_thumbnail.width, m_thumbnail.height,
                ColorText(m_thumbnail.bitsPerPixel).GetData());
    return text;
}

GString FileDesc::GetInfoTip() const
{
    GString tip = m_name;
    // Until ReadInfo has run the other members say nothing about the file, so the tip is the name
    // alone.
    if (m_infoNotRead)
        return tip;
    if (!m_folder)
    {
        tip += "\n";
        tip += m_sizeText;
    }
    if (m_picture)
    {
        tip += "\n";
        tip += GetMediaText();
    }
    // The horizontal value alone decides; at 0 the resolution line is left out.
    if (m_thumbnail.horizontalResolution != 0)
    {
        tip += "\n";
        tip += ResolutionLine(m_thumbnail.horizontalResolution, m_thumbnail.verticalResolution);
        tip += " ";
        tip += LoadRStrGString(kDpi);
    }
    if (!m_description.IsEmpty())
    {
        tip += "\n";
        tip += m_description;
    }
    if (!m_exifText.IsEmpty())
    {
        tip += "\n";
        tip += m_exifText;
    }
    return tip;
}
