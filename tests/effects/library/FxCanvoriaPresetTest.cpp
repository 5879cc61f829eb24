// The painting effect's preset files: what the program writes (size, signature, fields, as an
// independent reader sees them), what it reads from a file written independently, and every file
// and name it refuses without touching the parameters or writing outside the preset folder.
#include "FxCanvoria.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// The shell takes text between single quotes literally, so a name with a space such as "rough
// paper.bmp" or a backslash stays one argument. s must hold no single quote itself.
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// The independent reader's line for the file.
std::string ReadByScript(const std::string& path)
{
    // Starting at -1 means that a run which never sets the status counts as failed.
    int status = -1;
    const std::string out = testenv::RunCommand(
        "python3 " + Quote(CANVORIA_PRESET_SCRIPT) + " read " + Quote(path) + " 2>&1", &status);
    // On failure the returned text begins with "reader failed: ", so it can't equal an expected
    // record line, and the script's error output (joined in by 2>&1) shows up in the test message.
    return status == 0 ? out : "reader failed: " + out;
}

// The numbers go out in the order of Param. They are long long, so a test can pass both ends of
// the int range as plain literals.
void WriteByScript(const std::string& path, const std::string& brush, const std::string& paper,
                   const std::vector<long long>& numbers)
{
    std::string command = "python3 " + Quote(CANVORIA_PRESET_SCRIPT) + " write " + Quote(path) + " " +
                          Quote(brush) + " " + Quote(paper);
    for (long long n : numbers)
        command += " " + std::to_string(n);
    int status = -1;
    const std::string out = testenv::RunCommand(command + " 2>&1", &status);
    // ASSERT macros need a function returning void. A failure here marks the test as failed but
    // returns from this helper alone; the calling test carries on.
    ASSERT_EQ(status, 0) << out;
}

// A space goes before each number but the first, giving "0 12 1 ...", the form in which the reader
// prints them, so the two can be compared as text.
std::string Numbers(const FxCanvoria& effect)
{
    std::string text;
    for (int i = 0; i < kCanvParamCount; ++i)
        text += (i ? " " : "") + std::to_string(effect.Param[i]);
    return text;
}

// The vector is a copy, so a snapshot taken before a load keeps its values while the effect
// changes.
std::vector<int> Params(const FxCanvoria& effect)
{
    return std::vector<int>(effect.Param, effect.Param + kCanvParamCount);
}

// Each test gets its own user folder with an empty preset folder inside. With no "Standard" preset
// there, a new effect has the brush "t_brush2.bmp" and the paper "canvas.bmp", which the refusal
// tests rely on.
class CanvoriaPresetFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        user = testenv::MakeScratchDir("canvoria-user");
        // Paths are joined without adding a slash, so the scratch folder's path has to end in one.
        // The effect gets the user folder and looks for presets in "art_presets" below it.
        presets = user + "art_presets/";
        std::filesystem::create_directories(presets);
    }
    FxCanvoria Make() const
    {
        return FxCanvoria(GFileName(user.c_str()), GFileName(BROVISTA_MEDIA_FX_DIR "/"));
    }

    std::string user;
    std::string presets;
};

