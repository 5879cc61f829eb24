// The program-wide settings: their values at start, the user settings with their defaults and
// limits, and the skin colours of "General.skin".
#include "Config.h"

#include "GIniFile.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{

// Copies by length and not up to a zero byte, so a comparison covers the whole string and a failed
// one prints readable text.
std::string S(const GString& s)
{
    return std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

// A user ini in a fresh folder holding the given text.
GIniFile UserIni(const std::string& text)
{
    // The folder name is joined to the file name as it is, so MakeScratchDir is expected to return
    // it with a closing slash.
    const std::string file = testenv::MakeScratchDir("ini") + "Brovista.ini";
    // EXPECT and not ASSERT, because an ASSERT macro returns without a value and does not compile
    // in a function that returns a GIniFile. After a failed write the test goes on, already marked
    // as failed.
    EXPECT_TRUE(testenv::WriteFile(file, text));
    return GIniFile(file.c_str());
}

// Ties a slot of Config::colors to the element name under <Colors> and to the colour expected when
// the file gives none.
struct SkinRow
{
    ConfigColor index;
    const char* key;
    // Packed as 0xAARRGGBB; the alpha byte is 0 in every row.
    uint32_t def;
};

// The skin tests loop over this table, so a skin colour without a row here goes unchecked.
// kPaintColor is left out on purpose: Read() checks that reading a skin does not touch it. The
// position matters in EveryRowIsReadFromItsPath, where DialogBg gets 1 and MenuBtnText, the
// eleventh row, gets 11.
const SkinRow kSkinRows[] = {
    {kDialogBgColor, "DialogBg", 0x00EEECEB},
    {kMainTbBgColor, "MainTbBg", 0x00EEECEB},
    {kPicFrameOutsideColor, "PicFrameOutside", 0x00C0C0C0},
    {kPicFramePanelColor, "PicFramePanel", 0x00D3CFCD},
    {kFxBrowserBgColor, "FxBrowserBg", 0x00E0DBDA},
    {kToolParamsTbBgColor, "ToolParamsTbBg", 0x00EBEDF3},
    {kMenuBtnBgNormalColor, "MenuBtnBgNormal", 0x00D0D0D0},
    {kMenuBtnBgMouseOverColor, "MenuBtnBgMouseOver", 0x00E0E0E0},
    {kMenuBtnBgClickedColor, "MenuBtnBgClicked", 0x00F0F0F0},
    {kMenuBtnBorderColor, "MenuBtnBorder", 0x00000000},
    {kMenuBtnTextColor, "MenuBtnText", 0x00000000},
};

// The state before any ini is read. It differs from the defaults of ReadUserSettings, for instance
// maxSteps 0 against 50 and gamma 0.0 against 1.0, so a record that was never read cannot pass
// ExpectUserDefaults.
void ExpectStartValues(const Config& c)
{
    for (const GColor& color : c.colors)
    {
        EXPECT_EQ(color.GetARGB(), 0u);
        // A channel is wider than 8 bits and carries its 8-bit value in the upper byte, so alpha
        // is also compared in full: the packed value has no room for a low byte.
        EXPECT_EQ(color.alpha, 0);
    }
    // Undo and redo are the only switches expected to be on at the start.
    EXPECT_TRUE(c.undoSettings.undoOn);
    EXPECT_TRUE(c.undoSettings.redoOn);
    EXPECT_FALSE(c.undoSettings.limitSteps);
    EXPECT_FALSE(c.undoSettings.limitMemory);
    EXPECT_EQ(c.undoSettings.maxSteps, 0);
    EXPECT_EQ(c.undoSettings.maxMB, 0);
    EXPECT_FALSE(c.twainAvailable);
    EXPECT_FALSE(c.twainAcquiring);
    EXPECT_FALSE(c.monitorGammaOn);
    EXPECT_EQ(c.redGamma, 0.0);
    EXPECT_EQ(c.greenGamma, 0.0);
    EXPECT_EQ(c.blueGamma, 0.0);
    EXPECT_FALSE(c.keepPaintLayerAtEffectSwitch);
    for (const GFileName* folder :
         {&c.loadDir, &c.saveDir, &c.maskLoadDir, &c.maskSaveDir, &c.filterPluginDirs})
        EXPECT_TRUE(folder->IsEmpty());
    EXPECT_FALSE(c.showNewsCenter);
    EXPECT_FALSE(c.applyJPX);
    EXPECT_FALSE(c.jpxImportDescription);
    EXPECT_FALSE(c.filterPluginSubdirs);
    EXPECT_FALSE(c.filterPluginType);
    EXPECT_FALSE(c.readExif);
    EXPECT_FALSE(c.autoSize);
    EXPECT_EQ(c.recentFilesNumber, 0);
    EXPECT_EQ(c.slideshowInterval, 0);
    EXPECT_EQ(c.slideshowDisplay, 0);
    EXPECT_FALSE(c.slideshowLoop);
    EXPECT_EQ(c.rotDlgWidth, 0);
    EXPECT_EQ(c.rotDlgHeight, 0);
    EXPECT_EQ(c.mergeDlgWidth, 0);
    EXPECT_EQ(c.mergeDlgHeight, 0);
    EXPECT_EQ(c.defaultSaveFormat, 0);
}

// The state after ReadUserSettings has found none of its keys, whether the file is empty, holds
// only other sections or does not exist.
void ExpectUserDefaults(const Config& c)
{
    EXPECT_EQ(c.colors[kPaintColor].GetARGB(), 0x00FF0000u); // red
    EXPECT_TRUE(c.undoSettings.undoOn);
    EXPECT_TRUE(c.undoSettings.redoOn);
    EXPECT_FALSE(c.undoSettings.limitSteps);
    // Only the memory limit is on by default. The step count of 50 is filled in all the same,
    // though limitSteps is off.
    EXPECT_TRUE(c.undoSettings.limitMemory);
    EXPECT_EQ(c.undoSettings.maxSteps, 50);
    EXPECT_EQ(c.undoSettings.maxMB, 200);
    EXPECT_FALSE(c.monitorGammaOn);
    // The gammas get the neutral 1.0 even while monitor gamma is off. An exact comparison is fine,
    // as 1.0 has an exact binary form.
    EXPECT_EQ(c.redGamma, 1.0);
    EXPECT_EQ(c.greenGamma, 1.0);
    EXPECT_EQ(c.blueGamma, 1.0);
    EXPECT_FALSE(c.keepPaintLayerAtEffectSwitch);
    for (const GFileName* folder :
         {&c.loadDir, &c.saveDir, &c.maskLoadDir, &c.maskSaveDir, &c.filterPluginDirs})
        EXPECT_TRUE(folder->IsEmpty());
    EXPECT_TRUE(c.showNewsCenter);
    EXPECT_TRUE(c.applyJPX);
    EXPECT_TRUE(c.jpxImportDescription);
    EXPECT_FALSE(c.filterPluginSubdirs);
    EXPECT_TRUE(c.filterPluginType);
    EXPECT_TRUE(c.readExif);
    EXPECT_TRUE(c.autoSize);
    EXPECT_EQ(c.recentFilesNumber, 10);
    EXPECT_EQ(c.slideshowInterval, 5);
    EXPECT_EQ(c.slideshowDisplay, 1);
    EXPECT_TRUE(c.slideshowLoop);
    EXPECT_EQ(c.rotDlgWidth, 412);
    EXPECT_EQ(c.rotDlgHeight, 378);
    EXPECT_EQ(c.mergeDlgWidth, 656);
    EXPECT_EQ(c.mergeDlgHeight, 522);
    EXPECT_EQ(c.defaultSaveFormat, 5);
}

// Points the program folder at a scratch folder through the environment. Each test writes its
// General.skin, if it wants one, before it calls Read().
class SkinColors : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_program = testenv::MakeScratchDir("program");
        setenv("BROVISTA_PROGRAM_DIR", m_program.c_str(), 1);
        // Makes the parent folders too, but no General.skin: the test of the missing file relies
        // on that.
        fs::create_directories(m_program + "skins/bv/classic");
    }
    // The environment belongs to the whole process, so without this later tests would still look
    // into this test's folder.
    void TearDown() override { unsetenv("BROVISTA_PROGRAM_DIR"); }

    void WriteSkin(const std::string& text)
    {
        // A failed ASSERT leaves only this helper; the calling test still runs on to Read().
        ASSERT_TRUE(testenv::WriteFile(m_program + "skins/bv/classic/General.skin", text));
    }

    // Reads into a record whose colours start as a value no row uses, painting colour included.
    Config Read()
    {
        Config c;
        // With this value in every slot, a default must really have been written to be seen.
        // MenuBtnText shows why: its default is 0, the same as the start value, so a skipped row
        // would otherwise pass.
        for (GColor& color : c.colors)
            color.SetARGB(0x12345678);
        c.ReadSkinColors();
        EXPECT_EQ(c.colors[kPaintColor].GetARGB(), 0x12345678u) << "the painting colour is not a skin colour";
        return c;
    }

    std::string m_program;
};

} // namespace

