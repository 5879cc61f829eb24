/*
 * Runs the Win32 style mutexes, semaphores, events, handles and Sleep of sync.h against a Linux
 * system, where named objects live in POSIX shared memory. Unnamed objects are tested between
 * threads of this process, named ones also between this process and forked children that report a
 * result and can be killed. Many checks go below the API: they turn a name into its file under
 * /dev/shm and look at whether it exists, its mode and its owner. The last tests write the shared
 * block by hand to see that sizes and counts found there are not believed. Names are made before a
 * fork, so parent and child use the same one.
 */
#include "sync.h"
#include "PeerProcess.h"
#include "TestEnv.h"
#include "error.h"
#include "handle.h"
#include "namedobject.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

// A name no other test uses.
std::string UniqueName(const char* what)
{
    // The process id separates test programs running at the same time, the counter separates calls
    // within one of them.
    static int counter = 0;
    return std::string("BrovistaSyncTest ") + what + " " + std::to_string(getpid()) + "." +
           std::to_string(++counter);
}

// Gives the file behind a named object. Shared memory objects show up under /dev/shm on Linux, and
// the path from SharedObjectPath already starts with a slash. A refused name gives an empty
// string, which Exists() reports as absent. The tests that unlink a block cut the 8 characters of
// "/dev/shm" off again.
std::string ShmFile(win32::NamedKind kind, const std::string& name)
{
    std::string path;
    if (!win32::SharedObjectPath(kind, name.c_str(), path))
        return std::string();
    return "/dev/shm" + path;
}

bool Exists(const std::string& file)
{
    struct stat st
    {
    };
    return !file.empty() && ::stat(file.c_str(), &st) == 0;
}

// Waits on a fresh thread and joins it, so result is complete when it is read. A successful wait
// on a mutex leaves it held by a thread that has ended, and the next waiter then gets
// WAIT_ABANDONED.
DWORD WaitFromThread(HANDLE h, DWORD ms)
{
    DWORD result = WAIT_FAILED;
    std::thread([&] { result = WaitForSingleObject(h, ms); }).join();
    return result;
}

// Two waits by the owner need two releases, and the mutex becomes free only after the second.
TEST(SyncMutex, BelongsToOneThreadAndIsRecursive)
{
    HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); // again by its owner
    // The probe has to come from another thread, because the owner's own wait would succeed
    // through recursion.
    EXPECT_EQ(WaitFromThread(m, 0), WAIT_TIMEOUT);

    BOOL releasedByOther = TRUE;
    DWORD otherError = 0;
    std::thread(
        [&]
        {
            releasedByOther = ReleaseMutex(m);
            // Win32 keeps the last error per thread, so it must be read in the thread whose call
            // failed.
            otherError = GetLastError();
        })
        .join();
    EXPECT_FALSE(releasedByOther);
    EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_NOT_OWNER));

    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitFromThread(m, 0), WAIT_TIMEOUT); // still held once
    EXPECT_TRUE(ReleaseMutex(m));
    // Both holds are given back by now, so a third release finds no owner and fails even for the
    // thread that had it.
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(WaitFromThread(m, 0), WAIT_OBJECT_0); // free now; that thread ends holding it
    // WAIT_ABANDONED also grants ownership, which is why the release after it succeeds.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(CloseHandle(m));
}

TEST(SyncMutex, InitialOwnerHoldsItUntilReleased)
{
    HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    std::atomic<bool> taken{false};
    std::thread waiter(
        [&]
        {
            if (WaitForSingleObject(m, INFINITE) == WAIT_OBJECT_0)
                taken = true;
            // Released before the thread ends, otherwise the mutex would be left abandoned.
            ReleaseMutex(m);
        });
    // Gives the waiter time to reach its wait. A waiter that starts late has not set taken either,
    // so a slow machine cannot make the next check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken.load());
    EXPECT_TRUE(ReleaseMutex(m));
    waiter.join();
    EXPECT_TRUE(taken.load());
    CloseHandle(m);
}

TEST(SyncMutex, TimedWaitEndsAfterItsTime)
{
    HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    const auto start = Clock::now();
    EXPECT_EQ(WaitFromThread(m, 80), WAIT_TIMEOUT);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // The lower bound is the promise being tested. The upper one is wide, as the measured time
    // also holds starting and joining the thread.
    EXPECT_GE(waited, 80);
    EXPECT_LT(waited, 2000);
    CloseHandle(m);
}

