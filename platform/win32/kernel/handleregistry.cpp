/*
 * Hands out 32-bit values that are unique among the processes mapping one shared file. The file
 * holds a header and an array of blocks; a block belongs to one process, named by pid and start
 * time, and has one live bit per value. Allocate takes values from the current block, and Release
 * gives a used-up block back once its last bit is cleared. Allocation, release and lookups first
 * pass through EnsureIntactLocked, which repairs a damaged file and records this process's blocks
 * again from m_ownLive. m_lock guards the members and is taken before the file lock, which guards
 * block ownership.
 */
#include "handleregistry.h"

#include "namedobject.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace win32::ipc
{

static constexpr uint32_t kMagic = 0x52485642u; // "BVHR"
static constexpr uint32_t kLayoutVersion = 1;
// Processes read each other's records straight from the mapping, so a change of these sizes is a
// change of the file layout and needs a new kLayoutVersion.
static_assert(sizeof(HandleRegistry::Header) == 64);
static_assert(sizeof(HandleRegistry::Entry) == 48);

static constexpr size_t kFileSize =
    sizeof(HandleRegistry::Header) + size_t{HandleRegistry::kBlockCount} * sizeof(HandleRegistry::Entry);

namespace
{

// Acquire load, paired with the release in Store: whoever sees a stored value also sees what the
// writer wrote before it. The const_cast is there because atomic_ref is given a non-const type.
template <typename T> T Load(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}

template <typename T> void Store(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

// Whether the process that recorded (pid, start time) still runs. The start time tells it apart
// from a later process that got the same pid; without /proc only the pid can be checked.
bool OwnerAlive(pid_t pid, uint64_t startTime)
{
    if (pid <= 0)
        return false;
    // Signal 0 only tests for existence. Any error but ESRCH, such as EPERM for another user's
    // process, means the pid is in use.
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    if (startTime == 0)
        return true;
    return ProcessStartTime(pid) == startTime;
}

// The registry's file lock, waited for a bounded time: a process stopped while holding it must
// not hang every other one.
class FileLock
{
  public:
    // Polls without blocking, since flock has no timeout of its own. After two seconds, or on an
    // unexpected error, it gives up with m_held false, so callers must ask Held() before they
    // write. Two of these must not be nested on one descriptor: the second flock succeeds at once,
    // and its destructor would release the lock for the outer one as well.
    explicit FileLock(int fd) : m_fd(fd)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_held = true;
    }
    ~FileLock()
    {
        if (m_held)
            flock(m_fd, LOCK_UN);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return m_held; }

  private:
    int m_fd;
    bool m_held = false;
};

// The magic is read first. StartAfreshLocked stores it last, so a reader that sees it also sees
// the other header fields.
bool HeaderValid(const HandleRegistry::Header* h)
{
    return Load(h->magic) == kMagic && h->version == kLayoutVersion &&
           h->blockCount == HandleRegistry::kBlockCount && h->slotsPerBlock == HandleRegistry::kSlotsPerBlock;
}

// Grows the file to the table's size when it is shorter, and checks that it then is.
bool GrownToFullSize(int fd, bool* wasShort = nullptr)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    if (static_cast<uint64_t>(st.st_size) >= kFileSize)
        return true;
    // Set before the growth is tried, as the bytes past the old end are lost either way; ftruncate
    // fills the new part with zeros, which read as free blocks.
    if (wasShort)
        *wasShort = true;
    return ftruncate(fd, static_cast<off_t>(kFileSize)) == 0 && fstat(fd, &st) == 0 &&
           static_cast<uint64_t>(st.st_size) >= kFileSize;
}

// A value other processes are unlikely to hold from an earlier start, and never the old one.
uint32_t NewResetTag(uint32_t old)
{
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    auto tag = static_cast<uint32_t>((now ^ (now >> 32)) * 2654435761u ^ static_cast<uint32_t>(getpid()));
    // Zero and the old tag are both replaced by old + 1, or by 1 when that wraps: old 7 gives 8,
    // old 0xFFFFFFFF gives 1.
    return tag == old || tag == 0 ? old + 1 + (old + 1 == 0) : tag;
}

int OpenRegistryFile(int folderFd)
{
    const int fd =
        openat(folderFd, HandleRegistry::kFileName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    // O_NOFOLLOW refuses a symbolic link, and this refuses anything but a regular file of our own
    // user. The mode given to openat applies only to a new file, so an existing one is narrowed
    // below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
    {
        close(fd);
        return -1;
    }
    if ((st.st_mode & 077) != 0)
        fchmod(fd, 0600);
    return fd;
}

} // namespace

// Once open, further calls succeed without looking at folderFd. The descriptor is kept, not
// duplicated, and is used again for reclaiming and after a fork, so the caller must leave it open.
bool HandleRegistry::Open(int folderFd)
{
    std::lock_guard guard(m_lock);
    if (m_table)
        return true;
    const int fd = OpenRegistryFile(folderFd);
    if (fd < 0)
        return false;
    FileLock lock(fd);
    // The file only ever grows: shrinking it would fault other processes that map it.
    if (!lock.Held() || !GrownToFullSize(fd))
    {
        close(fd);
        return false;
    }
    // Mapped only after the file has its full size, because touching a page past the end of the
    // file raises SIGBUS.
    void* map = mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
    {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_folderFd = folderFd;
    m_pid = getpid();
    m_startTime = ProcessStartTime(m_pid);
    m_table = map;
    if (!HeaderValid(static_cast<Header*>(map)))
        StartAfreshLocked(); // new, or not a registry we can read
    m_resetTag = Load(static_cast<Header*>(map)->resetTag);
    return true;
}

// The caller holds the file lock. This drops the blocks of all processes; the new reset tag makes
// the others notice in EnsureIntactLocked and record theirs again.
void HandleRegistry::StartAfreshLocked()
{
    auto* h = static_cast<Header*>(m_table);
    std::memset(m_table, 0, kFileSize);
    h->version = kLayoutVersion;
    h->blockCount = kBlockCount;
    h->slotsPerBlock = kSlotsPerBlock;
    Store(h->resetTag, NewResetTag(m_resetTag));
    // Stored last: until then the header reads as invalid, so nobody accepts a half-written one.
    Store(h->magic, kMagic);
}

bool HandleRegistry::EnsureIntactLocked()
{
    if (!m_table)
        return false;
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        return false;
    auto* h = static_cast<Header*>(m_table);
    // The usual path, taken without the file lock: full size, valid header and the tag we last saw
    // mean that our entries still stand.
    if (static_cast<uint64_t>(st.st_size) >= kFileSize && HeaderValid(h) && Load(h->resetTag) == m_resetTag)
        return true;

    // Damaged (cut short, or overwritten), or restarted by another process after that.
    FileLock lock(m_fd);
    bool wasShort = false;
    if (!lock.Held() || !GrownToFullSize(m_fd, &wasShort))
        return false;
    // A file cut to nothing has lost its header and starts afresh. One cut in the middle of the
    // entries keeps a valid header, so only the tag changes, to tell the other processes.
    if (!HeaderValid(h))
        StartAfreshLocked();
    else if (wasShort)
        Store(h->resetTag, NewResetTag(Load(h->resetTag))); // the entries cut away must be recorded again
    m_resetTag = Load(h->resetTag);
    // Record our blocks again; one another process took meanwhile is lost to us.
    for (auto it = m_ownLive.begin(); it != m_ownLive.end();)
    {
        Entry* e = EntryAt(it->first);
        const pid_t pid = Load(e->pid);
        // The block is free, or still ours from before. The live bits are merged in and the pid is
        // stored last, so a reader that finds our pid finds the rest too.
        if (pid == 0 || (pid == m_pid && Load(e->startTime) == m_startTime))
        {
            Store(e->startTime, m_startTime);
            for (size_t i = 0; i < it->second.size(); ++i)
                std::atomic_ref<uint64_t>(e->live[i]).fetch_or(it->second[i], std::memory_order_release);
            Store<int32_t>(e->pid, m_pid);
            ++it;
            continue;
        }
        // With no current block, the next Allocate takes a new one.
        if (m_current == static_cast<int64_t>(it->first))
            m_current = -1;
        m_retired.erase(std::remove(m_retired.begin(), m_retired.end(), it->first), m_retired.end());
        it = m_ownLive.erase(it);
    }
    return true;
}

HandleRegistry::Entry* HandleRegistry::EntryAt(uint32_t block) const
{
    if (!m_table || block >= kBlockCount)
        return nullptr;
    auto* base = static_cast<unsigned char*>(m_table) + sizeof(Header);
    return reinterpret_cast<Entry*>(base + size_t{block} * sizeof(Entry));
}

// Splits a value into block and slot: kFirstValue + kSlotsPerBlock + 3 is slot 3 of block 1.
// Values outside the range give null and leave *slot unset.
HandleRegistry::Entry* HandleRegistry::EntryOf(uint32_t value, uint32_t* slot) const
{
    if (value < kFirstValue || value >= kEndValue)
        return nullptr;
    const uint32_t index = value - kFirstValue;
    *slot = index % kSlotsPerBlock;
    return EntryAt(index / kSlotsPerBlock);
}

// Makes the entry free if its owner is gone; true means it is free now, including when it already
// was. The caller holds the file lock. The pid is cleared first, so lookups stop finding an owner
// before the rest is wiped.
bool HandleRegistry::ReclaimEntryLocked(Entry* e)
{
    const pid_t pid = Load(e->pid);
    if (pid == 0)
        return true;
    if (OwnerAlive(pid, Load(e->startTime)))
        return false;
    Store(e->pid, 0);
    for (uint64_t& word : e->live)
        Store<uint64_t>(word, 0);
    Store<uint64_t>(e->startTime, 0);
    // Its socket goes too, unless a live process now has that pid (and so that socket name).
    if (kill(pid, 0) != 0 && errno == ESRCH)
        unlinkat(m_folderFd, (std::to_string(pid) + ".sock").c_str(), 0);
    return true;
}

bool HandleRegistry::TakeBlockLocked()
{
    FileLock lock(m_fd);
    if (!lock.Held())
        return false;
    auto* h = static_cast<Header*>(m_table);
    // The search goes on from where the last taker stopped and wraps round, so a block just given
    // back is not the first to be reused and old values stay unused longer. The remainder also
    // keeps a damaged nextBlock in range.
    const uint32_t start = Load(h->nextBlock) % kBlockCount;
    for (uint32_t i = 0; i < kBlockCount; ++i)
    {
        const uint32_t block = (start + i) % kBlockCount;
        Entry* e = EntryAt(block);
        if (!ReclaimEntryLocked(e))
            continue;
        for (uint64_t& word : e->live)
            Store<uint64_t>(word, 0);
        // The pid goes in after the start time and the cleared bits, as it is what marks the block
        // as taken.
        Store(e->startTime, m_startTime);
        Store<int32_t>(e->pid, m_pid);
        Store(h->nextBlock, (block + 1) % kBlockCount);
        m_ownLive[block] = {};
        m_current = block;
        m_nextSlot = 0;
        return true;
    }
    return false;
}

// Forgets the block locally first, so a later repair does not record it again even if the shared
// entry cannot be cleared now.
void HandleRegistry::FreeOwnBlockLocked(uint32_t block)
{
    m_ownLive.erase(block);
    FileLock lock(m_fd);
    Entry* e = EntryAt(block);
    if (!lock.Held() || !e || Load(e->pid) != m_pid)
        return; // kept until the process ends; the next taker reclaims it then
    Store<uint64_t>(e->startTime, 0);
    Store(e->pid, 0);
}

// Returns 0 when the registry is unusable or no block is free. Slots are handed out in rising
// order and not refilled after a release, so a value does not come back while this process keeps
// the block.
uint32_t HandleRegistry::Allocate()
{
    std::lock_guard guard(m_lock);
    if (!EnsureIntactLocked())
        return 0;
    if (m_current < 0 || m_nextSlot >= kSlotsPerBlock)
    {
        if (m_current >= 0)
        {
            const auto old = static_cast<uint32_t>(m_current);
            const Entry* e = EntryAt(old);
            bool anyLive = false;
            for (const uint64_t& word : e->live)
                anyLive = anyLive || Load(word) != 0;
            // A used-up block with live values stays ours until Release clears the last of them.
            if (anyLive)
                m_retired.push_back(old);
            else
                FreeOwnBlockLocked(old);
            m_current = -1;
        }
        if (!TakeBlockLocked())
            return 0;
    }
    const uint32_t slot = m_nextSlot++;
    Entry* e = EntryAt(static_cast<uint32_t>(m_current));
    // Slot 70 is bit 6 of word 1. The same bit goes into m_ownLive, the private copy from which a
    // damaged file is restored.
    std::atomic_ref<uint64_t>(e->live[slot / 64])
        .fetch_or(uint64_t{1} << (slot % 64), std::memory_order_release);
    m_ownLive[static_cast<uint32_t>(m_current)][slot / 64] |= uint64_t{1} << (slot % 64);
    return kFirstValue + static_cast<uint32_t>(m_current) * kSlotsPerBlock + slot;
}

void HandleRegistry::Release(uint32_t value)
{
    std::lock_guard guard(m_lock);
    uint32_t slot = 0;
    Entry* e = EnsureIntactLocked() ? EntryOf(value, &slot) : nullptr;
    if (!e)
        return;
    const uint32_t block = (value - kFirstValue) / kSlotsPerBlock;
    const bool current = m_current >= 0 && block == static_cast<uint32_t>(m_current);
    auto retired = std::find(m_retired.begin(), m_retired.end(), block);
    if (!current && retired == m_retired.end())
        return; // not a block of ours
    const uint64_t bit = uint64_t{1} << (slot % 64);
    // No file lock is needed for a single bit: the operation is atomic, and others clear these
    // words only once the owner is dead or the file is started afresh.
    std::atomic_ref<uint64_t>(e->live[slot / 64]).fetch_and(~bit, std::memory_order_acq_rel);
    m_ownLive[block][slot / 64] &= ~bit;
    // The current block is kept even when empty, because its remaining slots are still to be
    // handed out.
    if (current)
        return;
    for (const uint64_t& word : e->live)
        if (Load(word) != 0)
            return;
    m_retired.erase(retired);
    FreeOwnBlockLocked(block);
}

// Reads without the file lock, so the entry may change hands midway. It takes pid, start time and
// live bit, checks that the owner runs, then reads pid and start time again and answers 0 if
// either differs.
pid_t HandleRegistry::LiveOwner(uint32_t value) const
{
    uint32_t slot = 0;
    const Entry* e = Checked() ? EntryOf(value, &slot) : nullptr;
    if (!e)
        return 0;
    const pid_t pid = Load(e->pid);
    if (pid == 0)
        return 0;
    const uint64_t startTime = Load(e->startTime);
    if ((Load(e->live[slot / 64]) & (uint64_t{1} << (slot % 64))) == 0)
        return 0;
    // Our own process needs no check for being alive, which spares the system calls.
    const bool own = pid == m_pid && startTime == m_startTime;
    if (!own && !OwnerAlive(pid, startTime))
        return 0;
    // Reclaimed and taken by another process meanwhile: the value is not that one's window.
    return Load(e->pid) == pid && Load(e->startTime) == startTime ? pid : 0;
}

// A lookup may have to repair the table, hence the const_cast; m_lock is held only for the check,
// and the entry is then read through atomic loads.
bool HandleRegistry::Checked() const
{
    std::lock_guard guard(m_lock);
    return const_cast<HandleRegistry*>(this)->EnsureIntactLocked();
}

// The pid as recorded, without asking whether that process still runs or whether the value is
// live.
pid_t HandleRegistry::RecordedOwner(uint32_t value) const
{
    uint32_t slot = 0;
    const Entry* e = Checked() ? EntryOf(value, &slot) : nullptr;
    return e ? Load(e->pid) : 0;
}

bool HandleRegistry::ReclaimIfDead(uint32_t value)
{
    std::lock_guard guard(m_lock);
    uint32_t slot = 0;
    Entry* e = EnsureIntactLocked() ? EntryOf(value, &slot) : nullptr;
    if (!e || Load(e->pid) == 0)
        return false;
    FileLock lock(m_fd);
    // The pid is read again under the lock, since another process may have reclaimed the block
    // meanwhile. ReclaimEntryLocked is also true for a free block, so this test makes true mean
    // that this call freed it.
    return lock.Held() && Load(e->pid) != 0 && ReclaimEntryLocked(e);
}

// Counts the blocks freed, not the values in them; blocks that were already free are left out.
int HandleRegistry::ReclaimDead()
{
    std::lock_guard guard(m_lock);
    if (!EnsureIntactLocked())
        return 0;
    FileLock lock(m_fd);
    if (!lock.Held())
        return 0;
    int freed = 0;
    for (uint32_t block = 0; block < kBlockCount; ++block)
    {
        Entry* e = EntryAt(block);
        if (Load(e->pid) != 0 && ReclaimEntryLocked(e))
            ++freed;
    }
    return freed;
}

void HandleRegistry::ForgetAfterFork()
{
    // The child runs alone here; it shares the parent's open file, and so its file lock: it
    // needs one of its own.
    m_pid = getpid();
    m_startTime = ProcessStartTime(m_pid);
    // The blocks inherited in memory still belong to the parent, so the child forgets them and
    // takes its own on its first Allocate.
    m_current = -1;
    m_nextSlot = 0;
    m_retired.clear();
    m_ownLive.clear();
    if (m_fd >= 0)
    {
        // Closes only the child's descriptor; the parent's stays open. If the file cannot be
        // opened again, the mapping goes too, and a null m_table makes later calls fail in
        // EnsureIntactLocked.
        close(m_fd);
        m_fd = OpenRegistryFile(m_folderFd);
        if (m_fd < 0)
        {
            munmap(m_table, kFileSize);
            m_table = nullptr;
        }
    }
}

} // namespace win32::ipc
