#include "pdfwriter.h"

#include "printlibs.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

bool PdfWriter::AddPage(const raster::Surface& page, double widthPt, double heightPt)
{
    if (!m_pdf || page.IsEmpty() || !(widthPt > 0) || !(heightPt > 0))
        return false;
    const CairoCalls& c = *m_cairo;
    c.pdfSurfaceSetSize(m_pdf, widthPt, heightPt);
    // GDI leaves the fourth byte 0: the page is opaque RGB, as cairo's RGB24 reads it.
    cairo_surface_t* image =
        c.imageSurfaceCreateForData(reinterpret_cast<unsigned char*>(page.pixels), CAIRO_FORMAT_RGB24,
                                    page.width, page.height, page.stride * 4);
    cairo_t* cr = c.create(m_pdf);
    c.scale(cr, widthPt / page.width, heightPt / page.height);
    c.setSourceSurface(cr, image, 0, 0);
    // Printer pixels stay sharp edged, as on paper.
    c.patternSetFilter(c.getSource(cr), CAIRO_FILTER_NEAREST);
    c.paint(cr);
    c.showPage(cr);
    const bool ok = c.status(cr) == CAIRO_STATUS_SUCCESS && !m_writeFailed;
    c.destroy(cr);
    // Finishing the image makes cairo copy what it still holds before the page's memory goes.
    c.surfaceFinish(image);
    c.surfaceDestroy(image);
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
