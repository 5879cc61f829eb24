// The bevel settings list and its file: records written in the file's layout as an independent
// reader sees them, read back alike, damaged files giving only their complete records, stored
// values kept to the effect's ranges, the user's own settings always deletable, records it does not
// show written back as they were, and a failed write leaving the file as it was.
#include "BevelSettingsFile.h"
#include "BevelSettingsList.h"
#include "FileSaveTesting.h"
#include "FxHighlight.h"
#include "ToneEffectTesting.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using tonetest::Quote;

std::string ParseWithPython(const std::string& path)
{
    int status = -1;
    const std::string out =
        testenv::RunCommand("python3 " + Quote(BEVEL_RECORDS_SCRIPT) + " " + Quote(path) + " 2>&1", &status);
    return status == 0 ? out : "reader failed: " + out;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void PutLe32(std::string& bytes, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes += char(v >> (8 * i) & 0xFF);
}

// A record's 108 bytes as the file holds them, built by hand.
std::string RecordBytes(const std::vector<int32_t>& values, const std::string& name, int edge, int user)
{
    std::string bytes;
    for (int32_t v : values)
        PutLe32(bytes, uint32_t(v));
    std::string field = name.substr(0, 64);
    field.resize(64, '\0');
    bytes += field;
    bytes += char(edge);
    bytes += char(user);
    bytes += std::string(2, '\0');
    return bytes;
}

std::string Header(uint32_t count)
{
    std::string bytes = "BEV1";
    PutLe32(bytes, count);
    return bytes;
}

const std::vector<int32_t> kShipped = {4500, 12, 60, 70, 20, 150, 30, 100, 0x00FFE0C0, 3};

class BevelSettingsTest : public ::testing::Test
{
  protected:
    void SetUp() override { effect.InitParams(false); }

    std::string FilePath() const { return folder + "bevel1.dat"; }

    bool m_memory = (testenv::UsePixelMemory(), true);
    std::string folder = testenv::MakeScratchDir("bevel-settings") + "fx/";
    FxHighlight effect{GFileName(folder.c_str())};
};

TEST_F(BevelSettingsTest, SavedSettingsAreWrittenInTheFileLayoutAndReadBack)
{
    BevelSettingsList list(effect.GetUserFolder());
    // A folder that does not exist yet, as the effect user folder on a first save.
    EXPECT_EQ(std::string(list.GetFile().GetName().GetData()), folder + "bevel1.dat");
    EXPECT_EQ(list.GetCount(), 0);

    effect.Direction = 27050, effect.BevelW = 32, effect.Depth = 1, effect.EnvLight = 100, effect.Smooth = 0;
    effect.Glanz = 300, effect.Inclination = 90, effect.Metal = 255, effect.Color = 0x123456,
    effect.BevelNr = 6;
    effect.Edge = false;
    EXPECT_EQ(list.Save(effect, GString("Wide & bright")), 0);
    effect.ResetParams();
    // The name field holds 63 characters and its terminator.
    const std::string longName(80, 'x');
    EXPECT_EQ(list.Save(effect, GString(longName.c_str())), 1);
    EXPECT_EQ(list.Save(effect, GString("")), 2);

    EXPECT_EQ(ParseWithPython(FilePath()), "magic BEV1 count 3\n"
                                           "Wide & bright|27050 32 1 100 0 300 90 255 1193046 6|0|1|clear\n" +
                                               std::string(63, 'x') +
                                               "|0 10 75 50 100 100 0 0 16777215 0|1|1|clear\n"
                                               "|0 10 75 50 100 100 0 0 16777215 0|1|1|clear\n"
                                               "rest 0\n");

    BevelSettingsList again(effect.GetUserFolder());
    ASSERT_EQ(again.GetCount(), 3);
    EXPECT_EQ(std::string(again.GetRecord(0).GetName().GetData()), "Wide & bright");
    EXPECT_EQ(std::string(again.GetRecord(1).GetName().GetData()), std::string(63, 'x'));
    FxHighlight loaded{GFileName()};
    loaded.InitParams(false);
    ASSERT_TRUE(again.Choose(0, loaded));
    EXPECT_EQ(loaded.Direction, 27050);
    EXPECT_EQ(loaded.BevelW, 32);
    EXPECT_EQ(loaded.Depth, 1);
    EXPECT_EQ(loaded.EnvLight, 100);
    EXPECT_EQ(loaded.Smooth, 0);
    EXPECT_EQ(loaded.Glanz, 300);
    EXPECT_EQ(loaded.Inclination, 90);
    EXPECT_EQ(loaded.Metal, 255);
    EXPECT_EQ(loaded.Color, 0x123456);
    EXPECT_EQ(loaded.BevelNr, 6);
    EXPECT_FALSE(loaded.Edge);
    EXPECT_TRUE(loaded.Userdefined);
    // The chosen entry's name does not become the effect's.
    EXPECT_EQ(loaded.Name[0], 0);
}

// The settings a shipped entry holds may be saved anew: the new entry is the user's, who can
// delete it again; the shipped entry stays undeletable.
TEST_F(BevelSettingsTest, SettingsSavedFromAShippedEntryAreTheUsers)
{
    std::filesystem::create_directories(folder);
    WriteBytes(FilePath(), Header(1) + RecordBytes(kShipped, "Shipped", 1, 0));
    BevelSettingsList list(effect.GetUserFolder());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(list.CanDelete(0));
    EXPECT_FALSE(list.Delete(-1));
    EXPECT_FALSE(list.CanDelete(1));
    ASSERT_TRUE(list.Choose(0, effect));
    EXPECT_FALSE(effect.Userdefined);
    EXPECT_EQ(effect.BevelNr, 3);

    effect.Depth = 90;
    EXPECT_EQ(list.Save(effect, GString("Mine")), 1);
    EXPECT_TRUE(list.CanDelete(1));
    EXPECT_EQ(ParseWithPython(FilePath()), "magic BEV1 count 2\n"
                                           "Shipped|4500 12 60 70 20 150 30 100 16769216 3|1|0|clear\n"
                                           "Mine|4500 12 90 70 20 150 30 100 16769216 3|1|1|clear\n"
                                           "rest 0\n");
    // Choosing an entry and changing the effect leaves the stored record alone.
    EXPECT_EQ(list.GetRecord(0).Depth, 60);

    BevelSettingsList reread(effect.GetUserFolder());
    ASSERT_EQ(reread.GetCount(), 2);
    EXPECT_TRUE(reread.CanDelete(1));
    EXPECT_TRUE(reread.Delete(1));
    EXPECT_EQ(FileBytes(FilePath()), Header(1) + RecordBytes(kShipped, "Shipped", 1, 0));
}

TEST_F(BevelSettingsTest, TheSameNameTwiceGivesTwoEntries)
{
    BevelSettingsList list(effect.GetUserFolder());
    EXPECT_EQ(list.Save(effect, GString("Unnamed")), 0);
    effect.BevelNr = 2;
    EXPECT_EQ(list.Save(effect, GString("Unnamed")), 1);
    BevelSettingsList reread(effect.GetUserFolder());
    ASSERT_EQ(reread.GetCount(), 2);
    EXPECT_EQ(reread.GetRecord(0).BevelNr, 0);
    EXPECT_EQ(reread.GetRecord(1).BevelNr, 2);
    EXPECT_TRUE(reread.Delete(0));
    EXPECT_EQ(BevelSettingsList(effect.GetUserFolder()).GetCount(), 1);
}

// What a file that is not what it claims yields: only complete records, never more than the count.
TEST_F(BevelSettingsTest, DamagedFilesGiveOnlyTheirCompleteRecords)
{
    const std::string one = RecordBytes(kShipped, "one", 1, 0);
    const std::string two = RecordBytes(kShipped, "two", 0, 1);
    const std::string three = RecordBytes(kShipped, "three", 1, 1);
    struct Case
    {
        const char* what;
        std::string bytes;
        int expected;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"magic cut short", "BEV", 0},
        {"no count", "BEV1\x05", 0},
        {"another magic", "BEV2" + Header(1).substr(4) + one, 0},
        {"lower-case magic", "bev1" + Header(1).substr(4) + one, 0},
        {"no records", Header(0) + one, 0},
        {"claims 5, holds 3", Header(5) + one + two + three, 3},
        {"claims 5, holds 3 and a part", Header(5) + one + two + three + one.substr(0, 50), 3},
        {"claims 2, holds 3", Header(2) + one + two + three, 2},
        {"the largest count", Header(0xFFFFFFFFu) + one + two, 2},
        {"a count with the top bit", Header(0x80000001u) + one, 1},
        {"last record without its padding", Header(2) + one + two.substr(0, 106), 2},
        {"last record one byte short", Header(2) + one + two.substr(0, 105), 1},
    };
    std::filesystem::create_directories(folder);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(FilePath(), c.bytes);
        BevelSettingsList list(effect.GetUserFolder());
        ASSERT_EQ(list.GetCount(), c.expected);
        const char* names[] = {"one", "two", "three"};
        for (int i = 0; i < c.expected; ++i)
            EXPECT_EQ(std::string(list.GetRecord(i).GetName().GetData()), names[i]);
    }
    std::remove(FilePath().c_str());
    EXPECT_EQ(BevelSettingsList(effect.GetUserFolder()).GetCount(), 0);
}

