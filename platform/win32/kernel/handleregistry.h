// The user's registry of window handle values, shared by all processes that use one runtime
// folder: a file there, mapped by each process, that records per block of 256 values the owning
// process (pid and start time) and which of its values are live windows.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace win32::ipc
{

class HandleRegistry
{
  public:
    static constexpr uint32_t kSlotsPerBlock = 256;
    static constexpr uint32_t kBlockCount = 8192;
    // Values start above 0xFFFF, so none is a special window value (HWND_BOTTOM 1, HWND_BROADCAST
    // 0xFFFF, ...) or a small number that code may take for "none"; the largest value stays far
    // below the all-ones values (HWND_TOPMOST, HWND_MESSAGE ...) as well.
    static constexpr uint32_t kFirstValue = 0x00010000u;
    static constexpr uint32_t kEndValue = kFirstValue + kBlockCount * kSlotsPerBlock;

    // Opens or makes the registry file "hwnd-1.reg" in the folder (an open folder descriptor);
    // false when it cannot be used.
    bool Open(int folderFd);
    bool IsOpen() const { return m_table != nullptr; }

    // A fresh value of this process, or 0.
    uint32_t Allocate();
    // Ends a value of this process; others are ignored.
    void Release(uint32_t value);
    // The live process owning a live value, or 0.
    pid_t LiveOwner(uint32_t value) const;
    // The pid recorded for the value's block, alive or not (tests look at reclaiming with it).
    pid_t RecordedOwner(uint32_t value) const;
    // Frees the block of the value when its recorded owner is no longer running; true when it did.
    bool ReclaimIfDead(uint32_t value);
    // Frees every block whose owner is no longer running; the count freed.
    int ReclaimDead();

    // Called in a forked child (with Mutex() held across the fork): it owns none of the
    // parent's blocks.
    void ForgetAfterFork();
    std::mutex& Mutex() { return m_lock; }

    // The file's layout: a header, then one entry per block. Fields are read without the file
    // lock (an owner's look-up must be cheap), so they are accessed atomically; an owner writes
    // the start time before the pid, readers read the pid first.
    struct Header
    {
        uint32_t magic;
        uint32_t version;
        uint32_t blockCount;
        uint32_t slotsPerBlock;
        uint32_t nextBlock; // where the search for a free block starts: blocks are reused round-robin
        uint32_t resetTag;  // new each time the table is started afresh: tells others to record theirs again
        uint32_t reserved[10];
    };
    struct Entry
    {
        int32_t pid; // 0: free
        uint32_t reserved;
        uint64_t startTime; // of the owner, from /proc: tells it apart from a later process with its pid
        uint64_t live[kSlotsPerBlock / 64];
    };
    static constexpr const char* kFileName = "hwnd-1.reg"; // the layout's version is in the name

  private:
    Entry* EntryOf(uint32_t value, uint32_t* slot) const;
    Entry* EntryAt(uint32_t block) const;
    bool TakeBlockLocked(); // with m_lock held; takes the file lock itself
    // Frees the entry when its owner has ended; the file lock must be held.
    bool ReclaimEntryLocked(Entry* e);
    void FreeOwnBlockLocked(uint32_t block);
    // Whether the table can be touched: the file may have been cut short under us (touching the
    // mapping beyond its end would fault) or started afresh by another process. A short file is
    // grown back and this process's own blocks recorded again. With m_lock held.
    bool EnsureIntactLocked();
    void StartAfreshLocked();
    bool Checked() const; // EnsureIntactLocked for the readers, which take m_lock only for it // with the
                          // file lock held too

    mutable std::mutex m_lock;
    int m_fd = -1;
    int m_folderFd = -1;
    void* m_table = nullptr;
    pid_t m_pid = 0;
    uint64_t m_startTime = 0;
    // This process's blocks: the one values are taken from, and older ones that still hold live
    // values; a retired block is freed when its last value is released, so values are not reused
    // soon after they were released.
    int64_t m_current = -1;
    uint32_t m_nextSlot = 0;
    std::vector<uint32_t> m_retired;
    // This process's own record of its blocks' live values, to record them again after the table
    // was damaged and restarted.
    std::unordered_map<uint32_t, std::array<uint64_t, kSlotsPerBlock / 64>> m_ownLive;
    uint32_t m_resetTag = 0;
};

} // namespace win32::ipc
