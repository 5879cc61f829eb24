/*
 * Runs print jobs on a device context as a small state machine: StartDoc takes it from Idle to
 * InDoc, StartPage to InPage, EndPage back to InDoc, and EndDoc or AbortDoc to Idle. A call made
 * in the wrong phase returns SP_ERROR and changes nothing. StartDoc picks a free file name and
 * opens the PDF, and each page is drawn into its own surface, which EndPage passes to the PDF
 * writer. The global functions at the end look up the PrinterDC behind the handle and forward to
 * it.
 */
#include "printdc.h"

#include "devcaps.h"
#include "error.h"
#include "file.h"
#include "folders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif

namespace win32
{
namespace
{

constexpr uint32_t kWhite = 0x00FFFFFF;

// Tenths of a millimetre at a resolution, in pixels.
int TenthsToPixels(int tenths, int dpi)
{
    // An inch is 254 tenths of a millimetre, and adding 127 rounds to the nearest pixel. 2100
    // tenths at 600 dpi give 1260127 / 254 = 4961. The 64-bit product avoids overflow.
    return static_cast<int>((int64_t(tenths) * dpi + 127) / 254);
}

int PixelsToMillimetres(int pixels, int dpi)
{
    // Rounds to the nearest millimetre: 4961 pixels at 600 dpi give 1263094 / 6000 = 210.
    return static_cast<int>((int64_t(pixels) * 254 + 5 * dpi) / (10 * dpi));
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as a taken
    // name.
    return ::lstat(path.c_str(), &st) == 0;
}

// A document name made fit to be a file name: no folders, no control characters, not hidden.
std::string FileStem(const char* docName)
{
    std::string s = docName ? docName : "";
    for (char& c : s)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    // Leading dots and spaces go, so ".." ends up empty and becomes "Document", while "a/b" has
    // already become "a_b".
    const size_t first = s.find_first_not_of(" .");
    s = first == std::string::npos ? std::string() : s.substr(first);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    if (s.size() > 200)
        s.resize(200); // leaves room for " (9999).pdf" within a file name's 255 bytes
    return s.empty() ? "Document" : s;
}

std::string DocumentsFolder()
{
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) !=
        S_OK)
        return std::string();
    return path;
}

std::string SpoolFolder()
{
    char path[MAX_PATH] = {};
    const DWORD n = GetTempPathA(MAX_PATH, path);
    // A result of MAX_PATH or more means the buffer was too small and holds no usable path, so
    // /tmp/ stands in.
    std::string s = n > 0 && n < MAX_PATH ? std::string(path, n) : std::string("/tmp/");
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

// Shared by the printer DCs of the process. It starts at 1 because a job id must be positive to
// count as success.
std::atomic<int> g_nextJob{1};

} // namespace

// Only looks and reserves nothing, so a name can be taken before the caller opens it; StartDoc
// retries for that reason.
std::string FreeFileName(const std::string& base, const std::string& ext, bool (*exists)(const std::string&))
{
    if (!exists(base + ext))
        return base + ext;
    for (int i = 2; i <= 9999; ++i)
    {
        std::string candidate = base + " (" + std::to_string(i) + ")" + ext;
        if (!exists(candidate))
            return candidate;
    }
    return std::string();
}

PrinterDC::PrinterDC(PrinterInfo printer, const PageSettings& settings)
    : DeviceContext(Kind::Printer, nullptr, POINT{0, 0}, raster::Region()), m_printer(std::move(printer)),
      m_settings(settings)
{
    // The settings keep the paper's upright width and height; landscape swaps them here and again
    // in EndPage, and the two must agree.
    const int w = settings.landscape ? settings.height : settings.width;
    const int h = settings.landscape ? settings.width : settings.height;
    m_sheetWidth = TenthsToPixels(w, settings.dpiX);
    m_sheetHeight = TenthsToPixels(h, settings.dpiY);
    m_printable = RECT{0, 0, m_sheetWidth, m_sheetHeight};
    m_nowhere.Resize(1, 1, kWhite);
    DrawNowhere();
}

PrinterDC::~PrinterDC()
{
    // Deleting the DC in the middle of a job abandons that job.
    if (m_phase != Phase::Idle)
        EndJobFiles(false);
}

// Gives the DC a valid target with an empty visible region. It has to run whenever m_page is
// freed, or the DC would go on pointing at the freed surface.
void PrinterDC::DrawNowhere()
{
    SetTarget(&m_nowhere, POINT{m_printable.left, m_printable.top});
    SetVisible(raster::Region());
}