// Records the list does not show, beyond the bound or a last one cut short, are written back as
// they were after the list's records, and counted, so that they read as before.
TEST_F(BevelSettingsTest, RecordsItDoesNotShowAreWrittenBackUnchanged)
{
    const std::string one = RecordBytes(kShipped, "one", 1, 0);
    const std::string two = RecordBytes(kShipped, "two", 0, 1);
    const std::string cut = RecordBytes(kShipped, "three", 1, 1).substr(0, 50);
    std::filesystem::create_directories(folder);
    WriteBytes(FilePath(), Header(5) + one + two + cut);
    {
        BevelSettingsList list(effect.GetUserFolder());
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.Save(effect, GString("mine")), 2);
        BevelRecord mine = BevelRecord::FromEffect(effect);
        mine.SetName(GString("mine"));
        mine.Userdefined = true;
        unsigned char bytes[BevelRecord::kFileSize];
        mine.Format(bytes);
        const std::string minesBytes(reinterpret_cast<const char*>(bytes), sizeof bytes);
        EXPECT_EQ(FileBytes(FilePath()), Header(4) + one + two + minesBytes + cut);
        ASSERT_TRUE(list.Delete(0));
        ASSERT_TRUE(list.Delete(0));
        EXPECT_EQ(FileBytes(FilePath()), Header(2) + minesBytes + cut);
    }
    BevelSettingsList again(effect.GetUserFolder());
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(std::string(again.GetRecord(0).GetName().GetData()), "mine");

    // Records beyond the bound.
    std::string many = Header(BevelSettingsFile::kMaxRecords + 2);
    for (int i = 0; i < BevelSettingsFile::kMaxRecords; ++i)
        many += one;
    const std::string beyond = two + RecordBytes(kShipped, "last", 0, 1);
    WriteBytes(FilePath(), many + beyond);
    {
        BevelSettingsList list(effect.GetUserFolder());
        ASSERT_EQ(list.GetCount(), BevelSettingsFile::kMaxRecords);
        ASSERT_TRUE(list.Delete(5));
        const std::string now = FileBytes(FilePath());
        EXPECT_EQ(now.substr(0, 8), Header(BevelSettingsFile::kMaxRecords + 1));
        EXPECT_EQ(now.size(), many.size() + beyond.size() - one.size());
        EXPECT_EQ(now.substr(now.size() - beyond.size()), beyond);
    }

    // A file holding more than can be kept is not replaced at all.
    std::string huge = Header(3 * BevelSettingsFile::kMaxRecords);
    for (int i = 0; i < 2 * BevelSettingsFile::kMaxRecords + 1; ++i)
        huge += one;
    WriteBytes(FilePath(), huge);
    BevelSettingsFile file(effect.GetUserFolder());
    const std::vector<BevelRecord> records = file.Read();
    EXPECT_EQ(int(records.size()), BevelSettingsFile::kMaxRecords);
    EXPECT_FALSE(file.Write(records));
    EXPECT_EQ(FileBytes(FilePath()), huge);
}

