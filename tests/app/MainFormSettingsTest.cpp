// What the main window takes from the user settings at start: the clamped values, the colour,
// the gradient and start-up tool, the window bounds on the display's monitors and the gamma curves.
#include "MainFormSettings.h"

#include "GIniFile.h"
#include "GSystem.h"
#include "GuiTestSupport.h"
#include "MainFormSettings.h"
#include "MonitorGammaTable.h"
#include "TPreviewBoxEx3.h"
#include "TestEnv.h"

#include <functional>
#include <memory>
#include <string>

namespace
{

// Writes small settings files and checks what MainFormSettings makes of them. The fixture's tests
// go through Read, which also takes a work area for the window bounds, while the
// MainFormSettingsUser tests call ReadUserSettings, which needs no window data. Read reaches
// beyond the object too: it sets the preview boxes' shared single-view flag and fills the global
// gamma table, so those tests look at global state. The final test runs the other way, storing a
// record with Write and reading it back from the same GIniFile.
class MainFormSettingsTest : public guitest::GuiFixture
{
  protected:
    // Reads a settings file of this text into m_settings.
    void Read(const std::string& text)
    {
        // GIniFile takes a file name, so the text has to go through a real file; the scratch
        // folder keeps it apart from other settings.
        const std::string path = testenv::MakeScratchDir("userini") + "Brovista.ini";
        // A failed ASSERT ends only this helper, not the test that called it, which then goes on
        // with m_settings as it was.
        ASSERT_TRUE(testenv::WriteFile(path, text));
        // Starting from a fresh object keeps one case's values from showing through in the next
        // when a key is absent.
        m_settings = MainFormSettings();
        m_settings.Read(GIniFile(GFileName(path.c_str())), kWorkArea);
    }

