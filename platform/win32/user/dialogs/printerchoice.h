// The printer a print dialog works on, read from and written back to the caller's DEVMODE and
// DEVNAMES blocks (global memory the caller owns and hands over).
#pragma once
#include "devmode.h"
#include "printers.h"

#include <optional>

namespace win32
{

struct PrinterChoice
{
    PrinterInfo printer;
    PageSettings settings;
};

// The default printer with its own settings.
PrinterChoice DefaultChoice();
// The printer the blocks name, with the DEVMODE's settings over its defaults; without blocks,
// the default printer. Nothing, with the PDERR_/CDERR_ code in `error`, when the blocks cannot be
// read, name a printer that is gone (PDERR_PRINTERNOTFOUND), or the DEVMODE is bad.
std::optional<PrinterChoice> ReadPrinterChoice(HGLOBAL devMode, HGLOBAL devNames, DWORD& error);
// New blocks for the choice: the old ones (when live) are freed and the handles replaced. False
// (CDERR_MEMALLOCFAILURE) when memory runs out; the old blocks are then kept.
bool WritePrinterChoice(const PrinterChoice& choice, HGLOBAL& devMode, HGLOBAL& devNames);

} // namespace win32
