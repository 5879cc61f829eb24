// The gathering writer and the reading-ahead reader: the stream below sees the same bytes and
// ends at the same place as with small calls of its own, in a handful of calls.
#include "CountingStream.h"
#include "GBufferedReader.h"
#include "GBufferedWriter.h"
#include "GFileStream.h"
#include "GTmpFileStream.h"
#include "MemoryStream.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using testenv::MemoryStream;

using ByteRun = std::vector<unsigned char>;

namespace
{

// Counts the calls that reach it; takes at most `room` bytes in all when given a room.
using testenv::CountingStream;

// Gives the same bytes for the same seed, so failures repeat exactly. The unsigned arithmetic
// wraps by definition, and bits 16 to 23 are taken because the lowest bits of such a generator
// repeat after a few steps.
ByteRun Pattern(size_t n, unsigned seed = 1)
{
    ByteRun b(n);
    uint32_t v = seed;
    for (auto& c : b)
    {
        v = v * 1103515245u + 12345u;
        c = static_cast<unsigned char>(v >> 16);
    }
    return b;
}

} // namespace

// The 4000 writes of 4 bytes stay below the writer's capacity, so the target must see a single
// call of 16000 bytes.
TEST(GBufferedWriter, GathersSmallWritesIntoOneCallOnFinish)
{
    const ByteRun data = Pattern(16000);
    CountingStream target;
    {
        GBufferedWriter out(target);
        for (size_t i = 0; i < data.size(); i += 4)
            ASSERT_EQ(out.Write(data.data() + i, 4), 4);
        EXPECT_EQ(target.writes, 0) << "nothing reaches the stream before Finish";
        EXPECT_TRUE(out.Finish());
        EXPECT_EQ(target.writes, 1);
        EXPECT_TRUE(out.Finish()) << "a second Finish has nothing to pass on";
        EXPECT_EQ(target.writes, 1);
    }
    EXPECT_EQ(target.Bytes(), data);
}

// Counts three calls: the 50 gathered bytes, the large write, and the last 51 bytes from the
// destructor. The gathered bytes have to go first, or the large write would overtake them.
TEST(GBufferedWriter, TheDestructorPassesTheRestOnAndOrderIsKept)
{
    const ByteRun small = Pattern(100, 2);
    // Ten bytes more than the buffer holds, so this write can never be gathered.
    const ByteRun large = Pattern(GBufferedWriter::kCapacity + 10, 3);
    CountingStream target;
    {
        GBufferedWriter out(target);
        ASSERT_EQ(out.Write(small.data(), 50), 50);
        // A large write goes straight through, after what was gathered before it.
        ASSERT_EQ(out.Write(large.data(), int(large.size())), int(large.size()));
        EXPECT_EQ(target.writes, 2);
        ASSERT_EQ(out.Write(small.data() + 50, 50), 50);
        // Only the low byte, 0xA7, is stored, although the value comes back as it was passed in.
        ASSERT_EQ(out.PutByte(0x1A7), 0x1A7);
    }
    EXPECT_EQ(target.writes, 3);
    ByteRun expected(small.begin(), small.begin() + 50);
    expected.insert(expected.end(), large.begin(), large.end());
    expected.insert(expected.end(), small.begin() + 50, small.end());
    expected.push_back(0xA7);
    EXPECT_EQ(target.Bytes(), expected);
}

// With two rows of 24000 bytes to a block, rows 3, 5, 7 and 9 each push out the block before them,
// which makes four calls. Rows 9 and 10 wait for Finish, the fifth.
TEST(GBufferedWriter, FullBlocksArePassedOnAsTheyFill)
{
    const ByteRun row = Pattern(24000, 4);
    CountingStream target;
    GBufferedWriter out(target);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(out.Write(row.data(), int(row.size())), int(row.size()));
    // Two rows fit a block: a block goes on when the third does not fit.
    EXPECT_EQ(target.writes, 4);
    ASSERT_TRUE(out.Finish());
    EXPECT_EQ(target.writes, 5);
    ASSERT_EQ(target.Bytes().size(), row.size() * 10);
    EXPECT_TRUE(std::equal(row.begin(), row.end(), target.Bytes().end() - row.size()));
}

