/*
 * Checks GIniFile and ReadRegistryString against real stored data: an INI file in a scratch folder
 * and registry values under a key made for the test. The INI tests either write the file as raw
 * text and read it through GIniFile, or write through GIniFile and compare the whole file, so both
 * directions are held to exact text. The registry fixture sets an environment variable before its
 * first registry call and stores values of several types and lengths. Results for absent or
 * refused data are checked as closely as successful ones.
 */
#include "GIniFile.h"
#include "TestEnv.h"

#include "windows.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{

class GIniFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = testenv::MakeScratchDir("inifile");
        // SetUp only forms the path, the file itself is left to each test. The names are joined
        // without a separator, so the scratch folder has to end in a slash.
        path = dir + "settings.ini";
    }

    std::string dir;
    std::string path;
};

TEST_F(GIniFileTest, ReadsStoredTextsAsNumbersAndBools)
{
    ASSERT_TRUE(testenv::WriteFile(path, "[S]\n"
                                         "Hex=0x10\n"
                                         "UpperHex=0X1F\n"
                                         "Yes=yes\n"
                                         "Two=2\n"
                                         "Zero=0\n"
                                         "Negative= -12\n"
                                         "Trailing=12abc\n"
                                         "Real=1.5\n"
                                         "Comma=1,5\n"
                                         "Empty=\n"));
    GIniFile ini(path.c_str());
    // Hexadecimal texts are left out of the double reads: those go through the string class's
    // own conversion and are its business.
    const double kSkip = std::nan("");
    struct Case
    {
        const char* key;
        int asInt;
        bool asBool;
        double asDouble;
    };
    // Reading stops at the first character that doesn't fit: "12abc" gives 12 and "1,5" gives 1.
    // Only a lower-case "0x" starts a hexadecimal number, so "0X1F" stops after its 0. A bool is
    // true when the integer reading is not zero, which makes "2" true and "yes" false. An empty
    // value counts as stored and gives 0, not the default.
    const Case cases[] = {
        {"Hex", 16, true, kSkip},     {"UpperHex", 0, false, kSkip}, {"Yes", 0, false, 0.0},
        {"Two", 2, true, 2.0},        {"Zero", 0, false, 0.0},       {"Negative", -12, true, -12.0},
        {"Trailing", 12, true, 12.0}, {"Real", 1, true, 1.5},        {"Comma", 1, true, 1.0},
        {"Empty", 0, false, 0.0},
    };
    for (const Case& c : cases)
    {
        // Defaults that differ from every stored answer, so a default never passes for a value.
        EXPECT_EQ(ini.ReadInt("S", c.key, 777), c.asInt) << c.key;
        EXPECT_EQ(ini.ReadBool("S", c.key, !c.asBool), c.asBool) << c.key;
        // NaN equals nothing, itself included, so the skipped rows have to be found with isnan and
        // not with a comparison to kSkip.
        if (!std::isnan(c.asDouble))
        {
            EXPECT_DOUBLE_EQ(ini.ReadDouble("S", c.key, 777.0), c.asDouble) << c.key;
        }
    }
}