TEST(SyncMutex, ThreadEndingWhileHoldingItAbandonsIt)
{
    HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(m, nullptr);
    // ASSERT_EQ leaves only the lambda when it fails, the test itself would go on to the next
    // line.
    std::thread([&] { ASSERT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0); }).join();
    EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED);
    // Taken over: it is ours and works as before.
    EXPECT_TRUE(ReleaseMutex(m));
    // Abandonment is reported once: after the new owner's release the next wait gives plain
    // WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

// Three handles, from two creates and one open, must lead to one mutex, whose shared memory file
// lives exactly as long as the last of them.
TEST(SyncNamed, SecondCreateOpensTheSameMutex)
{
    const std::string name = UniqueName("mutex");
    HANDLE a = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateMutexA(nullptr, TRUE, name.c_str()); // the initial owner flag is ignored now
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(a, b);
    // The "Local\" prefix is not part of the name proper, so this reaches the object created
    // without it.
    HANDLE c = OpenMutexA(SYNCHRONIZE, FALSE, ("Local\\" + name).c_str());
    ASSERT_NE(c, nullptr);

    EXPECT_EQ(WaitFromThread(b, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(c)); // one object: released through any of its handles
    // The one release through c freed the mutex. Had the second create with TRUE added a hold,
    // this release would succeed.
    EXPECT_FALSE(ReleaseMutex(b));

    const std::string file = ShmFile(win32::NamedKind::Mutex, name);
    EXPECT_TRUE(Exists(file));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the user may read or write the block. ObjectOfAnotherModeIsNotUsed checks the other
    // side, that a block with wider rights is refused.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());

    CloseHandle(a);
    CloseHandle(b);
    // Two of three handles are closed, and c alone still keeps the object.
    EXPECT_TRUE(Exists(file));
    CloseHandle(c);
    // Like Windows, the object goes with its last handle.
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(SyncNamed, BadNamesAreRefused)
{
    struct Case
    {
        std::string name;
        DWORD error;
    };
    // A backslash that is not part of the prefix, a prefix with nothing after it, and a name that
    // is too long.
    const Case cases[] = {
        {"with\\backslash", ERROR_BAD_PATHNAME},
        {"Local\\", ERROR_BAD_PATHNAME},
        {std::string(300, 'n'), ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases)
    {
        // Cut to 20 characters so that the 300 character name does not fill the failure message.
        SCOPED_TRACE(c.name.substr(0, 20));
        // Clears the code left by the case before, which could otherwise pass for this one's.
        SetLastError(0);
        EXPECT_EQ(CreateMutexA(nullptr, FALSE, c.name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(SyncNamed, NamesAreKeptApartAndLongOrOddOnesWork)
{
    // Names that differ only in case, in characters the shared-memory names cannot hold, or
    // after a long common start are different objects.
    const std::string base = UniqueName("odd");
    // "a/b" and "a%2Fb" would meet if a slash were written as %2F without also escaping the
    // percent sign. The two long names differ only in their last character, so plain cutting would
    // merge them.
    const std::string names[] = {base + " a/b",
                                 base + " A/B",
                                 base + " a%2Fb",
                                 base + " " + std::string(200, 'x') + "1",
                                 base + " " + std::string(200, 'x') + "2",
                                 base + " \xc3\xa4"};
    std::vector<HANDLE> handles;
    for (const std::string& n : names)
    {
        HANDLE h = CreateSemaphoreA(nullptr, 0, 10, n.c_str());
        ASSERT_NE(h, nullptr) << n;
        // ERROR_SUCCESS rather than ERROR_ALREADY_EXISTS shows that no earlier name in the list
        // led to the same object.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << n;
        handles.push_back(h);
    }
    // Each semaphore starts at 0 and gets a different count, i + 1. If the first and third names
    // shared an object, the third release would report a previous count of 1 instead of 0.
    for (size_t i = 0; i < handles.size(); ++i)
    {
        LONG previous = -1;
        EXPECT_TRUE(ReleaseSemaphore(handles[i], static_cast<LONG>(i + 1), &previous));
        EXPECT_EQ(previous, 0) << names[i];
    }
    for (HANDLE h : handles)
        CloseHandle(h);
}

TEST(SyncNamed, ObjectOfAnotherModeIsNotUsed)
{
    // A block with the name of ours that others may read is not taken for ours.
    const std::string name = UniqueName("foreign");
    std::string path;
    ASSERT_TRUE(win32::SharedObjectPath(win32::NamedKind::Mutex, name.c_str(), path));
    const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    // The umask may take bits away from the mode given to shm_open. With 077 the block would end
    // up as 0600 and look like one of ours, so the mode is set again explicitly.
    fchmod(fd, 0644);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    close(fd);
    // No handle was made for this block, so nothing else would remove it.
    shm_unlink(path.c_str());
}

// The parent's own handle keeps the object alive through the child's death, so the mutex survives
// and is handed over as abandoned. The next test covers the case where no other user is left.
TEST(SyncNamed, MutexHeldByKilledProcessIsAbandonedToTheNextWaiter)
{
    const std::string name = UniqueName("killed");
    HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(mine, nullptr);
    testenv::ForkedChild child(
        [&]
        {
            HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
            return h && WaitForSingleObject(h, 5000) == WAIT_OBJECT_0 ? 0 : 1;
        },
        true);
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Result(), 0);
    // The child has reported its result but still lives and holds the mutex, so this must time
    // out. It shows that the later WAIT_ABANDONED comes from the kill.
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT);
    child.Kill();
    EXPECT_EQ(WaitForSingleObject(mine, 5000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mine));
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mine));
    CloseHandle(mine);
}

TEST(SyncNamed, MutexLeftByCrashedProcessDoesNotBlockTheNextStart)
{
    const std::string name = UniqueName("crashed");
    testenv::ForkedChild child(
        [&]
        {
            HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
            // ERROR_SUCCESS tells that the child made the mutex itself and did not open one left
            // from elsewhere.
            return h && GetLastError() == ERROR_SUCCESS ? 0 : 1;
        },
        true);
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Result(), 0);
    const std::string file = ShmFile(win32::NamedKind::Mutex, name);
    EXPECT_TRUE(Exists(file));
    // A zombie still has its process id, so a test for the mere existence of that id would count
    // it as a live user. The open below must see it as dead before Reap() collects it.
    child.KillLeavingZombie();
    // The dead process held it alone: it no longer exists, and a new one is free.
    EXPECT_TRUE(Exists(file));
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The file was there just before the open, so the failed open itself cleared the dead
    // process's block away.
    EXPECT_FALSE(Exists(file));
    child.Reap();
    HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
    EXPECT_FALSE(Exists(file));
}

// The count goes 0, then 3 by the child's release, 2 after the parent's wait, and 1 after the
// child's wait. The parent's wait cannot succeed before the child has released, and the event
// holds the child back until the parent has taken its share.
TEST(SyncNamed, ProcessesShareTheNamedSemaphoreAndEvent)
{
    const std::string semName = UniqueName("sem");
    const std::string eventName = UniqueName("event");
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 10, semName.c_str());
    // Manual reset, so the signal stays up if the parent sets it before the child starts to wait.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(sem, nullptr);
    ASSERT_NE(event, nullptr);
    testenv::ForkedChild child(
        [&]
        {
            HANDLE s = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, semName.c_str());
            HANDLE e = OpenEventA(SYNCHRONIZE, FALSE, eventName.c_str());
            // Each failing step returns its own number, so the value from Result() names the step.
            if (!s || !e)
                return 1;
            LONG previous = -1;
            if (!ReleaseSemaphore(s, 3, &previous) || previous != 0)
                return 2;
            // Waits for the parent's signal, then takes one count back.
            if (WaitForSingleObject(e, 5000) != WAIT_OBJECT_0)
                return 3;
            return WaitForSingleObject(s, 0) == WAIT_OBJECT_0 ? 0 : 4;
        },
        false);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(WaitForSingleObject(sem, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(child.Result(), 0);
    EXPECT_EQ(child.Reap(), 0);
    // 3 released, one taken by each side.
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(sem, 1, &previous));
    EXPECT_EQ(previous, 1);
    CloseHandle(sem);
    CloseHandle(event);
}

// The count runs 2, 1, 0, then 2 after a release of two. A further two would make 4 and is refused
// whole, and one more brings it to the maximum of 3.
TEST(SyncSemaphore, CountsUpToItsMaximum)
{
    HANDLE s = CreateSemaphoreA(nullptr, 2, 3, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    previous = -1;
    EXPECT_FALSE(ReleaseSemaphore(s, 2, &previous)); // 4 > 3
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    // A refused release leaves the caller's variable alone, so the -1 set above is still there.
    EXPECT_EQ(previous, -1);
    EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(previous, 2);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
    EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Exactly three waits succeed, which shows that the refused releases added nothing, not even
    // part of their count.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    CloseHandle(s);
}

TEST(SyncSemaphore, RefusesCountsOutOfRange)
{
    // Pairs of initial and maximum count: a negative initial count, one above the maximum, a
    // maximum of zero and a negative maximum.
    const LONG cases[][2] = {{-1, 1}, {2, 1}, {0, 0}, {0, -5}};
    for (const auto& c : cases)
    {
        SetLastError(0);
        EXPECT_EQ(CreateSemaphoreA(nullptr, c[0], c[1], nullptr), nullptr) << c[0] << " " << c[1];
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(SyncSemaphore, WaitBlocksUntilAnotherThreadReleases)
{
    HANDLE s = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    ASSERT_NE(s, nullptr);
    std::atomic<int> state{0};
    std::thread waiter(
        [&]
        {
            // 1 means about to wait, 2 that the wait succeeded, 3 that it ended some other way.
            state = 1;
            state = WaitForSingleObject(s, INFINITE) == WAIT_OBJECT_0 ? 2 : 3;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(state.load(), 1);
    EXPECT_TRUE(ReleaseSemaphore(s, 1, nullptr));
    waiter.join();
    EXPECT_EQ(state.load(), 2);
    CloseHandle(s);
}

TEST(SyncEvent, ManualResetStaysSignalledAutoResetLetsOneThrough)
{
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    ASSERT_NE(manual, nullptr);
    ASSERT_NE(automatic, nullptr);

    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    // The second wait succeeds too, as a wait does not use up a manual reset event.
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0); // created signalled
    // The successful wait before this one reset the event.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);

    // Two waiters, one signal: exactly one gets through.
    std::atomic<int> through{0};
    // The comparison adds 1 for a wait that got through and 0 for a timeout. The time limit lets
    // the loser end by itself, so both joins return.
    std::thread a([&] { through += WaitForSingleObject(automatic, 300) == WAIT_OBJECT_0; });
    std::thread b([&] { through += WaitForSingleObject(automatic, 300) == WAIT_OBJECT_0; });
    // Lets both threads get into their 300 ms waits before the single signal comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(SetEvent(automatic));
    a.join();
    b.join();
    EXPECT_EQ(through.load(), 1);
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(SyncHandles, WrongKindsAndClosedHandlesFail)
{
    HANDLE s = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(ReleaseMutex(s));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetEvent(s));
    EXPECT_FALSE(ReleaseSemaphore(e, 1, nullptr));
    EXPECT_TRUE(CloseHandle(s));
    // No handle is created between the close and this wait, so the old value cannot have been
    // given out again for a new object.
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(e);
}

TEST(SyncSleep, SleepsAtLeastItsTime)
{
    const auto start = Clock::now();
    Sleep(30);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 30);
    // Zero is a valid time and only has to return.
    Sleep(0);
}

} // namespace

namespace
{

// The block layout another process of the user could write by hand.
struct ForgedHeader
{
    std::uint32_t magic;
    std::uint32_t layout;
    std::uint32_t kind;
    // Number of ForgedUser entries, which start directly after the header.
    std::uint32_t userCount;
    // Size in bytes of the object's own data, counted without the header area.
    std::uint64_t payloadSize;
};
// One process using the block. Process ids are reused, so the start time is needed to tell the
// same process from a later one with its number.
struct ForgedUser
{
    std::int32_t pid;
    // Fills the gap after pid, so that startTime sits at offset 8 and an entry takes 16 bytes.
    std::uint32_t reserved;
    std::uint64_t startTime;
};
constexpr std::uint32_t kBlockMagic = 0x4F4E5642u;

// Writes a block of the name with a live user (this process) and the given payload size.
bool ForgeBlock(win32::NamedKind kind, const std::string& name, std::uint64_t payloadSize,
                std::uint64_t fileSize)
{
    std::string path;
    if (!win32::SharedObjectPath(kind, name.c_str(), path))
        return false;
    // Mode 0600 and this user as owner match what a real block has, so a refusal is not due to its
    // rights. O_EXCL makes the call fail if the name is already taken.
    const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    // Growing the file fills it with zeros, so whatever is not written below reads as zero.
    bool ok = ftruncate(fd, static_cast<off_t>(fileSize)) == 0;
    void* map = ok ? mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (map != MAP_FAILED)
    {
        // The header takes 24 bytes and the single user entry follows at offset 24. It names this
        // living process with its true start time, so the block does not count as left behind by a
        // dead one.
        auto* h = static_cast<ForgedHeader*>(map);
        *h = ForgedHeader{kBlockMagic, 1, static_cast<std::uint32_t>(kind), 1, payloadSize};
        *reinterpret_cast<ForgedUser*>(h + 1) = ForgedUser{getpid(), 0, win32::ProcessStartTime(getpid())};
        munmap(map, 4096);
    }
    // Neither unmapping nor closing removes the object, so the caller has to unlink the name.
    close(fd);
    return ok && map != MAP_FAILED;
}

} // namespace

// The forged blocks are consistent in themselves, as file size and stated payload agree. What
// gives them away is that the payload is too small for the kind of object asked for.
TEST(SyncNamed, BlockWhosePayloadDoesNotFitTheObjectIsRefused)
{
    using Kind = win32::NamedKind;
    struct Case
    {
        Kind kind;
        std::uint64_t payload;
        std::function<HANDLE(const char*)> create;
        // A second way to reach the block. For events and semaphores it is the same create call
        // again.
        std::function<HANDLE(const char*)> open;
    };
    auto mutex = [](const char* n) { return CreateMutexA(nullptr, FALSE, n); };
    auto event = [](const char* n) { return CreateEventA(nullptr, TRUE, FALSE, n); };
    auto semaphore = [](const char* n) { return CreateSemaphoreA(nullptr, 0, 5, n); };
    auto openMutex = [](const char* n) { return OpenMutexA(SYNCHRONIZE, FALSE, n); };
    const Case cases[] = {
        {Kind::Mutex, 0, mutex, openMutex},
        {Kind::Mutex, 8, mutex, openMutex},
        {Kind::Event, 0, event, event},
        {Kind::Semaphore, 0, semaphore, semaphore},
        {Kind::Semaphore, 4, semaphore, semaphore},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<char>(c.kind) << " payload " << c.payload);
        const std::string name = UniqueName("forged");
        ASSERT_TRUE(ForgeBlock(c.kind, name, c.payload, win32::SharedSection::kHeaderSize + c.payload));
        // The second call must meet the same refusal, so the first may neither repair the block
        // nor remove it. With the block gone, an open would report ERROR_FILE_NOT_FOUND and a
        // create would succeed.
        for (const auto& make : {c.create, c.open})
        {
            SetLastError(0);
            HANDLE h = make(name.c_str());
            EXPECT_EQ(h, nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
            if (h)
                CloseHandle(h);
        }
        // Dropping the 8 characters of "/dev/shm" leaves the name with its leading slash, as
        // shm_unlink wants it.
        shm_unlink(ShmFile(c.kind, name).substr(8).c_str());
    }
}

TEST(SyncNamed, ForgedUserCountDoesNotCrashTheClose)
{
    const std::string name = UniqueName("count");
    // In a child, so a fault shows as a failed test rather than a lost test program.
    testenv::ForkedChild child(
        [&]
        {
            HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
            std::string path;
            if (!h || !win32::SharedObjectPath(win32::NamedKind::Mutex, name.c_str(), path))
                return 10;
            // Without O_CREAT this can only open the block that CreateMutexA has just made.
            const int fd = shm_open(path.c_str(), O_RDWR, 0);
            void* map = fd < 0 ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (map == MAP_FAILED)
                return 11;
            // At 16 bytes an entry, this count would reach about 64 GiB past the header. A close
            // that walked the list by it would run far out of the mapping.
            static_cast<ForgedHeader*>(map)->userCount = 0xFFFFFFF0u;
            munmap(map, 4096);
            close(fd);
            if (!CloseHandle(h))
                return 12;
            // The last user took the block away.
            return Exists(ShmFile(win32::NamedKind::Mutex, name)) ? 13 : 1;
        },
        false);
    // Success is 1 in this child, while 10 to 13 name the step that failed.
    EXPECT_EQ(child.Result(), 1);
    // Cleans up after a child that ended early. Normally the block is gone by now, so the result
    // is not looked at.
    shm_unlink(ShmFile(win32::NamedKind::Mutex, name).substr(8).c_str());
}
