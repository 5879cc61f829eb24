// Bitmaps: DIB sections (pixels in a DIB format the program reads and writes through a pointer),
// device bitmaps (32-bit colour, or 1-bit monochrome, their pixels reached only through GDI),
// their transfers to and from DIBs, selection into memory DCs, and bitmap resources.
//
// Drawing works on 32-bit surfaces. A bitmap laid out as a 32-bit top-down surface (colour device
// bitmaps, 32-bit top-down DIB sections, and 32-bit sections one row high) is drawn in place:
// the surface is a view of its pixels, so GDI and the program always see the same pixels. Other
// layouts (1-, 4-, 8-, 16- and 24-bit, bottom-up or masked 32-bit sections, monochrome bitmaps)
// are drawn through a 32-bit working copy kept in step with the bits at every synchronisation
// point: when the bitmap is selected or leaves its DC, when drawing asks its memory DC for the
// surface, around every blit and DIB transfer that involves it, and at GdiFlush. At each point a
// row the program changed since the last one (found against a snapshot of the bits) is read into
// the copy, and a row GDI changed is written to the bits. As on Windows, the program calls
// GdiFlush between GDI drawing (lines, fills, text) and its own access to the bits; blits and DIB
// transfers write their rows to the bits at once.
#pragma once
#include "dc.h"
#include "dib.h"
#include "gdiobj.h"
#include "raster/Surface.h"

#include <memory>
#include <vector>

#ifndef ERROR_INVALID_DATA
#define ERROR_INVALID_DATA 13L
#endif

struct BITMAP
{
    LONG bmType; // 0
    LONG bmWidth;
    LONG bmHeight; // positive
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits; // DIB sections: their pixels; null for device bitmaps
};
typedef BITMAP* LPBITMAP;
typedef BITMAP* PBITMAP;

struct DIBSECTION
{
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih; // the header the section was made from, biSizeImage filled
    DWORD dsBitfields[3];    // red, green and blue masks of 16- and 32-bit sections
    HANDLE dshSection;       // always null: sections live in process memory
    DWORD dsOffset;
};

// A DIB section of the format (1, 4, 8, 16, 24 or 32 bits, top-down or bottom-up, BI_RGB or
// BI_BITFIELDS for 16 and 32 bits). Its pixels start zeroed; *ppvBits (when given) receives
// their address, valid until the bitmap is deleted. hdc is not needed (DIB_RGB_COLORS only).
// Sections backed by a file mapping (hSection) are not made: null with ERROR_INVALID_PARAMETER,
// as for headers DibFormat refuses.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection,
                         DWORD offset);
// A device bitmap for the DC: 32-bit colour, except for a memory DC holding the default or a
// monochrome bitmap, which gets a monochrome one (as on Windows). Pixels start black. A width or
// height of 0 gives the stock 1 x 1 monochrome bitmap; negative sizes fail.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// A device bitmap of 1 bit (monochrome: bit 0 black, bit 1 white) or 32 bits per pixel (blue,
// green, red and a fourth byte), one plane. lpBits, when given, holds the rows top first, each
// padded to a multiple of 2 bytes. A width or height of 0 gives the stock 1 x 1 monochrome
// bitmap; other depths and plane counts fail with ERROR_INVALID_PARAMETER.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits);

#define CBM_INIT 0x04
// A device bitmap for the DC, as CreateCompatibleBitmap makes it, of the header's width and
// |height|; with CBM_INIT its rows are set from the DIB as SetDIBits sets them.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const VOID* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage);

// Copies scan lines start .. start + cLines - 1 of the bitmap, as a DIB of the format lpbmi's
// header asks (its width and height; scan 0 is the bottom row for a positive height, the top row
// for a negative one, and the bitmap's rows line up at that edge), into lpvBits, writing the
// colour table or masks behind the header; returns the number of lines copied. Colour tables are
// the section's own when the depth matches, black and white for monochrome bitmaps, else a
// standard table (the 16 VGA colours; a 6 x 6 x 6 cube and 40 greys). With lpvBits null the
// header (biSizeImage) and colours are filled and the bitmap's height returned; with biBitCount
// 0 as well, only the header is filled with the bitmap's own format (32-bit device bitmaps as
// BI_BITFIELDS), height positive. 0 on failure.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);
// Sets the bitmap's rows from scan lines start .. start + cLines - 1 of the DIB (lpBits holds
// those lines only), lined up as GetDIBits reads them; returns the number of lines set.
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse);
// The bitmap's pixels in its own depth, rows top first, each padded to a multiple of 2 bytes:
// copies at most cb bytes and returns the number copied (the full size when lpvBits is null).
LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
// The reverse; returns the number of bytes used.
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const VOID* pvBits);

