/*
 * Carries out the Windows file and folder calls on top of POSIX ones, turning errno into Windows
 * error codes through SetLastError. Status queries and searches share the same conversions for
 * attributes and times, so a file looks alike through both. Copying builds a hidden file beside
 * the destination and gives it the final name last. A search reads the folder once in
 * FindFirstFileA, keeps the sorted results in an object behind a handle, and FindNextFileA walks
 * through them until FindClose drops the handle. The temporary folder is checked anew on each
 * request, with a fallback folder remembered under a lock.
 */
#include "file.h"

#include "error.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32
{
namespace
{

// Independent of the locale: bytes outside A to Z, including those of UTF-8 sequences, come back
// unchanged.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// * and ? only, ASCII case ignored; iterative with one backtrack point, so no pattern can make
// it take more than pattern length times name length steps.
bool MatchPlain(std::string_view p, std::string_view n)
{
    // "a*c" against "abcc": the star is noted at starP 1 with starN 1, "c" fails on "b", so starN
    // becomes 2 and "c" matches there; the pattern is then used up with one character left, so
    // starN becomes 3 and the last "c" completes the match.
    size_t pi = 0, ni = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (ni < n.size())
    {
        if (pi < p.size() && p[pi] == '*')
        {
            starP = pi++;
            starN = ni;
        }
        else if (pi < p.size() && (p[pi] == '?' || Lower(p[pi]) == Lower(n[ni])))
        {
            ++pi;
            ++ni;
        }
        else if (starP != std::string_view::npos)
        {
            // Let the last star swallow one more character and try again behind it. Earlier stars
            // need no retry: they took the shortest run that worked, which leaves the most text
            // for the rest.
            pi = starP + 1;
            ni = ++starN;
        }
        else
            return false;
    }
    // The name is used up, so only stars, which can match nothing, may remain in the pattern.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

bool IsDotName(std::string_view name)
{
    return name == "." || name == "..";
}

// The 0 returned serves callers both as FALSE and as a length of zero. The error comes as an
// argument so that a caller can save errno before a clean-up call such as close changes it.
DWORD FailWithErrno(int err)
{
    SetLastError(ErrnoToWin32(err));
    return 0;
}

// st describes the file a link leads to, or the link itself when it dangles, so isLink has to come
// separately: a link to a folder gets both the reparse point and the directory bit.
// FILE_ATTRIBUTE_NORMAL is given only when no other bit is set, so the result is never 0.
DWORD AttributesOf(const struct stat& st, std::string_view name, bool isLink)
{
    DWORD attrs = 0;
    if (isLink)
        attrs |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (S_ISDIR(st.st_mode))
        attrs |= FILE_ATTRIBUTE_DIRECTORY;
    else
    {
        // Read-only as far as the permission bits that apply to us say; root is no exception.
        mode_t writeBit = S_IWOTH;
        // Just one class of bits counts, as in the kernel's own check: a file of ours with mode
        // 0466 is read-only although group and others may write to it.
        if (st.st_uid == geteuid())
            writeBit = S_IWUSR;
        else if (st.st_gid == getegid())
            writeBit = S_IWGRP;
        if ((st.st_mode & writeBit) == 0)
            attrs |= FILE_ATTRIBUTE_READONLY;
    }
    if (!name.empty() && name[0] == '.' && !IsDotName(name))
        attrs |= FILE_ATTRIBUTE_HIDDEN;
    return attrs == 0 ? FILE_ATTRIBUTE_NORMAL : attrs;
}

// "/a/b//" gives "b", and "/" gives an empty view, which AttributesOf accepts. The result points
// into the caller's text and must not outlive it.
std::string_view LastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Copies the buffer into a Windows-style output buffer: the length without terminator when it
// fits, else the size needed with the terminator.
DWORD CopyOut(const std::string& text, DWORD size, LPSTR buffer)
{
    // The comparison is strict to leave room for the terminator: a text of 5 characters needs size
    // 6, and with size 5 the result is 6 and the buffer stays untouched. A null buffer just asks
    // for the size.
    if (buffer && size > text.size())
    {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<DWORD>(text.size());
    }
    return static_cast<DWORD>(text.size() + 1);
}

// Opens a folder without following a link; the folder is private when it is ours with mode 0700.
bool IsPrivateFolder(int fd)
{
    struct stat st;
    // The mask takes in the set-id and sticky bits too, so a folder with mode 02700 is refused as
    // well.
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0700;
}

// The checks run on the opened descriptor, not on the path, so they hold for one and the same
// folder even if the name is given to something else meanwhile. Pass justMade only for a folder
// this process has just created, since it changes the mode.
bool CheckPrivateFolder(const std::string& path, bool justMade)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (justMade)
        fchmod(fd, 0700); // an unusual umask must not leave it open or locked
    const bool ok = IsPrivateFolder(fd);
    close(fd);
    return ok;
}

// The results of one search, collected in full by FindFirstFileA; later changes in the folder
// don't show. next is the index of the entry FindNextFileA hands out next.
class FindObject : public KernelObject
{
  public:
    HandleKind Kind() const override { return HandleKind::Find; }
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

// Describes one name relative to the open folder, following a link where it leads somewhere and
// falling back to the link itself where it dangles. On false the caller leaves the entry out.
bool FillFindData(int dirFd, const std::string& name, WIN32_FIND_DATAA& data)
{
    struct stat st;
    bool isLink = false;
    if (fstatat(dirFd, name.c_str(), &st, 0) != 0)
    {
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false; // gone since it was listed
        isLink = S_ISLNK(st.st_mode);
    }
    else
    {
        struct stat lst;
        isLink = fstatat(dirFd, name.c_str(), &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode);
    }
    // cFileName holds MAX_PATH bytes with the terminator. A longer name is left out instead of
    // cut, since a cut name would not open the file.
    if (name.size() >= MAX_PATH)
        return false;
    // Clears the reserved fields and the alternate name, which are not filled in below.
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = AttributesOf(st, name, isLink);
    // st_ctim is the time of the last status change, so it also moves when the permissions change.
    data.ftCreationTime = UnixTimeToFileTime(st.st_ctim);
    data.ftLastAccessTime = UnixTimeToFileTime(st.st_atim);
    data.ftLastWriteTime = UnixTimeToFileTime(st.st_mtim);
    // The size is split into two halves: 5 GiB, or 0x140000000, gives high 1 and low 0x40000000.
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    return true;
}

// Compares device and inode, so the root is recognised under other spellings too, such as
// "/usr/../".
bool IsRootFolder(int dirFd)
{
    struct stat here, root;
    return fstat(dirFd, &here) == 0 && stat("/", &root) == 0 && here.st_dev == root.st_dev &&
           here.st_ino == root.st_ino;
}

// "." and ".." first, then by name without ASCII case (names equal so are ordered by bytes).
bool FindOrder(const std::string& a, const std::string& b)
{
    const bool da = IsDotName(a), db = IsDotName(b);
    if (da != db)
        return da;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
        const unsigned char ca = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(Lower(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Here the names differ at most in case: "README" comes before "readme". Equal names give
    // false, as std::sort requires.
    return a < b;
}

} // namespace

// Tries the pattern as written and then its looser Windows readings. "*.*" against "Makefile"
// fails at first, loses its ".*" and matches as "*". Each recursion shortens the pattern by two
// characters, so it ends.
bool MatchWildcard(std::string_view pattern, std::string_view name)
{
    if (MatchPlain(pattern, name))
        return true;
    // "x.*" also matches "x": the extension part may be missing altogether.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return MatchWildcard(pattern.substr(0, pattern.size() - 2), name);
    // "x." matches a name without extension.
    if (pattern.size() >= 2 && pattern.back() == '.' && pattern[pattern.size() - 2] != '.' &&
        name.find('.') == std::string_view::npos)
        return MatchPlain(pattern.substr(0, pattern.size() - 1), name);
    return false;
}

std::string PrivateTempDir()
{
    // The result of mkdir is ignored because the folder may well exist already; the stat after it
    // decides. Just the last level is created, so a missing parent gives an empty result.
    if (const char* over = std::getenv("BROVISTA_TEMP_DIR"); over && *over)
    {
        std::string dir = over;
        if (dir.back() != '/')
            dir += '/';
        mkdir(dir.c_str(), 0700);
        struct stat st;
        return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : std::string();
    }

    // A relative TMPDIR is ignored, as its meaning would change with the current folder. For user
    // 1000, "/var/tmp/" leads to "/var/tmp/brovista-1000"; "/" is stripped to nothing and leads to
    // "/brovista-1000".
    std::string base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && tmp[0] == '/')
        base = tmp;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const std::string path = base + "/brovista-" + std::to_string(geteuid());

    static std::mutex lock;
    static std::string fallbackBase, fallback; // this process's own folder, when one was needed
    // Taken before mkdir, not just around the fallback: otherwise another thread could check the
    // new folder before fchmod has put its mode right, and turn to a fallback for no reason.
    std::lock_guard<std::mutex> guard(lock);

    const bool made = mkdir(path.c_str(), 0700) == 0;
    if (CheckPrivateFolder(path, made))
        return path + "/";

    // The shared name is taken by a link, another user or loose permissions: never use it.
    if (fallbackBase == base && !fallback.empty() && CheckPrivateFolder(fallback, false))
        return fallback + "/";
    // mkdtemp writes the chosen name over the X characters in place and creates the folder with
    // mode 0700, so templ then holds the real path.
    std::string templ = path + "-XXXXXX";
    if (!mkdtemp(templ.data()))
        return std::string();
    // Stored with its base, so that a later change of TMPDIR leads to a new folder there and not
    // back to the old one.
    fallbackBase = base;
    fallback = templ;
    return fallback + "/";
}

// The Unix time 0 becomes 116444736000000000 steps, which is high 27111902 and low 3577643008.
// Nanoseconds below a full step of 100 are dropped.
FILETIME UnixTimeToFileTime(const struct timespec& time)
{
    constexpr int64_t kEpochDiff = 11644473600LL; // seconds from 1601 to 1970
    FILETIME ft{0, 0};
    // Keeps the sum below from being negative when it is turned into an unsigned number.
    if (time.tv_sec < -kEpochDiff)
        return ft;
    const uint64_t ticks = static_cast<uint64_t>(time.tv_sec + kEpochDiff) * 10000000ull +
                           static_cast<uint64_t>(time.tv_nsec / 100);
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

} // namespace win32

namespace
{

// The path's status with links followed; a dangling link reports the link itself. False (last
// error set) when there is nothing of that name.
bool StatFollowing(LPCSTR path, struct stat& st, bool& isLink)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (stat(path, &st) != 0)
    {
        // Saved because lstat overwrites errno, and the caller should learn why following the path
        // failed.
        const int err = errno;
        if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode))
        {
            SetLastError(ErrnoToWin32(err));
            return false;
        }
        // st now holds the link's own status. This covers links that lead round in a circle as
        // well as those whose target is gone.
        isLink = true;
        return true;
    }
    struct stat lst;
    isLink = lstat(path, &lst) == 0 && S_ISLNK(lst.st_mode);
    return true;
}

} // namespace

