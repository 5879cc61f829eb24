// Printer settings as applications hand them around: the DEVMODE block (paper, orientation,
// resolution, copies) and the DEVNAMES block (driver, device and output names), and the paper
// sizes the printers here know.
#pragma once
#include "wintypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

#define DM_SPECVERSION 0x0401

// DEVMODE fields present (dmFields).
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_COLLATE 0x00008000L
#define DM_FORMNAME 0x00010000L

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

#define DMPAPER_LETTER 1
#define DMPAPER_TABLOID 3
#define DMPAPER_LEGAL 5
#define DMPAPER_EXECUTIVE 7
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B5 13
#define DMPAPER_USER 256

#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)

#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

#define DN_DEFAULTPRN 0x0001

#pragma pack(push, 2)
struct DEVMODEA
{
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength; // tenths of a millimetre
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality; // dots per inch when positive
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
#pragma pack(pop)
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA keeps its layout");
typedef DEVMODEA DEVMODE;
typedef DEVMODEA* LPDEVMODEA;
typedef DEVMODEA* LPDEVMODE;
typedef DEVMODEA* PDEVMODEA;

// Offsets in characters from the start of the block to each zero-terminated name.
struct DEVNAMES
{
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
typedef DEVNAMES* LPDEVNAMES;

namespace win32
{

// A paper size the printers offer: its DMPAPER_ code, its name and its portrait size in tenths of
// a millimetre.
struct PaperSize
{
    short code;
    const char* name;
    int width;
    int height;
};

// Every paper size, in the order dialogs list them.
const std::vector<PaperSize>& PaperSizes();
// The size of a DMPAPER_ code, or nothing for a code no printer here knows.
std::optional<PaperSize> PaperOf(short code);
// The listed size within 2 mm of the given one (either way round), or nothing.
std::optional<PaperSize> PaperMatching(int width, int height);

// What a printer DC is made from, read from a DEVMODE and checked.
struct PageSettings
{
    short paper = DMPAPER_A4;
    int width = 2100; // portrait size in tenths of a millimetre
    int height = 2970;
    bool landscape = false;
    int dpiX = 300;
    int dpiY = 300;
    int copies = 1;
    bool collate = false;
};

// Resolutions a printer DC draws at; outside this range a page would be useless or too large.
constexpr int kMinPrinterDpi = 72;
constexpr int kMaxPrinterDpi = 600;
// Custom paper sizes, tenths of a millimetre.
constexpr int kMinPaper = 100;
constexpr int kMaxPaper = 12000;
// A page is drawn whole in memory: tabloid at 600 dpi fits, a poster at 600 dpi does not.
constexpr int64_t kMaxSheetPixels = 100'000'000;

// `base` with the fields the DEVMODE marks as present laid over it. A block that is too short,
// holds a field out of range or asks for a sheet of more than kMaxSheetPixels gives nothing.
std::optional<PageSettings> ApplyDevMode(const PageSettings& base, const DEVMODEA* dm, size_t size);
// A full DEVMODE for a device with these settings.
DEVMODEA MakeDevMode(const std::string& device, const PageSettings& settings);

// DEVNAMES blocks in global memory: driver, device and output names after the header.
HGLOBAL MakeDevNames(const std::string& driver, const std::string& device, const std::string& output,
                     bool isDefault);
struct DevNamesText
{
    std::string driver;
    std::string device;
    std::string output;
    bool isDefault = false;
};
// The names of a DEVNAMES block; nothing when the handle is no block or an offset or name runs
// past its end.
std::optional<DevNamesText> ReadDevNames(HGLOBAL names);

} // namespace win32