TEST_F(GIniFileTest, MissingKeysGiveTheirDefaultsThroughTheTextForm)
{
    ASSERT_TRUE(testenv::WriteFile(path, "[S]\nOther=1\n"));
    GIniFile ini(path.c_str());
    EXPECT_EQ(ini.ReadString("S", "Missing", "dflt"), "dflt");
    // A key that exists in another section doesn't help: the section has to match too.
    EXPECT_EQ(ini.ReadString("Nope", "Other", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInt("S", "Missing", -7), -7);
    EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
    EXPECT_FALSE(ini.ReadBool("S", "Missing", false));
    // The double default comes back as its "%f" text reads: rounded to six decimals.
    EXPECT_DOUBLE_EQ(ini.ReadDouble("S", "Missing", 0.1234567), 0.123457);
    EXPECT_DOUBLE_EQ(ini.ReadDouble("S", "Missing", -2.5), -2.5);

    // A file that doesn't exist acts like one without the key: defaults come back and no key names
    // are added.
    GIniFile absent((dir + "absent.ini").c_str());
    EXPECT_EQ(absent.ReadInt("S", "Other", 5), 5);
    GStringVector keys;
    absent.GetKeys("S", keys);
    EXPECT_TRUE(keys.empty());
}

TEST_F(GIniFileTest, WritesTheProgramsTextForms)
{
    GIniFile ini(path.c_str());
    EXPECT_TRUE(ini.WriteBool("S", "On", true));
    EXPECT_TRUE(ini.WriteBool("S", "Off", false));
    EXPECT_TRUE(ini.WriteDouble("S", "Half", 0.5));
    EXPECT_TRUE(ini.WriteDouble("S", "Third", 1.0 / 3.0));
    EXPECT_TRUE(ini.WriteInt("S", "Int", -42));
    EXPECT_TRUE(ini.WriteString("S", "Text", "Standard"));
    // The whole text is compared, so this also fixes the order (keys follow one another as
    // written) and the forms: bools as 1 or 0, doubles with six decimals.
    EXPECT_EQ(testenv::ReadFile(path), "[S]\n"
                                       "On=1\n"
                                       "Off=0\n"
                                       "Half=0.500000\n"
                                       "Third=0.333333\n"
                                       "Int=-42\n"
                                       "Text=Standard\n");
    EXPECT_TRUE(ini.ReadBool("S", "On", false));
    EXPECT_FALSE(ini.ReadBool("S", "Off", true));
    // The digits after the sixth decimal are lost in the file, so 1.0 / 3.0 comes back as exactly
    // 0.333333.
    EXPECT_DOUBLE_EQ(ini.ReadDouble("S", "Third", 0.0), 0.333333);
    EXPECT_EQ(ini.ReadInt("S", "Int", 0), -42);
    EXPECT_EQ(ini.ReadString("S", "Text", ""), "Standard");
}

TEST_F(GIniFileTest, WriteFailuresShowInTheResult)
{
    // Writing doesn't create the folders on the way to the file, so both calls have to report
    // false.
    GIniFile ini((dir + "no/such/folder/x.ini").c_str());
    EXPECT_FALSE(ini.WriteString("S", "K", "V"));
    EXPECT_FALSE(ini.WriteInt("S", "K", 1));
    GIniFile good(path.c_str());
    // A value with a line break would add lines to the file: refused.
    EXPECT_FALSE(good.WriteString("S", "K", "a\n[Other]"));
}

TEST_F(GIniFileTest, LongValuesAreCutAt4093Characters)
{
    std::string longValue;
    // The running alphabet makes a shifted or repeated part show up in the comparison, which a
    // single repeated letter would hide.
    for (int i = 0; i < 5000; ++i)
        longValue += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(testenv::WriteFile(path, "[S]\nLong=" + longValue + "\n"));
    GIniFile ini(path.c_str());
    GString read = ini.ReadString("S", "Long", "");
    ASSERT_EQ(read.GetLength(), 4093);
    EXPECT_EQ(std::string(read.GetData(), 4093), longValue.substr(0, 4093));
}

TEST_F(GIniFileTest, GetKeysAppendsInFileOrder)
{
    ASSERT_TRUE(testenv::WriteFile(path, "[A]\nx=1\n[S]\nZeta=1\n; note=2\nalpha=2\nMid=3\n[T]\ny=1\n"));
    GIniFile ini(path.c_str());
    GStringVector keys;
    keys.push_back("kept");
    // The section is asked for as "s" but stored as "[S]": case doesn't matter for the lookup,
    // while the names come back as spelled in the file. The comment line is passed over, and the
    // keys of the sections before and after stay out.
    ini.GetKeys("s", keys);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], "kept");
    EXPECT_EQ(keys[1], "Zeta");
    EXPECT_EQ(keys[2], "alpha");
    EXPECT_EQ(keys[3], "Mid");
    // A missing section adds nothing and doesn't clear what the vector already holds.
    ini.GetKeys("Missing", keys);
    EXPECT_EQ(keys.size(), 4u);
}