// The hidden bit goes by the last component of the name as given, not by the name of a link's
// target.
DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    struct stat st;
    bool isLink = false;
    if (!StatFollowing(lpFileName, st, isLink))
        return INVALID_FILE_ATTRIBUTES;
    return win32::AttributesOf(st, win32::LastComponent(lpFileName), isLink);
}

// The caller's structure is written only on success; on failure it stays as it was.
BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation)
{
    if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    bool isLink = false;
    if (!StatFollowing(lpFileName, st, isLink))
        return FALSE;
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    data->dwFileAttributes = win32::AttributesOf(st, win32::LastComponent(lpFileName), isLink);
    data->ftCreationTime = win32::UnixTimeToFileTime(st.st_ctim);
    data->ftLastAccessTime = win32::UnixTimeToFileTime(st.st_atim);
    data->ftLastWriteTime = win32::UnixTimeToFileTime(st.st_mtim);
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    if (!lpFileName || !*lpFileName)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    struct stat st;
    // lstat looks at the name itself, so a link to a folder counts as a file and can be deleted.
    // If lstat fails, unlink is still tried and supplies the error.
    if (lstat(lpFileName, &st) == 0 && S_ISDIR(st.st_mode))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(lpFileName) != 0)
        return win32::FailWithErrno(errno);
    return TRUE;
}