TEST(Config, StartValues)
{
    ExpectStartValues(Config());
}

// These two flags are checked because they start as true. Zeroed static storage whose constructor
// had not run would give false, while a start value of zero or empty could not tell the two apart.
TEST(Config, TheProgramWideRecordExistsBeforeMain)
{
    // Static construction has run before any test: undo and redo are already on.
    EXPECT_TRUE(g_config.undoSettings.undoOn);
    EXPECT_TRUE(g_config.undoSettings.redoOn);
}

TEST(Config, EmptyOrMissingUserIniGivesEveryDefault)
{
    // One file without any content and one with a section the settings do not use; a new record
    // each time keeps the first result out of the second.
    for (const char* text : {"", "[Other]\nKey=1\n"})
    {
        Config c;
        c.ReadUserSettings(UserIni(text));
        ExpectUserDefaults(c);
    }
    Config c;
    // The folder is made but the file is not, so the ini object is given a path where nothing
    // exists.
    c.ReadUserSettings(GIniFile((testenv::MakeScratchDir("ini") + "missing.ini").c_str()));
    ExpectUserDefaults(c);
}

TEST(Config, UserSettingsAreClampedToTheirLimits)
{
    // One ini text and the values expected from it. Fields the text does not set hold their
    // defaults: 50 steps, 200 MB, interval 5 and gamma 1.0.
    struct Case
    {
        const char* ini;
        int maxSteps, maxMB, interval;
        double red, green, blue;
    };
    // The limits are 0 to 10000 steps, 0 to 2000 MB, gamma 0.25 to 7.0 and interval 1 to 180, both
    // ends included. A value outside moves to the nearer end and does not fall back to the
    // default: maxSteps=20000 gives 10000, not 50, and Blue=-3 gives 0.25. The two gamma rows with
    // values outside swap sides, so each channel meets both ends.
    const Case cases[] = {
        {"[Undo]\nmaxSteps=20000\nmaxMB=5000\n", 10000, 2000, 5, 1.0, 1.0, 1.0},
        {"[Undo]\nmaxSteps=-5\nmaxMB=-1\n", 0, 0, 5, 1.0, 1.0, 1.0},
        {"[Undo]\nmaxSteps=10000\nmaxMB=2000\n", 10000, 2000, 5, 1.0, 1.0, 1.0},
        {"[Undo]\nmaxSteps=0\nmaxMB=0\n", 0, 0, 5, 1.0, 1.0, 1.0},
        {"[Undo]\nmaxSteps=300\nmaxMB=1500\n", 300, 1500, 5, 1.0, 1.0, 1.0},
        {"[MonitorGamma]\nRed=0.1\nGreen=9.5\nBlue=-3\n", 50, 200, 5, 0.25, 7.0, 0.25},
        {"[MonitorGamma]\nRed=9.5\nGreen=0.1\nBlue=100\n", 50, 200, 5, 7.0, 0.25, 7.0},
        {"[MonitorGamma]\nRed=0.25\nGreen=2.2\nBlue=7\n", 50, 200, 5, 0.25, 2.2, 7.0},
        {"[Slideshow]\nInterval=0\n", 50, 200, 1, 1.0, 1.0, 1.0},
        {"[Slideshow]\nInterval=500\n", 50, 200, 180, 1.0, 1.0, 1.0},
        {"[Slideshow]\nInterval=180\n", 50, 200, 180, 1.0, 1.0, 1.0},
        {"[Slideshow]\nInterval=1\n", 50, 200, 1, 1.0, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        Config config;
        config.ReadUserSettings(UserIni(c.ini));
        EXPECT_EQ(config.undoSettings.maxSteps, c.maxSteps) << c.ini;
        EXPECT_EQ(config.undoSettings.maxMB, c.maxMB) << c.ini;
        EXPECT_EQ(config.slideshowInterval, c.interval) << c.ini;
        // The gammas are parsed from text, and 2.2 has no exact binary form, so a few units in the
        // last place are allowed.
        EXPECT_DOUBLE_EQ(config.redGamma, c.red) << c.ini;
        EXPECT_DOUBLE_EQ(config.greenGamma, c.green) << c.ini;
        EXPECT_DOUBLE_EQ(config.blueGamma, c.blue) << c.ini;
    }
}

TEST(Config, EveryUserSettingIsReadFromItsKey)
{
    // Every value differs from its default.
    Config c;
    // The adjacent literals join into one ini text. Numbers of one kind differ from each other,
    // such as 100 to 103 for the dialog sizes, so two swapped keys would show.
    c.ReadUserSettings(
        UserIni("[Colors]\nColor1=255\n"
                "[Undo]\nAllowUndo=0\nAllowRedo=0\nUndoSteps=1\nUndoMB=0\nmaxSteps=7\nmaxMB=9\n"
                "[MonitorGamma]\nEnabled=1\nRed=1.5\nGreen=2.5\nBlue=3.5\n"
                "[Dialogs]\nKeepPaintLayerAtEffectSwitch=1\nJPX=0\nJPXImportDescription=0\n"
                "[RecentFiles]\nLoadDir=/l/\nSaveDir=/s/\nMaskLoadDir=/ml/\nMaskSaveDir=/ms/\n"
                "RecentFilesNumber=4\n"
                "[Misc]\nShowNewsCenter=0\nReadExif=0\nAutoSize=0\n"
                "[FilterPlugins]\nDirs=/a;/b\nSubs=1\nType=0\n"
                "[Slideshow]\nInterval=12\nDisplay=3\nLoop=0\n"
                "[DialogSizes]\nRotDlgWidth=100\nRotDlgHeight=101\nMergeDlgWidth=102\n"
                "MergeDlgHeight=103\n"
                "[Export]\nDefaultSaveFormat=11\n"));
    EXPECT_EQ(c.colors[kPaintColor].GetARGB(), 0x000000FFu); // read as 0xAARRGGBB: blue
    EXPECT_FALSE(c.undoSettings.undoOn);
    EXPECT_FALSE(c.undoSettings.redoOn);
    // UndoSteps and UndoMB are the switches, maxSteps and maxMB the amounts. Here 1 turns the step
    // limit on and 0 turns the memory limit off, yet both amounts are read.
    EXPECT_TRUE(c.undoSettings.limitSteps);
    EXPECT_FALSE(c.undoSettings.limitMemory);
    EXPECT_EQ(c.undoSettings.maxSteps, 7);
    EXPECT_EQ(c.undoSettings.maxMB, 9);
    EXPECT_TRUE(c.monitorGammaOn);
    EXPECT_DOUBLE_EQ(c.redGamma, 1.5);
    EXPECT_DOUBLE_EQ(c.greenGamma, 2.5);
    EXPECT_DOUBLE_EQ(c.blueGamma, 3.5);
    EXPECT_TRUE(c.keepPaintLayerAtEffectSwitch);
    EXPECT_FALSE(c.applyJPX);
    EXPECT_FALSE(c.jpxImportDescription);
    EXPECT_EQ(S(c.loadDir), "/l/");
    EXPECT_EQ(S(c.saveDir), "/s/");
    EXPECT_EQ(S(c.maskLoadDir), "/ml/");
    EXPECT_EQ(S(c.maskSaveDir), "/ms/");
    EXPECT_EQ(c.recentFilesNumber, 4);
    EXPECT_FALSE(c.showNewsCenter);
    EXPECT_FALSE(c.readExif);
    EXPECT_FALSE(c.autoSize);
    // The list of folders stays one string; the semicolon neither splits it nor cuts it off.
    EXPECT_EQ(S(c.filterPluginDirs), "/a;/b");
    EXPECT_TRUE(c.filterPluginSubdirs);
    EXPECT_FALSE(c.filterPluginType);
    EXPECT_EQ(c.slideshowInterval, 12);
    EXPECT_EQ(c.slideshowDisplay, 3);
    EXPECT_FALSE(c.slideshowLoop);
    EXPECT_EQ(c.rotDlgWidth, 100);
    EXPECT_EQ(c.rotDlgHeight, 101);
    EXPECT_EQ(c.mergeDlgWidth, 102);
    EXPECT_EQ(c.mergeDlgHeight, 103);
    EXPECT_EQ(c.defaultSaveFormat, 11);
    // Not settings of the file.
    EXPECT_FALSE(c.twainAvailable);
    EXPECT_FALSE(c.twainAcquiring);
}

TEST_F(SkinColors, MissingGeneralSkinGivesTheDefaults)
{
    const Config c = Read();
    for (const SkinRow& row : kSkinRows)
        EXPECT_EQ(c.colors[row.index].GetARGB(), row.def) << row.key;
}

TEST_F(SkinColors, BrokenGeneralSkinGivesTheDefaults)
{
    // The closing tag </Menu> does not match <MenuBtnText>. DialogBg before it is well formed, yet
    // its 1 must not be used either: a file that fails to parse counts as a whole, and DialogBg
    // stays 0x00EEECEB.
    WriteSkin("<Colors>\n<DialogBg>1</DialogBg>\n<MenuBtnText>2</Menu>\n</Colors>\n");
    const Config c = Read();
    for (const SkinRow& row : kSkinRows)
        EXPECT_EQ(c.colors[row.index].GetARGB(), row.def) << row.key;
}

TEST_F(SkinColors, EveryRowIsReadFromItsPath)
{
    // Row i gets the value i + 1 in its own key.
    std::string text = "<General><SkinImage>none</SkinImage></General>\n<Colors>\n";
    // Gives lines such as <DialogBg>1</DialogBg>. The values 1 to 11 are all different and none is
    // a default, so a row read from another row's key, or not read, fails.
    for (size_t i = 0; i < std::size(kSkinRows); ++i)
        text += std::string("  <") + kSkinRows[i].key + ">" + std::to_string(i + 1) + "</" +
                kSkinRows[i].key + ">\n";
    WriteSkin(text + "</Colors>\n");
    const Config c = Read();
    for (size_t i = 0; i < std::size(kSkinRows); ++i)
        EXPECT_EQ(c.colors[kSkinRows[i].index].GetARGB(), i + 1) << kSkinRows[i].key;
}

TEST_F(SkinColors, ColoursArePackedArgbAndMissingRowsKeepTheirDefaults)
{
    // One value in decimal and one in hexadecimal, as both forms are accepted: 16711680 is
    // 0x00FF0000.
    WriteSkin("<Colors>\n"
              "  <MenuBtnText>16711680</MenuBtnText>\n"
              "  <MenuBtnBorder>0x80112233</MenuBtnBorder>\n"
              "</Colors>\n");
    const Config c = Read();
    const GColor& text = c.colors[kMenuBtnTextColor];
    EXPECT_EQ(text.red >> 8, 0xFF); // red
    EXPECT_EQ(text.green >> 8, 0);
    EXPECT_EQ(text.blue >> 8, 0);
    // An alpha byte of 0 stays 0; the colour is not made opaque on reading.
    EXPECT_EQ(text.alpha >> 8, 0);
    const GColor& border = c.colors[kMenuBtnBorderColor];
    EXPECT_EQ(border.alpha >> 8, 0x80); // a set alpha byte is kept
    EXPECT_EQ(border.red >> 8, 0x11);
    EXPECT_EQ(border.green >> 8, 0x22);
    EXPECT_EQ(border.blue >> 8, 0x33);
    // The nine rows the file does not name must hold their defaults, not the 0x12345678 that
    // Read() put there.
    for (const SkinRow& row : kSkinRows)
    {
        if (row.index == kMenuBtnTextColor || row.index == kMenuBtnBorderColor)
            continue;
        EXPECT_EQ(c.colors[row.index].GetARGB(), row.def) << row.key;
    }
}
