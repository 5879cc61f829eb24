#include "namedobject.h"

#include "error.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32
{
namespace
{

constexpr std::uint32_t kMagic = 0x4F4E5642u; // "BVNO"
constexpr std::uint32_t kLayout = 1;

struct AttachedProcess
{
    std::int32_t pid;
    std::uint32_t reserved;
    std::uint64_t startTime;
};

struct SectionHeader
{
    std::uint32_t magic; // written last: a creator that died half-way leaves no magic
    std::uint32_t layout;
    std::uint32_t kind;
    std::uint32_t userCount;
    std::uint64_t payloadSize;
};

// The list fits the first 4 KiB, the only part of the header that is ever touched.
constexpr std::size_t kMaxUsers = (4096 - sizeof(SectionHeader)) / sizeof(AttachedProcess);

AttachedProcess* Users(SectionHeader* h)
{
    return reinterpret_cast<AttachedProcess*>(h + 1);
}

// Sections of this process by path, so one name always gives one mapping of its object: a robust
// mutex locked through one address must be unlocked through the same address.
std::mutex g_registryLock;
std::map<std::string, std::weak_ptr<SharedSection>>& Registry()
{
    static auto* registry = new std::map<std::string, std::weak_ptr<SharedSection>>;
    return *registry;
}

std::uint64_t Fnv1a(const std::string& s)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s)
    {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string Hex64(std::uint64_t v)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

const std::string& NamespaceTag()
{
    static const std::string tag = []
    {
        if (const char* own = std::getenv("BROVISTA_IPC_NAMESPACE"); own && *own)
            return Hex64(Fnv1a(own)).substr(0, 12);
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
            return Hex64(Fnv1a(runtime)).substr(0, 12);
        return std::string("0");
    }();
    return tag;
}

bool LockFd(int fd, int op)
{
    while (::flock(fd, op) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Whether the name still leads to the object behind fd (it may have been unlinked, and perhaps
// made anew, between our open and our lock).
bool StillLinked(const std::string& path, int fd)
{
    const int other = ::shm_open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (other < 0)
        return false;
    struct stat a
    {
    }, b{};
    const bool same =
        ::fstat(fd, &a) == 0 && ::fstat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    ::close(other);
    return same;
}

// The count lives in shared memory that any process of the user can write: it is read once
// and never trusted beyond the list's room.
std::uint32_t UserCount(const SectionHeader* h)
{
    const std::uint32_t n = h->userCount;
    return n < kMaxUsers ? n : static_cast<std::uint32_t>(kMaxUsers);
}

// Drops attachments of processes that have ended; returns how many remain.
std::uint32_t PruneUsers(SectionHeader* h)
{
    AttachedProcess* users = Users(h);
    const std::uint32_t n = UserCount(h);
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (ProcessAlive(users[i].pid, users[i].startTime))
            users[kept++] = users[i];
    }
    h->userCount = kept;
    return kept;
}

bool AddUser(SectionHeader* h, pid_t pid, std::uint64_t startTime)
{
    const std::uint32_t n = h->userCount;
    if (n >= kMaxUsers)
        return false;
    Users(h)[n] = AttachedProcess{static_cast<std::int32_t>(pid), 0, startTime};
    h->userCount = n + 1;
    return true;
}

void RemoveUser(SectionHeader* h, pid_t pid, std::uint64_t startTime)
{
    AttachedProcess* users = Users(h);
    const std::uint32_t n = UserCount(h);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (users[i].pid == pid && users[i].startTime == startTime)
        {
            users[i] = users[n - 1];
            h->userCount = n - 1;
            return;
        }
    }
}

void* MapShared(int fd, std::size_t size)
{
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

} // namespace

std::shared_ptr<KernelObject> NamedObjectTable::Find(const std::string& path)
{
    auto it = m_objects.find(path);
    if (it == m_objects.end())
        return nullptr;
    std::shared_ptr<KernelObject> object = it->second.second.lock();
    if (object && it->second.first == ::getpid())
        return object;
    m_objects.erase(it);
    return nullptr;
}

void NamedObjectTable::Remember(const std::string& path, const std::shared_ptr<KernelObject>& object)
{
    // Forget the names whose objects have gone, so the table does not grow with every name used.
    for (auto it = m_objects.begin(); it != m_objects.end();)
        it = it->second.second.expired() ? m_objects.erase(it) : std::next(it);
    m_objects[path] = {::getpid(), object};
}

NamedObjectTable& ProcessNamedObjects()
{
    static auto* table = new NamedObjectTable;
    return *table;
}

std::uint64_t ProcessStartTime(pid_t pid)
{
    if (pid <= 0)
        return 0;
    char path[64];
    // Without /proc (not mounted) only the process id can tell: every process counts as started
    // at one same moment.
    static const bool hasProc = ::access("/proc/self/stat", R_OK) == 0;
    if (!hasProc)
        return ::kill(pid, 0) == 0 || errno == EPERM ? 1 : 0;
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "re");
    if (!f)
        return 0;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // The command name may hold blanks and parentheses: the fields start after the last ')'.
    const char* p = std::strrchr(buf, ')');
    if (!p)
        return 0;
    ++p;
    // Field 3 is the state, field 22 the start time.
    char state = 0;
    for (int field = 3; field <= 22; ++field)
    {
        while (*p == ' ')
            ++p;
        if (!*p)
            return 0;
        if (field == 3)
            state = *p;
        if (field == 22)
        {
            if (state == 'Z' || state == 'X' || state == 'x')
                return 0;
            const unsigned long long v = std::strtoull(p, nullptr, 10);
            return v == 0 ? 1 : v; // 0 means "not running"
        }
        while (*p && *p != ' ')
            ++p;
    }
    return 0;
}

bool ProcessAlive(pid_t pid, std::uint64_t startTime)
{
    const std::uint64_t now = ProcessStartTime(pid);
    return now != 0 && now == startTime;
}

bool SharedObjectPath(NamedKind kind, const char* name, std::string& path)
{
    if (!name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string n(name);
    for (const char* prefix : {"Local\\", "Global\\"})
    {
        if (n.compare(0, std::strlen(prefix), prefix) == 0)
        {
            n.erase(0, std::strlen(prefix));
            break;
        }
    }
    if (n.size() >= MAX_PATH)
    {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    if (n.empty() || n.find('\\') != std::string::npos)
    {
        SetLastError(ERROR_BAD_PATHNAME);
        return false;
    }
    std::string escaped;
    for (unsigned char c : n)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.')
            escaped += static_cast<char>(c);
        else
        {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        }
    }
    // Shared-memory names are limited to 255 bytes; a long name keeps its start and a hash of all.
    if (escaped.size() > 160)
        escaped = escaped.substr(0, 120) + "~" + Hex64(Fnv1a(n));
    path = "/brovista-" + std::to_string(static_cast<unsigned long>(::geteuid())) + "-" + NamespaceTag() +
           "-" + static_cast<char>(kind) + "-" + escaped;
    return true;
}

std::shared_ptr<SharedSection> OpenSharedSection(NamedKind kind, const char* name, bool create,
                                                 std::uint64_t payloadSize, bool mapPayload,
                                                 const std::function<bool(void*)>& init, bool& existed)
{
    existed = false;
    std::string path;
    if (!SharedObjectPath(kind, name, path))
        return nullptr;
    if (payloadSize > (std::uint64_t(1) << 46))
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    const pid_t self = ::getpid();
    std::lock_guard<std::mutex> guard(g_registryLock);
    auto& registry = Registry();
    if (auto it = registry.find(path); it != registry.end())
    {
        std::shared_ptr<SharedSection> known = it->second.lock();
        if (known && known->Owner() == self)
        {
            existed = true;
            return known;
        }
        registry.erase(it);
    }

    const std::uint64_t selfStart = ProcessStartTime(self);
    // Each round opens the object of that name; a round repeats only when the object was
    // unlinked between our open and our lock.
    for (int round = 0; round < 1000; ++round)
    {
        const int fd = ::shm_open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (fd < 0)
        {
            SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoToWin32(errno));
            return nullptr;
        }
        std::shared_ptr<SharedSection> section(new SharedSection);
        section->m_fd = fd; // closed by the section from here on
        section->m_path = path;
        section->m_pid = self;
        section->m_startTime = selfStart;
        if (!LockFd(fd, LOCK_EX))
        {
            SetLastError(ErrnoToWin32(errno));
            section->m_pid = 0; // not attached: nothing to detach
            return nullptr;
        }
        auto fail = [&](DWORD error) -> std::shared_ptr<SharedSection>
        {
            LockFd(fd, LOCK_UN);
            section->m_pid = 0;
            SetLastError(error);
            return nullptr;
        };
        if (!StillLinked(path, fd))
        {
            LockFd(fd, LOCK_UN);
            section->m_pid = 0;
            continue;
        }
        struct stat st
        {
        };
        if (::fstat(fd, &st) != 0)
            return fail(ErrnoToWin32(errno));
        if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
            return fail(ERROR_ACCESS_DENIED);

        const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
        bool live = false;
        std::uint64_t oldPayload = 0;
        if (fileSize >= SharedSection::kHeaderSize)
        {
            void* header = MapShared(fd, SharedSection::kHeaderSize);
            if (!header)
                return fail(ERROR_NOT_ENOUGH_MEMORY);
            auto* h = static_cast<SectionHeader*>(header);
            if (h->magic == kMagic && h->layout == kLayout && h->kind == static_cast<std::uint32_t>(kind) &&
                h->payloadSize <= fileSize - SharedSection::kHeaderSize)
            {
                live = PruneUsers(h) > 0;
                oldPayload = h->payloadSize;
            }
            ::munmap(header, SharedSection::kHeaderSize);
        }

        // A live block of another shape (a payload too small for our object, or none at all) is
        // not ours to use: mapping by its word would put the object outside the mapping.
        if (live && (mapPayload ? oldPayload != payloadSize : oldPayload == 0))
            return fail(ERROR_INVALID_HANDLE);
        if (!live && !create)
        {
            // Left behind by processes that have all ended: it does not exist any more.
            ::shm_unlink(path.c_str());
            return fail(ERROR_FILE_NOT_FOUND);
        }
        if (!live)
        {
            // Fresh contents: cut to nothing, then grow, so every byte reads as zero.
            if (::ftruncate(fd, 0) != 0 ||
                ::ftruncate(fd, static_cast<off_t>(SharedSection::kHeaderSize + payloadSize)) != 0)
            {
                const DWORD error =
                    errno == ENOSPC || errno == EFBIG ? ERROR_NOT_ENOUGH_MEMORY : ErrnoToWin32(errno);
                ::shm_unlink(path.c_str());
                return fail(error);
            }
            oldPayload = payloadSize;
        }

        section->m_payloadSize = oldPayload;
        section->m_mapSize = SharedSection::kHeaderSize + (mapPayload ? oldPayload : 0);
        section->m_map = MapShared(fd, section->m_mapSize);
        if (!section->m_map)
        {
            if (!live)
                ::shm_unlink(path.c_str());
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        if (mapPayload)
            section->m_payload = static_cast<char*>(section->m_map) + SharedSection::kHeaderSize;
        auto* h = static_cast<SectionHeader*>(section->m_map);

        if (live)
        {
            if (!AddUser(h, self, selfStart))
                return fail(ERROR_NOT_ENOUGH_MEMORY);
            existed = true;
        }
        else
        {
            h->layout = kLayout;
            h->kind = static_cast<std::uint32_t>(kind);
            h->payloadSize = payloadSize;
            h->userCount = 0;
            SetLastError(ERROR_SUCCESS);
            if ((init && !init(section->m_payload)) || !AddUser(h, self, selfStart))
            {
                ::shm_unlink(path.c_str());
                return fail(GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_INVALID_PARAMETER);
            }
            __atomic_store_n(&h->magic, kMagic, __ATOMIC_RELEASE);
        }
        LockFd(fd, LOCK_UN);
        registry[path] = section;
        return section;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

SharedSection::~SharedSection()
{
    if (m_fd >= 0 && m_pid != 0 && m_pid == ::getpid() && m_map && LockFd(m_fd, LOCK_EX))
    {
        auto* h = static_cast<SectionHeader*>(m_map);
        RemoveUser(h, m_pid, m_startTime);
        if (PruneUsers(h) == 0 && StillLinked(m_path, m_fd))
            ::shm_unlink(m_path.c_str());
        LockFd(m_fd, LOCK_UN);
    }
    if (m_map)
        ::munmap(m_map, m_mapSize);
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace win32
