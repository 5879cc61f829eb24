/*
 * Builds the names of a save's temporary files, recognises such names again, and deletes the ones
 * left behind. The name carries all that the clean-up needs to find the writer: the process id put
 * in when the template is made is parsed back out during the folder scan and tested against the
 * running processes. Builder and parser share the marker and must change together.
 */
#include "SaveTemporaries.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char kMarker[] = ".brovista-save-";
constexpr size_t kMarkerLength = sizeof kMarker - 1;
constexpr size_t kRandomLength = 6; // mkostemp's XXXXXX
constexpr size_t kMaxNameLength = NAME_MAX;

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the process is surely gone. One that exists but is another user's counts as alive.
bool ProcessIsGone(long processId)
{
    // For kill, zero and negative ids mean process groups, and an id above INT_MAX would change in
    // the cast, so neither may reach it.
    if (processId <= 0 || processId > INT_MAX)
        return true;
    return kill(pid_t(processId), 0) != 0 && errno == ESRCH;
}
} // namespace

std::string SaveTemporaries::Template(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // With process id 1234 the tail takes 26 bytes, which leaves 228 of the usual 255 for the
    // target's name after the leading dot.
    const std::string tail = std::string(kMarker) + std::to_string(long(getpid())) + "-XXXXXX";
    // The target's name gives way when the whole would not fit in a file name; it is cut between
    // characters, not inside one.
    const size_t room = kMaxNameLength - 1 - tail.size();
    if (name.size() > room)
    {
        size_t cut = room;
        // Bytes of the form 10xxxxxx continue a UTF-8 character; stepping back to its first byte
        // drops the whole character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return folder + "." + name + tail;
}

bool SaveTemporaries::IsTemporaryName(const std::string& name, long* processId)
{
    // "." then at least one character of the target's name, the marker, digits, "-", 6 letters or
    // digits, and nothing else.
    if (name.size() < 2 + kMarkerLength + 1 + 1 + kRandomLength || name[0] != '.')
        return false;
    const size_t random = name.size() - kRandomLength;
    for (size_t i = random; i < name.size(); ++i)
        if (!IsAsciiAlnum(name[i]))
            return false;
    if (name[random - 1] != '-')
        return false;
    // Parsed from the end, because the target's name may itself hold digits, dashes or even the
    // marker.
    size_t digits = random - 1;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    const size_t count = random - 1 - digits;
    if (count == 0 || count > 10 || digits < 1 + 1 + kMarkerLength)
        return false;
    if (name.compare(digits - kMarkerLength, kMarkerLength, kMarker) != 0)
        return false;
    if (processId)
        *processId = std::stol(name.substr(digits, count));
    return true;
}

int SaveTemporaries::RemoveStale(const std::string& folder)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    const int dirFd = dirfd(dir);
    const time_t now = time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(dir))
    {
        long processId = 0;
        if (!IsTemporaryName(entry->d_name, &processId))
            continue;
        struct stat st;
        // A symbolic link is examined itself, not what it points to, and then fails the
        // regular-file test below.
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid())
            continue;
        // Negative when the file's time lies in the future, which keeps the file.
        const time_t idle = now - st.st_mtime;
        const bool ownProcess = processId == long(getpid());
        // Idle for 11 minutes, a file goes only if its process is gone; otherwise it stays until a
        // full day has passed.
        const bool stale =
            idle >= AbandonedSeconds || (idle >= IdleSeconds && !ownProcess && ProcessIsGone(processId));
        if (stale && unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}