// Each call other than a write first passes on what was gathered, so the mix acts like one plain
// stream. "XY" lands on "de" and gives "abcXYf", the next byte read is then 'f', "gh" makes eight
// bytes and SetSize cuts the 'h' off again.
TEST(GBufferedWriter, OtherCallsSeeTheGatheredBytesFirst)
{
    CountingStream target;
    GBufferedWriter out(target);
    ASSERT_EQ(out.Write("abcdef", 6), 6);
    // The position includes bytes that have not reached the target yet.
    EXPECT_EQ(out.Tell(), 6);
    ASSERT_TRUE(out.Seek(1, GStream::SeekStart));
    unsigned char two[2];
    ASSERT_EQ(out.Read(two, 2), 2);
    EXPECT_EQ(two[0], 'b');
    EXPECT_EQ(two[1], 'c');
    ASSERT_EQ(out.Write("XY", 2), 2);
    EXPECT_EQ(out.GetByte(), 'f');
    ASSERT_EQ(out.Write("gh", 2), 2);
    ASSERT_TRUE(out.SetSize(7));
    EXPECT_EQ(target.Text(), "abcXYfg");
    ASSERT_TRUE(out.Seek(0, GStream::SeekEnd));
    ASSERT_EQ(out.Write("!", 1), 1);
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(target.Text(), "abcXYfg!");
    EXPECT_TRUE(out.IsOk());
}

// A Write that is only gathered reports success, so the lack of room shows first at Finish. A
// caller has to check Finish, not just the counts from Write. After the failure nothing more is
// accepted, which keeps the target a clean prefix without a hole.
TEST(GBufferedWriter, AStreamThatTakesTooLittleFailsTheWriterForGood)
{
    CountingStream target;
    target.room = 10;
    GBufferedWriter out(target);
    const ByteRun data = Pattern(40, 5);
    ASSERT_EQ(out.Write(data.data(), 20), 20);
    EXPECT_TRUE(out.IsOk());
    EXPECT_FALSE(out.Finish());
    EXPECT_FALSE(out.IsOk());
    EXPECT_EQ(out.Write(data.data() + 20, 20), 0);
    EXPECT_FALSE(out.Finish());
    EXPECT_EQ(target.Bytes(), ByteRun(data.begin(), data.begin() + 10)) << "a prefix of the same bytes";
}

// The run starts at 1000 and ends at 151000, with 49000 more bytes behind it. These must stay
// unread, since whoever uses the source next expects to find it right after the run.
TEST(GBufferedReader, HandsOutARunInSmallReadsFromAFewBlocks)
{
    const ByteRun data = Pattern(200000, 6);
    const int run = 150000;
    CountingStream source(data);
    ASSERT_TRUE(source.Seek(1000, GStream::SeekStart));
    {
        GBufferedReader in(source, run);
        ByteRun got(run);
        for (int i = 0; i < run; i += 6)
        {
            const int n = std::min(6, run - i);
            ASSERT_EQ(in.Read(got.data() + i, n), n) << i;
            // Reports the place the caller has reached, although the source itself is already
            // further on.
            ASSERT_EQ(in.Tell(), 1000 + i + n);
        }
        EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + 1000));
        // The run divided by the block size, rounded up: the last block is cut short at the end of
        // the run.
        EXPECT_EQ(source.reads, (run + GBufferedReader::kCapacity - 1) / GBufferedReader::kCapacity);
        EXPECT_EQ(source.Tell(), 1000 + run) << "never past the run";
        EXPECT_FALSE(in.IsEof());
    }
    EXPECT_EQ(source.Tell(), 1000 + run);
}

// The source's position is ahead of the caller's while a reader is in use, and only the destructor
// or another call such as Seek puts it right. Here it stands at 4000 after ten bytes were read,
// and at 11 once the reader is gone.
TEST(GBufferedReader, GivesBackWhatItReadAheadWhenItGoesOrSeeks)
{
    const ByteRun data = Pattern(5000, 7);
    CountingStream source(data);
    {
        GBufferedReader in(source, 4000);
        unsigned char b[10];
        ASSERT_EQ(in.Read(b, 10), 10);
        EXPECT_EQ(source.Tell(), 4000);
        EXPECT_EQ(in.GetByte(), data[10]);
    }
    EXPECT_EQ(source.Tell(), 11);

    GBufferedReader in(source, 4000);
    unsigned char b[4];
    ASSERT_EQ(in.Read(b, 4), 4);
    EXPECT_EQ(b[0], data[11]);
    ASSERT_TRUE(in.Seek(2, GStream::SeekCurrent));
    // A relative seek counts from the caller's position: 11 plus 4 bytes read plus 2 is 17,
    // wherever the source had got to.
    EXPECT_EQ(in.Tell(), 17);
    EXPECT_EQ(source.Tell(), 17);
    // The run ended with the seek: reads go straight to the source now.
    const int readsBefore = source.reads;
    ASSERT_EQ(in.Read(b, 1), 1);
    EXPECT_EQ(b[0], data[17]);
    EXPECT_EQ(source.reads, readsBefore + 1);
    EXPECT_EQ(source.Tell(), 18);
    ASSERT_EQ(in.Write("Z", 1), 1);
    EXPECT_EQ(source.Bytes()[18], 'Z');
}

