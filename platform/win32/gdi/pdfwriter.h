// Writes printed pages into a PDF file through cairo. Each page arrives as the 32-bit surface the
// printer DC drew into and goes into the file as a stack of compressed images (strips of whole
// rows) at the page's resolution, so the PDF shows exactly the pixels GDI drew. Strips keep what
// cairo copies and compresses at a time to a strip's size instead of the page's.
#pragma once
#include "raster/Surface.h"

#include <algorithm>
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
    // Adds a page of widthPt by heightPt points (the sheet's exact size) showing `page` from its
    // top-left corner, each pixel pixelPtX by pixelPtY points (72 / the printer's dpi, so that the
    // page's pixels and its strips lie on whole pixels of a rendering at that resolution); 0
    // stretches the page over the whole sheet.
    bool AddPage(const raster::Surface& page, double widthPt, double heightPt, double pixelPtX = 0,
                 double pixelPtY = 0);
    // Finishes the file: false when writing it failed (the partial file is then removed).
    bool Close();
    // Stops without a usable file and removes what was written.
    void Abort();
    int PageCount() const { return m_pages; }
    // The rows of one strip, at least 16 (0: the whole page as one image); pages added after
    // take it.
    void SetStripRows(int rows) { m_stripRows = rows <= 0 ? 0 : std::max(16, rows); }
    int StripRows() const { return m_stripRows; }
    // The rows a strip of a page `width` pixels wide gets by default: about 256 KiB of pixels, in
    // a multiple of 16 rows, so that strips also join on whole pixels of renderings at a half, a
    // quarter, ... of the page's resolution.
    static int DefaultStripRows(int width);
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
    int m_stripRows = -1; // below 0: DefaultStripRows
    std::string m_path;
};

} // namespace win32
