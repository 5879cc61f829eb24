/*
 * Reads and writes one plain file through a descriptor, with positions that fit an int. Without an
 * open descriptor, reads and writes move nothing, and Seek, SetSize and Flush return false.
 * m_position mirrors the descriptor's own offset; whatever moves one must move the other, which
 * lets Tell answer without a system call. m_written tells a close whether there is anything to
 * force to the disk. m_openError is set only by Open, so read and write failures show as short
 * counts instead.
 */
#include "GFileStream.h"

#include "GEx.h"
#include "error.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

GFileStream::GFileStream(const GFileName& name, unsigned char openMode, unsigned char accessMode)
    : GStream(accessMode), m_name(name)
{
    if (!Open(openMode, accessMode))
        throw GExFileStreamError();
}

GFileStream::GFileStream(unsigned char accessMode) : GStream(accessMode) {}

GFileStream::~GFileStream()
{
    Close();
}

bool GFileStream::Open(unsigned char openMode, unsigned char accessMode)
{
    if (m_fd >= 0)
        CloseFile(true);
    if (openMode > CreateAlways || accessMode > AccessReadWrite)
    {
        m_openError = true;
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Cutting a file to length 0 needs write access, so a read-only request is widened for both
    // creating modes.
    if ((openMode == CreateNew || openMode == CreateAlways) && accessMode == AccessRead)
        accessMode = AccessReadWrite;

    // Non-blocking only while opening, so a named pipe cannot hold us up.
    int flags = O_CLOEXEC | O_NONBLOCK;
    flags |= accessMode == AccessRead ? O_RDONLY : accessMode == AccessWrite ? O_WRONLY : O_RDWR;
    if (openMode == CreateNew)
        flags |= O_CREAT | O_EXCL;
    else if (openMode != OpenExisting)
        flags |= O_CREAT;

    int fd;
    do
        fd = open(m_name.GetData(), flags, m_createMode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrnoToWin32(errno));
        m_openError = true;
        return false;
    }
    // Only plain files: folders, devices and pipes are refused as Windows refuses them.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        m_openError = true;
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    m_fd = fd;
    m_openError = false;
    m_eof = false;
    m_written = false;
    m_position = 0;
    // Cut here and not by a flag of the open call, so nothing is truncated before the plain-file
    // check has passed.
    if (openMode == CreateAlways)
        return SetSize(0);
    return true;
}

bool GFileStream::CloseFile(bool flush)
{
    if (m_fd < 0)
        return false;
    m_eof = false;
    if (flush && m_written)
        fsync(m_fd);
    // The member is cleared before the close, so even when that fails, the number, which the
    // system may hand out again, is not used a second time.
    const int fd = m_fd;
    m_fd = -1;
    m_position = 0;
    return close(fd) == 0;
}

bool GFileStream::Close()
{
    return CloseFile(true);
}

bool GFileStream::CloseAndDelete()
{
    // The file goes away: writing it to the disk first would be wasted work.
    CloseFile(false);
    return m_name.Delete();
}

bool GFileStream::Seek(int offset, unsigned char origin)
{
    if (m_fd < 0 || origin > SeekEnd)
        return false;
    const int whence = origin == SeekStart ? SEEK_SET : origin == SeekCurrent ? SEEK_CUR : SEEK_END;
    const off_t pos = lseek(m_fd, offset, whence);
    if (pos < 0)
        return false;
    if (pos > INT_MAX)
    {
        // Beyond what a position can hold: stay where we were.
        lseek(m_fd, m_position, SEEK_SET);
        return false;
    }
    m_position = static_cast<int>(pos);
    return true;
}

int GFileStream::Tell()
{
    return m_position;
}

int GFileStream::GetByte()
{
    unsigned char b;
    // The byte is unsigned, so 0xFF comes back as 255 and stays apart from the -1 for failure.
    return Read(&b, 1) == 1 ? b : -1;
}

int GFileStream::PutByte(int value)
{
    // Only the low eight bits are stored, yet the argument itself is returned: 300 writes the byte
    // 44 and gives back 300.
    const unsigned char b = static_cast<unsigned char>(value);
    return Write(&b, 1) == 1 ? value : -1;
}

int GFileStream::Read(void* buffer, int count)
{
    if (m_fd < 0 || count < 0 || (!buffer && count > 0))
        return 0;
    // The position must stay representable.
    const int want = count < INT_MAX - m_position ? count : INT_MAX - m_position;
    char* out = static_cast<char*>(buffer);
    int total = 0;
    while (total < want)
    {
        const ssize_t got = read(m_fd, out + total, static_cast<size_t>(want - total));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            // A failure before the first byte returns without setting m_eof; bytes read before a
            // later failure are kept and counted.
            if (total == 0)
                return 0;
            break;
        }
        if (got == 0)
            break;
        total += static_cast<int>(got);
    }
    m_position += total;
    if (total < count)
        m_eof = true;
    return total;
}

int GFileStream::Write(const void* buffer, int count)
{
    m_eof = false;
    if (m_fd < 0 || count <= 0 || !buffer)
        return 0;
    // The same cap as in Read. m_position is never negative, so the subtraction cannot overflow,
    // while adding count to the position could. At INT_MAX - 10 with a count of 100, want is 10
    // and the caller sees a short write.
    const int want = count < INT_MAX - m_position ? count : INT_MAX - m_position;
    const char* in = static_cast<const char*>(buffer);
    int total = 0;
    while (total < want)
    {
        const ssize_t put = write(m_fd, in + total, static_cast<size_t>(want - total));
        if (put < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (put == 0)
            break;
        total += static_cast<int>(put);
    }
    m_position += total;
    if (total > 0)
        m_written = true;
    return total;
}

bool GFileStream::SetSize(int size)
{
    // Seek also turns away a closed stream and a negative size, and it leaves the position at the
    // new end. Growing a file from 40 to 100 bytes adds 60 zero bytes.
    if (!Seek(size, SeekStart))
        return false;
    int rc;
    do
        rc = ftruncate(m_fd, size);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        m_written = true;
    return rc == 0;
}

bool GFileStream::HasError()
{
    return m_openError;
}

bool GFileStream::IsEof()
{
    // Raised by a Read that comes up short, not by reaching the last byte: asking for exactly the
    // 10 bytes that are left does not set it.
    return m_eof;
}

bool GFileStream::Flush()
{
    if (m_fd < 0 || fsync(m_fd) != 0)
        return false;
    m_written = false;
    return true;
}