// A write that fails part-way (here the file size limit, as a full disk would) leaves the file as
// it was and no new file beside it.
TEST_F(BevelSettingsTest, AWriteThatFailsPartWayLeavesTheFileAsItWas)
{
    std::filesystem::create_directories(folder);
    const std::string before =
        Header(2) + RecordBytes(kShipped, "one", 1, 0) + RecordBytes(kShipped, "two", 0, 1);
    WriteBytes(FilePath(), before);
    BevelSettingsFile file(effect.GetUserFolder());
    std::vector<BevelRecord> records = file.Read();
    ASSERT_EQ(records.size(), 2u);
    records.resize(60, records[0]);
    {
        const savetest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(file.Write(records));
    }
    EXPECT_EQ(FileBytes(FilePath()), before);
    EXPECT_EQ(savetest::ListFolder(folder), std::vector<std::string>{"bevel1.dat"});
    ASSERT_TRUE(file.Write(records));
    EXPECT_EQ(FileBytes(FilePath()).size(), size_t(8 + 60 * 108));
    EXPECT_EQ(savetest::ListFolder(folder), std::vector<std::string>{"bevel1.dat"});
}

// A foreign file is replaced by a valid one on the first save.
TEST_F(BevelSettingsTest, SavingOverAForeignFileMakesAValidOne)
{
    std::filesystem::create_directories(folder);
    WriteBytes(FilePath(), "not a bevel file at all, but long enough to hold a header and more");
    BevelSettingsList list(effect.GetUserFolder());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Save(effect, GString("First")), 0);
    EXPECT_EQ(ParseWithPython(FilePath()), "magic BEV1 count 1\n"
                                           "First|0 10 75 50 100 100 0 0 16777215 0|1|1|clear\n"
                                           "rest 0\n");
}

