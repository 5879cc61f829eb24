// Text output and measurement in the DC's selected font. 8-bit strings are UTF-8: they are
// decoded to characters for the glyph lookup, and a byte that does not start a valid sequence
// stands for the Latin-1 character of its value. Counts and per-character arrays (lpDx, the
// extents of GetTextExtentExPoint) go by bytes, as for the single-byte code pages: every byte of
// a character carries that character's extent, and an lpDx advance of a character is the sum of
// its bytes' entries.
//
// Glyphs are drawn in the text colour: plain for fonts of NONANTIALIASED_QUALITY, blended by
// their coverage otherwise. In OPAQUE background mode the text's cells are filled with the
// background colour first; in TRANSPARENT mode what lies between the glyphs stays.
//
// Reference points and rectangles go through the DC's mapping. ExtTextOut and TextOut take the
// font's height and width and the lpDx advances as logical units, as Windows does, so text drawn
// under a scaling mapping (twips, say) is scaled with it; the other calls measure in device
// pixels whatever the mapping mode.
#pragma once
#include "dc.h"
#include "font.h"

#include <string>
#include <vector>

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_IGNORELANGUAGE 0x1000
#define ETO_PDY 0x2000

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

#ifndef GDI_ERROR
#define GDI_ERROR 0xFFFFFFFFL
#endif

// The string at (x, y), placed by the DC's text alignment.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
// TextOut with options: ETO_OPAQUE fills lprect with the background colour (also with no text),
// ETO_CLIPPED keeps the text inside lprect; lpDx, when given, holds the advance of each byte.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                 const INT* lpDx);

// Draws formatted text into the rectangle (DT_… flags); cchText -1 takes a NUL-terminated string.
// Returns the height of the text (with DT_VCENTER or DT_BOTTOM, the distance from the
// rectangle's top to the text's bottom), 0 on failure. DT_CALCRECT draws nothing: the rectangle's
// right and bottom become those of the text (a line narrower than the rectangle narrows it, a
// word wider widens it). '&' underlines the next character and "&&" is a plain '&', unless
// DT_NOPREFIX. Ellipses ("...") are made when drawing, not when measuring. DT_MODIFYSTRING is
// not honoured: the text is never written back.
int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);

// Width of the string and the font's cell height.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
BOOL GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
// The same, with the extent from the start up to and including each byte's character in lpnDx
// (cchString entries) and, in lpnFit, how many bytes of whole characters lie within nMaxExtent.
BOOL GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent, INT* lpnFit, INT* lpnDx,
                           LPSIZE lpSize);
BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
// The face name of the selected font (the name asked for; the face drawn with when none was).
// With lpName null, its length with the terminator; else the number of characters copied, the
// terminator included; 0 on failure.
int GetTextFaceA(HDC hdc, int c, LPSTR lpName);

// TA_… flags; return the previous ones, GDI_ERROR for a bad DC.
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
// Extra pixels after every character; returns the previous value (0x80000000 for a bad DC).
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);

#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define DrawText DrawTextA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextExtentPoint GetTextExtentPointA
#define GetTextExtentExPoint GetTextExtentExPointA
#define GetTextMetrics GetTextMetricsA
#define GetTextFace GetTextFaceA

namespace win32
{

// The lines DrawText lays out for the text in the rectangle (after prefixes, line breaks and,
// unless DT_CALCRECT, ellipses), as UTF-8. Empty for a bad DC.
std::vector<std::string> DrawTextLines(HDC hdc, LPCSTR text, int count, const RECT& rect, UINT format);

} // namespace win32
