// Batch script files: a script saved, loaded and saved again is the same file; the records are
// what an independent reader (Python's struct) finds; truncated, foreign and hostile scripts are
// refused without reading outside what the file holds.
#include "BatchScript.h"
#include "BatchAction.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

class BatchScriptTest : public ::testing::Test
{
  protected:
    void SetUp() override { m_dir = testenv::MakeScratchDir("batchscript"); }

    // Scale 800 wide, the noise effect with changed values, rotate by 90.
    BatchActionVector ThreeActions()
    {
        // The values set here are the ones the reader test expects to find in the file, so a
        // change here must be repeated there.
        BatchActionVector actions;
        actions.push_back(BatchAction::MakeScale());
        actions.back()->SetInt(BatchAction::kWidthPixels, 800);
        std::unique_ptr<Effect> noise(m_effects.CreateEffect(23, false, -1));
        actions.push_back(BatchAction::MakeEffect(*noise->GetParamDescriptors()));
        BatchAction& fx = *actions.back();
        const auto d = fx.GetDescriptors();
        fx.SetValue(d[0], 40);
        fx.SetValue(d[1], 70);
        fx.SetMixOp(3);
        fx.SetTransparency(50);
        actions.push_back(BatchAction::MakeRotate());
        actions.back()->SetInt(BatchAction::kAngle, 90);
        return actions;
    }

    // Passes the string's own length along, so the zero bytes that fill most integers do not end
    // the script early.
    BatchScript::Result Parse(const std::string& bytes, BatchActionVector& actions,
                              std::vector<GString>& names)
    {
        return BatchScript::Parse(
            std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), m_effects, actions,
            names);
    }

    std::string m_dir;
    EffectSrv m_effects{GetLibraryEffects()};
};

// Four bytes, lowest first, as the script stores its integers: Int(3) is 03 00 00 00 and Int(-16)
// is F0 FF FF FF. Going through uint32_t keeps the shifts free of the sign.
std::string Int(int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(uint32_t(v) >> (8 * i));
    return s;
}

TEST_F(BatchScriptTest, SavedLoadedAndSavedAgainIsTheSameFile)
{
    const BatchActionVector actions = ThreeActions();
    const std::string first = m_dir + "first.hnb", second = m_dir + "second.hnb";
    ASSERT_EQ(BatchScript::Save(first.c_str(), actions, m_effects), BatchScript::kOk);
    BatchActionVector loaded;
    std::vector<GString> names;
    ASSERT_EQ(BatchScript::Load(first.c_str(), m_effects, loaded, names), BatchScript::kOk);
    ASSERT_EQ(loaded.size(), 3u);
    std::unique_ptr<Effect> noise(m_effects.CreateEffect(23, false, -1));
    // Besides the actions, Load returns a name for each: fixed words for scale and rotate, the
    // effect's display name for an effect.
    EXPECT_EQ(names, (std::vector<GString>{"Scale", noise->GetDisplayName(), "Rotate"}));
    ASSERT_EQ(BatchScript::Save(second.c_str(), loaded, m_effects), BatchScript::kOk);
    const std::string bytes = testenv::ReadFile(first);
    EXPECT_EQ(bytes, testenv::ReadFile(second));
    // Eight bytes of magic and record count, then the records. Each has a 16-byte header: scale
    // adds nine 4-byte fields (52), rotate adds one (20), and the effect adds two integer
    // descriptors of 80 bytes and a switch of 72 (248). Together that is 328.
    EXPECT_EQ(bytes.size(), 8u + 52 + 248 + 20);
    EXPECT_EQ(bytes.substr(0, 8), std::string("HNB ") + Int(3));
}

TEST_F(BatchScriptTest, TheRecordsAreWhatAnIndependentReaderFinds)
{
    const std::string path = m_dir + "three.hnb";
    ASSERT_EQ(BatchScript::Save(path.c_str(), ThreeActions(), m_effects), BatchScript::kOk);
    int status = -1;
    // The tool's path comes in as a macro, which must expand to a string. As the tool shares no
    // code with BatchScript, an error made alike in saving and loading would still show here.
    const std::string out =
        testenv::RunCommand(std::string("python3 ") + BATCH_RECORD_TOOL + " " + path, &status);
    ASSERT_EQ(status, 0) << out;
    std::unique_ptr<Effect> noise(m_effects.CreateEffect(23, false, -1));
    const EffectParamTable table = *noise->GetParamDescriptors();
    // The labels are taken from the effect's own table, while sizes, kinds and values are written
    // out, so a change to the file format fails this test.
    const std::string expected = "records 3\n"
                                 "record size 52 kind 2\n"
                                 "fields 800 0 0 0 0 1 1 0 0\n"
                                 "record size 248 kind 1\n"
                                 "effect 23 mix 3 transparency 50 count 3\n"
                                 "integer 0..100 = 40 '" +
                                 std::string(table.GetEntry(0).label.data()) +
                                 "'\n"
                                 "integer 0..100 = 70 '" +
                                 std::string(table.GetEntry(1).label.data()) + "'\nswitch 1 '" +
                                 std::string(table.GetEntry(2).label.data()) +
                                 "'\n"
                                 "descriptors end at 248\n"
                                 "record size 20 kind 4\n"
                                 "fields 90\n"
                                 "file ends at 328 of 328\n";
    EXPECT_EQ(out, expected);
    EXPECT_STREQ(table.GetEntry(0).label.data(), "Strength");
}

