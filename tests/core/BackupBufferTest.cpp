// Backups of narrow rectangles: the rows reach the stream in a few blocks, not one call per row,
// and come back as they went.
#include "CountingStream.h"
#include "GTmpFileStream.h"
#include "PicOpAction.h"
#include "UndoTestSupport.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using BV::Picture;
using namespace undotest;

namespace
{

// Counts the reads and writes that reach it.
using testenv::CountingStream;

constexpr int kHeight = 4000;
const GRect kColumn(3, 0, 4, kHeight);

// The column's pixels, top to bottom, as their bytes.
std::vector<unsigned char> ColumnBytes(const BV::Layer& layer)
{
    std::vector<unsigned char> bytes(size_t(kHeight) * 4);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(bytes.data() + size_t(y) * 4, layer.GetPixels()->GetPixelPtr(kColumn.left, y), 4);
    return bytes;
}

// The write system calls of this process so far, or -1 when the system does not count them.
long long WriteCalls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value;
    while (io >> key >> value)
        if (key == "syscw:")
            return value;
    return -1;
}

int64_t FileSize(const GTmpFileStream& stream)
{
    struct stat info;
    return stat(stream.GetName().GetData(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

class BackupBufferTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

} // namespace

TEST_F(BackupBufferTest, AColumnOfALayerGoesOutInOneWriteAndComesBackInOneRead)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(8, kHeight), {}, 3));
    const std::string before = Snapshot(*picture);
    const std::vector<unsigned char> column = ColumnBytes(*picture->GetLayer(0));

    FillRectOp op(picture.get(), 0, kColumn, 0xFF102030u);
    CountingStream stream;
    ASSERT_TRUE(op.Backup(stream));
    EXPECT_EQ(stream.writes, 1);
    EXPECT_EQ(stream.Bytes(), column) << "the same bytes as row by row";

    ASSERT_TRUE(op.Do());
    ASSERT_NE(Snapshot(*picture), before);
    stream.Rewind();
    ASSERT_TRUE(op.Restore(stream));
    EXPECT_EQ(stream.reads, 1);
    EXPECT_EQ(stream.Tell(), kHeight * 4);
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
}

TEST_F(BackupBufferTest, TheRestoreReadsNoFurtherThanItsRows)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(8, kHeight), {}, 4));
    FillRectOp op(picture.get(), 0, kColumn, 0xFF000000u);
    CountingStream stream;
    ASSERT_TRUE(op.Backup(stream));
    // Another record behind the backup, as a compound action's next part.
    ASSERT_EQ(stream.Write("next", 4), 4);
    stream.Rewind();
    ASSERT_TRUE(op.Restore(stream));
    EXPECT_EQ(stream.Tell(), kHeight * 4);
    char next[4];
    ASSERT_EQ(stream.Read(next, 4), 4);
    EXPECT_EQ(std::string(next, 4), "next");
}

TEST_F(BackupBufferTest, LayerAndSelectionColumnsOfThePictureInAFewCalls)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(8, kHeight), {}, 5));
    picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(2, 100, 6, 3000), 0);

    CountingStream layer;
    ASSERT_TRUE(picture->WriteLayerRect(layer, 0, kColumn, false));
    EXPECT_EQ(layer.writes, 1);
    EXPECT_EQ(layer.Bytes(), ColumnBytes(*picture->GetLayer(0)));

    CountingStream selection;
    ASSERT_TRUE(picture->WriteSelectionRect(selection, kColumn, false));
    const size_t header = selection.Bytes().size() - kHeight;
    EXPECT_EQ(header, 16u);
    // The bounds are written as they always were; the rows in one go behind them.
    EXPECT_EQ(selection.writes, 2);
    EXPECT_EQ(selection.Bytes()[header + 99], 0);
    EXPECT_EQ(selection.Bytes()[header + 100], 255);

    Paint(*picture->GetLayer(0), 77);
    picture->GetSelection()->Clear();
    layer.Rewind();
    selection.Rewind();
    ASSERT_TRUE(picture->ReadLayerRect(layer, 0, kColumn));
    ASSERT_TRUE(picture->ReadSelectionRect(selection, kColumn));
    EXPECT_EQ(layer.reads, 1);
    EXPECT_EQ(selection.reads, 2);
    EXPECT_EQ(selection.Tell(), int(selection.Bytes().size()));
    EXPECT_EQ(ColumnBytes(*picture->GetLayer(0)), std::vector<unsigned char>(layer.Bytes()));
    EXPECT_EQ(picture->GetSelection()->GetBoundingRect(), GRect(2, 100, 6, 3000))
        << "the bounds stored with the rows";
}

TEST_F(BackupBufferTest, UndoAndRedoOfAColumnMakeAHandfulOfSystemCalls)
{
    if (WriteCalls() < 0)
        GTEST_SKIP() << "the system does not count write calls";
    std::unique_ptr<Picture> picture(MakePicture(GPoint(8, kHeight), {}, 6));
    const std::string before = Snapshot(*picture);
    PicOpAction action(new FillRectOp(picture.get(), 0, kColumn, 0xFF405060u));
    ASSERT_TRUE(action.Prepare());

    const long long start = WriteCalls();
    ASSERT_TRUE(action.Toggle()); // done: the column before goes to a file
    ASSERT_TRUE(action.Toggle()); // undone: the column after goes to a new file
    ASSERT_TRUE(action.Toggle()); // redone
    const long long calls = WriteCalls() - start;
    // Row by row this was three times 4000.
    EXPECT_LE(calls, 12);

    ASSERT_NE(action.GetBackup(), nullptr);
    EXPECT_EQ(FileSize(*action.GetBackup()), kHeight * 4);
    EXPECT_EQ(action.GetMemorySize(), kHeight * 4);
    ASSERT_TRUE(action.Toggle());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
}