// Any bytes a record holds reach the effect within its ranges, and its name ends within its field.
TEST_F(BevelSettingsTest, StoredValuesOutOfRangeReachTheEffectKeptToTheirRanges)
{
    const std::vector<int32_t> wild = {-5, 64, 141, 151, -1, 100000, 91, 256, -1, 7};
    std::string record = RecordBytes(wild, std::string(64, 'N'), 7, 9);
    std::filesystem::create_directories(folder);
    WriteBytes(FilePath(), Header(1) + record);
    BevelSettingsList list(effect.GetUserFolder());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(std::string(list.GetRecord(0).GetName().GetData()), std::string(63, 'N'));
    ASSERT_TRUE(list.Choose(0, effect));
    EXPECT_EQ(effect.Direction, 0);
    EXPECT_EQ(effect.BevelW, 32);
    EXPECT_EQ(effect.Depth, 100);
    EXPECT_EQ(effect.EnvLight, 100);
    EXPECT_EQ(effect.Smooth, 0);
    EXPECT_EQ(effect.Glanz, 300);
    EXPECT_EQ(effect.Inclination, 90);
    EXPECT_EQ(effect.Metal, 255);
    EXPECT_EQ(effect.Color, 0xFFFFFF);
    EXPECT_EQ(effect.BevelNr, 6);
    EXPECT_TRUE(effect.Edge);
    EXPECT_TRUE(effect.Userdefined);
    // And it renders.
    PixMapARGB32 source(GPoint(40, 30));
    tonetest::FillSource(source);
    EXPECT_EQ(tonetest::RenderWhole(effect, source, nullptr).size(), 40u * 30u);
}

} // namespace
