/*
 * Checks shared memory blocks made without a file behind them: their size, their access rights,
 * their sharing between views and processes, and how long they live. A block is created or opened
 * by name, mapped into one or more views, and lasts until the last handle and the last view are
 * gone, in whatever order they go. For named blocks the tests also look for the file under
 * /dev/shm, which shows whether the block was really removed. Forked children play the other
 * process, one leaving normally and one killed while it still holds the block.
 */
#include "filemapping.h"
#include "PeerProcess.h"
#include "TestEnv.h"
#include "error.h"
#include "handle.h"
#include "namedobject.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The process id keeps apart test runs going on at the same time, and the counter keeps apart
// names within one run. Tests with a child make the name before the fork, so both sides use the
// same one.
std::string UniqueName(const char* what)
{
    static int counter = 0;
    return std::string("BrovistaMappingTest ") + what + " " + std::to_string(getpid()) + "." +
           std::to_string(++counter);
}

// SharedObjectPath gives a path that starts with a slash, and Linux shows POSIX shared memory
// under /dev/shm. A name that cannot be turned into a path gives an empty string, which Exists
// reports as not there.
std::string ShmFile(const std::string& name)
{
    std::string path;
    if (!win32::SharedObjectPath(win32::NamedKind::Mapping, name.c_str(), path))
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

// Runs body in a child process and gives its exit code; with killAfter the child is killed once
// body has returned, so it never closes what it opened.
int InChild(const std::function<int()>& body, bool killAfter)
{
    testenv::ForkedChild child(body, killAfter);
    // The bodies used here return 0 to 2, so -1 cannot be mistaken for one of their results.
    if (!child.Started())
        return -1;
    const int rc = child.Result();
    if (killAfter)
        child.Kill();
    else
        child.Reap();
    return rc;
}

TEST(FileMapping, UnnamedBlockIsZeroedAndSharedByItsViews)
{
    // Three whole 64 KiB units and 100 bytes, 196708 in all, so the block ends inside a unit and
    // inside a page.
    const DWORD size = 3 * 65536 + 100;
    HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
    ASSERT_NE(m, nullptr);
    auto* whole = static_cast<unsigned char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(whole, nullptr);
    // The steps stop at offset 192653, so the last byte needs the check of its own below.
    for (DWORD i = 0; i < size; i += 4099)
        EXPECT_EQ(whole[i], 0u);
    EXPECT_EQ(whole[size - 1], 0u);

    // A byte count of 0 maps from the offset to the end of the block. This view starts at 131072,
    // so its index 65536 + 99 is byte 196707 of the block, the same one as whole[size - 1].
    auto* tail = static_cast<unsigned char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 2 * 65536, 0));
    ASSERT_NE(tail, nullptr);
    tail[0] = 0x5A;
    tail[65536 + 99] = 0xA5; // the last byte of the block
    EXPECT_EQ(whole[2 * 65536], 0x5A);
    EXPECT_EQ(whole[size - 1], 0xA5);

    EXPECT_TRUE(CloseHandle(m));
    // The views keep the block.
    whole[1] = 7;
    EXPECT_TRUE(UnmapViewOfFile(whole));
    EXPECT_EQ(tail[0], 0x5A);
    EXPECT_TRUE(UnmapViewOfFile(tail));
    // The first call already gave the address up, so a second one finds no view there.
    EXPECT_FALSE(UnmapViewOfFile(tail));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST(FileMapping, RefusesWhatItCannotMap)
{
    int local = 0;
    EXPECT_FALSE(UnmapViewOfFile(&local));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));

    struct CreateCase
    {
        HANDLE file;
        DWORD protect;
        DWORD size;
        DWORD error;
    };
    // INVALID_HANDLE_VALUE asks for a block without a file, while a null handle is simply a bad
    // handle. Without a file there is nothing to take a size from, so a size of 0 is refused.
    const CreateCase creates[] = {
        {nullptr, PAGE_READWRITE, 100, ERROR_INVALID_HANDLE},
        {INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, ERROR_INVALID_PARAMETER},
        {INVALID_HANDLE_VALUE, 0x40 /* execute */, 100, ERROR_INVALID_PARAMETER},
        {INVALID_HANDLE_VALUE, PAGE_READWRITE | 0x01000000 /* image */, 100, ERROR_INVALID_PARAMETER},
    };
    for (const CreateCase& c : creates)
    {
        SetLastError(0);
        EXPECT_EQ(CreateFileMappingA(c.file, nullptr, c.protect, 0, c.size, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }

    HANDLE m =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, 70000, nullptr);
    ASSERT_NE(m, nullptr);
    struct ViewCase
    {
        DWORD access;
        DWORD offset;
        SIZE_T bytes;
        DWORD error;
    };
    // Offsets must be multiples of 65536; 4096 is refused although it is a page boundary. Of the
    // 70000 bytes, 70000 - 65536 = 4464 lie beyond the first unit, so 4465 is one too many, and
    // 131072 is past the end altogether.
    const ViewCase views[] = {
        {FILE_MAP_ALL_ACCESS, 4096, 0, ERROR_MAPPED_ALIGNMENT},
        {FILE_MAP_ALL_ACCESS, 0, 70001, ERROR_INVALID_PARAMETER},
        {FILE_MAP_ALL_ACCESS, 65536, 4465, ERROR_INVALID_PARAMETER},
        {FILE_MAP_ALL_ACCESS, 131072, 0, ERROR_INVALID_PARAMETER},
        {FILE_MAP_COPY, 0, 0, ERROR_INVALID_PARAMETER},
    };
    for (const ViewCase& v : views)
    {
        SetLastError(0);
        EXPECT_EQ(MapViewOfFile(m, v.access, 0, v.offset, v.bytes), nullptr) << v.offset << " " << v.bytes;
        EXPECT_EQ(GetLastError(), v.error);
    }
    void* last = MapViewOfFile(m, FILE_MAP_READ, 0, 65536, 4464); // exactly to the end
    EXPECT_NE(last, nullptr);
    UnmapViewOfFile(last);
    CloseHandle(m);
    // The closed handle gives no further views.
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0), nullptr);
}

