// Fonts (HFONT). A font is a LOGFONTA description; it is realized on first use as a scalable face
// found through fontconfig, with the Windows faces the program names mapped to the faces we
// ship (Arial → Liberation Sans, Times New Roman → Liberation Serif, Courier New → Liberation
// Mono, MS Sans Serif / Tahoma / Verdana and the maker's faces → DejaVu Sans). A face that is not
// installed falls back to DejaVu Sans (DejaVu Sans Mono when a fixed pitch is asked for).
#pragma once
#include "gdiobj.h"

#include <memory>
#include <mutex>
#include <string>

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_ULTRALIGHT FW_EXTRALIGHT
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR FW_NORMAL
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD FW_SEMIBOLD
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD FW_EXTRABOLD
#define FW_HEAVY 900
#define FW_BLACK FW_HEAVY

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define MAC_CHARSET 77
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define OUT_PS_ONLY_PRECIS 10

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define CLIP_LH_ANGLES 0x10
#define CLIP_TT_ALWAYS 0x20

// Qualities: NONANTIALIASED_QUALITY draws plain two-colour glyphs; every other quality draws
// antialiased glyphs blended into the destination.
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define CLEARTYPE_NATURAL_QUALITY 6

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// TEXTMETRIC pitch-and-family bits (TMPF_FIXED_PITCH set means a variable pitch, as on Windows).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// The Windows layout: five LONGs, eight bytes and the face name, 60 bytes.
struct LOGFONTA
{
    LONG lfHeight;     // < 0: character height in pixels; > 0: cell height; 0: the default size
    LONG lfWidth;      // average character width; 0 keeps the face's proportions
    LONG lfEscapement; // angle of the baseline in tenths of a degree, counter-clockwise
    LONG lfOrientation;
    LONG lfWeight; // FW_…
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;
typedef LOGFONTA* LPLOGFONTA;
typedef LOGFONTA* LPLOGFONT;
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA keeps its Windows layout");

struct TEXTMETRICA
{
    LONG tmHeight; // tmAscent + tmDescent
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading; // tmHeight less the character height
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICA TEXTMETRIC;
typedef TEXTMETRICA* LPTEXTMETRICA;
typedef TEXTMETRICA* LPTEXTMETRIC;

HFONT CreateFontIndirectA(const LOGFONTA* lplf);
HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                  DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);
#define CreateFontIndirect CreateFontIndirectA
#define CreateFont CreateFontA

namespace win32
{

class RealizedFont;

class FontObject : public GdiObject
{
  public:
    explicit FontObject(const LOGFONTA& lf);
    ~FontObject() override;
    DWORD ObjectType() const override { return OBJ_FONT; }
    int Describe(int size, void* out) const override;

    const LOGFONTA& Description() const { return m_lf; }
    // The face, size and style the description realizes to, made on first use and shared with
    // every font of the same description. Never null: a face that cannot be opened falls back.
    std::shared_ptr<RealizedFont> Realize();

  private:
    LOGFONTA m_lf;
    std::once_flag m_once;
    std::shared_ptr<RealizedFont> m_realized;
};

// The font behind a handle, or null (ERROR_INVALID_HANDLE).
FontObject* FontOf(HFONT h);

// The stock font of a stock index (SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT, …), made for
// GetStockObject; null for indices of other kinds.
HGDIOBJ MakeStockFont(int index);

// The realized font a DC draws with: its selected font, or the stock system font when none is.
std::shared_ptr<RealizedFont> RealizeDCFont(HGDIOBJ selectedFont);

} // namespace win32
