/*
 * Implements libjpeg's source and destination managers on top of one stream. Attaching fills a
 * callback table and hands it to the library, which then calls the init, refill or empty, and term
 * functions by itself; each static callback finds its object through the link record around the
 * table. The object must outlive the library's use of it, because the library keeps a pointer into
 * it.
 */
#include "CxFileJpg.h"

#include "GStream.h"

#include <jerror.h>

#include <new>

CxFileJpg::CxFileJpg(GStream& stream) : m_stream(stream)
{
    m_source.pub = {};
    m_source.owner = this;
    m_destination.pub = {};
    m_destination.owner = this;
}

void CxFileJpg::AttachSource(j_decompress_ptr cinfo)
{
    m_source.pub.init_source = InitSource;
    m_source.pub.fill_input_buffer = FillInputBuffer;
    m_source.pub.skip_input_data = SkipInputData;
    m_source.pub.resync_to_restart = jpeg_resync_to_restart;
    m_source.pub.term_source = TermSource;
    // An empty buffer makes the library call FillInputBuffer before it reads its first byte.
    m_source.pub.next_input_byte = nullptr;
    m_source.pub.bytes_in_buffer = 0;
    cinfo->src = &m_source.pub;
}

void CxFileJpg::AttachDestination(j_compress_ptr cinfo)
{
    // The nothrow form yields null instead of an exception, and encoding then goes on with the
    // smaller m_buffer. A buffer already made is used again on the next attach.
    if (!m_outputStorage)
        m_outputStorage.reset(new (std::nothrow) unsigned char[OutputBufferSize]);
    if (m_outputStorage)
    {
        m_output = m_outputStorage.get();
        m_outputSize = OutputBufferSize;
    }
    m_destination.pub.init_destination = InitDestination;
    m_destination.pub.empty_output_buffer = EmptyOutputBuffer;
    m_destination.pub.term_destination = TermDestination;
    cinfo->dest = &m_destination.pub;
}

CxFileJpg& CxFileJpg::FromSource(j_decompress_ptr cinfo)
{
    // The cast holds only because pub is the first member of the link, so both share one address;
    // the same goes for the destination.
    return *reinterpret_cast<SourceLink*>(cinfo->src)->owner;
}

CxFileJpg& CxFileJpg::FromDestination(j_compress_ptr cinfo)
{
    return *reinterpret_cast<DestinationLink*>(cinfo->dest)->owner;
}

int CxFileJpg::ReadStream(int count) noexcept
{
    try
    {
        return m_stream.Read(m_buffer, count);
    }
    catch (...)
    {
        return -1;
    }
}

int CxFileJpg::WriteStream(const unsigned char* data, int count) noexcept
{
    try
    {
        return m_stream.Write(data, count);
    }
    catch (...)
    {
        return -1;
    }
}

bool CxFileJpg::FlushStream() noexcept
{
    try
    {
        m_stream.Flush();
        return !m_stream.HasError();
    }
    catch (...)
    {
        return false;
    }
}

void CxFileJpg::InitSource(j_decompress_ptr cinfo)
{
    CxFileJpg& self = FromSource(cinfo);
    // Lets the first refill tell an empty stream, which is an error, from one that ends early,
    // which is only a warning.
    self.m_startOfFile = true;
}

boolean CxFileJpg::FillInputBuffer(j_decompress_ptr cinfo)
{
    CxFileJpg& self = FromSource(cinfo);
    int got = self.ReadStream(BufferSize);
    // The error exit does not return, so the code below sees a count of 0 or more.
    if (got < 0)
        ERREXIT(cinfo, JERR_FILE_READ);
    if (got == 0)
    {
        if (self.m_startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // An end-of-image marker lets the library finish what it has.
        self.m_buffer[0] = 0xFF;
        self.m_buffer[1] = JPEG_EOI;
        got = 2;
        self.m_endInserted = true;
    }
    self.m_source.pub.next_input_byte = self.m_buffer;
    self.m_source.pub.bytes_in_buffer = size_t(got);
    self.m_startOfFile = false;
    return TRUE;
}

void CxFileJpg::SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    CxFileJpg& self = FromSource(cinfo);
    jpeg_source_mgr& src = self.m_source.pub;
    // Drops whole buffers until the rest lies inside the current one. To skip 5000 bytes with 1000
    // buffered, 4000 remain after the first round; a full refill of 4096 then leaves 96 unread.
    while (count > long(src.bytes_in_buffer))
    {
        count -= long(src.bytes_in_buffer);
        src.bytes_in_buffer = 0;
        FillInputBuffer(cinfo);
        // Past the end there is only the inserted marker: it stays for the library to find.
        if (self.m_endInserted)
            return;
    }
    src.next_input_byte += count;
    src.bytes_in_buffer -= size_t(count);
}

// Nothing to release, as the stream is only referenced. Bytes read ahead are not given back, so
// the stream may stand beyond the end of the image.
void CxFileJpg::TermSource(j_decompress_ptr) {}

void CxFileJpg::InitDestination(j_compress_ptr cinfo)
{
    CxFileJpg& self = FromDestination(cinfo);
    self.m_destination.pub.next_output_byte = self.m_output;
    self.m_destination.pub.free_in_buffer = size_t(self.m_outputSize);
}

boolean CxFileJpg::EmptyOutputBuffer(j_compress_ptr cinfo)
{
    CxFileJpg& self = FromDestination(cinfo);
    // Writes the full buffer size and ignores free_in_buffer, as libjpeg expects: its value need
    // not be up to date at this call.
    if (self.WriteStream(self.m_output, self.m_outputSize) != self.m_outputSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    self.m_destination.pub.next_output_byte = self.m_output;
    self.m_destination.pub.free_in_buffer = size_t(self.m_outputSize);
    return TRUE;
}

void CxFileJpg::TermDestination(j_compress_ptr cinfo)
{
    CxFileJpg& self = FromDestination(cinfo);
    // Only the used part goes out: with 65536 bytes of buffer and 65000 free, the last 536 are
    // written.
    const int count = self.m_outputSize - int(self.m_destination.pub.free_in_buffer);
    // Every byte must arrive: a short write is a lost file tail.
    if (count > 0 && self.WriteStream(self.m_output, count) != count)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    self.m_destination.pub.next_output_byte = self.m_output;
    self.m_destination.pub.free_in_buffer = size_t(self.m_outputSize);
    // Flushed after the last write, so that an error the stream reports only then still fails the
    // save.
    if (!self.FlushStream())
        ERREXIT(cinfo, JERR_FILE_WRITE);
}