TEST_F(CanvoriaPresetFile, WrittenFileIsTheRecordAnIndependentReaderReads)
{
    FxCanvoria effect = Make();
    // These values must lie within each parameter's range, because loading clamps them and the
    // comparison after reading back expects them unchanged.
    const int values[kCanvParamCount] = {0,  12, 1,  0x123456, 1, 3,   0xABCDEF, 5,  77, 4,   50, 10,  300, 7,
                                         60, 20, 90, 11,       5, 200, 100,      30, 0,  100, 8,  255, 256};
    std::copy(values, values + kCanvParamCount, effect.Param);
    // The whole path has to come back from the file, not just its last part.
    effect.Brush = GString("/somewhere/else/my brush.bmp");
    effect.Paper = GString("canvas.bmp");
    const std::string path = presets + "Mine";
    ASSERT_TRUE(effect.SavePresetFile(GFileName(path.c_str())));
    // Saving sets the flag in the effect itself, not just in the file. Numbers(effect) below is
    // taken after that, so the expected line holds the 1 too.
    EXPECT_EQ(effect.Param[kCanvUserDefined], 1);
    // 4 bytes of signature, two name fields of 260 and 27 integers of 4 bytes: 4 + 520 + 108 =
    // 632.
    EXPECT_EQ(std::filesystem::file_size(path), 632u);
    EXPECT_EQ(testenv::ReadFile(path).substr(0, 4), "CNVX");
    EXPECT_EQ(ReadByScript(path),
              "632|CNVX|/somewhere/else/my brush.bmp|canvas.bmp|" + Numbers(effect) + "|clear\n");

    // Read back into a fresh effect: the same names and integers.
    FxCanvoria other = Make();
    other.LoadPresetFile(GString("Mine"));
    EXPECT_EQ(std::string(other.Brush.GetData()), "/somewhere/else/my brush.bmp");
    EXPECT_EQ(std::string(other.Paper.GetData()), "canvas.bmp");
    EXPECT_EQ(Params(other), Params(effect));
}

TEST_F(CanvoriaPresetFile, PresetWrittenByAnIndependentWriterLoads)
{
    const std::vector<long long> numbers = {0,  3,   1,   0xFF00FF, 1,  2,   0x00FF00, 9, 99,
                                            11, 98,  359, 0,        5,  100, 100,      0, 6,
                                            1,  255, 1,   128,      33, 44,  10,       0, 129};
    WriteByScript(presets + "Pastell", "t_brush2.bmp", "rough paper.bmp", numbers);
    FxCanvoria effect = Make();
    effect.LoadPresetFile(GString("Pastell"));
    EXPECT_EQ(std::string(effect.Brush.GetData()), "t_brush2.bmp");
    EXPECT_EQ(std::string(effect.Paper.GetData()), "rough paper.bmp");
    // The ints are widened to long long so that they compare directly with the list given to the
    // writer.
    EXPECT_EQ(std::vector<long long>(effect.Param, effect.Param + kCanvParamCount), numbers);
    // A shipped preset: not the user's own.
    EXPECT_EQ(effect.Param[kCanvUserDefined], 0);
}

TEST_F(CanvoriaPresetFile, EveryIntegerIsKeptWithinItsRange)
{
    std::vector<long long> numbers(kCanvParamCount);
    // Even indexes get the lowest int and odd ones the highest, so index 0 must end at its minimum
    // and index 1 at its maximum. kParams must therefore be in the same order as Param.
    for (int i = 0; i < kCanvParamCount; ++i)
        numbers[size_t(i)] = i % 2 ? 2147483647LL : -2147483648LL;
    WriteByScript(presets + "Wild", "a.bmp", "b.bmp", numbers);
    FxCanvoria effect = Make();
    effect.LoadPresetFile(GString("Wild"));
    for (int i = 0; i < kCanvParamCount; ++i)
        EXPECT_EQ(effect.Param[i],
                  i % 2 ? int(FxCanvoria::kParams[i].GetMaximum()) : int(FxCanvoria::kParams[i].GetMinimum()))
            << FxCanvoria::kParams[i].GetKey();
    // A density of 43 would leave no cell at all.
    numbers.assign(kCanvParamCount, 1);
    numbers[kCanvBrushDensity] = 43;
    WriteByScript(presets + "Dense", "a.bmp", "b.bmp", numbers);
    effect.LoadPresetFile(GString("Dense"));
    EXPECT_EQ(effect.Param[kCanvBrushDensity], 40);
}

