/*
 * Creates, opens, kills and recreates holders of a named memory block, some in this process and
 * some in forked children, and checks who counts as creator and what the block then holds. The
 * tests rely on a layout in which a 4-byte user count comes first and the data follows, so a
 * locked pointer minus four reaches the count. The count rises with every opening and is not
 * lowered by a close. Forked children report through their exit value, and a named mutex beside
 * the block guards access between processes.
 */
#include "GEx.h"
#include "GSharedMemory.h"
#include "PeerProcess.h"

#include "windows.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The process id keeps parallel test runs apart and the counter keeps names within one run apart.
// Forked children capture the finished name, because a second call would give a different one.
std::string UniqueName(const char* what)
{
    static int counter = 0;
    return std::string("BrovistaShm ") + what + " " + std::to_string(getpid()) + "." +
           std::to_string(++counter);
}

// Lock returns the start of the data, so the count lies in the four bytes before it. It is copied
// out before Unlock, while no other holder can change it.
std::int32_t UserCount(GSharedMemory& shm)
{
    std::int32_t count;
    auto* data = static_cast<char*>(shm.Lock());
    std::memcpy(&count, data - 4, sizeof count);
    shm.Unlock();
    return count;
}

// Looks at the file behind the mapping rather than opening the block, so the check itself neither
// creates the block nor raises its count.
bool BlockExists(const std::string& name)
{
    std::string path;
    struct stat st
    {
    };
    // The path is filled in by the first call, so the order of the two conditions matters. It is
    // appended with no separator and has to bring its own leading slash.
    return win32::SharedObjectPath(win32::NamedKind::Mapping, name.c_str(), path) &&
           ::stat(("/dev/shm" + path).c_str(), &st) == 0;
}

using testenv::ForkedChild;

TEST(GSharedMemory, MutexNameAndDataOffset)
{
    const std::string name = UniqueName("Example");
    GSharedMemory shm(name.c_str(), 16);
    EXPECT_EQ(shm.GetMutexName(), (name + "-Mutex").c_str());
    GSharedMemory example("Example", 4);
    EXPECT_EQ(example.GetMutexName(), "Example-Mutex");

    auto* data = static_cast<char*>(shm.Lock());
    std::memcpy(data, "0123456789abcdef", 16);
    shm.Unlock();
    // A view of our own of the named block: the data starts at its fifth byte.
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(mapping, nullptr);
    // A length of 0 maps the whole block, count and data together.
    auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::int32_t count;
    std::memcpy(&count, view, 4);
    // The plain view does not go through GSharedMemory, so it adds no user and the count is still
    // 1.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(std::memcmp(view + 4, "0123456789abcdef", 16), 0);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    // The mutex bears that name.
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, (name + "-Mutex").c_str());
    EXPECT_NE(mutex, nullptr);
    CloseHandle(mutex);
}

TEST(GSharedMemory, CreatorFindsCountOneAndAnotherProcessRaisesItToTwo)
{
    const std::string name = UniqueName("count");
    auto creator = std::make_unique<GSharedMemory>(name.c_str(), 8);
    EXPECT_TRUE(creator->IsCreator());
    EXPECT_EQ(UserCount(*creator), 1);
    std::memcpy(creator->Lock(), "creator", 8);
    creator->Unlock();

    // The child's result tells which check failed: 1 if it created the block, 2 if it missed the
    // creator's data, 3 if the count was not 2, and 0 if all held.
    ForkedChild child(
        [&]
        {
            GSharedMemory opener(name.c_str(), 8);
            if (opener.IsCreator())
                return 1;
            auto* data = static_cast<char*>(opener.Lock());
            std::int32_t count;
            std::memcpy(&count, data - 4, 4);
            const bool sees = std::memcmp(data, "creator", 8) == 0;
            // Seven bytes include the terminating zero, so the parent can compare the data as a
            // string.
            std::memcpy(data, "opener", 7);
            opener.Unlock();
            return !sees ? 2 : count != 2 ? 3 : 0;
        },
        false);
    EXPECT_EQ(child.Result(), 0);
    child.Reap();
    // Destroying the opener did not lower the count, and its bytes stay.
    EXPECT_EQ(UserCount(*creator), 2);
    EXPECT_STREQ(static_cast<char*>(creator->Lock()), "opener");
    creator->Unlock();

    // A second object in this process opens it too.
    {
        GSharedMemory again(name.c_str(), 8);
        EXPECT_FALSE(again.IsCreator());
        // One for the creator, one for the child that has already gone, and one for this object.
        EXPECT_EQ(UserCount(again), 3);
    }
    EXPECT_EQ(UserCount(*creator), 3);
    // The count still reads 3 here, so the removal checked next follows from the last live object
    // closing, not from the count reaching zero.
    creator.reset();
    // With its last user gone the block is gone: the next one starts afresh.
    EXPECT_FALSE(BlockExists(name));
    GSharedMemory fresh(name.c_str(), 8);
    EXPECT_TRUE(fresh.IsCreator());
    EXPECT_EQ(UserCount(fresh), 1);
    EXPECT_EQ(static_cast<char*>(fresh.Lock())[0], 0);
    fresh.Unlock();
}

