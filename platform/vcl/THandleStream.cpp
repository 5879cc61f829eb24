/*
 * Moves bytes over the descriptor with the POSIX calls. Read and Write repeat until count is
 * reached, the call fails or no more bytes move, and return what was done, so a short count is the
 * only sign of an end or error.
 */
#include "THandleStream.h"

#include "EWriteError.h"

#include <cerrno>
#include <unistd.h>

int THandleStream::Read(void* buffer, int count)
{
    int done = 0;
    while (done < count)
    {
        ssize_t n = ::read(m_handle, static_cast<char*>(buffer) + done, size_t(count - done));
        // A signal interrupted the call before any byte moved, so it is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += int(n);
    }
    return done;
}

int THandleStream::Write(const void* buffer, int count)
{
    int done = 0;
    while (done < count)
    {
        ssize_t n = ::write(m_handle, static_cast<const char*>(buffer) + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += int(n);
    }
    return done;
}

int64_t THandleStream::Seek(int64_t offset, int origin)
{
    int whence = origin == soCurrent ? SEEK_CUR : origin == soEnd ? SEEK_END : SEEK_SET;
    return int64_t(::lseek(m_handle, off_t(offset), whence));
}

void THandleStream::SetSize(int64_t size)
{
    int64_t position = GetPosition();
    if (size < 0 || ::ftruncate(m_handle, off_t(size)) != 0)
        throw EWriteError("Stream write error");
    // ftruncate leaves the offset alone: cut to 40 with the position at 100, the stream moves back
    // to 40.
    if (position > size)
        Seek(size, soBeginning);
}
