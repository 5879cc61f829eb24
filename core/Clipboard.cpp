/*
 * Moves layers, bitmaps and text between the editor and the Windows clipboard. Copy places the
 * current layer twice: as a private block that keeps alpha, layer settings and undeformed pixels,
 * and as a plain bitmap for other programs. Paste takes the private block when there is one,
 * otherwise the bitmap. Sizes declared in a block or DIB are checked against its length before
 * pixels are read. Copy also records the clipboard's sequence number and the layer's position, so
 * that a later Paste can tell whether the content is still its own and correct the source
 * position.
 */
#include "Clipboard.h"

#include "PictureCommands.h"

#include "GClipboardFormat.h"
#include "GEx.h"
#include "Layer.h"
#include "LayerDeformation.h"
#include "Object.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixMapARGB32.h"
#include "Selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{

// The program's own key for the format; the number Windows knows it by comes from
// GetClipboardFormatId.
constexpr GClipboardFormat kLayerBlockKey = 1;
constexpr const char* kLayerBlockName = "Brovista Layer 1.0";
constexpr const char* kOwnerClass = "BrovistaClipboardOwner";

// Offsets in the layer block's header.
enum : size_t
{
    // Numbers are little-endian. The offsets leave 64 bytes for the name (16 to 79) and 260 for
    // the file name (80 to 339); moving one makes blocks from other running copies of the program
    // unreadable.
    AtWidth = 0,
    AtHeight = 4,
    AtTransparency = 8,
    AtMixOp = 12,
    AtName = 16,
    AtFileName = 80,
    AtX = 340,
    AtY = 344,
    AtFlag = 348,
    AtDeformedWidth = 352,
    AtDeformedHeight = 356,
    // Four x, y pairs of doubles, 16 bytes a pair: corner 2 has its x at 392 and its y at 400.
    AtCorners = 360
};

// Put together byte by byte, so the address needs no alignment: 2C 01 00 00 gives 300.
int32_t Get32(const unsigned char* p, size_t at)
{
    return int32_t(uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 |
                   uint32_t(p[at + 3]) << 24);
}

void Put32(unsigned char* p, size_t at, uint32_t v)
{
    p[at] = static_cast<unsigned char>(v);
    p[at + 1] = static_cast<unsigned char>(v >> 8);
    p[at + 2] = static_cast<unsigned char>(v >> 16);
    p[at + 3] = static_cast<unsigned char>(v >> 24);
}

double GetDouble(const unsigned char* p, size_t at)
{
    // Starts at the last byte, the highest in little-endian order, and shifts each earlier one in
    // below it.
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[at + size_t(i)];
    double v;
    // Copies the bit pattern; a pointer cast would break the aliasing rules.
    std::memcpy(&v, &bits, 8);
    return v;
}

void PutDouble(unsigned char* p, size_t at, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        p[at + size_t(i)] = static_cast<unsigned char>(bits >> (8 * i));
}

// Text of a fixed-size field that may lack its terminator.
GString FieldText(const unsigned char* p, size_t size)
{
    const void* end = std::memchr(p, 0, size);
    const size_t n = end ? size_t(static_cast<const unsigned char*>(end) - p) : size;
    // The std::string in between supplies the terminator that a completely filled field lacks.
    return GString(std::string(reinterpret_cast<const char*>(p), n).c_str());
}

void PutField(unsigned char* p, const GString& text, size_t size)
{
    // A text that fills the field is cut without a terminator, which FieldText allows for. After a
    // shorter one the rest of the field is left as it was, zero in a freshly allocated layer
    // block.
    std::memcpy(p, text.GetData(), std::min(size_t(std::max(text.GetLength(), 0)), size));
}

bool SideFits(int64_t side)
{
    // Taken as 64 bits so that a height negated from the lowest 32-bit value still compares
    // correctly.
    return side > 0 && side <= Clipboard::kMaxSide;
}

// The sizes a layer block declares, checked against its length.
struct BlockLayout
{
    // The second size stays 0 x 0 when the block carries no undeformed pixels.
    int w = 0, h = 0;
    bool undeformed = false;
    int ow = 0, oh = 0;
};

// How far a deformation corner may lie outside the deformed pixels it bounds: the layer's place
// is the corners' bounds cut toward zero.
constexpr double kCornerSlack = 2.0;