int PrinterDC::Caps(int index) const
{
    const int horzRes = m_printable.right - m_printable.left;
    const int vertRes = m_printable.bottom - m_printable.top;
    switch (index)
    {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASPRINTER;
    case HORZSIZE:
        return PixelsToMillimetres(horzRes, m_settings.dpiX);
    case VERTSIZE:
        return PixelsToMillimetres(vertRes, m_settings.dpiY);
    case HORZRES:
        return horzRes;
    case VERTRES:
        return vertRes;
    case BITSPIXEL:
        return 24;
    // The aspect values are a pixel's relative width and height, which run opposite to the
    // resolution. At 600 by 300 dpi a pixel is twice as tall as wide, so ASPECTX is 300 and
    // ASPECTY 600.
    case ASPECTX:
        return m_settings.dpiY;
    case ASPECTY:
        return m_settings.dpiX;
    case ASPECTXY:
        return static_cast<int>(std::lround(std::hypot(m_settings.dpiX, m_settings.dpiY)));
    case LOGPIXELSX:
        return m_settings.dpiX;
    case LOGPIXELSY:
        return m_settings.dpiY;
    case COLORRES:
        return 24;
    case PHYSICALWIDTH:
        return m_sheetWidth;
    case PHYSICALHEIGHT:
        return m_sheetHeight;
    case PHYSICALOFFSETX:
        return m_printable.left;
    case PHYSICALOFFSETY:
        return m_printable.top;
    case SHADEBLENDCAPS:
        return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    default:
        return 0;
    }
}

int PrinterDC::StartDoc(const DOCINFOA& info)
{
    if (m_phase != Phase::Idle)
        return SP_ERROR;
    // A field is read only when cbSize reaches the start of the next one, so a caller with a
    // shorter structure does not have memory past its end read.
    const bool hasDocName = info.cbSize >= int(offsetof(DOCINFOA, lpszOutput));
    const bool hasOutput = info.cbSize >= int(offsetof(DOCINFOA, lpszDatatype));
    const char* docName = hasDocName ? info.lpszDocName : nullptr;
    const char* output = hasOutput ? info.lpszOutput : nullptr;
    m_title = docName ? docName : "";
    std::string path;
    m_spooled = false;
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        if (output && *output)
        {
            // The caller's file, in its folder, under a free name.
            const std::string out = output;
            // A dot counts as the start of an extension only after the first character of the last
            // path part. "/tmp/a.pdf" splits into "/tmp/a" and ".pdf", but "/tmp/.x" and
            // "/tmp.d/a" have no extension.
            const size_t slash = out.rfind('/');
            const size_t dot = out.rfind('.');
            const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
            path = FreeFileName(hasExt ? out.substr(0, dot) : out, hasExt ? out.substr(dot) : "", Exists);
        }
        else if (m_printer.isFile)
        {
            const std::string folder = DocumentsFolder();
            if (folder.empty())
                return SP_ERROR;
            path = FreeFileName(folder + "/" + FileStem(docName), ".pdf", Exists);
        }
        else
        {
            // A spool file for the CUPS queue, removed once CUPS has it.
            m_spooled = true;
            // The process id and job number keep the names of different processes and jobs apart.
            // The counter is only read here; it advances once the file is open.
            path = FreeFileName(SpoolFolder() + "print-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(g_nextJob.load()),
                                ".pdf", Exists);
        }
        if (path.empty())
            return SP_ERROR;
        if (m_pdf.Open(path, m_title))
            break;
        // Another writer took the name between the look and the open: try the next free one.
        if (errno != EEXIST)
            return SP_ERROR;
        // If the last attempt also loses the race, the empty path makes the check after the loop
        // fail.
        path.clear();
    }
    if (path.empty())
        return SP_ERROR;
    m_outputPath = path;
    // The phase changes only after the file is open, so a failed StartDoc leaves the DC Idle and
    // ready for another try.
    m_phase = Phase::InDoc;
    m_jobId = g_nextJob.fetch_add(1);
    return m_jobId;
}

int PrinterDC::StartPage()
{
    if (m_phase != Phase::InDoc)
        return SP_ERROR;
    try
    {
        m_page = std::make_unique<raster::OwnedSurface>(m_sheetWidth, m_sheetHeight, kWhite);
    }
    catch (const std::bad_alloc&)
    {
        // The phase stays InDoc, so the job is still open and the caller can try again, end it or
        // abort it.
        m_page.reset();
        return SP_OUTOFMEMORY;
    }
    SetTarget(m_page.get(), POINT{m_printable.left, m_printable.top});
    SetVisible(raster::Region(
        raster::Rect(m_printable.left, m_printable.top, m_printable.right, m_printable.bottom)));
    m_phase = Phase::InPage;
    return 1;
}

