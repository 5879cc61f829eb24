/*
 * Holds what the kinds of file list item share: two owned id lists, an optional thumbnail bitmap,
 * its drawing in a cell, and the order of two items. A non-null m_pixels marks a thumbnail as
 * present; without it the reported sizes are 0 and DrawThumbnail draws nothing. The bitmap may be
 * larger than the preview in its top left corner, whose size comes from the virtual GetHeader.
 * Compare likewise asks virtual getters for texts and header, so a derived class sorts by its own
 * values.
 */
#include "FileDescBase.h"

#include "Thumbnail.h"
#include "bitblt.h"
#include "bitmap.h"
#include "dc.h"
#include "draw.h"
#include "gdiobj.h"
#include "pen.h"
#include "sysmetrics.h"
#include "text.h"

#include <typeinfo>

namespace
{

// Lower case by the program's rules, then by byte values, a prefix before the longer text.
int CompareTexts(const GString& a, const GString& b)
{
    const GString la = a.ToLower();
    const GString lb = b.ToLower();
    const int n = la.GetLength() < lb.GetLength() ? la.GetLength() : lb.GetLength();
    for (int i = 0; i < n; ++i)
    {
        // Compared as unsigned: where char is signed, bytes from 0x80 up would otherwise be
        // negative and sort before ASCII.
        const auto ca = static_cast<unsigned char>(la[i]);
        const auto cb = static_cast<unsigned char>(lb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // Reached when the texts agree over the shorter length: "pic" against "pic2" gives -1, and
    // only equal lengths give 0.
    return la.GetLength() == lb.GetLength() ? 0 : (la.GetLength() < lb.GetLength() ? -1 : 1);
}

// Compares rather than subtracts, because a difference of 64-bit sizes or times could wrap or lose
// its sign when cut to int.
template <typename T> int Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

FileDescBase::FileDescBase(HDC dc) : m_dc(dc) {}

FileDescBase::~FileDescBase()
{
    FreeThumbnail();
    if (m_fullIdList)
        ILFree(m_fullIdList);
    if (m_idList)
        ILFree(m_idList);
}

// The old lists are freed before the new ones are stored, so the caller must pass new lists, not
// the pointers already held here.
void FileDescBase::Rebind(PITEMID_CHILD idList, PIDLIST_ABSOLUTE fullIdList)
{
    if (m_idList)
        ILFree(m_idList);
    if (m_fullIdList)
        ILFree(m_fullIdList);
    m_idList = idList;
    m_fullIdList = fullIdList;
}

uint64_t FileDescBase::GetLastWriteTime() const
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return uint64_t(m_lastWriteTime.dwHighDateTime) << 32 | m_lastWriteTime.dwLowDateTime;
}

int FileDescBase::GetThumbnailWidth() const
{
    const Thumbnail* header = GetHeader();
    // Both are needed: a header can exist while no bitmap has been made, and its preview size then
    // describes nothing drawable.
    return m_pixels && header ? header->previewWidth : 0;
}

int FileDescBase::GetThumbnailHeight() const
{
    const Thumbnail* header = GetHeader();
    return m_pixels && header ? header->previewHeight : 0;
}

GString FileDescBase::ColorText(int bitsPerPixel)
{
    // The number of colours is 2 to the power of the depth, so 15 bits give 32768, shown as "32k".
    // Depth 32 shares the text of 24.
    switch (bitsPerPixel)
    {
    case 1:
        return "2";
    case 2:
        return "4";
    case 4:
        return "16";
    case 8:
        return "256";
    case 15:
        return "32k";
    case 16:
        return "64k";
    case 24:
    case 32:
        return "16M";
    default:
        return "?";
    }
}

GString FileDescBase::ResolutionLine(double horizontal, double vertical)
{
    GString line(horizontal, 2);
    line += "; ";
    line += GString(vertical, 2);
    return line;
}

// Call it with no bitmap held, since m_bitmap is overwritten here. On failure the fields are back
// at null and 0.
bool FileDescBase::CreateThumbnailBitmap(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    m_bitmapInfo = BITMAPINFO{};
    BITMAPINFOHEADER& header = m_bitmapInfo.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    // A negative height makes the rows run from the top down. With 4 bytes a pixel they need no
    // padding, so row y begins at byte y * width * 4.
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(m_dc, &m_bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap || !bits)
    {
        FreeThumbnail();
        return false;
    }
    m_pixels = static_cast<unsigned char*>(bits);
    m_bitmapWidth = width;
    return true;
}

void FileDescBase::FreeThumbnail()
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    // The pixel memory belongs to the DIB section and goes with it; a pointer left here would
    // dangle and still announce a thumbnail.
    m_pixels = nullptr;
    m_bitmapWidth = 0;
}

bool FileDescBase::MakeThumbnail(int, int)
{
    return false;
}

bool FileDescBase::DrawThumbnail(int left, int top, int right, int bottom, bool selected, bool mediaStrip,
                                 HDC dc)
{
    if (!m_pixels || !m_bitmap || !dc)
        return false;
    const int tw = GetThumbnailWidth();
    const int th = GetThumbnailHeight();
    // The strip takes the top 12 pixels and the preview is centred in the rest. An 80 x 60 preview
    // in a cell from 0,0 to 100,100 with a strip lands at x = 10, y = 12 + (88 - 60) / 2 = 26.
    const int freeTop = mediaStrip ? top + 12 : top;
    const int x = left + (right - left - tw) / 2;
    const int y = freeTop + (bottom - freeTop - th) / 2;

    if (tw > 0 && th > 0)
    {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, m_bitmap);
        BitBlt(dc, x, y, tw, th, memory, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory context before that is deleted; it stays owned by
        // this object and is selected again at the next drawing.
        SelectObject(memory, old);
        DeleteDC(memory);
    }

    // Lit from the bottom right: dark above and left, light below and right.
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, black);
    // One continuous path, one pixel outside the preview: up the left side and along the top in
    // black, then down the right side and back along the bottom in white. Changing the pen keeps
    // the current position, so the white part starts where the black one ended.
    MoveToEx(dc, x - 1, y + th, nullptr);
    LineTo(dc, x - 1, y - 1);
    LineTo(dc, x + tw, y - 1);
    SelectObject(dc, white);
    LineTo(dc, x + tw, y + th);
    LineTo(dc, x - 1, y + th);
    // The pens can be deleted only once neither is selected in the context.
    SelectObject(dc, oldPen);
    DeleteObject(black);
    DeleteObject(white);

