// Printer device contexts. A printer DC draws each page into a 32-bit surface at the printer's
// resolution (the whole sheet; device (0, 0) is the corner of the printable area), so every GDI
// call draws on paper as on the screen. EndPage adds the page to the job's PDF file; EndDoc
// finishes the file and, for a CUPS queue, hands it to CUPS.
//
// Where the file printer writes: DOCINFO's lpszOutput when given, else
// "<documents folder>/<document name>.pdf". An existing file is never overwritten: the job takes
// the first free name of "name (2).pdf", "name (3).pdf", ...
#pragma once
#include "dc.h"
#include "devmode.h"
#include "pdfwriter.h"
#include "printers.h"

#include <memory>
#include <optional>
#include <string>

typedef BOOL(CALLBACK* ABORTPROC)(HDC, int);

struct DOCINFOA
{
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};
typedef DOCINFOA DOCINFO;
typedef DOCINFOA* LPDOCINFOA;

// Spooler results (StartDoc, StartPage, EndPage, EndDoc, AbortDoc answer > 0 on success).
#define SP_NOTREPORTED 0x4000
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

// A DC for the printer named lpszDevice (the driver and port names are not needed), set up by the
// DEVMODE when given. Null (ERROR_INVALID_PRINTER_NAME, or ERROR_INVALID_PARAMETER for a DEVMODE
// that is too short or out of range) on failure. Freed with DeleteDC.
HDC CreateDCA(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const DEVMODEA* lpInitData);
inline HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const DEVMODEA* lpInitData)
{
    return CreateDCA(lpszDriver, lpszDevice, lpszOutput, lpInitData);
}

// A new job: the job id (> 0), or SP_ERROR when a job is already open, the DC is no printer DC
// or the output file cannot be made.
int StartDocA(HDC hdc, const DOCINFOA* lpdi);
inline int StartDoc(HDC hdc, const DOCINFOA* lpdi)
{
    return StartDocA(hdc, lpdi);
}
// A new, white page. SP_ERROR outside a job or inside a page, SP_OUTOFMEMORY when the page's
// surface cannot be had.
int StartPage(HDC hdc);
// Asks the abort procedure first (FALSE ends the job with SP_APPABORT), then adds the page.
int EndPage(HDC hdc);
// Ends an open page, finishes the file and hands it on. A job without pages leaves no file.
int EndDoc(HDC hdc);
// Ends the job and removes what it wrote.
int AbortDoc(HDC hdc);
// The procedure EndPage asks whether to go on (null: always).
int SetAbortProc(HDC hdc, ABORTPROC proc);

namespace win32
{

class PrinterDC : public DeviceContext
{
  public:
    PrinterDC(PrinterInfo printer, const PageSettings& settings);
    ~PrinterDC() override;

    const PrinterInfo& Printer() const { return m_printer; }
    const PageSettings& Settings() const { return m_settings; }
    // GetDeviceCaps of this DC, for what differs from the screen (the drawing capabilities are the
    // renderer's, answered by GetDeviceCaps itself).
    int Caps(int index) const;

    int StartDoc(const DOCINFOA& info);
    int StartPage();
    int EndPage(HDC self);
    int EndDoc(HDC self);
    int AbortDoc();
    void SetAbortProc(ABORTPROC proc) { m_abort = proc; }
    // The file the open or last job wrote ("" before the first job).
    const std::string& OutputPath() const { return m_outputPath; }

  private:
    enum class Phase
    {
        Idle,
        InDoc,
        InPage,
    };
    void EndJobFiles(bool keep);
    void DrawNowhere();

    PrinterInfo m_printer;
    PageSettings m_settings;
    // The sheet in printer pixels and the printable area in it.
    int m_sheetWidth = 0;
    int m_sheetHeight = 0;
    RECT m_printable{};

    Phase m_phase = Phase::Idle;
    raster::OwnedSurface m_nowhere; // drawn into outside a page: nothing visible
    std::unique_ptr<raster::OwnedSurface> m_page;
    PdfWriter m_pdf;
    ABORTPROC m_abort = nullptr;
    std::string m_title;
    std::string m_outputPath;
    bool m_spooled = false; // the file is a spool file for a CUPS queue
    int m_jobId = 0;
};

// The printer DC behind a handle; null for other DCs and handles.
PrinterDC* PrinterDCOf(HDC hdc);
// The name a job gets: the first of base + ext, base + " (2)" + ext, ... for which `exists` says
// no; empty when none of the first 9999 is free.
std::string FreeFileName(const std::string& base, const std::string& ext, bool (*exists)(const std::string&));

} // namespace win32
