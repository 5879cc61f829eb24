/*
 * Creates font objects from LOGFONTA descriptions and turns them into usable fonts on demand. The
 * create functions and MakeStockFont fill in a description and register it through AddFont, which
 * does not look for a matching font yet. That happens at the first Realize, and its result is kept
 * in the object for later calls. RealizeDCFont is the way in for a device context's selected font
 * and falls back to the system font.
 */
#include "font.h"

#include "error.h"
#include "realizedfont.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

HFONT AddFont(const LOGFONTA& lf, bool stock)
{
    // Callers of the C-style API expect a null handle and an error code, so running out of memory
    // must not leave here as an exception.
    try
    {
        return static_cast<HFONT>(win32::AddGdiObject(std::make_unique<win32::FontObject>(lf), stock));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

LOGFONTA MakeLogFont(LONG height, LONG weight, BYTE charSet, BYTE pitchAndFamily, const char* face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    lf.lfPitchAndFamily = pitchAndFamily;
    // Copies at most 31 characters into a zeroed record, so the name always ends in a terminator;
    // CreateFontA relies on the same.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

} // namespace

HFONT CreateFontIndirectA(const LOGFONTA* lplf)
{
    if (!lplf)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddFont(*lplf, false);
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                  DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = bItalic ? 1 : 0;
    lf.lfUnderline = bUnderline ? 1 : 0;
    lf.lfStrikeOut = bStrikeOut ? 1 : 0;
    lf.lfCharSet = BYTE(iCharSet);
    lf.lfOutPrecision = BYTE(iOutPrecision);
    lf.lfClipPrecision = BYTE(iClipPrecision);
    lf.lfQuality = BYTE(iQuality);
    lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
    if (pszFaceName)
        std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return AddFont(lf, false);
}

namespace win32
{

FontObject::FontObject(const LOGFONTA& lf) : m_lf(lf)
{
    // Face names are at most 31 characters; a name without its terminator is cut there.
    m_lf.lfFaceName[LF_FACESIZE - 1] = 0;
}

FontObject::~FontObject() = default;

int FontObject::Describe(int size, void* out) const
{
    // A null buffer asks for the size needed. Otherwise a smaller size gets just the leading
    // bytes, and the count copied is returned.
    if (!out)
        return int(sizeof(LOGFONTA));
    const int n = std::min<int>(size, int(sizeof(LOGFONTA)));
    std::memcpy(out, &m_lf, size_t(n));
    return n;
}

std::shared_ptr<RealizedFont> FontObject::Realize()
{
    // Concurrent first calls wait for one lookup. If Get throws, the flag stays unset and the next
    // call tries again.
    std::call_once(m_once, [this] { m_realized = RealizedFont::Get(m_lf); });
    return m_realized;
}

// Null for a handle that is not a font, with the error set; RealizeDCFont does its own lookup
// because it has a fallback instead.
FontObject* FontOf(HFONT h)
{
    FontObject* font = LookupGdiObject<FontObject>(h, OBJ_FONT);
    if (!font)
        SetLastError(ERROR_INVALID_HANDLE);
    return font;
}

HGDIOBJ MakeStockFont(int index)
{
    switch (index)
    {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        return AddFont(MakeLogFont(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"), true);
    case DEFAULT_GUI_FONT:
        // A negative height means character height, not cell height; 11 pixels is about 8 points
        // at 96 dpi.
        return AddFont(MakeLogFont(-11, FW_NORMAL, DEFAULT_CHARSET, DEFAULT_PITCH, "MS Shell Dlg"), true);
    case ANSI_VAR_FONT:
        return AddFont(MakeLogFont(12, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"),
                       true);
    case ANSI_FIXED_FONT:
        return AddFont(MakeLogFont(12, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier"), true);
    case OEM_FIXED_FONT:
        return AddFont(MakeLogFont(12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal"), true);
    case SYSTEM_FIXED_FONT:
        return AddFont(MakeLogFont(15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys"), true);
    default:
        return nullptr;
    }
}

// A null or stale selection is not an error here: the stock system font takes its place. The
// description in the last line repeats the SYSTEM_FONT case of MakeStockFont, so the two have to
// change together.
std::shared_ptr<RealizedFont> RealizeDCFont(HGDIOBJ selectedFont)
{
    FontObject* font = selectedFont ? LookupGdiObject<FontObject>(selectedFont, OBJ_FONT) : nullptr;
    if (!font)
        font = LookupGdiObject<FontObject>(GetStockObject(SYSTEM_FONT), OBJ_FONT);
    if (font)
        return font->Realize();
    // Only when the object table is out of room: a font of the stock description, unshared.
    return RealizedFont::Get(MakeLogFont(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"));
}

} // namespace win32