    // A fixed area gives the cases without size keys a known answer of 600 by 400, whatever
    // display the test runs on.
    const GRect kWorkArea{0, 0, 600, 400};
    MainFormSettings m_settings;
};

// Each case: the settings file, the value read, the value expected.
TEST_F(MainFormSettingsTest, ValuesAreClampedRightAfterReading)
{
    struct Case
    {
        const char* ini;
        // Returning double lets the whole-number settings and the gammas share one table; the
        // integers used here convert exactly.
        std::function<double(const MainFormSettings&)> value;
        double expected;
    };
    const auto interval = [](const MainFormSettings& c) { return double(c.slideshowInterval); };
    const auto steps = [](const MainFormSettings& c) { return double(c.undoSettings.maxSteps); };
    const auto megabytes = [](const MainFormSettings& c) { return double(c.undoSettings.maxMB); };
    const auto red = [](const MainFormSettings& c) { return c.redGamma; };
    const auto green = [](const MainFormSettings& c) { return c.greenGamma; };
    const auto blue = [](const MainFormSettings& c) { return c.blueGamma; };
    // The table pins down these ranges: interval 1 to 180, maxSteps 0 to 10000, maxMB 0 to 2000
    // and each gamma 0.25 to 7. An empty text gives the default instead, such as 5 for the
    // interval. The 0x10 case shows that whole numbers may also be written in hexadecimal, here
    // giving 16.
    const Case cases[] = {
        {"", interval, 5},
        {"[Slideshow]\nInterval=0\n", interval, 1},
        {"[Slideshow]\nInterval=500\n", interval, 180},
        {"[Slideshow]\nInterval=180\n", interval, 180},
        {"", steps, 50},
        {"[Undo]\nmaxSteps=-5\n", steps, 0},
        {"[Undo]\nmaxSteps=20000\n", steps, 10000},
        {"[Undo]\nmaxSteps=0x10\n", steps, 16},
        {"", megabytes, 200},
        {"[Undo]\nmaxMB=3000\n", megabytes, 2000},
        {"[Undo]\nmaxMB=-1\n", megabytes, 0},
        {"", red, 1.0},
        {"[MonitorGamma]\nRed=0.1\n", red, 0.25},
        {"[MonitorGamma]\nRed=9\n", red, 7.0},
        {"[MonitorGamma]\nGreen=0.1\n", green, 0.25},
        {"[MonitorGamma]\nGreen=9\n", green, 7.0},
        {"[MonitorGamma]\nBlue=0.1\n", blue, 0.25},
        {"[MonitorGamma]\nBlue=9\n", blue, 7.0},
        {"[MonitorGamma]\nBlue=2.2\n", blue, 2.2},
    };
    for (const Case& c : cases)
    {
        Read(c.ini);
        EXPECT_DOUBLE_EQ(c.value(m_settings), c.expected) << c.ini;
    }
}

TEST_F(MainFormSettingsTest, PaintColourIsPackedArgb)
{
    // 65280 is 0x0000FF00, green with an alpha of 0. The number is taken as it stands and no
    // opaque alpha is added.
    Read("[Colors]\nColor1=65280\n");
    EXPECT_EQ(m_settings.paintColor.GetARGB(), 0x0000FF00u);
    // A stored 0 is a colour in its own right and must not be taken for an absent key, which would
    // give 0x00FF0000.
    Read("[Colors]\nColor1=0\n");
    EXPECT_EQ(m_settings.paintColor.GetARGB(), 0u);
    Read("");
    EXPECT_EQ(m_settings.paintColor.GetARGB(), 0x00FF0000u);
}

TEST_F(MainFormSettingsTest, GradientAndStartupTool)
{
    Read("");
    EXPECT_EQ(m_settings.startupTool, 3);
    // The argument acts as the number of gradients in the set, and the result is an index below
    // it. The default index 7 fits a set of 50 but not one of 7, whose last index is 6.
    EXPECT_EQ(m_settings.SelectGradient(50), 7);
    // A set without the English default gradient falls back to the first.
    EXPECT_EQ(m_settings.SelectGradient(7), 0);
    Read("[Gradients]\nGradient=44\n[Misc]\nStartupTool=5\n");
    EXPECT_EQ(m_settings.startupTool, 5);
    EXPECT_EQ(m_settings.SelectGradient(50), 44);
    // Index 44 lies just past the end of a set of 44. The fallback is the first gradient, not the
    // default 7, although 7 would fit this set.
    EXPECT_EQ(m_settings.SelectGradient(44), 0);
    Read("[Gradients]\nGradient=-2\n");
    // A negative index is sent to the first gradient as well.
    EXPECT_EQ(m_settings.SelectGradient(50), 0);
}

// The effect previews' one-or-two views setting: two views unless the file says one.
TEST_F(MainFormSettingsTest, PreviewViews)
{
    // The flag is static and outlives any settings object. Setting it to the opposite of the
    // default first means that reading an empty file has to clear it actively.
    TPreviewBoxEx3::SetSinglePreview(true);
    Read("");
    EXPECT_FALSE(TPreviewBoxEx3::GetSinglePreview());
    Read("[Misc]\nSinglePreview=1\n");
    EXPECT_TRUE(TPreviewBoxEx3::GetSinglePreview());
    Read("[Misc]\nSinglePreview=0\n");
    EXPECT_FALSE(TPreviewBoxEx3::GetSinglePreview());
}

// Each case: the "Form" section, the rectangle the window gets (empty: none), whether it starts
// maximised. The cases are built on the display's monitors.
TEST_F(MainFormSettingsTest, WindowBoundsFitTheMonitors)
{
    // The virtual screen is the rectangle around all monitors. Its left and top need not be 0, so
    // the expected rectangles are built from its edges.
    const GRect screen = GetVirtualScreenRect();
    ASSERT_FALSE(screen.IsEmpty());
    const int w = screen.GetWidth();
    const int h = screen.GetHeight();
    struct Case
    {
        std::string form;
        GRect bounds;
        bool maximized;
    };
    // The file stores a position and a size, while GRect holds edges: Left=10 with Width=300 gives
    // a right edge of 310, and Top=20 with Height=200 a bottom of 220. In the moved case, on a
    // screen at 0, 0, the top h - 10 would put the bottom at h + 190, so the window is pulled up
    // until its bottom meets the screen's. In the last case 2147483000 + 3000 goes past
    // 2147483647, the largest 32-bit int, so the right edge cannot be formed and the window gets
    // no rectangle.
    const Case cases[] = {
        // No keys: the work area's size at 0, 0, maximised.
        {"", GRect(0, 0, 600, 400), true},
        {"InitMax=0\n", GRect(0, 0, 600, 400), false},
        {"Left=10\nTop=20\nWidth=300\nHeight=200\nInitMax=0\n", GRect(10, 20, 310, 220), false},
        // Moved back onto the monitors, its size kept.
        {"Left=-50\nTop=" + std::to_string(h - 10) + "\nWidth=300\nHeight=200\nInitMax=0\n",
         GRect(screen.left, screen.bottom - 200, screen.left + 300, screen.bottom), false},
        // Larger than all monitors together: maximised whatever "InitMax" says.
        {"Width=" + std::to_string(w + 1) + "\nHeight=200\nInitMax=0\n", GRect(), true},
        {"Width=300\nHeight=" + std::to_string(h + 1) + "\nInitMax=0\n", GRect(), true},
        // Hand-edited nonsense.
        {"Width=0\nHeight=200\nInitMax=0\n", GRect(), true},
        {"Width=-300\nHeight=200\nInitMax=0\n", GRect(), true},
        {"Left=2147483000\nWidth=3000\nHeight=200\nInitMax=0\n", GRect(), true},
    };
    for (const Case& c : cases)
    {
        // The section header is written even for the first case, which therefore has the section
        // but none of its keys.
        Read("[Form]\n" + c.form);
        EXPECT_EQ(m_settings.maximized, c.maximized) << c.form;
        EXPECT_EQ(m_settings.bounds, c.bounds) << c.form;
    }
}

TEST_F(MainFormSettingsTest, GammaCurvesAreBuiltFromTheSettings)
{
    // The three gammas differ, so a mix-up of the channels would show in the table.
    Read("[MonitorGamma]\nEnabled=1\nRed=2\nGreen=1\nBlue=0.5\n");
    // (i / 255) ^ (1 / gamma) * 255, cut: i = 64 gives 127 for 2, 64 for 1 and 16 for 0.5.
    EXPECT_EQ(MonitorGammaTable[64], 127);
    // The table holds three curves of 256 entries one after the other: red from 0, green from 256
    // and blue from 512. For red, 64 / 255 is about 0.251, its square root about 0.501, and times
    // 255 that is 127.7, cut to 127.
    EXPECT_EQ(MonitorGammaTable[256 + 64], 64);
    EXPECT_EQ(MonitorGammaTable[512 + 64], 16);
    EXPECT_TRUE(IsMonitorGammaEnabled());
    Read("[MonitorGamma]\nEnabled=0\nRed=2\n");
    // With the gamma switched off the entry for 64 stays 64, although Red=2 is still in the file
    // and would give 127.
    EXPECT_EQ(MonitorGammaTable[64], 64);
    // Pictures are drawn as they are.
    EXPECT_FALSE(IsMonitorGammaEnabled());
}

} // namespace

