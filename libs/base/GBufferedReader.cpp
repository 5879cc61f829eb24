#include "GBufferedReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

GBufferedReader::GBufferedReader(GStream& source, int64_t length)
    : GStream(source.GetAccessMode()), m_source(source), m_runLeft(std::max<int64_t>(length, 0))
{
}

GBufferedReader::~GBufferedReader()
{
    GiveBack();
}

int64_t GBufferedReader::RectBytes(const GRect& rect, int bytesPerPixel)
{
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return 0;
    // Held at what a stream position can address.
    const int64_t limit = INT_MAX;
    const int64_t pixels = width > limit / height ? limit : width * height;
    return std::min(pixels * bytesPerPixel, limit);
}

void GBufferedReader::GiveBack()
{
    const int ahead = m_end - m_next;
    if (ahead > 0)
        m_source.Seek(-ahead, SeekCurrent);
    m_next = m_end = 0;
    m_runLeft = 0;
}

bool GBufferedReader::Seek(int offset, unsigned char origin)
{
    // Relative to where the reader stands, which the source reaches once it has the bytes back.
    GiveBack();
    return m_source.Seek(offset, origin);
}

int GBufferedReader::Tell()
{
    return m_source.Tell() - (m_end - m_next);
}

int GBufferedReader::GetByte()
{
    unsigned char b;
    return Read(&b, 1) == 1 ? b : -1;
}

int GBufferedReader::PutByte(int value)
{
    GiveBack();
    return m_source.PutByte(value);
}

int GBufferedReader::Read(void* buffer, int count)
{
    if (count <= 0 || !buffer)
        return m_next < m_end ? 0 : m_source.Read(buffer, count);
    char* out = static_cast<char*>(buffer);
    int taken = 0;
    while (taken < count)
    {
        if (m_next < m_end)
        {
            const int n = std::min(count - taken, m_end - m_next);
            std::memcpy(out + taken, m_buffer.get() + m_next, static_cast<size_t>(n));
            m_next += n;
            taken += n;
            continue;
        }
        const int rest = count - taken;
        if (!m_buffer && rest < kCapacity && m_runLeft > 0)
            m_buffer.reset(new (std::nothrow) char[kCapacity]);
        // Large reads, reads past the run and reads without the memory go to the source as they
        // are; the buffer is empty, so the source stands where the reader does.
        if (rest >= kCapacity || m_runLeft <= 0 || !m_buffer)
        {
            const int got = m_source.Read(out + taken, rest);
            m_runLeft = std::max<int64_t>(m_runLeft - std::max(got, 0), 0);
            return taken + std::max(got, 0);
        }
        const int want = static_cast<int>(std::min<int64_t>(m_runLeft, kCapacity));
        const int got = m_source.Read(m_buffer.get(), want);
        m_next = 0;
        m_end = std::max(got, 0);
        // A source that ran dry ends the run: what came is handed out, then the reads go through.
        m_runLeft = got == want ? m_runLeft - got : 0;
        if (m_end == 0)
            return taken;
    }
    return taken;
}

int GBufferedReader::Write(const void* buffer, int count)
{
    GiveBack();
    return m_source.Write(buffer, count);
}

bool GBufferedReader::SetSize(int size)
{
    GiveBack();
    return m_source.SetSize(size);
}

bool GBufferedReader::IsOk()
{
    return m_source.IsOk();
}

bool GBufferedReader::HasError()
{
    return m_source.HasError();
}

bool GBufferedReader::IsEof()
{
    return m_next == m_end && m_source.IsEof();
}

bool GBufferedReader::Flush()
{
    GiveBack();
    return m_source.Flush();
}
