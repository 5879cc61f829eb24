// The brush library and its file: the shipped file, round trips read back by an independent
// Python reader, damaged records, and saves that fail or are cut off.
#include "BrushSrv.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string Bytes(const std::vector<int32_t>& ints)
{
    std::string s;
    for (int32_t v : ints)
        for (int i = 0; i < 4; ++i)
            s += char(uint32_t(v) >> (8 * i) & 0xff);
    return s;
}

// One record: the name field as given (padded to 64), the block, and maskSize^2 mask bytes
// (or `maskBytes` of them when given, for a cut record), with the working tip's side given.
std::string RecordWithTip(const std::string& name, int maskSize, int size, int tipSize, long maskBytes = -1)
{
    std::string r = name;
    r.resize(64, '\0');
    BrushParams p;
    p.maskSize = maskSize;
    p.size = size;
    p.tipSize = tipSize;
    std::vector<int32_t> ints(35);
    std::memcpy(ints.data(), &p, sizeof p);
    r += Bytes(ints);
    const long n = maskBytes >= 0 ? maskBytes : long(maskSize) * maskSize;
    for (long i = 0; i < n; ++i)
        r += char(i * 7 & 0xff);
    return r;
}

// A record whose working tip has the size's side, as the program writes them.
std::string Record(const std::string& name, int maskSize, int size, long maskBytes = -1)
{
    return RecordWithTip(name, maskSize, size, size, maskBytes);
}

// The independent reader's lines: one per record, then "end <offset>".
std::vector<std::string> PythonRecords(const fs::path& file)
{
    int status = -1;
    const std::string out = testenv::RunCommand(
        "python3 '" BROVISTA_TOOLPANELS_DATA "/brush_file.py' '" + file.string() + "'", &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string s; in >> s;)
        f.push_back(s);
    return f;
}

class BrushSrvTest : public ::testing::Test
{
  protected:
    BrushSrvTest() : m_folder(testenv::MakeScratchDir("brushes")) {}
    fs::path File() const { return m_folder / "brshs.dat"; }
    void Write(const std::string& bytes) { ASSERT_TRUE(testenv::WriteFile(File().string(), bytes)); }

    fs::path m_folder;
};

TEST_F(BrushSrvTest, TheShippedFileLoadsAndSavesEveryRecordBack)
{
    fs::copy_file(BROVISTA_SHIPPED_BRUSHES, File());
    BrushSrv library(m_folder);
    ASSERT_TRUE(library.Load());
    ASSERT_GE(library.GetCount(), size_t(BrushSrv::kToolBrushes));
    EXPECT_EQ(library.GetBrush(23).GetName(), GString("Pen"));

    const std::vector<std::string> before = PythonRecords(File());
    ASSERT_TRUE(library.Save());
    EXPECT_FALSE(fs::exists(library.GetTempPath()));
    const std::vector<std::string> after = PythonRecords(File());
    ASSERT_EQ(after.size(), library.GetCount() + 1);
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(after.back(), "end " + std::to_string(fs::file_size(File())));
    for (size_t i = 0; i < library.GetCount(); ++i)
    {
        std::vector<std::string> a = Fields(before[i]), b = Fields(after[i]);
        ASSERT_EQ(a.size(), b.size());
        // tipSize is the rebuilt working tip's side; everything else is written back as read.
        EXPECT_EQ(b[1], std::to_string(library.GetBrush(i).GetTipSize()));
        a[1] = b[1];
        EXPECT_EQ(a, b) << i;
    }
    // A second load and save changes nothing at all.
    const std::string saved = testenv::ReadFile(File().string());
    BrushSrv again(m_folder);
    ASSERT_TRUE(again.Load());
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(testenv::ReadFile(File().string()), saved);
}

TEST_F(BrushSrvTest, OneRecordOfSide31Is1165Bytes)
{
    Write(Record("Round.old", 31, 20));
    ASSERT_EQ(fs::file_size(File()), 1165u);
    BrushSrv library(m_folder);
    ASSERT_TRUE(library.Load());
    ASSERT_EQ(library.GetCount(), 1u);
    // The name stops at the first dot.
    EXPECT_EQ(library.GetBrush(0).GetName(), GString("Round"));
    EXPECT_EQ(library.GetBrush(0).GetTipSize(), 20);
}

// A size of 0 takes the working tip's side of the file, which may be anything a file holds: the
// library the program writes must read back as it was written.
TEST_F(BrushSrvTest, ASizeOfZeroTakesAWorkingTipSideThatSavesBackUnchanged)
{
    struct Case
    {
        int tipSize, size;
    } const cases[] = {{0, 1}, {-7, 1}, {5000, Brush::kMaxSize}, {40, 40}};
    for (const Case& c : cases)
    {
        Write(RecordWithTip("Zero", 9, 0, c.tipSize));
        BrushSrv library(m_folder);
        ASSERT_TRUE(library.Load());
        ASSERT_EQ(library.GetCount(), 1u);
        EXPECT_EQ(library.GetBrush(0).GetParams().size, c.size) << "tip side " << c.tipSize;
        EXPECT_EQ(library.GetBrush(0).GetTipSize(), c.size) << "tip side " << c.tipSize;
        ASSERT_TRUE(library.Save());
        const std::string saved = testenv::ReadFile(File().string());
        BrushSrv again(m_folder);
        ASSERT_TRUE(again.Load());
        ASSERT_TRUE(again.Save());
        EXPECT_EQ(testenv::ReadFile(File().string()), saved) << "tip side " << c.tipSize;
    }
}