// A pattern brush tiled with a copy of the bitmap: a monochrome bitmap draws its black pixels in
// the text colour and its white ones in the background colour of the DC drawn on.
HBRUSH CreatePatternBrush(HBITMAP hbm);

// A 32-bit device bitmap made from the module's BITMAP resource (a DIB without the 14-byte file
// header). Null with ERROR_RESOURCE_NAME_NOT_FOUND when there is none, ERROR_INVALID_DATA when
// it is damaged.
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
#define LoadBitmap LoadBitmapA

// Writes what GDI drew into DIB sections to their bits (see above). Always TRUE.
BOOL GdiFlush();

namespace win32
{

class BitmapObject : public GdiObject
{
  public:
    // A device bitmap: 32-bit colour, or monochrome. Throws std::bad_alloc.
    BitmapObject(int width, int height, bool monochrome);
    // A DIB section of the format; `header` is what GetObject reports. Throws std::bad_alloc.
    BitmapObject(const DibFormat& format, const BITMAPINFOHEADER& header);
    ~BitmapObject() override;
    BitmapObject(const BitmapObject&) = delete;
    BitmapObject& operator=(const BitmapObject&) = delete;

    DWORD ObjectType() const override { return OBJ_BITMAP; }
    int Describe(int size, void* out) const override;

    bool IsSection() const { return m_section; }
    bool IsMonochrome() const { return m_monochrome; }
    int Width() const { return m_format.Width(); }
    int Height() const { return m_format.Height(); }
    // The layout of the bits: a section's own; device bitmaps are top-down 32-bit or 1-bit.
    const DibFormat& Format() const { return m_format; }
    // A section's pixels; null for device bitmaps.
    uint8_t* Bits() const { return m_bits.get(); }
    // True when the surface is the bits themselves.
    bool IsView() const { return m_view; }

    // The 32-bit pixels GDI draws into. Bring rows up to date with SyncRows before reading them
    // and hand the rows GDI changed to Commit.
    raster::Surface& Pixels() { return m_surface; }
    // Rows y0 .. y1 - 1: what the program wrote into the bits since the last synchronisation is
    // read in; rows drawing may have changed are written to the bits.
    void SyncRows(int y0, int y1);
    // All rows, as SyncRows.
    void Sync();
    // GDI changed rows y0 .. y1 - 1 of the surface: the bits follow now (monochrome bitmaps
    // keep black and white only).
    void Commit(int y0, int y1);
    // Drawing through a DC is about to change unknown rows: synchronise, and check every row
    // at the next synchronisation.
    void PrepareForDrawing();
    // Drawing may have changed rows that are not yet in the bits.
    bool Drawn() const { return m_drawn; }

    // The memory DC the bitmap is selected into, or null.
    const DeviceContext* Owner() const { return m_owner; }
    void SetOwner(const DeviceContext* dc) { m_owner = dc; }

  private:
    void Register();
    bool DecodedRowDiffers(int y, uint32_t* scratch) const;
    void EncodeRow(int y);

    DibFormat m_format;
    bool m_section;
    bool m_monochrome;
    bool m_view = false;
    bool m_drawn = false; // drawing may have changed rows since the last full Sync
    BITMAPINFOHEADER m_header{};
    std::unique_ptr<uint8_t, void (*)(void*)> m_bits{nullptr, nullptr};
    raster::OwnedSurface m_store; // device bitmaps, and the working copy of other layouts
    raster::Surface m_surface;
    std::vector<uint8_t> m_snapshot; // sections drawn through a copy: the bits at the last sync
    const DeviceContext* m_owner = nullptr;
};

// The bitmap behind a handle, or null (ERROR_INVALID_HANDLE).
BitmapObject* BitmapOf(HGDIOBJ h);
// The bitmap selected into a memory DC; null while it holds its default bitmap, and for window
// DCs.
BitmapObject* SelectedBitmap(const DeviceContext& dc);
// The stock 1 x 1 monochrome bitmap every memory DC starts with.
HBITMAP DefaultBitmap();

// The surface a DC draws into, without the synchronisation drawing through Target() does (the
// blits synchronise the rows they touch themselves).
raster::Surface* DrawSurface(DeviceContext& dc);

} // namespace win32