// Runs the same reads with a run length of 0, which turns reading ahead off, and with 36, more
// than the source holds. Both must give the same counts, bytes, position and end-of-file state.
TEST(GBufferedReader, AShortSourceGivesTheSameBytesAndEndAsSmallReads)
{
    const ByteRun data = Pattern(25, 8);
    // Rows of 6 from 25 bytes: four whole rows, then one byte.
    for (const bool buffered : {false, true})
    {
        CountingStream source(data);
        GBufferedReader reader(source, buffered ? 36 : 0);
        GStream& in = reader;
        ByteRun rows(36, 0xEE);
        int got[6];
        for (int r = 0; r < 6; ++r)
            got[r] = in.Read(rows.data() + r * 6, 6);
        SCOPED_TRACE(buffered);
        EXPECT_EQ(got[0], 6);
        EXPECT_EQ(got[3], 6);
        EXPECT_EQ(got[4], 1);
        EXPECT_EQ(got[5], 0);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), rows.begin()));
        // The first byte after the data keeps its filler, so a short read writes nothing beyond
        // what it reports.
        EXPECT_EQ(rows[25], 0xEE);
        EXPECT_TRUE(in.IsEof());
        EXPECT_EQ(source.Tell(), 25);
        EXPECT_EQ(in.Tell(), 25);
    }
}

// A read of at least the buffer's size skips the buffer and costs one source call, however many
// blocks it spans.
TEST(GBufferedReader, LargeReadsGoStraightThrough)
{
    const ByteRun data = Pattern(3 * GBufferedReader::kCapacity, 9);
    CountingStream source(data);
    GBufferedReader in(source, int64_t(data.size()));
    ByteRun got(data.size());
    ASSERT_EQ(in.Read(got.data(), 2 * GBufferedReader::kCapacity), 2 * GBufferedReader::kCapacity);
    EXPECT_EQ(source.reads, 1);
    ASSERT_EQ(in.Read(got.data() + 2 * GBufferedReader::kCapacity, GBufferedReader::kCapacity),
              GBufferedReader::kCapacity);
    EXPECT_EQ(source.reads, 2);
    EXPECT_EQ(got, data);
}

TEST(GBufferedReader, RectBytesAreThoseOfTheRowsAndNeverOverflow)
{
    // Right and bottom are exclusive: 5 - 2 is 3 columns and 7 - 3 is 4 rows, at 4 bytes each 48
    // bytes. The reversed and flat rectangles further down give 0, not a negative size.
    EXPECT_EQ(GBufferedReader::RectBytes(GRect(2, 3, 5, 7), 4), 3 * 4 * 4);
    EXPECT_EQ(GBufferedReader::RectBytes(GRect(0, 0, 1, 4000), 1), 4000);
    EXPECT_EQ(GBufferedReader::RectBytes(GRect(5, 3, 2, 7), 4), 0);
    EXPECT_EQ(GBufferedReader::RectBytes(GRect(2, 7, 5, 7), 4), 0);
    EXPECT_EQ(GBufferedReader::RectBytes(GRect(0, 0, 3, 3), 0), 0);
    // The width alone is 2^32 - 1 and does not fit an int, so the result stops at INT_MAX.
    EXPECT_EQ(GBufferedReader::RectBytes(GRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 4), INT_MAX);
}

// Places the buffered part between two direct writes, which shows that both wrappers leave the
// file exactly at the end of their data.
TEST(GBufferedStreams, ARowByRowRoundTripThroughATemporaryFile)
{
    const ByteRun data = Pattern(4000 * 4, 10);
    std::unique_ptr<GTmpFileStream> file = NewTmpFileStream();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Write("head", 4), 4);
    {
        GBufferedWriter out(*file);
        for (int y = 0; y < 4000; ++y)
            ASSERT_EQ(out.Write(data.data() + y * 4, 4), 4);
        // Needed before the file is written to directly again; otherwise "tail" would land ahead
        // of the gathered rows.
        ASSERT_TRUE(out.Finish());
    }
    ASSERT_EQ(file->Write("tail", 4), 4);
    EXPECT_EQ(file->Tell(), 4 + 16000 + 4);

    ASSERT_TRUE(file->Seek(4, GStream::SeekStart));
    ByteRun back(data.size());
    {
        GBufferedReader in(*file, int64_t(back.size()));
        for (int y = 0; y < 4000; ++y)
            ASSERT_EQ(in.Read(back.data() + y * 4, 4), 4);
    }
    EXPECT_EQ(back, data);
    char tail[5] = {};
    ASSERT_EQ(file->Read(tail, 4), 4);
    EXPECT_STREQ(tail, "tail");
    // Reading exactly up to the last byte does not set the end-of-file state; only a read that
    // comes up short does.
    EXPECT_FALSE(file->IsEof());
}