TEST(GSharedMemory, HolderKilledWhileLockedDoesNotStopTheOthers)
{
    const std::string name = UniqueName("killed");
    GSharedMemory mine(name.c_str(), 8);
    ASSERT_TRUE(mine.IsCreator());
    // The child must stay alive after reporting, still inside its lock, so that the parent can
    // first see the mutex held and then kill the holder.
    ForkedChild child(
        [&]
        {
            auto* shm = new GSharedMemory(name.c_str(), 8); // never closed: the process is killed
            std::memcpy(shm->Lock(), "held", 5);
            return 0;
        },
        true);
    ASSERT_EQ(child.Result(), 0);
    // It holds the mutex now.
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, mine.GetMutexName().GetData());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    child.Kill();
    // An abandoned wait still hands over ownership, so the mutex must be released before another
    // process can lock it.
    EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_ABANDONED);
    ReleaseMutex(mutex);
    CloseHandle(mutex);

    // The block is still usable, with what the killed process wrote.
    EXPECT_STREQ(static_cast<char*>(mine.Lock()), "held");
    mine.Unlock();
    EXPECT_EQ(UserCount(mine), 2);
    ForkedChild later(
        [&]
        {
            GSharedMemory opener(name.c_str(), 8);
            return opener.IsCreator() ? 1 : 0;
        },
        false);
    EXPECT_EQ(later.Result(), 0);
    EXPECT_EQ(UserCount(mine), 3);
}

TEST(GSharedMemory, BlockLeftByACrashedSoleHolderIsMadeAfresh)
{
    const std::string name = UniqueName("crashed");
    ForkedChild child(
        [&]
        {
            auto* shm = new GSharedMemory(name.c_str(), 8);
            std::memcpy(shm->Lock(), "stale", 6);
            return shm->IsCreator() ? 0 : 1;
        },
        true);
    ASSERT_EQ(child.Result(), 0);
    child.Kill();
    EXPECT_TRUE(BlockExists(name)); // left behind, with its mutex held by a dead process

    GSharedMemory next(name.c_str(), 8);
    // Unlike the test above, no live holder remains, so the existing block is not joined: the new
    // object is its creator, with count 1 and zeroed data.
    EXPECT_TRUE(next.IsCreator());
    EXPECT_EQ(UserCount(next), 1);
    EXPECT_EQ(static_cast<char*>(next.Lock())[0], 0);
    next.Unlock();
}

TEST(GSharedMemory, SizesThatCannotWorkThrow)
{
    EXPECT_THROW(GSharedMemory(UniqueName("negative").c_str(), -1), GExSharedMemory);
    const std::string name = UniqueName("small");
    GSharedMemory small(name.c_str(), 8);
    // An opener that expects more data than the block holds would run past its end.
    EXPECT_THROW(GSharedMemory(name.c_str(), 9), GExSharedMemory);
    GSharedMemory fewer(name.c_str(), 4);
    EXPECT_FALSE(fewer.IsCreator());
    // The refused opener left the count alone: 1 for the creator plus 1 for the opener that asked
    // for 4 of the 8 bytes.
    EXPECT_EQ(UserCount(small), 2);
}

} // namespace
