/*
 * Opens a file through the POSIX calls and hands the descriptor to the THandleStream base, which
 * reads and writes through it. Open reports failure as a negative descriptor with errno set, and
 * the constructor turns that into an exception.
 */
#include "TFileStream.h"

#include "EFCreateError.h"
#include "EFOpenError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

int Open(const AnsiString& fileName, unsigned short mode)
{
    if ((mode & fmCreate) == fmCreate)
        return ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // Only the low two bits choose the access, so share bits drop out: 0x0042 & 3 is 2, read and
    // write.
    int access = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    int fd = ::open(fileName.c_str(), access | O_CLOEXEC);
    // A directory opens for reading on Linux but reads nothing sensible: refuse it as a file.
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        // Set after close, which may change errno itself; the constructor words its message from
        // it.
        errno = EISDIR;
        return -1;
    }
    return fd;
}

} // namespace

TFileStream::TFileStream(const AnsiString& fileName, unsigned short mode)
    : THandleStream(Open(fileName, mode)), m_fileName(fileName)
{
    if (m_handle >= 0)
        return;
    std::string reason = std::strerror(errno);
    std::string name = fileName.c_str();
    if ((mode & fmCreate) == fmCreate)
        throw EFCreateError("Cannot create file \"" + name + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + name + "\". " + reason);
}

TFileStream::~TFileStream()
{
    if (m_handle >= 0)
        ::close(m_handle);
}