// First the source is opened and the destination checked, then the data goes to a temporary file,
// which gets its permissions and times before it gets the final name. From the copy loop on, err
// holds the first failure and later steps depend on it being 0.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    if (!lpExistingFileName || !lpNewFileName || !*lpExistingFileName || !*lpNewFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without O_NONBLOCK, opening a pipe that has no writer would hang before the type check below
    // could refuse it. The flag is cleared again once the source is known to be a regular file.
    const int src = open(lpExistingFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (src < 0)
        return win32::FailWithErrno(errno);
    struct stat sst;
    if (fstat(src, &sst) != 0 || !S_ISREG(sst.st_mode))
    {
        close(src);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    fcntl(src, F_SETFL, 0);

    // A read-only destination is not overwritten, as on Windows (and also not by root).
    struct stat dst0;
    // The name is left empty because just the read-only bit matters here. With bFailIfExists this
    // test is skipped, so that an existing destination gives ERROR_FILE_EXISTS instead.
    if (!bFailIfExists && stat(lpNewFileName, &dst0) == 0 && S_ISREG(dst0.st_mode) &&
        (win32::AttributesOf(dst0, "", false) & FILE_ATTRIBUTE_READONLY))
    {
        close(src);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }

    // The copy goes to a new file beside the destination, which takes the destination's name
    // only once it is complete: a copy that fails leaves an existing destination as it was.
    std::string target = lpNewFileName;
    struct stat dst1;
    // Follows links, so a dangling link counts as no destination: without bFailIfExists the link
    // itself is then replaced by the copy.
    const bool exists = stat(lpNewFileName, &dst1) == 0;
    if (exists)
    {
        if (bFailIfExists)
        {
            close(src);
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        // Device and inode also reveal the same file behind a hard link, a symbolic link or
        // another spelling of the path.
        if (!S_ISREG(dst1.st_mode) || (dst1.st_dev == sst.st_dev && dst1.st_ino == sst.st_ino))
        {
            // Never cut the source by copying a file onto itself.
            close(src);
            SetLastError(S_ISREG(dst1.st_mode) ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A link stays a link: the file it leads to is the one replaced.
        if (char* resolved = realpath(lpNewFileName, nullptr))
        {
            target = resolved;
            std::free(resolved);
        }
    }
    // "/d/a.txt" gives "/d/.a.txt.copy-XXXXXX". It must lie in the destination's folder, because
    // rename and link don't work across file systems.
    std::string temp = target;
    const size_t slash = temp.rfind('/');
    temp.insert(slash == std::string::npos ? 0 : slash + 1, ".");
    temp += ".copy-XXXXXX";
    const int dst = mkostemp(temp.data(), O_CLOEXEC);
    if (dst < 0)
    {
        const int err = errno;
        close(src);
        return win32::FailWithErrno(err);
    }

    int err = 0;
    std::vector<char> buf(1 << 18);
    while (err == 0)
    {
        const ssize_t got = read(src, buf.data(), buf.size());
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (got == 0)
            break;
        ssize_t done = 0;
        // write may take less than it was offered: with 1000 bytes read and 600 written, the next
        // round writes 400 from offset 600. The break on an error leaves only this loop; the outer
        // one ends because err is set.
        while (done < got)
        {
            const ssize_t put = write(dst, buf.data() + done, static_cast<size_t>(got - done));
            if (put < 0)
            {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            done += put;
        }
    }
    close(src);
    if (err == 0)
    {
        // A replaced destination keeps its permissions (and owner, where we may); a new one
        // takes the source's.
        if (exists && fchown(dst, dst1.st_uid, dst1.st_gid) != 0)
        {
            // Not ours to give away: the copy stays ours.
        }
        // Needed in either case, since mkostemp creates the file with mode 0600. The mask drops
        // set-id and sticky bits.
        if (fchmod(dst, (exists ? dst1.st_mode : sst.st_mode) & 0777) != 0)
            err = errno;
        // Set after the last write, which would otherwise move the write time again. Failure here
        // does not fail the copy.
        const struct timespec times[2] = {sst.st_atim, sst.st_mtim};
        futimens(dst, times);
        // Written through before it replaces a file, so a crash cannot leave an empty one.
        if (err == 0 && exists && fdatasync(dst) != 0)
            err = errno;
    }
    // Some file systems report a failed write only on close, so it counts too, unless an earlier
    // error is already held.
    if (close(dst) != 0 && err == 0)
        err = errno;
    if (err == 0)
    {
        // rename swaps the name in one step: others see either the old file or the whole new one.
        if (!bFailIfExists)
        {
            if (rename(temp.c_str(), target.c_str()) != 0)
                err = errno;
        }
        // The copy must not take the place of a file made meanwhile: link, which never replaces.
        else if (link(temp.c_str(), target.c_str()) != 0)
        {
            err = errno;
            if (err == EPERM || err == EOPNOTSUPP || err == EXDEV)
            {
                // A file system without hard links: the check above is the best there is.
                err = 0;
                if (access(target.c_str(), F_OK) == 0)
                    err = EEXIST;
                else if (rename(temp.c_str(), target.c_str()) != 0)
                    err = errno;
            }
        }
    }
    // After a rename this name is gone and the call does nothing; after a link it removes the
    // second name. errno no longer matters, as err holds the outcome.
    unlink(temp.c_str()); // the copy's own name, or a half copy worth nothing
    if (err != 0)
    {
        SetLastError(err == EEXIST ? ERROR_FILE_EXISTS : ErrnoToWin32(err));
        return FALSE;
    }
    return TRUE;
}

// Creates just the last level, with the mode reduced by the umask. ENOENT from mkdir means that a
// parent is missing, hence ERROR_PATH_NOT_FOUND and not the code for a missing file.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes)
{
    (void)lpSecurityAttributes;
    if (!lpPathName || !*lpPathName)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(lpPathName, 0777) != 0)
    {
        const int err = errno;
        SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(err));
        return FALSE;
    }
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::vector<char> buf(4096);
    for (;;)
    {
        if (getcwd(buf.data(), buf.size()))
            break;
        // The buffer doubles from 4096 bytes while getcwd finds it too small; 2 MiB is the largest
        // size tried.
        if (errno != ERANGE || buf.size() > (1u << 20))
            return win32::FailWithErrno(errno);
        buf.resize(buf.size() * 2);
    }
    return win32::CopyOut(std::string(buf.data()), nBufferLength, lpBuffer);
}

// Applies to the whole process: relative names in the other calls, on all threads, are looked up
// from the new folder.
BOOL SetCurrentDirectoryA(LPCSTR lpPathName)
{
    if (!lpPathName || !*lpPathName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (chdir(lpPathName) != 0)
    {
        const int err = errno;
        SetLastError(err == ENOTDIR ? ERROR_DIRECTORY : ErrnoToWin32(err));
        return FALSE;
    }
    return TRUE;
}

// PrivateTempDir creates the folder if need be, so it exists even when this call just reports the
// size needed.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    const std::string dir = win32::PrivateTempDir();
    if (dir.empty())
        return win32::FailWithErrno(errno ? errno : EACCES);
    return win32::CopyOut(dir, nBufferLength, lpBuffer);
}

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    if (!lpFileName || !lpFindFileData)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string_view pattern(lpFileName);
    const size_t slash = pattern.rfind('/');
    const std::string folder =
        slash == std::string_view::npos ? std::string(".") : std::string(pattern.substr(0, slash + 1));
    const std::string namePattern(slash == std::string_view::npos ? pattern : pattern.substr(slash + 1));
    if (namePattern.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
    {
        const int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(err));
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<win32::FindObject>();
    std::vector<std::string> names;
    const bool wild = namePattern.find_first_of("*?") != std::string::npos;
    struct stat st;
    // If the exact spelling is missing, the folder is read after all, so that "README" still finds
    // "readme". A link counts as present even if it dangles.
    if (!wild && fstatat(dirFd, namePattern.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        names.push_back(namePattern); // exact name: no need to read the folder
    else
    {
        // closedir closes the descriptor given to fdopendir, while dirFd is still needed for
        // FillFindData, hence the duplicate.
        const int listFd = dup(dirFd);
        DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
        if (!dir)
        {
            if (listFd >= 0)
                close(listFd);
            close(dirFd);
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        const bool root = win32::IsRootFolder(dirFd);
        while (const dirent* e = readdir(dir))
        {
            const std::string_view name(e->d_name);
            if (root && win32::IsDotName(name))
                continue; // like a drive's root
            if (win32::MatchWildcard(namePattern, name))
                names.emplace_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end(), win32::FindOrder);
    }
    for (const std::string& name : names)
    {
        WIN32_FIND_DATAA data;
        if (win32::FillFindData(dirFd, name, data))
            find->entries.push_back(data);
    }
    close(dirFd);
    if (find->entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = find->entries[0];
    // Entry 0 has just been handed out. The object is complete before AddHandle makes it
    // reachable.
    find->next = 1;
    HANDLE h = win32::AddHandle(find);
    // A search reports failure with INVALID_HANDLE_VALUE, so the null handle is converted.
    return h ? h : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    // The shared pointer keeps the results alive during this call even if another thread closes
    // the handle.
    std::shared_ptr<win32::KernelObject> object = win32::LookupHandle(hFindFile, win32::HandleKind::Find);
    if (!object)
        return FALSE;
    if (!lpFindFileData)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* find = static_cast<win32::FindObject*>(object.get());
    // next is not moved at the end, so further calls give the same error.
    if (find->next >= find->entries.size())
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    // The kind is checked first so that a handle to something else, such as a file mapping, is not
    // closed by mistake.
    if (!win32::LookupHandle(hFindFile, win32::HandleKind::Find))
        return FALSE;
    return win32::RemoveHandle(hFindFile) ? TRUE : FALSE;
}