TEST(FileMapping, ReadOnlyBlockGivesNoWritableView)
{
    HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 100, nullptr);
    ASSERT_NE(m, nullptr);
    // The protection given at creation limits the views: writing is denied, but the same handle
    // still maps for reading.
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    void* view = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
    EXPECT_NE(view, nullptr);
    UnmapViewOfFile(view);
    CloseHandle(m);
}

TEST(FileMapping, NamedBlockIsOpenedAtItsCreatorsSize)
{
    const std::string name = UniqueName("size");
    HANDLE a = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, name.c_str());
    ASSERT_NE(a, nullptr);
    // Creating and joining both return a valid handle, so the last error is how a caller tells
    // them apart: ERROR_SUCCESS for a new block, ERROR_ALREADY_EXISTS for one that was there.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* va = static_cast<char*>(MapViewOfFile(a, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(va, nullptr);
    std::strcpy(va, "from a");

    HANDLE b = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 5000, name.c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(MapViewOfFile(b, FILE_MAP_ALL_ACCESS, 0, 0, 101), nullptr); // still 100 bytes
    auto* vb = static_cast<char*>(MapViewOfFile(b, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(vb, nullptr);
    EXPECT_STREQ(vb, "from a");

    HANDLE c = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(c, nullptr);
    // All three handles and the first view go, which leaves vb as the only thing holding the
    // block.
    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(c);
    UnmapViewOfFile(va);
    // A view alone keeps the block alive.
    HANDLE again = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(again, nullptr);
    CloseHandle(again);
    EXPECT_TRUE(Exists(ShmFile(name)));
    // With the last view the block goes too: its file disappears at once and the name can no
    // longer be opened.
    UnmapViewOfFile(vb);
    EXPECT_FALSE(Exists(ShmFile(name)));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FileMapping, OtherProcessesSeeTheBlock)
{
    const std::string name = UniqueName("shared");
    HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
    ASSERT_NE(m, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::strcpy(view, "parent");
    // The child opens the block by name instead of using the inherited handle. Its exit code tells
    // which step failed: 1 for opening, 2 for mapping or for not finding the parent's text.
    const int rc = InChild(
        [&]
        {
            HANDLE h = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
            if (!h)
                return 1;
            auto* v = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
            if (!v || std::strcmp(v, "parent") != 0)
                return 2;
            std::strcpy(v, "child");
            UnmapViewOfFile(v);
            CloseHandle(h);
            return 0;
        },
        false);
    EXPECT_EQ(rc, 0);
    EXPECT_STREQ(view, "child");
    // The child's leaving did not take the block away from us.
    EXPECT_TRUE(Exists(ShmFile(name)));
    UnmapViewOfFile(view);
    CloseHandle(m);
    EXPECT_FALSE(Exists(ShmFile(name)));
}

TEST(FileMapping, BlockOfACrashedProcessIsMadeAfresh)
{
    const std::string name = UniqueName("crash");
    // The child is killed with its handle and view still open, so no closing code runs and the
    // file stays behind.
    const int rc = InChild(
        [&]
        {
            HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
            auto* v = h ? static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
            if (!v)
                return 1;
            std::strcpy(v, "stale");
            return 0;
        },
        true);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(Exists(ShmFile(name)));
    // ERROR_SUCCESS instead of ERROR_ALREADY_EXISTS shows that the dead process's block was not
    // joined. The size is 32 instead of 64, so the refused view of 33 bytes proves that the old
    // size is gone as well.
    HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 32, name.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // Fresh, at the new size and zeroed.
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 33), nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    UnmapViewOfFile(view);
    CloseHandle(m);
    EXPECT_FALSE(Exists(ShmFile(name)));
}

} // namespace
