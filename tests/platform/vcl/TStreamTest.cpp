/*
 * Checks reading, writing, seeking and resizing on memory and file streams, and the exceptions
 * raised when a transfer falls short or a file cannot be had. File results are read back through
 * testenv, so the stream under test does not vouch for itself. Each TFileStream lives in a block
 * of its own, which closes the file before it is read back or opened in another mode. Steps within
 * a test build on each other: position, size and file contents carry over from one to the next.
 */
#include "EFCreateError.h"
#include "EFOpenError.h"
#include "EReadError.h"
#include "EWriteError.h"
#include "TFileStream.h"
#include "TMemoryStream.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The length comes from GetSize, not from a terminator, so zero bytes in the data are compared
// too.
std::string Contents(TMemoryStream& stream)
{
    return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

// A stream that takes or gives only so many bytes, like a full disk or a cut pipe.
class ShortStream : public TMemoryStream
{
  public:
    // `room` is the total number of bytes taken over all writes, not a limit for each one.
    explicit ShortStream(int room) : m_room(room) {}
    int Write(const void* buffer, int count) override
    {
        // A write beyond the room is cut, not refused: with room for 3, writing 6 stores 3 and
        // returns 3. WriteBuffer has to turn that short count into EWriteError.
        int n = std::min(count, m_room);
        m_room -= n;
        return TMemoryStream::Write(buffer, n);
    }

  private:
    int m_room;
};

} // namespace

TEST(TStreamTest, MemoryStreamReadsWritesAndSeeks)
{
    TMemoryStream stream;
    EXPECT_EQ(stream.GetMemory(), nullptr);
    stream.WriteBuffer("hello", 5);
    EXPECT_EQ(stream.GetPosition(), 5);
    // Writing past the end fills the gap with zeros.
    EXPECT_EQ(stream.Seek(2, soFromEnd), 7);
    // The position is 7 and the size 5, so this write makes the size 8, with zeros at 5 and 6.
    stream.WriteBuffer("!", 1);
    EXPECT_EQ(Contents(stream), std::string("hello\0\0!", 8));

    struct Case
    {
        int64_t offset;
        int origin;
        int64_t result;
    };
    // The order matters, as the cases share one stream: from 3, +1 gives 4, then -2 gives 2. A
    // seek to before the start returns -1, as with -9 from the end of 8 bytes. The last case
    // leaves the position at 100 for the read below.
    stream.SetPosition(3);
    const Case seeks[] = {{1, soCurrent, 4},     {-2, soCurrent, 2}, {0, soEnd, 8},          {-8, soEnd, 0},
                          {-1, soBeginning, -1}, {-9, soEnd, -1},    {100, soBeginning, 100}};
    for (const Case& c : seeks)
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.result) << c.offset << " " << c.origin;

    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 4), 0); // past the end
    stream.SetPosition(6);
    // Read returns what is left, bytes 6 and 7, where ReadBuffer raises unless it gets the full
    // count.
    EXPECT_EQ(stream.Read(buffer, 8), 2);
    EXPECT_THROW(stream.ReadBuffer(buffer, 1), EReadError);
    stream.SetPosition(0);
    EXPECT_THROW(stream.ReadBuffer(buffer, 9), EReadError);

    stream.SetPosition(6);
    // Shrinking a memory stream leaves the position where it was, here past the new end. The file
    // stream further down has its position pulled back instead.
    stream.SetSize(3);
    EXPECT_EQ(Contents(stream), "hel");
    EXPECT_EQ(stream.GetPosition(), 6);
    stream.Clear();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST(TStreamTest, ShortWritesRaiseAndCopyFromCopies)
{
    ShortStream full(3);
    EXPECT_THROW(full.WriteBuffer("abcdef", 6), EWriteError);

    TMemoryStream source;
    source.WriteBuffer("0123456789", 10);
    // The position is moved off the start to show that a count of 0 rewinds the source first.
    source.SetPosition(4);
    TMemoryStream target;
    // 0 means the whole source, from its beginning.
    EXPECT_EQ(target.CopyFrom(&source, 0), 10);
    EXPECT_EQ(Contents(target), "0123456789");
    source.SetPosition(7);
    EXPECT_EQ(target.CopyFrom(&source, 3), 3);
    EXPECT_EQ(Contents(target), "0123456789789");
    // Two of the ten bytes remain after position 8, so five cannot be had.
    source.SetPosition(8);
    EXPECT_THROW(target.CopyFrom(&source, 5), EReadError);
}

