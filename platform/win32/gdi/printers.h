// The printers the program can print to: the CUPS queues, read through libcups when a CUPS server
// answers, and a file printer, "PDF", that is always there and writes each job as a PDF file in
// the user's documents folder. Printing to a CUPS queue writes the same PDF and hands it to CUPS.
// libcups honours $CUPS_SERVER, so tests point it at a server that does not exist.
#pragma once
#include "devmode.h"

#include <optional>
#include <string>
#include <vector>

struct cups_dest_s;

namespace win32
{

// The name of the file printer.
extern const char* const kPdfPrinterName;

struct PrinterInfo
{
    std::string name;
    bool isFile = false;    // the PDF file printer
    bool isDefault = false; // the system's default printer
    std::string location;   // where the printer stands ("" for the file printer)
    std::string model;      // make and model, or what the printer is
    std::string comment;
    PageSettings defaults; // paper and resolution a new job starts with
};

// Every printer: the CUPS queues in the order CUPS lists them, then the file printer. Exactly
// one is the default: CUPS's default queue, else the first queue, else the file printer.
std::vector<PrinterInfo> ListPrinters();
// The list ListPrinters makes from CUPS's destinations.
std::vector<PrinterInfo> PrintersFrom(const cups_dest_s* dests, int count);
// The printer of that name (case matters, as for CUPS queues); nothing when there is none.
std::optional<PrinterInfo> FindPrinter(const std::string& name);
PrinterInfo DefaultPrinter();

// Hands a finished PDF file to the CUPS queue. Returns the job id, 0 when CUPS refused it.
int SubmitToCups(const std::string& queue, const std::string& pdfPath, const std::string& title, int copies);

} // namespace win32
