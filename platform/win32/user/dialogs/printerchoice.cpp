/*
 * Turns the caller's DEVMODE and DEVNAMES blocks into a printer with page settings, and a choice
 * back into fresh blocks. Reading settles the printer first, since the DEVMODE is then applied
 * over that printer's defaults; a name in DEVNAMES goes before the one in the DEVMODE. Handles
 * from the caller are checked to be live before they are sized or freed here.
 */
#include "printerchoice.h"

#include "commdlgerror.h"
#include "globalmem.h"

#include <algorithm>
#include <cstring>

namespace win32
{

PrinterChoice DefaultChoice()
{
    PrinterInfo printer = DefaultPrinter();
    // Copied out before printer is moved from.
    const PageSettings settings = printer.defaults;
    return PrinterChoice{std::move(printer), settings};
}

std::optional<PrinterChoice> ReadPrinterChoice(HGLOBAL devMode, HGLOBAL devNames, DWORD& error)
{
    error = 0;
    std::optional<PrinterInfo> printer;
    if (devNames)
    {
        const std::optional<DevNamesText> names = ReadDevNames(devNames);
        if (!names)
        {
            error = PDERR_DNDMMISMATCH;
            return std::nullopt;
        }
        printer = FindPrinter(names->device);
        if (!printer)
        {
            error = PDERR_PRINTERNOTFOUND;
            return std::nullopt;
        }
    }
    std::optional<DEVMODEA> mode;
    if (devMode)
    {
        const size_t size = globalmem::IsLive(devMode) ? GlobalSize(devMode) : 0;
        const void* p = size ? GlobalLock(devMode) : nullptr;
        if (!p)
        {
            error = CDERR_MEMLOCKFAILURE;
            return std::nullopt;
        }
        DEVMODEA dm{};
        // A shorter block leaves the rest of dm zero; a longer one, such as one with driver data
        // behind it, is cut.
        std::memcpy(&dm, p, std::min(size, sizeof dm));
        GlobalUnlock(devMode);
        // dmSize may not claim more than the block holds: 156 in a block of 100 bytes is refused.
        if (size < offsetof(DEVMODEA, dmFormName) || dm.dmSize > size)
        {
            error = PDERR_GETDEVMODEFAIL;
            return std::nullopt;
        }
        mode = dm;
        // A DEVMODE alone names its printer.
        if (!printer)
        {
            // dmDeviceName may fill all its bytes without a zero; the extra byte ends it.
            char name[CCHDEVICENAME + 1] = {};
            std::memcpy(name, dm.dmDeviceName, CCHDEVICENAME);
            printer = FindPrinter(name);
        }
    }
    if (!printer)
        printer = DefaultPrinter();
    // The local copy holds sizeof *mode bytes, so a larger dmSize is cut to that.
    std::optional<PageSettings> settings = ApplyDevMode(
        printer->defaults, mode ? &*mode : nullptr, mode ? std::min<size_t>(mode->dmSize, sizeof *mode) : 0);
    if (!settings)
    {
        error = PDERR_GETDEVMODEFAIL;
        return std::nullopt;
    }
    return PrinterChoice{std::move(*printer), *settings};
}

bool WritePrinterChoice(const PrinterChoice& choice, HGLOBAL& devMode, HGLOBAL& devNames)
{
    HGLOBAL names = MakeDevNames("winspool", choice.printer.name,
                                 choice.printer.isFile ? "PDF:" : "CUPS:", choice.printer.isDefault);
    HGLOBAL mode = GlobalAlloc(GHND, sizeof(DEVMODEA));
    void* p = mode ? GlobalLock(mode) : nullptr;
    // Both new blocks must exist before an old one is freed, or a failure would leave the caller
    // with neither.
    if (!names || !p)
    {
        if (names)
            GlobalFree(names);
        if (mode)
            GlobalFree(mode);
        return false;
    }
    const DEVMODEA dm = MakeDevMode(choice.printer.name, choice.settings);
    std::memcpy(p, &dm, sizeof dm);
    GlobalUnlock(mode);
    if (devMode && globalmem::IsLive(devMode))
        GlobalFree(devMode);
    if (devNames && globalmem::IsLive(devNames))
        GlobalFree(devNames);
    devMode = mode;
    devNames = names;
    return true;
}

} // namespace win32