TEST_F(CanvoriaPresetFile, RefusedFilesLeaveEveryParameter)
{
    // Ones and the names x.bmp and y.bmp differ from the defaults, so a refused file that was
    // partly taken over would show.
    std::vector<long long> numbers(kCanvParamCount, 1);
    WriteByScript(presets + "Good", "x.bmp", "y.bmp", numbers);
    const std::string good = testenv::ReadFile(presets + "Good");
    ASSERT_EQ(good.size(), 632u);
    std::string nulMagic = good;
    // The signature is then "CNV" and a zero byte, which a comparison stopping at the terminator
    // of a C string could treat differently from one over four bytes.
    nulMagic[3] = '\0';
    std::string lowerMagic = good;
    lowerMagic[0] = 'c';
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // 631 bytes is one short of a record, so even a file lacking just its last byte is refused.
    const Case cases[] = {
        {"Short", good.substr(0, 631)}, {"MagicOnly", good.substr(0, 4)}, {"Empty", ""},
        {"NulMagic", nulMagic},         {"LowerMagic", lowerMagic},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(testenv::WriteFile(presets + c.name, c.bytes));
        // A new effect for each case keeps one case from hiding what another changed.
        FxCanvoria effect = Make();
        const std::vector<int> before = Params(effect);
        effect.LoadPresetFile(GString(c.name));
        EXPECT_EQ(Params(effect), before) << c.name;
        EXPECT_EQ(std::string(effect.Brush.GetData()), "t_brush2.bmp") << c.name;
        EXPECT_EQ(std::string(effect.Paper.GetData()), "canvas.bmp") << c.name;
    }
    // A longer file gives its record.
    ASSERT_TRUE(testenv::WriteFile(presets + "Long", good + "trailing bytes"));
    FxCanvoria effect = Make();
    effect.LoadPresetFile(GString("Long"));
    EXPECT_EQ(std::string(effect.Brush.GetData()), "x.bmp");
}

TEST_F(CanvoriaPresetFile, NamesThatLeadOutOfTheFolderLoadNothing)
{
    // A good preset one folder up and a same-named one in the current folder.
    std::vector<long long> numbers(kCanvParamCount, 2);
    // Seen from the preset folder this file is "../Outside", the first name tried below. It is a
    // valid preset, so a refusal can't be put down to its content.
    WriteByScript(user + "Outside", "out.bmp", "out.bmp", numbers);
    const std::string elsewhere = testenv::MakeScratchDir("canvoria-cwd");
    WriteByScript(elsewhere + "Pastell", "cwd.bmp", "cwd.bmp", numbers);
    char before[4096] = {};
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    // The current folder belongs to the whole process, so the test switches back at its end for
    // the sake of the tests that follow.
    ASSERT_EQ(chdir(elsewhere.c_str()), 0);

    // One effect serves all the names: a load that went through would change the brush to
    // "out.bmp" and fail the check.
    FxCanvoria effect = Make();
    for (const char* name : {"../Outside", "..", "", "a/b", "..\\Outside", ".hidden"})
    {
        effect.LoadPresetFile(GString(name));
        EXPECT_EQ(std::string(effect.Brush.GetData()), "t_brush2.bmp") << name;
    }
    // No preset folder at all: the file of the current folder is not taken.
    const std::string missing = testenv::MakeScratchDir("canvoria-nofolder");
    FxCanvoria homeless(GFileName(missing.c_str()), GFileName(BROVISTA_MEDIA_FX_DIR "/"));
    const std::vector<int> defaults = Params(homeless);
    homeless.LoadPresetFile(GString("Pastell"));
    EXPECT_EQ(std::string(homeless.Brush.GetData()), "t_brush2.bmp");
    EXPECT_EQ(Params(homeless), defaults);
    char after[4096] = {};
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    // The scratch path ends in a slash and getcwd gives none, so the last character is cut.
    // Equality shows that the loads left the current folder alone.
    EXPECT_EQ(std::string(after), std::string(elsewhere.substr(0, elsewhere.size() - 1)));
    ASSERT_EQ(chdir(before), 0);
}

TEST_F(CanvoriaPresetFile, NameFieldWithoutNulIsCut)
{
    // 260 characters fill the field and leave no room for a terminator. The reader keeps 259, and
    // the paper name must still come out whole.
    const std::string full(260, 'b');
    WriteByScript(presets + "Full", full, "p.bmp", std::vector<long long>(kCanvParamCount, 1));
    FxCanvoria effect = Make();
    effect.LoadPresetFile(GString("Full"));
    EXPECT_EQ(std::string(effect.Brush.GetData()), std::string(259, 'b'));
    EXPECT_EQ(std::string(effect.Paper.GetData()), "p.bmp");
}