bool ReadBlockLayout(const unsigned char* p, size_t length, BlockLayout& out)
{
    if (!p || length < Clipboard::BlockHeaderSize)
        return false;
    const int32_t w = Get32(p, AtWidth), h = Get32(p, AtHeight);
    if (!SideFits(w) || !SideFits(h))
        return false;
    // Values no layer can have: the block is not one this program wrote.
    const int32_t mixOp = Get32(p, AtMixOp), transparency = Get32(p, AtTransparency), flag = Get32(p, AtFlag);
    if (mixOp < 0 || mixOp > 18 || transparency < 0 || transparency > 100 || (flag != 0 && flag != 1))
        return false;
    // Counted in 64 bits, so that large sides cannot wrap to a small need: 300 x 200 pixels add
    // 240000 bytes to the header.
    uint64_t need = Clipboard::BlockHeaderSize + 4 * uint64_t(w) * uint64_t(h);
    out = BlockLayout{w, h, flag == 1, 0, 0};
    if (out.undeformed)
    {
        const int32_t ow = Get32(p, AtDeformedWidth), oh = Get32(p, AtDeformedHeight);
        if (!SideFits(ow) || !SideFits(oh))
            return false;
        // The corners bound the deformed pixels; any other would make the next deformation
        // render a map of any size.
        for (int i = 0; i < 4; ++i)
        {
            const double x = GetDouble(p, AtCorners + size_t(i) * 16);
            const double y = GetDouble(p, AtCorners + size_t(i) * 16 + 8);
            // Phrased as what must hold, so a NaN fails too. With a width of 100, x may run from
            // -2 to 102.
            if (!(x >= -kCornerSlack && x <= w + kCornerSlack && y >= -kCornerSlack && y <= h + kCornerSlack))
                return false;
        }
        out.ow = ow;
        out.oh = oh;
        need += 4 * uint64_t(ow) * uint64_t(oh);
    }
    // The block may be longer than needed, since GlobalSize can report more than was asked for.
    return need <= length;
}

// The layout of a packed device-independent bitmap, checked against its length: header, masks,
// colour table and every row lie inside it.
struct DibLayout
{
    int w = 0, h = 0;
    size_t bitsOffset = 0;
};

