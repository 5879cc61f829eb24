/*
 * Translates between the printer settings used here and the DEVMODE and DEVNAMES blocks
 * applications pass around. ApplyDevMode checks a block and lays its marked fields over existing
 * PageSettings; MakeDevMode goes the other way and writes a block that marks its paper, resolution
 * and copy fields as present. Both look papers up in one fixed table. MakeDevNames packs three
 * names behind a header of offsets in global memory, and ReadDevNames checks those offsets before
 * copying the names out.
 */
#include "devmode.h"

#include "globalmem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win32
{

const std::vector<PaperSize>& PaperSizes()
{
    // Each entry is portrait, width no greater than height; PaperMatching relies on this when it
    // turns its input upright.
    static const std::vector<PaperSize> sizes = {
        {DMPAPER_A4, "A4", 2100, 2970},
        {DMPAPER_LETTER, "Letter", 2159, 2794},
        {DMPAPER_LEGAL, "Legal", 2159, 3556},
        {DMPAPER_A3, "A3", 2970, 4200},
        {DMPAPER_A5, "A5", 1480, 2100},
        {DMPAPER_B5, "B5 (JIS)", 1820, 2570},
        {DMPAPER_EXECUTIVE, "Executive", 1842, 2667},
        {DMPAPER_TABLOID, "Tabloid", 2794, 4318},
    };
    return sizes;
}

std::optional<PaperSize> PaperOf(short code)
{
    for (const PaperSize& p : PaperSizes())
        if (p.code == code)
            return p;
    return std::nullopt;
}

std::optional<PaperSize> PaperMatching(int width, int height)
{
    // The table is portrait only, so 2970 x 2100 is looked up as 2100 x 2970 and finds A4.
    if (width > height)
        std::swap(width, height);
    for (const PaperSize& p : PaperSizes())
        if (std::abs(p.width - width) <= 20 && std::abs(p.height - height) <= 20)
            return p;
    return std::nullopt;
}

// Works on a copy of base, so a rejected block leaves the caller's settings untouched. Order
// matters: explicit dimensions come after the paper code and the Y resolution after the print
// quality, so the more specific field wins.
std::optional<PageSettings> ApplyDevMode(const PageSettings& base, const DEVMODEA* dm, size_t size)
{
    if (!dm)
        return base;
    // The public part must be there up to the last field read; a shorter dmSize from an older
    // caller is accepted as far as it reaches.
    constexpr size_t kNeeded = offsetof(DEVMODEA, dmCollate) + sizeof(SHORT);
    // The caller's size is tested first, because dmSize may be read only once the block is known
    // to reach it.
    if (size < kNeeded || dm->dmSize < kNeeded || dm->dmSize > size)
        return std::nullopt;
    PageSettings s = base;
    const DWORD f = dm->dmFields;
    if (f & DM_ORIENTATION)
    {
        if (dm->dmOrientation != DMORIENT_PORTRAIT && dm->dmOrientation != DMORIENT_LANDSCAPE)
            return std::nullopt;
        s.landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
    }
    if (f & DM_PAPERSIZE)
    {
        // DMPAPER_USER and 0 name no listed paper and keep the base size, which the width and
        // length fields may then replace; other unlisted codes reject the block.
        const std::optional<PaperSize> paper = PaperOf(dm->dmPaperSize);
        if (paper)
        {
            s.paper = paper->code;
            s.width = paper->width;
            s.height = paper->height;
        }
        else if (dm->dmPaperSize != DMPAPER_USER && dm->dmPaperSize != 0)
            return std::nullopt;
    }
    // An explicit length or width overrides the paper's.
    if (f & (DM_PAPERLENGTH | DM_PAPERWIDTH))
    {
        // With only one dimension marked, the other comes from the paper chosen above or from
        // base.
        const int w = (f & DM_PAPERWIDTH) ? dm->dmPaperWidth : s.width;
        const int h = (f & DM_PAPERLENGTH) ? dm->dmPaperLength : s.height;
        if (w < kMinPaper || w > kMaxPaper || h < kMinPaper || h > kMaxPaper)
            return std::nullopt;
        s.width = w;
        s.height = h;
        const std::optional<PaperSize> named = PaperMatching(w, h);
        // PaperMatching tolerates 2 mm, but a code is kept only for an exact size: 2110 x 2970
        // matches A4 yet becomes DMPAPER_USER.
        s.paper = named && named->width == std::min(w, h) && named->height == std::max(w, h)
                      ? named->code
                      : short(DMPAPER_USER);
    }
    if (f & DM_PRINTQUALITY)
    {
        int dpi = dm->dmPrintQuality;
        // The named qualities pick resolutions of ours.
        if (dpi == DMRES_DRAFT || dpi == DMRES_LOW)
            dpi = 150;
        else if (dpi == DMRES_MEDIUM || dpi == DMRES_HIGH)
            dpi = 300;
        if (dpi < kMinPrinterDpi || dpi > kMaxPrinterDpi)
            return std::nullopt;
        s.dpiX = dpi;
        s.dpiY = dpi;
    }
    if (f & DM_YRESOLUTION)
    {
        if (dm->dmYResolution < kMinPrinterDpi || dm->dmYResolution > kMaxPrinterDpi)
            return std::nullopt;
        s.dpiY = dm->dmYResolution;
    }
    // Out-of-range copies are clamped, not refused: 0 becomes 1.
    if (f & DM_COPIES)
        s.copies = std::clamp<int>(dm->dmCopies, 1, 9999);
    if (f & DM_COLLATE)
        s.collate = dm->dmCollate == DMCOLLATE_TRUE;
    // 254 tenths of a millimetre make an inch. A4 at 300 dpi gives 2481 x 3508, about 8.7 million
    // pixels.
    const int64_t pixels = (int64_t(s.width) * s.dpiX / 254 + 1) * (int64_t(s.height) * s.dpiY / 254 + 1);
    if (pixels > kMaxSheetPixels)
        return std::nullopt;
    return s;
}

DEVMODEA MakeDevMode(const std::string& device, const PageSettings& s)
{
    DEVMODEA dm{};
    // Copying one byte less than the field into the zeroed struct keeps the final zero, so long
    // names are cut to 31 characters.
    std::strncpy(reinterpret_cast<char*>(dm.dmDeviceName), device.c_str(), CCHDEVICENAME - 1);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEA);
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
                  DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR | DM_COLLATE;
    dm.dmOrientation = s.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    dm.dmPaperSize = s.paper;
    dm.dmPaperWidth = static_cast<SHORT>(s.width);
    dm.dmPaperLength = static_cast<SHORT>(s.height);
    dm.dmScale = 100;
    dm.dmCopies = static_cast<SHORT>(s.copies);
    dm.dmPrintQuality = static_cast<SHORT>(s.dpiX);
    dm.dmYResolution = static_cast<SHORT>(s.dpiY);
    dm.dmColor = DMCOLOR_COLOR;
    dm.dmCollate = s.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    if (const std::optional<PaperSize> paper = PaperOf(s.paper))
        std::strncpy(reinterpret_cast<char*>(dm.dmFormName), paper->name, CCHFORMNAME - 1);
    return dm;
}

