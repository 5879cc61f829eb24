/*
 * Vets files before reading them. A path is judged with stat before the open and again with fstat
 * on the descriptor, so a file swapped in between is caught too. OpenRegularFile does both steps,
 * and the stdio and whole-file readers build on it. Rejections go through Refuse and system errors
 * through Failed; both set the last error and return the matching RegularFileCheck value.
 */
#include "regularfile.h"

#include "error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace win32
{

namespace
{

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

const char* KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something other";
}

// Says a refusal on the error output, once per file for the life of the process: a settings file
// is asked for again and again.
void Report(const std::string& path, const std::string& why)
{
    static std::mutex lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> hold(lock);
    // Keyed on the path alone, so a second refusal of the same path stays unsaid even when its
    // reason differs.
    if (!said.insert(path).second)
        return;
    std::fprintf(stderr, "%s; it is not read.\n", why.c_str());
}

RegularFileCheck Refuse(const std::string& path, DWORD error, const std::string& text, std::string* why)
{
    SetLastError(error);
    if (why)
        *why = text;
    else
        Report(path, text);
    return RegularFileCheck::Refused;
}

// Judges what stat or fstat said of the file.
RegularFileCheck Judge(const std::string& path, const struct stat& st, std::uint64_t maxBytes,
                       std::string* why)
{
    if (!S_ISREG(st.st_mode))
        return Refuse(path, ERROR_BAD_FILE_TYPE,
                      Quoted(path) + " is " + KindOf(st.st_mode) + ", not a regular file", why);
    // The sign is tested before the cast, since a negative size would turn into a huge unsigned
    // one. The bound itself still passes: with maxBytes 65536, a file of 65536 bytes is accepted
    // and one of 65537 refused.
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return Refuse(path, ERROR_FILE_TOO_LARGE,
                      Quoted(path) + " is larger than " + DescribeFileSize(maxBytes), why);
    return RegularFileCheck::Ok;
}

RegularFileCheck Failed(const std::string& path, int err, std::string* why)
{
    // ENOTDIR means that a part of the path before the last is no folder, so the file cannot exist
    // either. `why` is left untouched here.
    if (err == ENOENT || err == ENOTDIR)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return RegularFileCheck::Missing;
    }
    SetLastError(ErrnoToWin32(err));
    if (why)
        *why = Quoted(path) + " cannot be read (" + std::strerror(err) + ")";
    return RegularFileCheck::Unreadable;
}

} // namespace

// A larger unit is taken only when it divides the size exactly, so no rounding creeps in: 1048576
// gives "1 MiB", 65536 "64 KiB", and 1536 stays "1536 bytes".
std::string DescribeFileSize(std::uint64_t bytes)
{
    constexpr std::uint64_t kKiB = 1024, kMiB = 1024 * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0)
        return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

RegularFileCheck CheckRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* why)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return Failed(path, errno, why);
    return Judge(path, st, maxBytes, why);
}

int OpenRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* why, struct stat* info)
{
    // Looking first keeps devices from being opened at all: opening some has effects of its own.
    if (CheckRegularFile(path, maxBytes, why) != RegularFileCheck::Ok)
        return -1;
    // Not blocking, should a pipe have taken the file's place since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
    {
        Failed(path, errno, why);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
    {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        Failed(path, err, why);
        return -1;
    }
    if (Judge(path, st, maxBytes, why) != RegularFileCheck::Ok)
    {
        ::close(fd);
        return -1;
    }
    // O_NONBLOCK was wanted for the open only; callers get a descriptor with blocking reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (info)
        *info = st;
    return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path, std::uint64_t maxBytes, std::string* why)
{
    const int fd = OpenRegularFile(path, maxBytes, why);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    // A failed fdopen leaves the descriptor with this function, which must close it. After success
    // the stream owns it, and fclose closes both.
    if (!file)
    {
        const int err = errno;
        ::close(fd);
        Failed(path, err, why);
    }
    return file;
}

bool ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& data, std::string* why,
                     struct stat* info)
{
    data.clear();
    struct stat st;
    const int fd = OpenRegularFile(path, maxBytes, why, &st);
    if (fd < 0)
        return false;
    // The size from fstat only sets the capacity. The loop reads to the end of the file, so one
    // that grew or shrank meanwhile gives its actual bytes.
    data.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            data.clear();
            Failed(path, err, why);
            return false;
        }
        if (n == 0)
            break;
        // The subtraction cannot wrap, as data never holds more than maxBytes. With a bound of 100
        // and 90 bytes held, a chunk of 10 is appended and one of 11 refused.
        if (static_cast<std::uint64_t>(n) > maxBytes - data.size())
        {
            ::close(fd);
            data.clear();
            Refuse(path, ERROR_FILE_TOO_LARGE, Quoted(path) + " is larger than " + DescribeFileSize(maxBytes),
                   why);
            return false;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (info)
        *info = st;
    SetLastError(ERROR_SUCCESS);
    return true;
}

} // namespace win32
