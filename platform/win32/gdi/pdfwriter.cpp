#include "pdfwriter.h"

#include "printlibs.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace win32
{
namespace
{

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
    return static_cast<PdfWriter*>(closure)->WriteBytes(data, length) ? CAIRO_STATUS_SUCCESS
                                                                      : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

PdfWriter::PdfWriter() = default;

PdfWriter::~PdfWriter()
{
    if (m_pdf)
        Abort();
}

bool PdfWriter::Open(const std::string& path, const std::string& title)
{
    if (m_pdf || m_fd >= 0)
        return false;
    // cairo is loaded on the first page written anywhere; without it no file is started.
    m_cairo = Cairo();
    if (!m_cairo)
    {
        errno = ELIBACC;
        return false;
    }
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return false;
    m_path = path;
    m_writeFailed = false;
    m_pages = 0;
    // The size is set again for every page.
    m_pdf = m_cairo->pdfSurfaceCreateForStream(WriteToFile, this, 595, 842);
    if (m_cairo->surfaceStatus(m_pdf) != CAIRO_STATUS_SUCCESS)
    {
        Abort();
        return false;
    }
    m_cairo->pdfSurfaceSetMetadata(m_pdf, CAIRO_PDF_METADATA_TITLE, title.c_str());
    m_cairo->pdfSurfaceSetMetadata(m_pdf, CAIRO_PDF_METADATA_CREATOR, "Brovista");
    return true;
}

bool PdfWriter::WriteBytes(const unsigned char* data, unsigned int length)
{
    while (length > 0 && !m_writeFailed)
    {
        const ssize_t n = ::write(m_fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            m_writeFailed = true;
            break;
        }
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return !m_writeFailed;
}

int PdfWriter::DefaultStripRows(int width)
{
    constexpr int64_t kStripBytes = int64_t(1) << 18;
    if (width <= 0)
        return 16;
    return int(std::max<int64_t>(16, kStripBytes / (int64_t(width) * 4) / 16 * 16));
}

bool PdfWriter::AddPage(const raster::Surface& page, double widthPt, double heightPt, double pixelPtX,
                        double pixelPtY)
{
    if (!m_pdf || page.IsEmpty() || !(widthPt > 0) || !(heightPt > 0))
        return false;
    const CairoCalls& c = *m_cairo;
    c.pdfSurfaceSetSize(m_pdf, widthPt, heightPt);
    const int rows = m_stripRows < 0    ? DefaultStripRows(page.width)
                     : m_stripRows == 0 ? page.height
                                        : m_stripRows;
    cairo_t* cr = c.create(m_pdf);
    c.scale(cr, pixelPtX > 0 ? pixelPtX : widthPt / page.width,
            pixelPtY > 0 ? pixelPtY : heightPt / page.height);
    // Each strip is an image of its own over the page's rows, so cairo copies and compresses one
    // strip at a time rather than the whole page. Renderers give an image that ends on a pixel
    // boundary one more pixel, resampled; so each strip carries the next strip's first row too
    // and ends half way through it (the next strip draws that row again), and the page's last
    // row and column end half way: at the page's resolution every pixel then lands on one
    // pixel as it is, and the strips join without a seam.
    std::vector<cairo_surface_t*> strips;
    for (int top = 0; top < page.height; top += rows)
    {
        const int count = std::min(rows, page.height - top);
        const bool last = top + count >= page.height;
        const int imageRows = last ? count : count + 1;
        const double span = last ? count - 0.5 : count + 0.5;
        // GDI leaves the fourth byte 0: the page is opaque RGB, as cairo's RGB24 reads it.
        cairo_surface_t* image = c.imageSurfaceCreateForData(
            reinterpret_cast<unsigned char*>(page.pixels + size_t(top) * size_t(page.stride)),
            CAIRO_FORMAT_RGB24, page.width, imageRows, page.stride * 4);
        strips.push_back(image);
        c.save(cr);
        c.translate(cr, 0, top);
        c.scale(cr, (page.width - 0.5) / page.width, span / imageRows);
        c.setSourceSurface(cr, image, 0, 0);
        // Printer pixels stay sharp edged, as on paper.
        c.patternSetFilter(c.getSource(cr), CAIRO_FILTER_NEAREST);
        c.paint(cr);
        c.restore(cr);
    }
    c.showPage(cr);
    const bool ok = c.status(cr) == CAIRO_STATUS_SUCCESS && !m_writeFailed;
    c.destroy(cr);
    // Finishing the images makes cairo copy what it still holds before the page's memory goes.
    for (cairo_surface_t* image : strips)
    {
        c.surfaceFinish(image);
        c.surfaceDestroy(image);
    }
    if (ok)
        ++m_pages;
    return ok;
}

bool PdfWriter::Close()
{
    if (!m_pdf)
        return false;
    m_cairo->surfaceFinish(m_pdf);
    const bool ok = m_cairo->surfaceStatus(m_pdf) == CAIRO_STATUS_SUCCESS && !m_writeFailed;
    m_cairo->surfaceDestroy(m_pdf);
    m_pdf = nullptr;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!ok || !closed)
    {
        ::unlink(m_path.c_str());
        return false;
    }
    return true;
}

void PdfWriter::Abort()
{
    Discard();
}

void PdfWriter::Discard()
{
    if (m_pdf)
    {
        // Nothing more reaches the file once it is being thrown away.
        m_writeFailed = true;
        m_cairo->surfaceFinish(m_pdf);
        m_cairo->surfaceDestroy(m_pdf);
        m_pdf = nullptr;
    }
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_path.c_str());
    }
}

} // namespace win32
