/*
 * Collects small writes in one block and hands it to the target stream when the next write would
 * not fit or another operation needs the target up to date. Write fills the block and Finish
 * empties it, which keeps the bytes in the order they were written. A short write below sets a
 * failure flag that is not cleared again, and from then on Write accepts nothing.
 */
#include "GBufferedWriter.h"

#include <cstring>
#include <new>

GBufferedWriter::GBufferedWriter(GStream& target) : GStream(target.GetAccessMode()), m_target(target) {}

GBufferedWriter::~GBufferedWriter()
{
    // The target is held by reference and may still be written to here, so it must outlive this
    // object.
    Finish();
}

bool GBufferedWriter::Finish()
{
    if (m_used > 0)
    {
        if (m_target.Write(m_buffer.get(), m_used) != m_used)
            m_failed = true;
        // Cleared even after a short write, so the same bytes are not sent twice; m_failed keeps
        // the outcome.
        m_used = 0;
    }
    return !m_failed;
}

bool GBufferedWriter::Seek(int offset, unsigned char origin)
{
    Finish();
    return m_target.Seek(offset, origin);
}

int GBufferedWriter::Tell()
{
    Finish();
    return m_target.Tell();
}

int GBufferedWriter::GetByte()
{
    Finish();
    return m_target.GetByte();
}

int GBufferedWriter::PutByte(int value)
{
    const unsigned char b = static_cast<unsigned char>(value);
    return Write(&b, 1) == 1 ? value : -1;
}

int GBufferedWriter::Read(void* buffer, int count)
{
    Finish();
    return m_target.Read(buffer, count);
}

int GBufferedWriter::Write(const void* buffer, int count)
{
    // After a failed pass the stream below stands somewhere unknown: nothing more goes on.
    if (m_failed || count <= 0 || !buffer)
        return 0;
    // With 65,000 bytes held, a write of 1,000 would reach 66,000, past the 65,536 of the block,
    // so the held bytes go first.
    if (m_used + count > kCapacity && !Finish())
        return 0;
    // Nothing is held at this point: any held byte plus a count this large would have forced the
    // Finish above. Passing the data straight on therefore keeps the order.
    if (count >= kCapacity)
    {
        const int put = m_target.Write(buffer, count);
        if (put != count)
            m_failed = true;
        return put;
    }
    if (!m_buffer)
    {
        m_buffer.reset(new (std::nothrow) char[kCapacity]);
        // Without the memory the writes simply go through one by one.
        if (!m_buffer)
        {
            const int put = m_target.Write(buffer, count);
            if (put != count)
                m_failed = true;
            return put;
        }
    }
    std::memcpy(m_buffer.get() + m_used, buffer, static_cast<size_t>(count));
    m_used += count;
    return count;
}

bool GBufferedWriter::SetSize(int size)
{
    Finish();
    return m_target.SetSize(size);
}

bool GBufferedWriter::IsOk()
{
    return !m_failed && m_target.IsOk();
}

bool GBufferedWriter::HasError()
{
    return m_target.HasError();
}

bool GBufferedWriter::IsEof()
{
    Finish();
    return m_target.IsEof();
}

bool GBufferedWriter::Flush()
{
    return Finish() && m_target.Flush();
}