    if (mediaStrip)
    {
        const GString text = GetStripText();
        RECT strip{left + 1, top + 1, right - 1, top + 12};
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldColor = 0;
        // Only a selected item changes the text colour, so only then is there an old colour to put
        // back.
        if (selected)
            oldColor = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        DrawTextA(dc, text.GetData(), text.GetLength(), &strip, DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS);
        if (selected)
            SetTextColor(dc, oldColor);
        SetBkMode(dc, oldMode);
    }
    return true;
}

int FileDescBase::Compare(const FileDescBase& other, GFileSortCriterion criterion, bool descending) const
{
    // Returns ahead of the sign change at the end, so a descending sort does not turn this result
    // round.
    if (m_name.Compare("..") == 0)
        return -1;
    int a = 0;
    // A folder against a file is settled here without looking at the criterion; two folders or two
    // files go on to the switch.
    if (m_folder && !other.m_folder)
        a = -1;
    else if (!m_folder && other.m_folder)
        a = 1;
    else
    {
        const Thumbnail* mine = GetHeader();
        const Thumbnail* theirs = other.GetHeader();
        // Picture values are compared only between items of the same class that both have a
        // header; otherwise those criteria give a tie.
        const bool sameKind = mine && theirs && typeid(*this) == typeid(other);
        switch (criterion)
        {
        case scrName:
            a = CompareTexts(m_name, other.m_name);
            break;
        case scrType:
            a = CompareTexts(GetTypeText(), other.GetTypeText());
            break;
        case scrMedia:
            a = CompareTexts(GetMediaText(), other.GetMediaText());
            break;
        case scrDesc:
            a = CompareTexts(GetDescription(), other.GetDescription());
            break;
        case scrFileSize:
            a = Order(GetFileSize(), other.GetFileSize());
            break;
        case scrDate:
            a = Order(GetLastWriteTime(), other.GetLastWriteTime());
            break;
        case scrImgWidth:
            a = sameKind ? Order(mine->width, theirs->width) : 0;
            break;
        case scrImgHeigth:
            a = sameKind ? Order(mine->height, theirs->height) : 0;
            break;
        case scrImgSize:
            // In 64 bits: two large pictures overflow a 32-bit product.
            a = sameKind ? Order(int64_t(mine->width) * mine->height, int64_t(theirs->width) * theirs->height)
                         : 0;
            break;
        case scrImgBPP:
            a = sameKind ? Order(mine->bitsPerPixel, theirs->bitsPerPixel) : 0;
            break;
        // scrNone and unknown values leave two files, or two folders, tied.
        default:
            return 0;
        }
    }
    // The result is only -1, 0 or 1 here, so the negation cannot overflow.
    return descending ? -a : a;
}