TEST(TStreamTest, FileStreamModes)
{
    std::string dir = testenv::MakeScratchDir("streams");
    std::string path = dir + "data.bin";
    {
        TFileStream file(path.c_str(), fmCreate | fmShareExclusive);
        EXPECT_EQ(std::string(file.GetFileName().c_str()), path);
        file.WriteBuffer("abcdef", 6);
        file.SetPosition(1);
        char two[2];
        file.ReadBuffer(two, 2);
        EXPECT_EQ(std::string(two, 2), "bc");
    }
    EXPECT_EQ(testenv::ReadFile(path), "abcdef");
    {
        TFileStream file(path.c_str(), fmOpenReadWrite | fmShareDenyNone);
        EXPECT_EQ(file.GetSize(), 6);
        // The position becomes 6 - 2 = 4, the write makes "abcdXYZ" and leaves it at 7, and
        // SetSize(4) cuts the file and brings the position back to 4.
        file.Seek(-2, soEnd);
        file.WriteBuffer("XYZ", 3);
        file.SetSize(4);
        EXPECT_EQ(file.GetPosition(), 4);
    }
    EXPECT_EQ(testenv::ReadFile(path), "abcd");
    {
        TFileStream file(path.c_str(), fmOpenRead | fmShareDenyWrite);
        char buffer[8];
        EXPECT_EQ(file.Read(buffer, 8), 4);
        EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);
        // A short read at the end: ReadBuffer refuses.
        file.SetPosition(2);
        EXPECT_THROW(file.ReadBuffer(buffer, 3), EReadError);
    }
    {
        // fmOpenWrite keeps the old contents, so just the first byte changes. Reading in this mode
        // gives 0 bytes instead of raising.
        TFileStream file(path.c_str(), fmOpenWrite);
        file.WriteBuffer("Q", 1);
        char c;
        EXPECT_EQ(file.Read(&c, 1), 0);
    }
    EXPECT_EQ(testenv::ReadFile(path), "Qbcd");
    {
        // fmCreate empties an existing file.
        TFileStream file(path.c_str(), fmCreate);
        EXPECT_EQ(file.GetSize(), 0);
    }
    EXPECT_EQ(testenv::ReadFile(path), "");
}

TEST(TStreamTest, FilesThatCannotBeHadNameTheFile)
{
    std::string dir = testenv::MakeScratchDir("streams");
    std::string locked = dir + "locked.bin";
    ASSERT_TRUE(testenv::WriteFile(locked, "x"));
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    // Permission bits do not stop root, who could open the locked file, so those cases are added
    // for other users alone.
    bool root = ::geteuid() == 0;

    struct Case
    {
        std::string path;
        unsigned short mode;
        // Tells which exception is due: EFCreateError when the mode creates, EFOpenError when it
        // opens.
        bool create;
    };
    std::vector<Case> cases = {
        {dir + "missing.bin", fmOpenRead, false},
        {dir + "missing.bin", fmOpenReadWrite, false},
        {dir + "no/such/folder/new.bin", fmCreate, true},
        {dir, fmOpenRead, false},
        {dir, fmCreate, true},
    };
    if (!root)
    {
        cases.push_back({locked, fmOpenRead, false});
        cases.push_back({locked, fmCreate, true});
    }
    for (const Case& c : cases)
    {
        try
        {
            TFileStream file(c.path.c_str(), c.mode);
            ADD_FAILURE() << c.path << " opened";
        }
        catch (const EFCreateError& e)
        {
            EXPECT_TRUE(c.create) << c.path;
            EXPECT_NE(std::string(e.what()).find("\"" + c.path + "\""), std::string::npos) << e.what();
        }
        catch (const EFOpenError& e)
        {
            EXPECT_FALSE(c.create) << c.path;
            EXPECT_NE(std::string(e.what()).find("\"" + c.path + "\""), std::string::npos) << e.what();
        }
    }
    ::chmod(locked.c_str(), 0600);
    // The contents are intact, so the refused fmCreate did not empty the file.
    EXPECT_EQ(testenv::ReadFile(locked), "x");
}

TEST(TStreamTest, MemoryStreamFiles)
{
    std::string dir = testenv::MakeScratchDir("streams");
    TMemoryStream stream;
    // The length is given because the data holds a zero byte that would end a C string.
    stream.WriteBuffer("abc\0def", 7);
    stream.SaveToFile((dir + "m.bin").c_str());
    EXPECT_EQ(testenv::ReadFile(dir + "m.bin"), std::string("abc\0def", 7));

    TMemoryStream loaded;
    // Loading must replace this, not append to it; the failed load further down must leave the
    // loaded bytes alone.
    loaded.WriteBuffer("old", 3);
    loaded.LoadFromFile((dir + "m.bin").c_str());
    EXPECT_EQ(Contents(loaded), std::string("abc\0def", 7));
    EXPECT_EQ(loaded.GetPosition(), 0);
    EXPECT_THROW(loaded.LoadFromFile((dir + "none.bin").c_str()), EFOpenError);
    EXPECT_EQ(Contents(loaded), std::string("abc\0def", 7));
}
