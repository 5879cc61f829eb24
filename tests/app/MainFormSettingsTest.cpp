// What the main window takes from the user settings at start: the clamped values, the colour,
// the gradient and start-up tool, the window bounds on the display's monitors and the gamma curves.
#include "MainFormSettings.h"

#include "Config.h"
#include "GIniFile.h"
#include "GSystem.h"
#include "GuiTestSupport.h"
#include "MonitorGammaTable.h"
#include "TPreviewBoxEx3.h"
#include "TestEnv.h"

#include <functional>
#include <memory>
#include <string>

namespace
{

class MainFormSettingsTest : public guitest::GuiFixture
{
  protected:
    // Reads a settings file of this text into m_config and m_settings.
    void Read(const std::string& text)
    {
        const std::string path = testenv::MakeScratchDir("userini") + "Brovista.ini";
        ASSERT_TRUE(testenv::WriteFile(path, text));
        m_config = Config();
        m_settings = MainFormSettings();
        m_settings.Read(GIniFile(GFileName(path.c_str())), m_config, kWorkArea);
    }

    const GRect kWorkArea{0, 0, 600, 400};
    Config m_config;
    MainFormSettings m_settings;
};

// Each case: the settings file, the value read, the value expected.
TEST_F(MainFormSettingsTest, ValuesAreClampedRightAfterReading)
{
    struct Case
    {
        const char* ini;
        std::function<double(const Config&)> value;
        double expected;
    };
    const auto interval = [](const Config& c) { return double(c.slideshowInterval); };
    const auto steps = [](const Config& c) { return double(c.undoSettings.maxSteps); };
    const auto megabytes = [](const Config& c) { return double(c.undoSettings.maxMB); };
    const auto red = [](const Config& c) { return c.redGamma; };
    const auto green = [](const Config& c) { return c.greenGamma; };
    const auto blue = [](const Config& c) { return c.blueGamma; };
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
        EXPECT_DOUBLE_EQ(c.value(m_config), c.expected) << c.ini;
    }
}

TEST_F(MainFormSettingsTest, PaintColourIsPackedArgb)
{
    Read("[Colors]\nColor1=65280\n");
    EXPECT_EQ(m_config.colors[kPaintColor].GetARGB(), 0x0000FF00u);
    Read("[Colors]\nColor1=0\n");
    EXPECT_EQ(m_config.colors[kPaintColor].GetARGB(), 0u);
    Read("");
    EXPECT_EQ(m_config.colors[kPaintColor].GetARGB(), 0x00FF0000u);
}

TEST_F(MainFormSettingsTest, GradientAndStartupTool)
{
    Read("");
    EXPECT_EQ(m_settings.startupTool, 3);
    EXPECT_EQ(m_settings.SelectGradient(50), 7);
    // A set without the English default gradient falls back to the first.
    EXPECT_EQ(m_settings.SelectGradient(7), 0);
    Read("[Gradients]\nGradient=44\n[Misc]\nStartupTool=5\n");
    EXPECT_EQ(m_settings.startupTool, 5);
    EXPECT_EQ(m_settings.SelectGradient(50), 44);
    EXPECT_EQ(m_settings.SelectGradient(44), 0);
    Read("[Gradients]\nGradient=-2\n");
    EXPECT_EQ(m_settings.SelectGradient(50), 0);
}

// The effect previews' one-or-two views setting: two views unless the file says one.
TEST_F(MainFormSettingsTest, PreviewViews)
{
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
        Read("[Form]\n" + c.form);
        EXPECT_EQ(m_settings.maximized, c.maximized) << c.form;
        EXPECT_EQ(m_settings.bounds, c.bounds) << c.form;
    }
}

TEST_F(MainFormSettingsTest, GammaCurvesAreBuiltFromTheSettings)
{
    Read("[MonitorGamma]\nEnabled=1\nRed=2\nGreen=1\nBlue=0.5\n");
    // (i / 255) ^ (1 / gamma) * 255, cut: i = 64 gives 127 for 2, 64 for 1 and 16 for 0.5.
    EXPECT_EQ(MonitorGammaTable[64], 127);
    EXPECT_EQ(MonitorGammaTable[256 + 64], 64);
    EXPECT_EQ(MonitorGammaTable[512 + 64], 16);
    Read("[MonitorGamma]\nEnabled=0\nRed=2\n");
    EXPECT_EQ(MonitorGammaTable[64], 64);
}

} // namespace
