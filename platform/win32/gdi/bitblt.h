// Blits: copying, stretching, blending and keying pixels from a DC or a DIB into a DC, clipped to
// what the destination DC may draw (visible region, surface and clip region). Coordinates and
// extents are logical and go through each DC's mapping; when the device extents of source and
// destination differ the source is stretched, and extents of opposite signs mirror it. Source
// pixels outside the source (its surface, or the DIB) are not drawn. Source and destination may
// be the same DC or bitmap and may overlap: the result is as if the source had been copied aside
// first.
//
// Stretching, per the destination DC's stretch mode:
// - COLORONCOLOR: each destination pixel takes the source pixel under its centre, i.e. source
//   pixel floor((2i + 1) * srcExtent / (2 * dstExtent)) for destination pixel i. A mirrored
//   picture is the unmirrored one reversed, pixel for pixel.
// - HALFTONE: each destination pixel is the area-weighted average of the source pixels it
//   covers (all four bytes, rounded to nearest), when enlarging and when shrinking.
// - BLACKONWHITE / WHITEONBLACK: when shrinking, the source pixels that fall on one destination
//   pixel (source pixels floor(i * s / d) .. floor((i + 1) * s / d) - 1) are combined with AND
//   (keeping black) or OR (keeping white); when enlarging, as COLORONCOLOR.
// A destination pixel is drawn when the source pixel under its centre lies inside the source.
//
// Raster operations (the ternary ROP codes: bit (p << 2 | s << 1 | d) of the code's third byte
// gives the result for pattern bit p, source bit s, destination bit d) work on all 32 bits of
// the pixels when they read the source, so SRCCOPY copies the alpha byte too. Operations without
// source work as the ROP2 modes do: colour bits by the table, the alpha byte kept when they read
// the destination and 0 otherwise. The pattern is the destination DC's brush at the brush origin
// (hatch backgrounds in the background colour).
//
// Colour conversion between DCs as on Windows: a monochrome source drawn into colour gives the
// destination's text colour for black and its background colour for white; a colour source drawn
// into a monochrome bitmap gives white where it has the source DC's background colour and black
// elsewhere.
#pragma once
#include "bitmap.h"
#include "dib.h"
#include "wintypes.h"

#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
// Flags of the ROP code that change nothing here.
#define NOMIRRORBITMAP 0x80000000
#define CAPTUREBLT 0x40000000

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

struct BLENDFUNCTION
{
    BYTE BlendOp;    // AC_SRC_OVER
    BYTE BlendFlags; // 0
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat; // 0, or AC_SRC_ALPHA: the source has premultiplied per-pixel alpha
};
typedef BLENDFUNCTION* PBLENDFUNCTION;

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop);
// Fills the rectangle through a raster operation without source (PATCOPY, PATINVERT, DSTINVERT,
// BLACKNESS, WHITENESS, …); FALSE for operations that need one.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);

// Draws the source rectangle of a DIB (any format DibFormat takes) stretched into the logical
// destination rectangle. The source rectangle is in DIB coordinates: for a bottom-up DIB ySrc
// counts rows up from the bottom and the rectangle extends upwards, so (0, 0, w, h) is the whole
// picture either way. Returns the number of source rows (|SrcHeight|), 0 on failure.
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                  DWORD rop);
// Copies a w x h rectangle of a DIB unscaled (the extents in device pixels) to the logical point.
// lpvBits holds only scan lines StartScan .. StartScan + cLines - 1 (scan 0 is the first row in
// memory); rows of the rectangle outside them are not drawn. Source coordinates as for
// StretchDIBits. Returns cLines (capped at the DIB's height), 0 on failure.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const VOID* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse);

// Blends the source over the destination, stretching by the source pixel under each
// destination pixel's centre (whatever the stretch mode). Per byte, with r(x) = x / 255 rounded
// to nearest:
// - constant alpha only: d = r(s * a + d * (255 - a));
// - AC_SRC_ALPHA (premultiplied source): s' = r(s * a) (s itself when a is 255), then
//   d = s' + r(d * (255 - alpha of s')), at most 255.
// FALSE (ERROR_INVALID_PARAMETER) for negative extents, an operation other than AC_SRC_OVER,
// non-zero flags, or a source rectangle not inside the source surface.
BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn);
// Copies the source, stretched as AlphaBlend does, leaving out source pixels whose colour is
// crTransparent. FALSE for negative extents.
BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                    int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent);

// BLACKONWHITE, WHITEONBLACK, COLORONCOLOR or HALFTONE; returns the mode before, 0 on failure.
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