TEST_F(BatchScriptTest, TheNameGetsTheScriptExtensionAndAFileWithoutMagicIsNoScript)
{
    BatchActionVector actions, loaded;
    std::vector<GString> names;
    ASSERT_TRUE(testenv::WriteFile(m_dir + "foreign.hnb", "PNG this is no script"));
    // This file can be opened but does not begin with the magic, whereas the next cannot be opened
    // at all; callers get a different result for each.
    EXPECT_EQ(BatchScript::Load((m_dir + "foreign.hnb").c_str(), m_effects, loaded, names),
              BatchScript::kNotAScript);
    EXPECT_EQ(BatchScript::Load((m_dir + "missing.hnb").c_str(), m_effects, loaded, names),
              BatchScript::kOpenFailed);
    EXPECT_TRUE(loaded.empty());
}

TEST_F(BatchScriptTest, EveryCutOfAScriptIsRefusedKeepingOnlyTheWholeRecords)
{
    const std::string path = m_dir + "three.hnb";
    ASSERT_EQ(BatchScript::Save(path.c_str(), ThreeActions(), m_effects), BatchScript::kOk);
    const std::string bytes = testenv::ReadFile(path);
    // Tries each length from 0 to one byte short of the full file, so the last record is never
    // complete.
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        BatchActionVector actions;
        std::vector<GString> names;
        // Each cut is copied into a block of its own size, so a read beyond it is AddressSanitizer's.
        const std::unique_ptr<unsigned char[]> exact(new unsigned char[n ? n : 1]);
        // For n = 0 the block still has one byte, which gives memcpy and the span a valid pointer,
        // while the span's length stays 0.
        std::memcpy(exact.get(), bytes.data(), n);
        const auto result = BatchScript::Parse(std::span(exact.get(), n), m_effects, actions, names);
        // Below four bytes the magic itself is incomplete, so the file does not count as a script.
        // From four on it does, and what is missing, the record count included, is a read error.
        EXPECT_EQ(result, n < 4 ? BatchScript::kNotAScript : BatchScript::kReadFailed) << n;
        // Records read before the cut are kept: a cut at 59 bytes keeps none, at 60 the scale, and
        // from 308 the effect as well.
        const size_t whole = n >= 8 + 52 + 248 + 20 ? 3 : n >= 8 + 52 + 248 ? 2 : n >= 8 + 52 ? 1 : 0;
        EXPECT_EQ(actions.size(), whole) << n;
    }
}

TEST_F(BatchScriptTest, HostileRecordsAreRefused)
{
    const std::string magic = "HNB ";
    // Apart from the last three cases, which have a bad count or none, each file announces one
    // record. "Descriptors beyond the record" claims two descriptors in 96 bytes, but the 16-byte
    // header and one 80-byte descriptor already fill them.
    struct Case
    {
        const char* what;
        std::string file;
    } cases[] = {
        {"a size below the header", magic + Int(1) + Int(8) + Int(5)},
        {"a size beyond the file", magic + Int(1) + Int(4000) + Int(5) + Int(0) + Int(0)},
        {"a negative size", magic + Int(1) + Int(-16) + Int(5) + Int(0) + Int(0)},
        {"a short scale", magic + Int(1) + Int(20) + Int(2) + Int(0) + Int(1) + Int(800)},
        {"a short page size", magic + Int(1) + Int(40) + Int(3) + Int(0) + Int(1) + std::string(24, '\0')},
        {"a short rotation", magic + Int(1) + Int(16) + Int(4) + Int(0) + Int(1)},
        {"an effect the program lacks", magic + Int(1) + Int(16) + Int(1) + Int(250) + Int(0)},
        {"descriptors beyond the record",
         magic + Int(1) + Int(16 + 80) + Int(1) + Int(23) + Int(2) + Int(0) + std::string(76, 'N')},
        {"a negative count", magic + Int(-1)},
        {"a count the file does not hold", magic + Int(1000000)},
        {"no count", magic},
    };
    for (const Case& c : cases)
    {
        BatchActionVector actions;
        std::vector<GString> names;
        // All of these start with the right magic, so the expected result is a read error and not
        // kNotAScript.
        EXPECT_EQ(Parse(c.file, actions, names), BatchScript::kReadFailed) << c.what;
        EXPECT_TRUE(actions.empty()) << c.what;
    }
    // Names without their zero come back cut, inside their fields.
    std::string unended = magic + Int(1) + Int(16 + 80) + Int(1) + Int(23) + Int(1) + Int(0) + Int(0) +
                          Int(100) + Int(60) + std::string(64, 'N');
    BatchActionVector actions;
    std::vector<GString> names;
    ASSERT_EQ(Parse(unended, actions, names), BatchScript::kOk);
    // The file holds a single descriptor of 80 bytes: type, lowest 0, highest 100, value 60, and a
    // 64-byte name filled to its end without a closing zero.
    ASSERT_EQ(actions.size(), 1u);
    // Fitted to the noise effect's table: its names and size, the value that fits kept.
    EXPECT_EQ(actions[0]->GetSize(), 248);
    // The stored 60 lies within the table's 0 to 100 and survives. The name is taken from the
    // effect's table, so the run of N from the file does not reach the action.
    const auto d = actions[0]->GetDescriptors();
    EXPECT_EQ(actions[0]->GetValue(d[0]), 60);
    EXPECT_EQ(actions[0]->GetName(d[0]), GString("Strength"));
}

} // namespace
