/*
 * Keeps logical palettes as GDI objects and hands their colours back on request. CreatePalette and
 * MakeStockPalette both wrap a list of entries in a PaletteObject and register it for a handle;
 * the other functions look that handle up again by type. Selecting a palette only records it in
 * the DC state, and realizing one checks the DC and changes nothing.
 */
#include "palette.h"

#include "dc.h"
#include "error.h"
#include "gdiobj.h"

#include <algorithm>
#include <vector>

#ifndef GDI_ERROR
#define GDI_ERROR 0xFFFFFFFFu
#endif

namespace
{

// The entries are set at construction and only read afterwards, so the reference from Entries
// stays valid as long as the object lives.
class PaletteObject : public win32::GdiObject
{
  public:
    explicit PaletteObject(std::vector<PALETTEENTRY> entries) : m_entries(std::move(entries)) {}
    DWORD ObjectType() const override { return OBJ_PAL; }
    // GetObject of a palette: its number of entries as a WORD.
    int Describe(int size, void* out) const override
    {
        // A null buffer asks for the size needed, while one too small for a WORD gets 0 and is not
        // written. The count fits a WORD, since palettes made here have at most 1024 entries.
        if (!out)
            return static_cast<int>(sizeof(WORD));
        if (size < static_cast<int>(sizeof(WORD)))
            return 0;
        *static_cast<WORD*>(out) = static_cast<WORD>(m_entries.size());
        return static_cast<int>(sizeof(WORD));
    }
    const std::vector<PALETTEENTRY>& Entries() const { return m_entries; }

  private:
    std::vector<PALETTEENTRY> m_entries;
};

// Null means the handle is not a palette; the callers turn that into ERROR_INVALID_HANDLE.
PaletteObject* PaletteOf(HPALETTE h)
{
    return win32::LookupGdiObject<PaletteObject>(h, OBJ_PAL);
}

} // namespace

HPALETTE CreatePalette(const LOGPALETTE* plpal)
{
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0 || plpal->palNumEntries > 1024)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // palPalEntry is declared with one element but is followed by palNumEntries of them in the
    // caller's memory. They are copied, so the caller may free the LOGPALETTE afterwards.
    std::vector<PALETTEENTRY> entries(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return static_cast<HPALETTE>(win32::AddGdiObject(std::make_unique<PaletteObject>(std::move(entries))));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd)
{
    (void)bForceBkgd;
    win32::DeviceContext* dc = win32::DCOf(hdc);
    if (!dc || !PaletteOf(hPal))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    win32::DCState& s = dc->State();
    // Read before the new palette replaces it. A DC with none selected reports the stock palette,
    // so the caller always has a handle to select back.
    HGDIOBJ before = s.palette.Get() ? s.palette.Get() : GetStockObject(DEFAULT_PALETTE);
    s.palette = win32::GdiRef(hPal);
    return static_cast<HPALETTE>(before);
}

UINT RealizePalette(HDC hdc)
{
    if (!win32::DCOf(hdc))
        return GDI_ERROR;
    return 0;
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries)
{
    const PaletteObject* palette = PaletteOf(hpal);
    if (!palette)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::vector<PALETTEENTRY>& entries = palette->Entries();
    // This size query comes before the range check, so iStart and cEntries are ignored when there
    // is no buffer.
    if (!pPalEntries)
        return static_cast<UINT>(entries.size());
    // Also keeps the subtraction below from wrapping. With 20 entries, a start of 18 and a request
    // for 5, two are copied and 2 is returned.
    if (iStart >= entries.size())
        return 0;
    const UINT count = std::min<UINT>(cEntries, static_cast<UINT>(entries.size()) - iStart);
    std::copy_n(entries.begin() + iStart, count, pPalEntries);
    return count;
}

namespace win32
{

HGDIOBJ MakeStockPalette(int index)
{
    if (index != DEFAULT_PALETTE)
        return nullptr;
    // The static colours: the dark eight and grey, the four of the system, then the light ones.
    static const BYTE kColours[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    // The table's order is the palette index that GetPaletteEntries exposes: entry 7 is 192, 192,
    // 192. Reordering rows would change what callers read.
    std::vector<PALETTEENTRY> entries;
    for (const auto& c : kColours)
        entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    return AddGdiObject(std::make_unique<PaletteObject>(std::move(entries)), true);
}

} // namespace win32