int PrinterDC::EndPage(HDC self)
{
    if (m_phase != Phase::InPage)
        return SP_ERROR;
    // Asked before the page is added, so a refused page never reaches the PDF.
    if (m_abort && !m_abort(self, 0))
    {
        AbortDoc();
        return SP_APPABORT;
    }
    // The PDF page has the paper's exact size, which whole pixels only come close to; the
    // pixels keep the printer's resolution, so they stay whole pixels of a rendering at it.
    const int w = m_settings.landscape ? m_settings.height : m_settings.width;
    const int h = m_settings.landscape ? m_settings.width : m_settings.height;
    // Sizes are in points, 72 to the inch. A width of 2100 tenths gives 595.28 points, while 4961
    // pixels at 72 / 600 = 0.12 points each cover 595.32.
    const bool added = m_pdf.AddPage(*m_page, w * 72.0 / 254.0, h * 72.0 / 254.0, 72.0 / m_settings.dpiX,
                                     72.0 / m_settings.dpiY);
    m_page.reset();
    DrawNowhere();
    m_phase = Phase::InDoc;
    if (!added)
    {
        AbortDoc();
        return SP_OUTOFDISK;
    }
    return 1;
}

int PrinterDC::EndDoc(HDC self)
{
    if (m_phase == Phase::Idle)
        return SP_ERROR;
    if (m_phase == Phase::InPage)
    {
        const int r = EndPage(self);
        // EndPage has already aborted the job when it fails here, so there is nothing left to
        // close.
        if (r <= 0)
            return r;
    }
    if (m_pdf.PageCount() == 0)
    {
        // Nothing was printed: no file.
        EndJobFiles(false);
        return 1;
    }
    const bool written = m_pdf.Close();
    bool handedOn = written;
    if (written && m_spooled)
    {
        // The spool file is removed whether or not CUPS took the job; a refusal shows only in the
        // result.
        handedOn = SubmitToCups(m_printer.name, m_outputPath, m_title, m_settings.copies) > 0;
        ::unlink(m_outputPath.c_str());
    }
    // The page surface and drawing target were already put back when the last page ended, so only
    // the phase needs resetting.
    m_phase = Phase::Idle;
    return handedOn ? 1 : SP_ERROR;
}

int PrinterDC::AbortDoc()
{
    if (m_phase == Phase::Idle)
        return SP_ERROR;
    EndJobFiles(false);
    return 1;
}

void PrinterDC::EndJobFiles(bool keep)
{
    if (!keep)
        m_pdf.Abort();
    m_page.reset();
    DrawNowhere();
    m_phase = Phase::Idle;
}

PrinterDC* PrinterDCOf(HDC hdc)
{
    DeviceContext* dc = DCOf(hdc);
    // The kind test is what makes the downcast valid.
    return dc && dc->GetKind() == DeviceContext::Kind::Printer ? static_cast<PrinterDC*>(dc) : nullptr;
}

} // namespace win32

HDC CreateDCA(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const DEVMODEA* lpInitData)
{
    (void)lpszDriver;
    (void)lpszOutput;
    if (!lpszDevice || !*lpszDevice)
    {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    std::optional<win32::PrinterInfo> printer = win32::FindPrinter(lpszDevice);
    if (!printer)
    {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    const std::optional<win32::PageSettings> settings =
        win32::ApplyDevMode(printer->defaults, lpInitData, lpInitData ? lpInitData->dmSize : 0);
    if (!settings)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try
    {
        // The settings are a value of their own, worked out before the printer is moved from.
        return static_cast<HDC>(
            win32::AddGdiObject(std::make_unique<win32::PrinterDC>(std::move(*printer), *settings)));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

int StartDocA(HDC hdc, const DOCINFOA* lpdi)
{
    win32::PrinterDC* dc = win32::PrinterDCOf(hdc);
    if (!dc || !lpdi)
        return SP_ERROR;
    return dc->StartDoc(*lpdi);
}

int StartPage(HDC hdc)
{
    win32::PrinterDC* dc = win32::PrinterDCOf(hdc);
    return dc ? dc->StartPage() : SP_ERROR;
}

int EndPage(HDC hdc)
{
    win32::PrinterDC* dc = win32::PrinterDCOf(hdc);
    // The DC does not store its own handle, so it is passed along for the abort procedure.
    return dc ? dc->EndPage(hdc) : SP_ERROR;
}

int EndDoc(HDC hdc)
{
    win32::PrinterDC* dc = win32::PrinterDCOf(hdc);
    return dc ? dc->EndDoc(hdc) : SP_ERROR;
}

int AbortDoc(HDC hdc)
{
    win32::PrinterDC* dc = win32::PrinterDCOf(hdc);
    return dc ? dc->AbortDoc() : SP_ERROR;
}

int SetAbortProc(HDC hdc, ABORTPROC proc)
{
    win32::PrinterDC* dc = win32::PrinterDCOf(hdc);
    if (!dc)
        return SP_ERROR;
    // The procedure is kept from job to job until another call replaces it, and can be set before
    // StartDoc.
    dc->SetAbortProc(proc);
    return 1;
}
