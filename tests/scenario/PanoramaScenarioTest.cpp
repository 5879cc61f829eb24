// Panorama pictures as a user makes them: three strips of one photo open, File > Create panorama
// pictures, each strip added from the list of open pictures, the overlaps typed, OK, the panorama
// saved and compared with the photo; then three views a turning camera takes of a wide photo,
// stitched with "Create automatically". The dialog, the result and the stitched panorama are kept
// as screenshots.
// The program's headers come before X11's, whose macros would clash with them.
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <sys/stat.h>

#include <cmath>

namespace
{

using scenario::Box;
using scenario::TopWindow;

const char* const kConvert = "convert-im6.q16";
// The list of available pictures is painted in the application work-space grey.
constexpr uint32_t kWorkSpace = 0x808080;
// Where the dialog's controls lie from the top left of that list (the dialog's fixed layout).
constexpr int kAddImageX = 99, kAddImageY = -98;
constexpr int kLinkBoxX = 340, kLinkBoxY = -100;
constexpr int kHorzEditX = 722, kHorzEditY = -129;
constexpr int kOkX = 638, kOkY = 168;
constexpr int kAutoX = 307, kAutoY = 168;
// The thumbnails of the list: one cell per item, from its left.
constexpr int kFirstThumbX = 54, kThumbY = 47, kThumbCell = 114;

class PanoramaScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        REQUIRE_TOOLS(kConvert, "compare-im6.q16");
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("panorama"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "panorama-" + step)); }
    bool Run(const std::string& command)
    {
        int status = -1;
        const std::string out = testenv::RunCommand(command + " 2>&1", &status);
        EXPECT_EQ(status, 0) << command << "\n" << out;
        return status == 0;
    }

    // A photo with shapes enough for the features the stitching looks for.
    void MakePhoto(const std::string& path, int width, int height)
    {
        std::string draw;
        for (int i = 0; i < width * height / 600; ++i)
        {
            const int x = (i * 7919) % width, y = (i * 104729 / 7) % height, r = 3 + i % 9;
            const char* colours[] = {"white", "black", "yellow", "red", "blue", "green", "orange", "purple"};
            draw += std::string(" -fill ") + colours[i % 8] + " -draw '" +
                    (i % 2 ? "circle " : "rectangle ") + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(x + r) + "," + std::to_string(y + (i % 2 ? 0 : r)) + "'";
        }
        ASSERT_TRUE(Run(std::string(kConvert) + " -seed 12 -size " + std::to_string(width) + "x" +
                        std::to_string(height) + " plasma:fractal -blur 0x1" + draw +
                        " -depth 8 -type TrueColor '" + path + "'"));
    }

    void StartWith(const std::vector<std::string>& files)
    {
        ASSERT_GT(S().Start(files), 0);
        m_main =
            S().WaitForWindow([](const TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
        ASSERT_NE(m_main.id, 0u) << "no main window";
        // Every picture window is up.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }

    // File > Create panorama pictures...: the ninth row of the File menu. A menu that closed a
    // moment ago may swallow the click: tried again after a pause.
    TopWindow OpenDialog()
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const TopWindow popup = S().OpenMenu(m_main, 19);
            if (popup.id == 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const std::vector<scenario::MenuRow> rows = scenario::MenuRows(S().Screen(), popup);
            Keep("file-menu");
            EXPECT_GE(rows.size(), 9u);
            if (rows.size() < 9)
                return {};
            EXPECT_TRUE(rows[8].enabled) << "the panorama item is disabled";
            const std::set<Window> known = S().TopWindowIds();
            S().ClickMenuItem(popup, rows[8].y - popup.y);
            const TopWindow dialog = S().WaitForNewWindow(known, 700, 500, 10000);
            if (dialog.id == 0)
            {
                S().Key(XK_Escape);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            return dialog;
        }
        return {};
    }

    // The top left of the list of available pictures: its work-space grey, found right of the
    // thumbnails and followed up to the list's top and left to its edge.
    bool FindList(const TopWindow& dialog)
    {
        const raster::OwnedSurface screen = S().Screen();
        const auto grey = [&](int x, int y) { return (screen.Row(y)[x] & 0xFFFFFF) == kWorkSpace; };
        const auto block = [&](int x, int y)
        {
            for (int by = y; by < y + 20; ++by)
                for (int bx = x - 30; bx <= x; ++bx)
                    if (!grey(bx, by))
                        return false;
            return true;
        };
        for (int y = dialog.y + dialog.height / 2; y + 20 < dialog.y + dialog.height; ++y)
            for (int x = dialog.x + 30; x < dialog.x + dialog.width; ++x)
            {
                if (!block(x, y))
                    continue;
                int top = y;
                while (top > dialog.y && grey(x, top - 1))
                    --top;
                int left = x;
                while (left > dialog.x && grey(left - 1, top + 1))
                    --left;
                m_listX = left;
                m_listY = top;
                return true;
            }
        return false;
    }
    void ClickAt(int dx, int dy) { S().Click(m_listX + dx, m_listY + dy); }

    // Adds the list's items in order: each selected and added with "Add image".
    void AddAll(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ClickAt(kFirstThumbX + i * kThumbCell, kThumbY);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ClickAt(kAddImageX, kAddImageY);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }

    // Saves the active picture window's picture with Save As under the full path.
    void SaveAs(const std::string& path)
    {
        const std::set<Window> known = S().TopWindowIds();
        S().Key(XK_u, XK_Control_L);
        const TopWindow dialog = S().WaitForNewWindow(known, 300, 200, 10000);
        ASSERT_NE(dialog.id, 0u) << "no Save As dialog";
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(S().Type(path));
        S().Key(XK_Return);
        EXPECT_TRUE(scenario::WaitFor([&] { return testenv::ReadFile(path).size() > 100; }, 15000))
            << "nothing saved at " << path;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
    TopWindow m_main;
    int m_listX = 0;
    int m_listY = 0;
};

TEST_F(PanoramaScenario, StripsWithTypedOverlapsMergeBackIntoThePhoto)
{
    const std::string photo = S().Home() + "photo.png";
    MakePhoto(photo, 700, 260);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Run(std::string(kConvert) + " '" + photo + "' -crop 300x260+" + std::to_string(i * 200) +
                        "+0 +repage '" + S().Home() + "strip" + std::to_string(i + 1) + ".png'"));
    StartWith({"strip1.png", "strip2.png", "strip3.png"});
    const TopWindow dialog = OpenDialog();
    ASSERT_NE(dialog.id, 0u) << "no panorama dialog";
    ASSERT_TRUE(FindList(dialog)) << "no list of pictures in the dialog";
    Keep("dialog");
    AddAll(3);
    Keep("strips-added");
    // Each joint: the link chosen, its overlap typed.
    for (int link = 0; link < 2; ++link)
    {
        ClickAt(kLinkBoxX, kLinkBoxY);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        S().Key(link == 0 ? XK_Home : XK_End);
        S().Key(XK_Return);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Keep("link-" + std::to_string(link + 1));
        ClickAt(kHorzEditX, kHorzEditY);
        S().Key(XK_End);
        for (int k = 0; k < 4; ++k)
            S().Key(XK_BackSpace);
        EXPECT_TRUE(S().Type("100"));
        // Leaving the field takes the number (Enter would also press OK).
        S().Key(XK_Tab);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    Keep("overlaps-set");
    ClickAt(kOkX, kOkY);
    ASSERT_TRUE(S().WaitGone(dialog.id, 10000)) << "the dialog stays";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Keep("merged");
    const std::string saved = S().Home() + "merged.png";
    SaveAs(saved);
    int status = -1;
    const std::string ae =
        testenv::RunCommand("compare-im6.q16 -metric AE '" + photo + "' '" + saved + "' null: 2>&1", &status);
    EXPECT_EQ(ae, "0") << "the merged picture is not the photo";
}

TEST_F(PanoramaScenario, CreateAutomaticallyStitchesTurnedViews)
{
    const std::string photo = S().Home() + "wide.png";
    MakePhoto(photo, 2000, 500);
    const int viewWidth = 820, fov = 60;
    const int offsets[3] = {0, 590, 1180};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Run(std::string(kConvert) + " '" + photo + "' -crop " + std::to_string(viewWidth) +
                        "x500+" + std::to_string(offsets[i]) + "+0 +repage -distort Cylinder2Plane " +
                        std::to_string(fov) + " '" + S().Home() + "view" + std::to_string(i + 1) + ".png'"));
    const double f = viewWidth / (fov * M_PI / 180);
    const int seen = int(std::lround(f * std::atan(viewWidth / 2.0 / f)));
    const int unionWidth = offsets[2] + 2 * seen;

    StartWith({"view1.png", "view2.png", "view3.png"});
    const TopWindow dialog = OpenDialog();
    ASSERT_NE(dialog.id, 0u) << "no panorama dialog";
    ASSERT_TRUE(FindList(dialog)) << "no list of pictures in the dialog";
    AddAll(3);
    Keep("views-added");
    ClickAt(kAutoX, kAutoY);
    // The progress window comes and goes; the dialog ends and the panorama opens.
    ASSERT_TRUE(S().WaitGone(dialog.id, 60000)) << "the dialog stays";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Keep("stitched");
    const std::string saved = S().Home() + "stitched.png";
    SaveAs(saved);
    const std::string size = testenv::RunCommand("identify-im6.q16 -format '%w %h' '" + saved + "'");
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &w, &h), 2) << size;
    EXPECT_NEAR(w, unionWidth, unionWidth / 100.0);
    EXPECT_GT(h, 400);
    EXPECT_LE(h, 500);
}

} // namespace
