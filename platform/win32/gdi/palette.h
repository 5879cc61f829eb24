// Logical palettes. Every device here shows true colour: a palette holds its colours for those
// who ask, selecting and realizing one changes nothing that is drawn, and DEFAULT_PALETTE is the
// stock palette of the twenty static system colours.
#pragma once
#include "wintypes.h"

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

struct LOGPALETTE
{
    WORD palVersion; // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1]; // palNumEntries of them
};
typedef LOGPALETTE* LPLOGPALETTE;

// A palette of the entries (1 to 1024; version 0x300); null with ERROR_INVALID_PARAMETER
// otherwise.
HPALETTE CreatePalette(const LOGPALETTE* plpal);
// Selects the palette into the DC and returns the one selected before (DEFAULT_PALETTE at first);
// null for a handle that is no palette or no DC.
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
// Maps the DC's palette into the system palette: the number of entries that changed, always 0 on
// a true-colour device. GDI_ERROR for a handle that is no DC.
UINT RealizePalette(HDC hdc);
// Copies cEntries entries from iStart; with pPalEntries null, the palette's number of entries.
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries);

namespace win32
{
// The stock DEFAULT_PALETTE, made for GetStockObject; null for other indices.
HGDIOBJ MakeStockPalette(int index);
} // namespace win32