TEST_F(BrushSrvTest, DamagedRecordsEndTheLoadAndEarlierBrushesStay)
{
    const std::string good = Record("Good", 4, 4);
    struct Case
    {
        const char* what;
        std::string tail;
        bool last; // a cut record can only be the file's last
    } cases[] = {
        {"cut name", std::string("Half", 4), true},
        {"cut block", Record("Cut", 4, 4).substr(0, 150), true},
        {"cut mask", Record("Cut", 4, 4, 10), true},
        {"mask side 0", Record("Zero", 0, 4), false},
        {"negative mask side", Record("Neg", -3, 4), false},
        {"mask side past 1024", Record("Huge", 1025, 4, 0), false},
        {"square past 32 bits", Record("Wrap", 65536, 4, 0), false},
    };
    for (const Case& c : cases)
    {
        Write(good + c.tail + (c.last ? std::string() : good));
        BrushSrv library(m_folder);
        ASSERT_TRUE(library.Load()) << c.what;
        ASSERT_EQ(library.GetCount(), 1u) << c.what;
        EXPECT_EQ(library.GetBrush(0).GetName(), GString("Good"));
    }
}

TEST_F(BrushSrvTest, ANameOf64CharactersIsReadWithinItsField)
{
    const std::string name(64, 'n');
    // The mask follows the name field directly: a reader running past the field would take
    // the block's bytes into the name.
    Write(Record(name, 2, 2));
    BrushSrv library(m_folder);
    ASSERT_TRUE(library.Load());
    ASSERT_EQ(library.GetCount(), 1u);
    EXPECT_EQ(std::string(library.GetBrush(0).GetName().GetData()), name);
    ASSERT_TRUE(library.Save());
    EXPECT_EQ(testenv::ReadFile(File().string()), Record(name, 2, 2));
}

TEST_F(BrushSrvTest, AFailedSaveLeavesTheBrushFileAsItWas)
{
    Write(Record("Old", 3, 3));
    BrushSrv library(m_folder);
    ASSERT_TRUE(library.Load());
    library.AddBrush(library.GetBrush(0).Clone());
    const std::string old = testenv::ReadFile(File().string());

    // The temporary file cannot be made.
    fs::create_directory(library.GetTempPath());
    EXPECT_FALSE(library.Save());
    EXPECT_EQ(testenv::ReadFile(File().string()), old);
    fs::remove(library.GetTempPath());

    // The rename cannot replace the brush file (here a folder): the temporary file goes.
    fs::rename(File(), m_folder / "kept");
    fs::create_directories(File() / "inside");
    EXPECT_FALSE(library.Save());
    EXPECT_FALSE(fs::exists(library.GetTempPath()));
    fs::remove_all(File());
    fs::rename(m_folder / "kept", File());

    // A save killed while writing leaves a temporary file behind, never a part of the brush file:
    // the brush file loads as before and the next save replaces the leftover.
    ASSERT_TRUE(testenv::WriteFile(library.GetTempPath().string(), old.substr(0, 100)));
    BrushSrv reread(m_folder);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetCount(), 1u);
    ASSERT_TRUE(library.Save());
    EXPECT_FALSE(fs::exists(library.GetTempPath()));
    BrushSrv saved(m_folder);
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetCount(), 2u);
}

TEST_F(BrushSrvTest, SavingWithoutABrushFileCreatesIt)
{
    BrushSrv library(m_folder);
    EXPECT_FALSE(library.Load());
    EXPECT_EQ(library.GetCount(), 0u);
    std::vector<uint8_t> mask(9, 255);
    library.AddBrush(std::make_unique<Brush>(BrushParams{}, mask.data(), "x"));
    EXPECT_TRUE(library.Save());
    EXPECT_EQ(fs::file_size(File()), 204u + 1u);
}

TEST_F(BrushSrvTest, ToolsTakeBrushZeroForAFixedIndexTheFileLacks)
{
    Write(Record("First", 2, 2) + Record("Second", 2, 2));
    BrushSrv library(m_folder);
    ASSERT_TRUE(library.Load());
    EXPECT_EQ(library.GetToolBrush(1), &library.GetBrush(1));
    EXPECT_EQ(library.GetToolBrush(23), &library.GetBrush(0));
    EXPECT_THROW(library.GetBrush(23), std::out_of_range);
    BrushSrv empty(m_folder / "none");
    EXPECT_EQ(empty.GetToolBrush(0), nullptr);
}

struct Counter : BrushSrv::ChangedCallback
{
    explicit Counter(int& n) : count(n) {}
    void Invoke(BrushSrv*) override { ++count; }
    bool IsEqual(const BrushSrv::ChangedCallback& other) const override { return &other == this; }
    int& count;
};

TEST_F(BrushSrvTest, FindAndRemoveGoByTheExactNameAndNotify)
{
    Write(Record("Soft", 2, 2) + Record("soft", 2, 2) + Record("Soft", 3, 3));
    BrushSrv library(m_folder);
    int notified = 0;
    library.AddChangedCallback(new Counter(notified));
    ASSERT_TRUE(library.Load());
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(library.FindBrush("Soft"), &library.GetBrush(0));
    EXPECT_EQ(library.FindBrush("soft"), &library.GetBrush(1));
    EXPECT_EQ(library.FindBrush("SOFT"), nullptr);
    library.RemoveBrush("Nothing");
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(library.GetCount(), 3u);
    library.RemoveBrush("Soft");
    EXPECT_EQ(notified, 1);
    ASSERT_EQ(library.GetCount(), 2u);
    EXPECT_EQ(library.GetBrush(1).GetTipMask().size(), 9u);
}

} // namespace
