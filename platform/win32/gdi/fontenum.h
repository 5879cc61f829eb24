// The font list: the installed scalable families as fontconfig knows them, and the Windows faces
// that have fixed substitutes listed under their own names, each family once.
#pragma once
#include "font.h"

#define LF_FULLFACESIZE 64

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define NTM_ITALIC 0x00000001
#define NTM_BOLD 0x00000020
#define NTM_REGULAR 0x00000040

struct ENUMLOGFONTA
{
    LOGFONTA elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
};

struct ENUMLOGFONTEXA
{
    LOGFONTA elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
    BYTE elfScript[LF_FACESIZE];
};

struct NEWTEXTMETRICA : TEXTMETRICA
{
    DWORD ntmFlags; // NTM_…
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};

struct FONTSIGNATURE
{
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};

struct NEWTEXTMETRICEXA
{
    NEWTEXTMETRICA ntmTm;
    FONTSIGNATURE ntmFontSig;
};

typedef ENUMLOGFONTA ENUMLOGFONT;
typedef ENUMLOGFONTEXA ENUMLOGFONTEX;
typedef NEWTEXTMETRICA NEWTEXTMETRIC;
typedef NEWTEXTMETRICEXA NEWTEXTMETRICEX;

// The callback gets an ENUMLOGFONTEX (ENUMLOGFONT for EnumFontFamilies, LOGFONT for EnumFonts)
// and a NEWTEXTMETRICEX (NEWTEXTMETRIC, TEXTMETRIC) behind the pointers; returning 0 stops the walk.
// Sizes are not given (every listed face is scalable): the height and width fields are 0.
typedef int(CALLBACK* FONTENUMPROCA)(const LOGFONTA* lpelfe, const TEXTMETRICA* lpntme, DWORD FontType,
                                     LPARAM lParam);
typedef FONTENUMPROCA FONTENUMPROC;

// lfFaceName empty: one entry per family; a name: one per style of that family. lfCharSet
// DEFAULT_CHARSET or ANSI_CHARSET lists the faces (under ANSI_CHARSET); another character set lists
// none. The result is the callback's last answer, 1 when it was never called.
int EnumFontFamiliesExA(HDC hdc, LPLOGFONTA lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam, DWORD dwFlags);
// lpLogfont/lpszFamily null: one entry per family; a name: one per style of that family.
int EnumFontFamiliesA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam);
int EnumFontsA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam);
#define EnumFontFamiliesEx EnumFontFamiliesExA
#define EnumFontFamilies EnumFontFamiliesA
#define EnumFonts EnumFontsA