TEST_F(GIniFileTest, GetKeysListsOnlyWholeNamesOfOneBlock)
{
    // 2100 names of 7 characters take 8 bytes each with their zero: more than the 16384-byte block.
    std::string text = "[S]\n";
    for (int i = 0; i < 2100; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "Key%04d", i);
        text += std::string(name) + "=1\n";
    }
    ASSERT_TRUE(testenv::WriteFile(path, text));
    GIniFile ini(path.c_str());
    GStringVector keys;
    ini.GetKeys("S", keys);
    // The block holds 16382 characters of names before its two closing zeros: 2047 whole names
    // (16376 bytes); the 2048th is cut by the system and left out.
    ASSERT_EQ(keys.size(), 2047u);
    EXPECT_EQ(keys.front(), "Key0000");
    EXPECT_EQ(keys.back(), "Key2046");
    // After 2047 names only 16382 - 16376 = 6 characters remain, so "Key2047" would arrive as
    // "Key204", a key that looks real but belongs to another line. The length check catches such a
    // piece.
    for (const GString& k : keys)
        EXPECT_EQ(k.GetLength(), 7);
}

TEST_F(GIniFileTest, DeleteKeyRemovesOnlyThatLine)
{
    ASSERT_TRUE(testenv::WriteFile(path, "; top\n[S]\nA=1\nB=2\n[T]\nA=3\n"));
    GIniFile ini(path.c_str());
    // The name is matched without regard to case, and only within the given section: A in [T] and
    // the comment on top have to survive.
    EXPECT_TRUE(ini.DeleteKey("S", "a"));
    EXPECT_EQ(testenv::ReadFile(path), "; top\n[S]\nB=2\n[T]\nA=3\n");
    EXPECT_EQ(ini.ReadInt("S", "A", -1), -1);
    EXPECT_EQ(ini.ReadInt("T", "A", -1), 3);
}

// The variable is set before the key is created and removed after the key is closed, so the
// registry calls of a test all run under the same setting.
class ReadRegistryStringTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("BROVISTA_REGISTRY_DIR", testenv::MakeScratchDir("registry").c_str(), 1);
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\App", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(key);
        unsetenv("BROVISTA_REGISTRY_DIR");
    }

    // Stores the bytes exactly as given, so a caller who wants a closing zero has to append it. A
    // failed ASSERT_EQ here leaves only this function, the calling test goes on.
    void Set(const char* name, DWORD type, const std::string& bytes)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }

    HKEY key = nullptr;
};

TEST_F(ReadRegistryStringTest, ReadsOnlyPlainStringsThatFit)
{
    // The limit is 1024 bytes with the closing zero: 1023 letters plus zero fit, 1024 plus zero
    // make 1025 and are refused. 1024 letters stored without a zero still fit and come back whole.
    std::string fits(1023, 'f'), tooLong(1024, 't'), unterminated(1024, 'u');
    Set("Path", REG_SZ, std::string("/opt/brovista") + '\0');
    // The length is given because the literal contains zeros: without it the string would end
    // after the first byte.
    Set("Count", REG_DWORD, std::string("\x05\x00\x00\x00", 4));
    Set("Expand", REG_EXPAND_SZ, std::string("$HOME/x") + '\0');
    Set("Blob", REG_BINARY, "abc");
    Set("Fits", REG_SZ, fits + '\0');
    Set("TooLong", REG_SZ, tooLong + '\0');
    Set("Unterminated", REG_SZ, unterminated);

    struct Case
    {
        const char* subKey;
        const char* name;
        bool ok;
        std::string expected;
    };
    const Case cases[] = {
        {"Software\\Maker\\App", "Path", true, "/opt/brovista"},
        {"software\\maker\\app", "PATH", true, "/opt/brovista"},
        {"Software\\Maker\\App", "Fits", true, fits},
        {"Software\\Maker\\App", "Unterminated", true, unterminated},
        {"Software\\Maker\\App", "Count", false, ""},
        {"Software\\Maker\\App", "Expand", false, ""},
        {"Software\\Maker\\App", "Blob", false, ""},
        {"Software\\Maker\\App", "TooLong", false, ""},
        {"Software\\Maker\\App", "Missing", false, ""},
        {"Software\\Maker\\Other", "Path", false, ""},
    };
    for (const Case& c : cases)
    {
        GString value("untouched");
        EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, c.subKey, c.name, value), c.ok) << c.name;
        if (c.ok)
        {
            EXPECT_EQ(std::string(value.GetData(), value.GetLength()), c.expected) << c.name;
        }
        else
        {
            // On failure the output keeps its former content, so callers can put a default there
            // beforehand.
            EXPECT_EQ(value, "untouched") << c.name;
        }
    }
    GString value("untouched");
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, "Software\\Maker\\App", "Path", value));
    EXPECT_EQ(value, "untouched");
}

} // namespace