HGLOBAL MakeDevNames(const std::string& driver, const std::string& device, const std::string& output,
                     bool isDefault)
{
    // The 3 counts the terminating zeros. Offsets are WORDs, so a larger block could not be
    // addressed.
    const size_t total = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
    if (total > 0xFFFF)
        return nullptr;
    HGLOBAL h = GlobalAlloc(GHND, total);
    char* p = h ? static_cast<char*>(GlobalLock(h)) : nullptr;
    if (!p)
    {
        if (h)
            GlobalFree(h);
        return nullptr;
    }
    DEVNAMES header{};
    size_t at = sizeof(DEVNAMES);
    // Appends a name with its zero and returns its offset. "drv", "Printer" and "out" land at 8,
    // 12 and 20 in a 24-byte block.
    const auto put = [&](const std::string& s) -> WORD
    {
        const size_t start = at;
        std::memcpy(p + at, s.c_str(), s.size() + 1);
        at += s.size() + 1;
        return static_cast<WORD>(start);
    };
    header.wDriverOffset = put(driver);
    header.wDeviceOffset = put(device);
    header.wOutputOffset = put(output);
    header.wDefault = isDefault ? DN_DEFAULTPRN : 0;
    // Written last, since the offsets are known only after the names are placed.
    std::memcpy(p, &header, sizeof header);
    GlobalUnlock(h);
    return h;
}

std::optional<DevNamesText> ReadDevNames(HGLOBAL names)
{
    if (!names || !globalmem::IsLive(names))
        return std::nullopt;
    const size_t size = GlobalSize(names);
    const char* p = static_cast<const char*>(GlobalLock(names));
    if (!p)
        return std::nullopt;
    std::optional<DevNamesText> result;
    if (size >= sizeof(DEVNAMES))
    {
        DEVNAMES header;
        std::memcpy(&header, p, sizeof header);
        // Each name must start inside the block and end with a zero inside it.
        const auto read = [&](WORD offset, std::string& out)
        {
            // This test also keeps size - offset from wrapping below.
            if (offset >= size)
                return false;
            const void* end = std::memchr(p + offset, 0, size - offset);
            if (!end)
                return false;
            out.assign(p + offset, static_cast<const char*>(end));
            return true;
        };
        DevNamesText t;
        if (read(header.wDriverOffset, t.driver) && read(header.wDeviceOffset, t.device) &&
            read(header.wOutputOffset, t.output))
        {
            t.isDefault = (header.wDefault & DN_DEFAULTPRN) != 0;
            result = t;
        }
    }
    // Failed checks fall through to here, so the lock is always released; the result holds its own
    // copies of the names.
    GlobalUnlock(names);
    return result;
}

} // namespace win32
