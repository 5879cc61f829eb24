// Writes printed pages into a PDF file through cairo. Each page arrives as the 32-bit surface the
// printer DC drew into and goes into the file as one compressed image at the page's resolution, so
// the PDF shows exactly the pixels GDI drew.
#pragma once
#include "raster/Surface.h"

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace win32
{

struct CairoCalls;

class PdfWriter
{
  public:
    PdfWriter();
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Starts the file; false when it cannot be made (errno ELIBACC: cairo could not be loaded,
    // PrintLibraryError tells why). The file must not exist yet: it is made with
    // O_EXCL, so a file that appeared meanwhile is never overwritten.
    bool Open(const std::string& path, const std::string& title);
    // Adds a page of widthPt by heightPt points (the sheet's exact size) showing `page`, which
    // covers the whole sheet.
    bool AddPage(const raster::Surface& page, double widthPt, double heightPt);
    // Finishes the file: false when writing it failed (the partial file is then removed).
    bool Close();
    // Stops without a usable file and removes what was written.
    void Abort();
    int PageCount() const { return m_pages; }
    const std::string& Path() const { return m_path; }

    // The stream cairo writes through.
    bool WriteBytes(const unsigned char* data, unsigned int length);

  private:
    void Discard();

    const CairoCalls* m_cairo = nullptr;
    cairo_surface_t* m_pdf = nullptr;
    int m_fd = -1;
    bool m_writeFailed = false;
    int m_pages = 0;
    std::string m_path;
};

} // namespace win32