bool ReadDibLayout(const unsigned char* p, size_t length, DibLayout& out)
{
    if (!p || length < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER header;
    // Copied out because the source pointer need not be aligned for the structure.
    std::memcpy(&header, p, sizeof header);
    if (header.biSize < sizeof header || header.biSize > length || header.biPlanes != 1)
        return false;
    const int64_t w = header.biWidth;
    // A negative height marks a top-down bitmap; widening comes before negating because the lowest
    // 32-bit value has no positive counterpart.
    const int64_t h = header.biHeight < 0 ? -int64_t(header.biHeight) : int64_t(header.biHeight);
    if (!SideFits(w) || !SideFits(h))
        return false;
    const unsigned bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const bool bitfields = header.biCompression == BI_BITFIELDS;
    if (header.biCompression != BI_RGB && !(bitfields && (bits == 16 || bits == 32)))
        return false;
    // Up to 8 bits, a count of zero stands for the full table: 8 bits give 256 entries, 1024
    // bytes. Deeper bitmaps have a table only if the header counts one, and it still has to be
    // skipped.
    const uint64_t colours = header.biClrUsed ? header.biClrUsed : bits <= 8 ? uint64_t(1) << bits : 0;
    if (bits <= 8 && colours > (uint64_t(1) << bits))
        return false;
    // The plain 40-byte header has its three masks behind it, 12 bytes more; longer headers hold
    // them inside.
    const uint64_t masksBehind = bitfields && header.biSize == sizeof header ? 12 : 0;
    const uint64_t offset = uint64_t(header.biSize) + masksBehind + 4 * colours;
    // Must come before the row check, where length minus offset would otherwise wrap around.
    if (offset > length)
        return false;
    if (bitfields)
    {
        // Three masks right behind the 40 bytes (inside the longer headers): each non-empty,
        // none sharing a bit with another. A longer header too short to hold them is no header.
        if (header.biSize > sizeof header && header.biSize < sizeof header + 12)
            return false;
        // Bytes 40 to 51 are within the block here: either the offset already counted them or the
        // header itself is at least 52 bytes long.
        const uint32_t r = uint32_t(Get32(p, 40)), g = uint32_t(Get32(p, 44)), b = uint32_t(Get32(p, 48));
        if (!r || !g || !b || (r & g) || (r & b) || (g & b))
            return false;
    }
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, which take 16
    // bytes.
    const uint64_t stride = (uint64_t(w) * bits + 31) / 32 * 4;
    if (stride * uint64_t(h) > length - offset)
        return false;
    out = DibLayout{int(w), int(h), size_t(offset)};
    return true;
}

// A top-down 32-bit section of w x h; its pixels in *bits.
HBITMAP MakeSection(int w, int h, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // The minus makes row 0 the first in memory, the row order in which CreateObjectFromPixels
    // copies.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    *bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (section && !*bits)
    {
        DeleteObject(section);
        return nullptr;
    }
    // The caller owns the section and deletes it; the pixel memory goes with it.
    return section;
}

HGLOBAL GlobalCopy(const void* data, size_t size)
{
    // SetClipboardData wants moveable memory. Once it accepts the block the system owns it; until
    // then the caller must free it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!h)
        return nullptr;
    void* p = GlobalLock(h);
    if (!p)
    {
        GlobalFree(h);
        return nullptr;
    }
    std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Formats are placed with their data at once, so the window has no delayed rendering to
    // answer.
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

Clipboard::Clipboard()
{
    // Ties the key to its name before Copy, Paste and GetContentSize look the format up.
    RegisterClipboardFormatName(kLayerBlockKey, kLayerBlockName);
}

Clipboard::~Clipboard()
{
    // Destroys just the hidden window made here, not the main window that GetOwnerWindow may have
    // handed out.
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
}

// Placing data needs a real window: after EmptyClipboard on a clipboard opened with a null owner,
// SetClipboardData fails. The main window is looked up on each call, so it takes over from the
// hidden one as soon as it exists.
HWND Clipboard::GetOwnerWindow()
{
    HWND main = g_pictureHost.GetMainWindow();
    if (main && IsWindow(main))
        return main;
    if (m_window && IsWindow(m_window))
        return m_window;
    // Without a main window (start-up, tests) a hidden message-only window owns what is placed.
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kOwnerClass;
        // A failed registration leaves the flag false, so the next call tries again.
        registered = RegisterClassA(&wc) != 0;
    }
    m_window = CreateWindowExA(0, kOwnerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    return m_window;
}

bool Clipboard::Copy(BV::Picture* picture)
{
    if (!picture || !OpenClipboard(GetOwnerWindow()))
        return false;
    // Emptied first, so that the new formats are this program's alone and no stale format of
    // another program stands beside them.
    EmptyClipboard();
    bool blockPlaced = false, bitmapPlaced = false;
    if (HGLOBAL block = MakeLayerBlock(picture))
    {
        const unsigned int format = GetClipboardFormatId(kLayerBlockKey);
        // On success the handle belongs to the system and must not be freed; it is released below
        // only when it was refused.
        blockPlaced = format && SetClipboardData(format, block);
        if (!blockPlaced)
            GlobalFree(block);
    }
    if (HBITMAP bitmap = MakeBitmap(picture->GetCurrentLayer()))
    {
        bitmapPlaced = SetClipboardData(CF_BITMAP, bitmap) != nullptr;
        if (!bitmapPlaced)
            DeleteObject(bitmap);
    }
    CloseClipboard();
    m_copied = blockPlaced;
    // Read after closing, so that it includes the changes made by this copy itself; Paste compares
    // against it.
    m_copiedSequence = GetClipboardSequenceNumber();
    if (const BV::Layer* layer = picture->GetCurrentLayer())
        m_copiedLayerPosition = layer->GetPosition();
    // Both formats must be in place. With one missing the copy counts as failed, and Cut then
    // leaves the picture as it is, though the other format stays on the clipboard.
    return blockPlaced && bitmapPlaced;
}

bool Clipboard::Cut(BV::Picture* picture)
{
    // A cut whose copy failed would lose what the user meant to keep.
    if (!picture || !Copy(picture))
        return false;
    return PictureCommands::Cut(*picture);
}

BV::Object* Clipboard::Paste(BV::Picture* picture, ClipboardBitmapSourceInfo& info)
{
    // Reading needs no owner window.
    if (!picture || !OpenClipboard(nullptr))
        return nullptr;
    BV::Object* object = nullptr;
    const unsigned int format = GetClipboardFormatId(kLayerBlockKey);
    // The choice goes by presence: a private block that turns out invalid yields no object, and
    // the bitmap beside it is not tried.
    if (format && IsClipboardFormatAvailable(format))
    {
        HANDLE block = GetClipboardData(format);
        const size_t length = block ? GlobalSize(block) : 0;
        const auto* p = length ? static_cast<const unsigned char*>(GlobalLock(block)) : nullptr;
        if (p)
        {
            object = ObjectFromPrivateBlock(picture, p, length);
            // The source fields end at byte 348. They are filled in even when no object could be
            // made from the block.
            if (length >= AtY + 4)
            {
                info.sourceFile = FieldText(p + AtFileName, BlockFileNameSize);
                info.sourcePosition = GPoint(Get32(p, AtX), Get32(p, AtY));
                // The block holds the area's corner within its layer. If nothing was placed since
                // this program's copy, the recorded layer position turns it into a picture
                // position: 10 in a layer at 50 gives 60.
                if (m_copied && GetClipboardSequenceNumber() == m_copiedSequence)
                    info.sourcePosition = GPoint(info.sourcePosition.x + m_copiedLayerPosition.x,
                                                 info.sourcePosition.y + m_copiedLayerPosition.y);
            }
            // Unlocked but not freed, as the memory remains the clipboard's.
            GlobalUnlock(block);
        }
    }
    else if (IsClipboardFormatAvailable(CF_BITMAP))
        object = ObjectFromBitmap(picture, static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
    CloseClipboard();
    return object;
}

// Gives 0 x 0 when the clipboard cannot be opened or holds nothing readable, which IsEmpty reports
// as empty.
GPoint Clipboard::GetContentSize()
{
    if (!OpenClipboard(nullptr))
        return GPoint(0, 0);
    GPoint size(0, 0);
    const unsigned int format = GetClipboardFormatId(kLayerBlockKey);
    const bool layerBlock = format && IsClipboardFormatAvailable(format);
    // Asks for CF_DIB where Paste takes CF_BITMAP: Windows converts one into the other, and a DIB
    // gives its size in a header that ReadDibLayout can check.
    if (layerBlock || IsClipboardFormatAvailable(CF_DIB))
    {
        HANDLE block = GetClipboardData(layerBlock ? format : CF_DIB);
        const size_t length = block ? GlobalSize(block) : 0;
        const auto* p = length ? static_cast<const unsigned char*>(GlobalLock(block)) : nullptr;
        if (p)
        {
            BlockLayout layout;
            DibLayout dib;
            if (layerBlock && ReadBlockLayout(p, length, layout))
                size = GPoint(layout.w, layout.h);
            else if (!layerBlock && ReadDibLayout(p, length, dib))
                size = GPoint(dib.w, dib.h);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return size;
}

bool Clipboard::IsEmpty()
{
    const GPoint size = GetContentSize();
    // Multiplied in 64 bits, so two large sides cannot overflow to zero.
    return int64_t(size.x) * size.y == 0;
}

HGLOBAL Clipboard::MakeLayerBlock(BV::Picture* picture)
{
    BV::Layer* layer = picture ? picture->GetCurrentLayer() : nullptr;
    if (!layer)
        return nullptr;
    const PixMapARGB32* pixels = layer->GetPixels();
    GRect area(0, 0, layer->GetWidth(), layer->GetHeight());
    const Selection* mask = nullptr;
    // The selection applies to the layer at index 0 alone; a layer at a higher index is copied
    // whole.
    if (layer->GetIndex() == 0)
    {
        const Selection* selection = picture->GetSelection();
        if (picture->HasSelection())
        {
            // The selection's bounds, kept inside the pixels and the selection's own bytes.
            const GRect& bounds = selection->GetBoundingRect();
            // Selection bounds from -5 to 120 on a layer and selection 100 wide become 0 to 100,
            // so neither row pointer below leaves its data.
            area = GRect(std::max(bounds.left, 0), std::max(bounds.top, 0),
                         std::min({bounds.right, layer->GetWidth(), selection->GetWidth()}),
                         std::min({bounds.bottom, layer->GetHeight(), selection->GetHeight()}));
            mask = selection;
        }
    }
    const int x = area.left, y = area.top;
    const int w = area.right - area.left, h = area.bottom - area.top;
    // A selection wholly outside the layer ends here, and Copy then places no private block.
    if (w <= 0 || h <= 0)
        return nullptr;
    const PixMapARGB32* undeformed = layer->GetUndeformedPixels();
    // The size written is that of the undeformed pixels the block carries, so that it always
    // describes the bytes behind the pixels.
    const int ow = undeformed ? undeformed->GetWidth() : 0;
    const int oh = undeformed ? undeformed->GetHeight() : 0;
    const uint64_t size = BlockHeaderSize + 4 * uint64_t(w) * uint64_t(h) + 4 * uint64_t(ow) * uint64_t(oh);
    // GHND memory starts zeroed, so texts shorter than their field are terminated and the fields
    // left out without a deformation read as zero.
    HGLOBAL block = GlobalAlloc(GHND, SIZE_T(size));
    if (!block)
        return nullptr;
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    if (!p)
    {
        GlobalFree(block);
        return nullptr;
    }
    Put32(p, AtWidth, uint32_t(w));
    Put32(p, AtHeight, uint32_t(h));
    Put32(p, AtTransparency, uint32_t(layer->GetTransparency()));
    Put32(p, AtMixOp, uint32_t(int32_t(layer->GetMixOp())));
    PutField(p + AtName, layer->GetName(), BlockNameSize);
    PutField(p + AtFileName, picture->GetFileName(), BlockFileNameSize);
    Put32(p, AtX, uint32_t(x));
    Put32(p, AtY, uint32_t(y));
    Put32(p, AtFlag, undeformed ? 1 : 0);
    if (undeformed)
    {
        LayerDeformation deformation = layer->GetDeformation();
        // Done on a copy: the corners go from picture to layer coordinates, the range
        // ReadBlockLayout checks. A corner at 50.4 in a layer at 50 is stored as 0.4.
        deformation.Translate(P2D(-layer->GetPosition().x, -layer->GetPosition().y));
        Put32(p, AtDeformedWidth, uint32_t(ow));
        Put32(p, AtDeformedHeight, uint32_t(oh));
        for (int i = 0; i < 4; ++i)
        {
            PutDouble(p, AtCorners + size_t(i) * 16, deformation.corners[i].x);
            PutDouble(p, AtCorners + size_t(i) * 16 + 8, deformation.corners[i].y);
        }
    }
    // Runs on through both pixel areas, so the undeformed pixels start right behind the last
    // masked row.
    unsigned char* out = p + BlockHeaderSize;
    for (int i = 0; i < h; ++i)
    {
        const uint32_t* row = pixels->GetPixelPtr(x, y + i);
        const unsigned char* maskRow =
            mask ? mask->GetBits() + size_t(y + i) * size_t(mask->GetWidth()) + x : nullptr;
        for (int j = 0; j < w; ++j, out += 4)
        {
            uint32_t v = row[j];
            if (maskRow)
            {
                // Rounded, so that a fully selected pixel keeps its alpha and an unselected one
                // becomes transparent.
                const uint32_t alpha = ((v >> 24) * maskRow[j] + 127) / 255;
                // The colour stays and only alpha is scaled: alpha 200 under mask value 128
                // becomes 100.
                v = (v & 0x00FFFFFFu) | alpha << 24;
            }
            Put32(out, 0, v);
        }
    }
    // Written without the selection mask; without undeformed pixels the height is 0 and the loop
    // does not run.
    for (int i = 0; i < oh; ++i)
    {
        const uint32_t* row = undeformed->GetPixelPtr(0, i);
        for (int j = 0; j < ow; ++j, out += 4)
            Put32(out, 0, row[j]);
    }
    GlobalUnlock(block);
    return block;
}

BV::Object* Clipboard::ObjectFromPrivateBlock(BV::Picture* picture, const void* block, size_t length)
{
    const auto* p = static_cast<const unsigned char*>(block);
    BlockLayout layout;
    if (!ReadBlockLayout(p, length, layout))
        return nullptr;
    BV::Object* object = CreateObjectFromPixels(picture, p + BlockHeaderSize, layout.w, layout.h, true);
    if (!object)
        return nullptr;
    // One byte is enough, as ReadBlockLayout has limited the little-endian value to 0 to 18.
    object->SetMixOp(static_cast<signed char>(p[AtMixOp]));
    object->SetTransparency(Get32(p, AtTransparency));
    if (!layout.undeformed)
        return object;
    LayerDeformation deformation;
    deformation.width = layout.ow;
    deformation.height = layout.oh;
    for (int i = 0; i < 4; ++i)
    {
        const size_t at = AtCorners + size_t(i) * 16;
        deformation.corners[i] = P2D(GetDouble(p, at), GetDouble(p, at + 8));
    }
    // Has to follow the width, height and corners it works from, and precede the validity check.
    deformation.UpdateMatrices();
    // Undeformed pixels are of use only with a deformation that can render them.
    if (!deformation.IsValid())
        return object;
    try
    {
        auto undeformed = std::make_unique<PixMapARGB32>(GPoint(layout.ow, layout.oh));
        // Skips the header and the first pixel area; ReadBlockLayout has already counted both
        // areas against the length.
        const unsigned char* in = p + BlockHeaderSize + 4 * size_t(layout.w) * size_t(layout.h);
        for (int i = 0; i < layout.oh; ++i)
            std::memcpy(undeformed->GetPixelPtr(0, i), in + 4 * size_t(i) * size_t(layout.ow),
                        4 * size_t(layout.ow));
        object->SetUndeformedPixels(undeformed.release());
    }
    catch (...)
    {
        return object; // the object without its undeformed pixels
    }
    // Set once the undeformed pixels are handed over, so a failed allocation above leaves the
    // object with neither.
    object->SetDeformation(deformation);
    return object;
}

HGLOBAL Clipboard::MakeDib(const BV::Layer* layer)
{
    if (!layer)
        return nullptr;
    const PixMapARGB32* pixels = layer->GetPixels();
    const int w = pixels->GetWidth(), h = pixels->GetHeight();
    const size_t bytes = 4 * size_t(w) * size_t(h);
    HGLOBAL dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + bytes);
    if (!dib)
        return nullptr;
    auto* p = static_cast<unsigned char*>(GlobalLock(dib));
    if (!p)
    {
        GlobalFree(dib);
        return nullptr;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = -h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::memcpy(p, &header, sizeof header);
    // One copy is enough because the map's rows follow each other without gaps, and 32-bit rows
    // need no DIB padding.
    std::memcpy(p + sizeof header, pixels->GetPixelPtr(0, 0), bytes);
    GlobalUnlock(dib);
    return dib;
}

BV::Object* Clipboard::ObjectFromDib(BV::Picture* picture, const void* dib, size_t length)
{
    const auto* p = static_cast<const unsigned char*>(dib);
    DibLayout layout;
    if (!ReadDibLayout(p, length, layout))
        return nullptr;
    void* bits = nullptr;
    // GDI converts any accepted depth into this 32-bit section, so one pixel path serves all of
    // them.
    HBITMAP section = MakeSection(layout.w, layout.h, &bits);
    if (!section)
        return nullptr;
    BV::Object* object = nullptr;
    // A plain copy, the bitmap's colours taken from its own table.
    if (SetDIBits(nullptr, section, 0, UINT(layout.h), p + layout.bitsOffset,
                  reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS) == layout.h)
        object = CreateObjectFromPixels(picture, bits, layout.w, layout.h, false);
    // The object has its own copy of the pixels by now, so the section can go.
    DeleteObject(section);
    return object;
}

HBITMAP Clipboard::MakeBitmap(const BV::Layer* layer)
{
    if (!layer)
        return nullptr;
    const PixMapARGB32* pixels = layer->GetPixels();
    const int w = pixels->GetWidth(), h = pixels->GetHeight();
    std::vector<uint32_t> copy;
    try
    {
        // Works on a copy, as the whitening below must not reach the layer.
        copy.assign(pixels->GetPixelPtr(0, 0), pixels->GetPixelPtr(0, 0) + size_t(w) * size_t(h));
    }
    catch (...)
    {
        return nullptr;
    }
    // Programs that ignore alpha show fully transparent pixels as white, not as their colour.
    for (uint32_t& v : copy)
        if ((v >> 24) == 0)
            v = 0x00FFFFFFu;
    // The new bitmap does not refer to the vector; the caller hands it to the clipboard or deletes
    // it.
    return CreateBitmap(w, h, 1, 32, copy.data());
}

BV::Object* Clipboard::ObjectFromBitmap(BV::Picture* picture, HBITMAP bitmap)
{
    if (!bitmap)
        return nullptr;
    BITMAP description{};
    if (!GetObjectA(bitmap, sizeof description, &description))
        return nullptr;
    const int64_t w = description.bmWidth;
    // Widened before negating, as in ReadDibLayout.
    const int64_t h =
        description.bmHeight < 0 ? -int64_t(description.bmHeight) : int64_t(description.bmHeight);
    if (!SideFits(w) || !SideFits(h))
        return nullptr;
    void* bits = nullptr;
    HBITMAP section = MakeSection(int(w), int(h), &bits);
    if (!section)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = int(w);
    // Must match the section's top-down 32-bit layout, since the rows are written straight into
    // its memory.
    info.bmiHeader.biHeight = -int(h);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    BV::Object* object = nullptr;
    if (GetDIBits(nullptr, bitmap, 0, UINT(h), bits, &info, DIB_RGB_COLORS) == int(h))
        object = CreateObjectFromPixels(picture, bits, int(w), int(h), false);
    // Deletes the temporary section; the source bitmap is left to whoever owns it.
    DeleteObject(section);
    return object;
}

BV::Object* Clipboard::CreateObjectFromPixels(BV::Picture* picture, const void* pixels, int w, int h,
                                              bool hasAlpha)
{
    // Checks the sides but cannot check the buffer: the caller must provide 4 * w * h readable
    // bytes, rows top-down without gaps.
    if (!pixels || !SideFits(w) || !SideFits(h))
        return nullptr;
    BV::Object* object = nullptr;
    try
    {
        object = new BV::Object(GPoint(0, 0), GPoint(w, h), picture);
    }
    catch (...)
    {
        return nullptr;
    }
    const auto* in = static_cast<const unsigned char*>(pixels);
    PixMapARGB32* map = object->GetPixels();
    for (int i = 0; i < h; ++i)
    {
        uint32_t* row = map->GetPixelPtr(0, i);
        // Bitmaps without alpha may carry zero in the top byte, which would make the object
        // invisible; the loop below makes them opaque, 0x00FF0000 becoming 0xFFFF0000.
        std::memcpy(row, in + 4 * size_t(i) * size_t(w), 4 * size_t(w));
        if (!hasAlpha)
            for (int j = 0; j < w; ++j)
                row[j] |= 0xFF000000u;
    }
    return object;
}

bool Clipboard::CopyText(const GString& text)
{
    if (!OpenClipboard(GetOwnerWindow()))
        return false;
    // Changes the sequence number too, so a later Paste no longer counts the content as this
    // program's layer copy.
    EmptyClipboard();
    const size_t n = size_t(std::max(text.GetLength(), 0));
    bool placed = false;
    std::string bytes(text.GetData() ? text.GetData() : "", n);
    // One byte more than the text, for the terminator CF_TEXT requires.
    if (HGLOBAL block = GlobalCopy(bytes.c_str(), n + 1))
    {
        if (SetClipboardData(CF_TEXT, block))
            placed = true;
        else
            GlobalFree(block);
    }
    // Through the code page, terminator included.
    std::u16string wide(size_t(std::max(MultiByteToWideChar(CP_ACP, 0, bytes.c_str(), -1, nullptr, 0), 1)),
                        u'\0');
    // The length of -1 includes the terminator in the count: "ab" takes 3 units, 6 bytes. The
    // minimum of 1 leaves an empty terminated text if measuring fails.
    MultiByteToWideChar(CP_ACP, 0, bytes.c_str(), -1, wide.data(), int(wide.size()));
    if (HGLOBAL block = GlobalCopy(wide.data(), wide.size() * 2))
    {
        if (SetClipboardData(CF_UNICODETEXT, block))
            placed = true;
        else
            GlobalFree(block);
    }
    CloseClipboard();
    // True if at least one of the two text formats was accepted.
    return placed;
}