TEST_F(CanvoriaPresetFile, SavingRefusesNamesThatDoNotFit)
{
    struct Case
    {
        std::string brush, paper;
        bool saved;
    };
    // A name needs its terminator within 260 bytes, so 259 characters is the longest that is saved
    // and 260 is refused. An empty name is refused for either field.
    const Case cases[] = {
        {"t_brush2.bmp", "", false},
        {"", "canvas.bmp", false},
        {std::string(260, 'b'), "canvas.bmp", false},
        {"t_brush2.bmp", std::string(300, 'p'), false},
        {std::string(259, 'b'), std::string(259, 'p'), true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        FxCanvoria effect = Make();
        // Cleared first, so that a refused save that still set the flag would be noticed.
        effect.Param[kCanvUserDefined] = 0;
        effect.Brush = GString(c.brush.c_str());
        effect.Paper = GString(c.paper.c_str());
        const std::string path = presets + "case" + std::to_string(n++);
        EXPECT_EQ(effect.SavePresetFile(GFileName(path.c_str())), c.saved) << path;
        // A refused save must not leave an empty or partial file behind.
        EXPECT_EQ(std::filesystem::exists(path), c.saved) << path;
        EXPECT_EQ(effect.Param[kCanvUserDefined], c.saved ? 1 : 0) << path;
        if (c.saved)
        {
            EXPECT_EQ(ReadByScript(path),
                      "632|CNVX|" + c.brush + "|" + c.paper + "|" + Numbers(effect) + "|clear\n");
        }
    }
    // A folder that does not exist: false, nothing made.
    FxCanvoria effect = Make();
    EXPECT_FALSE(effect.SavePresetFile(GFileName((user + "nowhere/x").c_str())));
    EXPECT_FALSE(std::filesystem::exists(user + "nowhere"));
}

TEST_F(CanvoriaPresetFile, PresetNames)
{
    for (const char* name : {"Pastell", "Oel (dick)", "Zeitungsdruck (farbig)", "a.b", "x"})
        EXPECT_TRUE(FxCanvoria::IsValidPresetName(GString(name))) << name;
    // A single dot inside a name is fine, as in "a.b" above, but a leading dot, two dots in a row,
    // either kind of slash and control characters are refused.
    for (const char* name :
         {"", ".", "..", "../../x", "a/b", "a\\b", "/abs", ".hidden", "a..b", "tab\there", "new\nline"})
        EXPECT_FALSE(FxCanvoria::IsValidPresetName(GString(name))) << name;
    // 255 characters is the longest name accepted.
    EXPECT_TRUE(FxCanvoria::IsValidPresetName(GString(std::string(255, 'n').c_str())));
    EXPECT_FALSE(FxCanvoria::IsValidPresetName(GString(std::string(256, 'n').c_str())));
}

TEST_F(CanvoriaPresetFile, ResetLoadsTheStandardPreset)
{
    std::vector<long long> numbers(kCanvParamCount, 1);
    // 42 differs from the default of 18, so the two resets can be told apart.
    numbers[kCanvMinSize] = 42;
    WriteByScript(presets + "Standard", "std.bmp", "std paper.bmp", numbers);
    FxCanvoria effect = Make();
    effect.ResetParams();
    EXPECT_EQ(std::string(effect.Brush.GetData()), "std.bmp");
    EXPECT_EQ(effect.Param[kCanvMinSize], 42);
    // Without the file: the defaults.
    std::filesystem::remove(presets + "Standard");
    // The effect still holds "std.bmp" and 42 from the first reset, so this one has to put the
    // defaults back rather than just find no file and return.
    effect.ResetParams();
    EXPECT_EQ(std::string(effect.Brush.GetData()), "t_brush2.bmp");
    EXPECT_EQ(effect.Param[kCanvMinSize], 18);
}

} // namespace