// ---- The program-wide settings: their values at start, and the user settings with their defaults
// and limits.

namespace
{

// Built from pointer and length rather than from a terminated string, so a comparison covers the
// full length the GString reports.
std::string S(const GString& s)
{
    return std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

// A user ini in a fresh folder holding the given text.
GIniFile UserIni(const std::string& text)
{
    const std::string file = testenv::MakeScratchDir("ini") + "Brovista.ini";
    // ASSERT can be used only in functions that return void. This one returns the file object, so
    // a failed write is recorded and the function goes on.
    EXPECT_TRUE(testenv::WriteFile(file, text));
    return GIniFile(file.c_str());
}

// The values of a record that has been constructed but not read. Undo, redo, the gradient, the
// start-up tool and the maximised flag are the ones that do not begin as zero, empty or false.
// They must be kept apart from the defaults for absent keys: maxSteps is 0 here but 50 after
// reading an empty file.
void ExpectStartValues(const MainFormSettings& c)
{
    EXPECT_EQ(c.paintColor.GetARGB(), 0u);
    EXPECT_EQ(c.paintColor.alpha, 0);
    EXPECT_TRUE(c.undoSettings.undoOn);
    EXPECT_TRUE(c.undoSettings.redoOn);
    EXPECT_FALSE(c.undoSettings.limitSteps);
    EXPECT_FALSE(c.undoSettings.limitMemory);
    EXPECT_EQ(c.undoSettings.maxSteps, 0);
    EXPECT_EQ(c.undoSettings.maxMB, 0);
    EXPECT_FALSE(c.twainAvailable);
    EXPECT_FALSE(c.twainAcquiring);
    EXPECT_FALSE(c.monitorGammaOn);
    // Zero lies below the 0.25 that reading enforces, so these gammas are not values that a read
    // could have produced.
    EXPECT_EQ(c.redGamma, 0.0);
    EXPECT_EQ(c.greenGamma, 0.0);
    EXPECT_EQ(c.blueGamma, 0.0);
    EXPECT_FALSE(c.keepPaintLayerAtEffectSwitch);
    for (const GFileName* folder :
         {&c.loadDir, &c.saveDir, &c.maskLoadDir, &c.maskSaveDir, &c.filterPluginDirs})
        EXPECT_TRUE(folder->IsEmpty());
    EXPECT_FALSE(c.showNewsCenter);
    EXPECT_FALSE(c.filterPluginSubdirs);
    EXPECT_FALSE(c.filterPluginType);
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
    // The window's own.
    EXPECT_EQ(c.gradient, MainFormSettings::kDefaultGradient);
    EXPECT_EQ(c.startupTool, MainFormSettings::kDefaultStartupTool);
    // No rectangle together with the maximised flag is the same answer Read gives for bounds it
    // cannot use.
    EXPECT_TRUE(c.bounds.IsEmpty());
    EXPECT_TRUE(c.maximized);
}

// The values ReadUserSettings gives where a key is absent. The window's own gradient, start-up
// tool and bounds are left out here; the fixture's tests check those through Read.
void ExpectUserDefaults(const MainFormSettings& c)
{
    EXPECT_EQ(c.paintColor.GetARGB(), 0x00FF0000u); // red
    EXPECT_TRUE(c.undoSettings.undoOn);
    EXPECT_TRUE(c.undoSettings.redoOn);
    EXPECT_FALSE(c.undoSettings.limitSteps);
    // The flags and their numbers are independent: the step count of 50 is filled in although
    // limitSteps is off, and the 200 megabytes go with a flag that is on.
    EXPECT_TRUE(c.undoSettings.limitMemory);
    EXPECT_EQ(c.undoSettings.maxSteps, 50);
    EXPECT_EQ(c.undoSettings.maxMB, 200);
    EXPECT_FALSE(c.monitorGammaOn);
    EXPECT_EQ(c.redGamma, 1.0);
    EXPECT_EQ(c.greenGamma, 1.0);
    EXPECT_EQ(c.blueGamma, 1.0);
    EXPECT_FALSE(c.keepPaintLayerAtEffectSwitch);
    for (const GFileName* folder :
         {&c.loadDir, &c.saveDir, &c.maskLoadDir, &c.maskSaveDir, &c.filterPluginDirs})
        EXPECT_TRUE(folder->IsEmpty());
    EXPECT_TRUE(c.showNewsCenter);
    EXPECT_FALSE(c.filterPluginSubdirs);
    EXPECT_TRUE(c.filterPluginType);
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

} // namespace

TEST(MainFormSettingsUser, StartValues)
{
    ExpectStartValues(MainFormSettings());
}

TEST(MainFormSettingsUser, TheProgramWideRecordExistsBeforeMain)
{
    // Static construction has run before any test: undo and redo are already on.
    EXPECT_TRUE(g_config.undoSettings.undoOn);
    EXPECT_TRUE(g_config.undoSettings.redoOn);
}

TEST(MainFormSettingsUser, EmptyOrMissingUserIniGivesEveryDefault)
{
    // A file with nothing in it and a file with only an unknown section must give the same result.
    for (const char* text : {"", "[Other]\nKey=1\n"})
    {
        // A new record for each text, so that the defaults must come from this read and not from
        // the one before.
        MainFormSettings c;
        c.ReadUserSettings(UserIni(text));
        ExpectUserDefaults(c);
    }
    MainFormSettings c;
    // The folder is made but the file is not. Reading a file that does not exist must still set
    // every default, not leave the start values standing.
    c.ReadUserSettings(GIniFile((testenv::MakeScratchDir("ini") + "missing.ini").c_str()));
    ExpectUserDefaults(c);
}

TEST(MainFormSettingsUser, UserSettingsAreClampedToTheirLimits)
{
    struct Case
    {
        const char* ini;
        // Each case lists all six limited values, so it also shows that limiting one key leaves
        // the others at their defaults.
        int maxSteps, maxMB, interval;
        double red, green, blue;
    };
    // Values outside a range move to its nearer end: Blue=-3 becomes 0.25 and Blue=100 becomes 7.
    // Values exactly on a limit, such as maxSteps=10000, Red=0.25 or Interval=180, are kept, so
    // the limits belong to the ranges.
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
        MainFormSettings config;
        config.ReadUserSettings(UserIni(c.ini));
        EXPECT_EQ(config.undoSettings.maxSteps, c.maxSteps) << c.ini;
        EXPECT_EQ(config.undoSettings.maxMB, c.maxMB) << c.ini;
        EXPECT_EQ(config.slideshowInterval, c.interval) << c.ini;
        EXPECT_DOUBLE_EQ(config.redGamma, c.red) << c.ini;
        EXPECT_DOUBLE_EQ(config.greenGamma, c.green) << c.ini;
        EXPECT_DOUBLE_EQ(config.blueGamma, c.blue) << c.ini;
    }
}

TEST(MainFormSettingsUser, EveryUserSettingIsReadFromItsKey)
{
    // Every value differs from its default.
    MainFormSettings c;
    // UndoSteps and UndoMB are the switches that end up in limitSteps and limitMemory, while
    // maxSteps and maxMB are the numbers that go with them. As every value differs from its
    // default, a key read under a wrong name would fall back to the default and be noticed.
    c.ReadUserSettings(
        UserIni("[Colors]\nColor1=255\n"
                "[Undo]\nAllowUndo=0\nAllowRedo=0\nUndoSteps=1\nUndoMB=0\nmaxSteps=7\nmaxMB=9\n"
                "[MonitorGamma]\nEnabled=1\nRed=1.5\nGreen=2.5\nBlue=3.5\n"
                "[Dialogs]\nKeepPaintLayerAtEffectSwitch=1\n"
                "[RecentFiles]\nLoadDir=/l/\nSaveDir=/s/\nMaskLoadDir=/ml/\nMaskSaveDir=/ms/\n"
                "RecentFilesNumber=4\n"
                "[Misc]\nShowNewsCenter=0\nAutoSize=0\n"
                "[FilterPlugins]\nDirs=/a;/b\nSubs=1\nType=0\n"
                "[Slideshow]\nInterval=12\nDisplay=3\nLoop=0\n"
                "[DialogSizes]\nRotDlgWidth=100\nRotDlgHeight=101\nMergeDlgWidth=102\n"
                "MergeDlgHeight=103\n"
                "[Export]\nDefaultSaveFormat=11\n"));
    EXPECT_EQ(c.paintColor.GetARGB(), 0x000000FFu); // read as 0xAARRGGBB: blue
    EXPECT_FALSE(c.undoSettings.undoOn);
    EXPECT_FALSE(c.undoSettings.redoOn);
    EXPECT_TRUE(c.undoSettings.limitSteps);
    EXPECT_FALSE(c.undoSettings.limitMemory);
    EXPECT_EQ(c.undoSettings.maxSteps, 7);
    EXPECT_EQ(c.undoSettings.maxMB, 9);
    EXPECT_TRUE(c.monitorGammaOn);
    EXPECT_DOUBLE_EQ(c.redGamma, 1.5);
    EXPECT_DOUBLE_EQ(c.greenGamma, 2.5);
    EXPECT_DOUBLE_EQ(c.blueGamma, 3.5);
    EXPECT_TRUE(c.keepPaintLayerAtEffectSwitch);
    EXPECT_EQ(S(c.loadDir), "/l/");
    EXPECT_EQ(S(c.saveDir), "/s/");
    EXPECT_EQ(S(c.maskLoadDir), "/ml/");
    EXPECT_EQ(S(c.maskSaveDir), "/ms/");
    EXPECT_EQ(c.recentFilesNumber, 4);
    EXPECT_FALSE(c.showNewsCenter);
    EXPECT_FALSE(c.autoSize);
    // The folder list stays one string with its separator; reading does not split it.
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

// What the window writes when it closes, read back at the next start, gives the same values; the
// keys come in the written order, the visibilities under each control's own section.
TEST(MainFormSettingsUser, WrittenSettingsReadBackTheSame)
{
    // Fields not set below keep their start values. The checks after reading look only at what is
    // set here, so a new setting needs a line in both halves.
    MainFormSettings written;
    written.paintColor.SetARGB(0xFF123456);
    written.undoSettings.undoOn = false;
    written.undoSettings.limitSteps = true;
    written.undoSettings.maxSteps = 77;
    written.undoSettings.maxMB = 1234;
    written.monitorGammaOn = true;
    written.redGamma = 7.0;
    // 2.29 has no exact binary form, so the exact comparison later shows that the written text
    // carries enough digits. The other two gammas sit on the limits and must not be moved by them.
    written.greenGamma = 2.29;
    written.blueGamma = 0.25;
    written.slideshowInterval = 42;
    written.slideshowDisplay = 3;
    written.slideshowLoop = false;
    written.saveDir = "/home/u/saved/";
    written.loadDir = "/home/u/photos/";
    // The empty entry between the two separators has to survive the round trip; the list must not
    // be tidied on the way.
    written.filterPluginDirs = "/a;;/b";
    written.filterPluginType = false;
    written.filterPluginSubdirs = true;
    written.defaultSaveFormat = 10;
    written.showNewsCenter = false;
    written.autoSize = false;
    written.recentFilesNumber = 4;
    written.rotDlgWidth = 500;
    MainFormSettings::WindowState window;
    window.maximized = false;
    window.bounds = GRect(10, 20, 810, 620);
    window.startupTool = 5;
    // Only two controls have a choice. Their numbers decide the section: 41 is stored under
    // "StatusBar" and 38 under "ObjectTw".
    window.controlsVisible = {{41, false}, {38, true}};
    window.browserShowsPictures = false;
    const std::string path = testenv::MakeScratchDir("written") + "Brovista.ini";
    GIniFile ini(GFileName(path.c_str()));
    written.Write(ini, window);

    MainFormSettings read;
    read.ReadUserSettings(ini);
    // Only red, green and blue are compared. The alpha of 0xFF set above is left out, so the test
    // says nothing about whether it is kept.
    EXPECT_EQ(read.paintColor.GetRGB(), 0x123456u);
    EXPECT_FALSE(read.undoSettings.undoOn);
    EXPECT_TRUE(read.undoSettings.limitSteps);
    EXPECT_EQ(read.undoSettings.maxSteps, 77);
    EXPECT_EQ(read.undoSettings.maxMB, 1234);
    EXPECT_TRUE(read.monitorGammaOn);
    EXPECT_EQ(read.redGamma, 7.0);
    EXPECT_EQ(read.greenGamma, 2.29);
    EXPECT_EQ(read.blueGamma, 0.25);
    EXPECT_EQ(read.slideshowInterval, 42);
    EXPECT_EQ(read.slideshowDisplay, 3);
    EXPECT_FALSE(read.slideshowLoop);
    EXPECT_EQ(std::string(read.saveDir.GetData()), "/home/u/saved/");
    EXPECT_EQ(std::string(read.loadDir.GetData()), "/home/u/photos/");
    EXPECT_EQ(std::string(read.filterPluginDirs.GetData()), "/a;;/b");
    EXPECT_FALSE(read.filterPluginType);
    EXPECT_TRUE(read.filterPluginSubdirs);
    EXPECT_EQ(read.defaultSaveFormat, 10);
    EXPECT_FALSE(read.showNewsCenter);
    EXPECT_FALSE(read.autoSize);
    EXPECT_EQ(read.recentFilesNumber, 4);
    EXPECT_EQ(read.rotDlgWidth, 500);
    // The window's own keys are read straight from the file. Each fallback passed from here on
    // differs from the value expected, so a key that had not been written would fail the check.
    EXPECT_EQ(ini.ReadInt("Misc", "StartupTool", 0), 5);
    EXPECT_FALSE(ini.ReadBool("StatusBar", "Visible", true));
    EXPECT_TRUE(ini.ReadBool("ObjectTw", "Visible", false));
    // "ToolsTb" is not among the choices above but is written all the same, with the visible state
    // as its default.
    EXPECT_TRUE(ini.ReadBool("ToolsTb", "Visible", false)) << "a control without a choice keeps its default";
    EXPECT_FALSE(ini.ReadBool("UniBrowser", "Tab", true));
    EXPECT_FALSE(ini.ReadBool("Form", "InitMax", true));
    EXPECT_EQ(ini.ReadInt("Form", "Left", 0), 10);
    EXPECT_EQ(ini.ReadInt("Form", "Top", 0), 20);
    // Stored as a size and not as edges: 810 - 10 gives 800, and 620 - 20 gives 600 for the
    // height.
    EXPECT_EQ(ini.ReadInt("Form", "Width", 0), 800);
    EXPECT_EQ(ini.ReadInt("Form", "Height", 0), 600);
    // Without a news centre its stored states are not touched.
    GStringVector nfc;
    ini.GetKeys("NFC", nfc);
    EXPECT_TRUE(nfc.empty());
    GStringVector undo;
    ini.GetKeys("Undo", undo);
    // The six are AllowUndo, AllowRedo, UndoSteps, UndoMB, maxSteps and maxMB. The first and the
    // last are compared by name to check the written order.
    EXPECT_EQ(undo.size(), 6u);
    // A failed EXPECT does not stop the test, so the size is tested again before the vector is
    // indexed.
    if (undo.size() == 6u)
    {
        EXPECT_EQ(std::string(undo[0].GetData()), "AllowUndo");
        EXPECT_EQ(std::string(undo[5].GetData()), "maxMB");
    }
}
