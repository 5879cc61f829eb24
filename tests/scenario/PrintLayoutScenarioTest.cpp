// The print layout in the real program: two photos opened, File > Print several pictures, both
// open pictures dragged from the window's list onto the page together, arranged anew, a header
// typed on the "Text" tab and the page printed to the file printer; the PDF holds one A4 page with
// both pictures and the header. The layout window's picture is kept.
// clang-format off
#include <gtest/gtest.h>
#include "ScenarioSupport.h"
// clang-format on
#include "OracleTools.h"
#include "ScopedEnv.h"
#include "TestEnv.h"

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using scenario::Box;

constexpr int kFileMenu = 16;
// Two photos of one colour each, so that their thumbnails and printed rectangles can be found.
constexpr uint32_t kBlue = 0x2080C0, kRed = 0xC04020;
// Places in the layout window's client area: the preview's scroll box starts right of the list
// (137 wide) under the tool bar (33 high); the tool bar's buttons; the tabs below.
constexpr int kListWidth = 137, kToolBarHeight = 33;
constexpr int kPrintX = 60, kButtonY = 14, kCloseX = 450, kArrangeX = 262;

class PrintLayoutScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario =
            std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("printlayout"), "1280x900x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        REQUIRE_TOOLS("convert-im6.q16", "pdfinfo", "pdftoppm");
    }
    scenario::Scenario& S() { return *m_scenario; }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // The box of the pixels of one colour inside the area.
    static Box ColourBox(const raster::Surface& s, const Box& area, uint32_t rgb, int tolerance)
    {
        Box b;
        for (int y = std::max(0, area.top); y < std::min(s.height, area.bottom); ++y)
            for (int x = std::max(0, area.left); x < std::min(s.width, area.right); ++x)
                if (scenario::NearColour(s.Row(y)[x] & 0xFFFFFF, rgb, tolerance))
                    b.Widen(x, y);
        return b;
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(PrintLayoutScenario, TwoOpenPhotosDraggedInArrangedWithAHeaderAndPrinted)
{
    const std::string home = S().Home();
    const std::string docs = home + "Documents";
    std::filesystem::create_directories(docs);
    // The child takes these: the file printer writes into the scratch home, and no print server
    // of the machine is asked.
    testenv::ScopedEnv docsEnv("XDG_DOCUMENTS_DIR", docs.c_str());
    testenv::ScopedEnv cups("CUPS_SERVER", "/nonexistent/brovista/cups.sock");
    int status = 0;
    testenv::RunCommand("convert-im6.q16 -size 800x600 xc:'#2080C0' -density 150 -units PixelsPerInch '" +
                            home +
                            "blue.jpg' && convert-im6.q16 -size 600x800 xc:'#C04020' -density 150 -units "
                            "PixelsPerInch '" +
                            home + "red.png'",
                        &status);
    ASSERT_EQ(status, 0);

    const pid_t pid = S().Start({home + "blue.jpg", home + "red.png"});
    ASSERT_GT(pid, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u);
    Wait(1500);

    // File > Print several pictures: the item two above Settings, across the line between them.
    const scenario::TopWindow menu = S().OpenMenu(main, kFileMenu);
    ASSERT_NE(menu.id, 0u);
    std::set<Window> known = S().TopWindowIds();
    known.erase(menu.id);
    S().Click(menu.x + 40, menu.y + menu.height - 12 - 19 - 9 - 9 - 19);
    const scenario::TopWindow layout = S().WaitForNewWindow(known, 600, 400, 15000);
    ASSERT_NE(layout.id, 0u) << "no layout window";
    Wait(1500);
    raster::OwnedSurface screen = S().Screen();
    EXPECT_TRUE(S().Keep(screen, "print-layout-opened"));
    const Box window{layout.x, layout.y, layout.x + layout.width, layout.y + layout.height};

    // The grey of the list and the preview, with the white page in the preview's middle; the
    // client area's corner from them: the grey begins under the tool bar, and the page is centred
    // in the scroll box right of the list.
    const Box grey = ColourBox(screen, window, 0x808080, 0);
    ASSERT_FALSE(grey.Empty()) << "no preview";
    // The page: the run of white along a row of its top margin, just under the grey's top, and
    // down its left margin to its bottom edge; the preview's bottom where the grey under it ends.
    Box page;
    {
        const int row = grey.top + 8;
        int bestStart = 0, bestLength = 0;
        for (int x = grey.left; x < grey.right;)
        {
            int end = x;
            while (end < grey.right && (screen.Row(row)[end] & 0xFFFFFF) == 0xFFFFFF)
                ++end;
            if (end - x > bestLength)
            {
                bestStart = x;
                bestLength = end - x;
            }
            x = end + 1;
        }
        const int column = bestStart + 3;
        int top = row, bottom = row;
        while (top > grey.top && (screen.Row(top - 1)[column] & 0xFFFFFF) == 0xFFFFFF)
            --top;
        while (bottom + 1 < grey.bottom && (screen.Row(bottom + 1)[column] & 0xFFFFFF) == 0xFFFFFF)
            ++bottom;
        page = Box{bestStart, top, bestStart + bestLength, bottom + 1};
    }
    ASSERT_GT(page.Width(), 200) << "no page";
    int previewBottom = page.bottom + 2;
    while (previewBottom + 1 < window.bottom &&
           (screen.Row(previewBottom + 1)[page.left + 3] & 0xFFFFFF) == 0x808080)
        ++previewBottom;
    const int clientY = grey.top - kToolBarHeight - 1;
    const int clientX = (page.left + page.right) - (window.right - 1) - kListWidth;
    const Box list{window.left, grey.top, clientX + kListWidth, grey.bottom};

    // Both open pictures are listed with their thumbnails: select them, Ctrl held for the second.
    const Box blueThumb = ColourBox(screen, list, kBlue, 8);
    const Box redThumb = ColourBox(screen, list, kRed, 8);
    ASSERT_FALSE(blueThumb.Empty()) << "the blue photo is not listed in " << list.left << "," << list.top
                                    << "," << list.right << "," << list.bottom << " (window " << window.left
                                    << "," << window.top << "," << window.right << "," << window.bottom
                                    << ", page " << page.left << "," << page.right << ")";
    ASSERT_FALSE(redThumb.Empty()) << "the red photo is not listed";
    S().Click((blueThumb.left + blueThumb.right) / 2, (blueThumb.top + blueThumb.bottom) / 2);
    S().HoldKey(XK_Control_L, true);
    S().Click((redThumb.left + redThumb.right) / 2, (redThumb.top + redThumb.bottom) / 2);
    S().HoldKey(XK_Control_L, false);
    // Longer than a double click takes, so that the press that starts the drag is a new one.
    Wait(900);
    // Dragged together onto the page: they are arranged into its cells.
    S().Drag((redThumb.left + redThumb.right) / 2, (redThumb.top + redThumb.bottom) / 2,
             (page.left + page.right) / 2, (page.top + page.bottom) / 2, 16);
    Wait(1500);
    screen = S().Screen();
    EXPECT_FALSE(ColourBox(screen, page, kBlue, 12).Empty()) << "the blue photo is not on the page";
    EXPECT_FALSE(ColourBox(screen, page, kRed, 12).Empty()) << "the red photo is not on the page";

    // Arranged anew from the tool bar.
    S().Click(clientX + kArrangeX, clientY + kButtonY);
    Wait(800);

    // The header on the "Text" tab: the second tab (the tabs stand right under the preview),
    // then the first edit of its group.
    S().Click(clientX + 115, previewBottom + 12);
    Wait(500);
    S().Click(clientX + 180, previewBottom + 48);
    Wait(300);
    ASSERT_TRUE(S().Type("Summer at the sea"));
    S().Key(XK_Tab);
    Wait(800);
    screen = S().Screen();
    EXPECT_TRUE(S().Keep(screen, "print-layout-window"));

    // Print, then close the window.
    S().Click(clientX + kPrintX, clientY + kButtonY);
    std::string pdf;
    scenario::WaitFor(
        [&]
        {
            for (const auto& entry : std::filesystem::directory_iterator(docs))
                if (entry.path().extension() == ".pdf")
                    pdf = entry.path();
            return !pdf.empty();
        },
        20000);
    ASSERT_FALSE(pdf.empty()) << "nothing was printed";
    Wait(1000);
    S().Click(clientX + kCloseX, clientY + kButtonY);
    EXPECT_TRUE(S().WaitGone(layout.id, 10000));

    const std::string info = testenv::RunCommand("pdfinfo '" + pdf + "'", &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    testenv::RunCommand("pdftoppm -r 50 -singlefile '" + pdf + "' '" + home + "printed'", &status);
    ASSERT_EQ(status, 0);
    const scenario::PpmPicture printed = scenario::ReadPpm(home + "printed.ppm");
    ASSERT_GT(printed.width, 0);
    Box blue, red, ink;
    for (int y = 0; y < printed.height; ++y)
        for (int x = 0; x < printed.width; ++x)
        {
            const uint32_t p = printed.At(x, y);
            if (scenario::NearColour(p, kBlue, 6))
                blue.Widen(x, y);
            else if (scenario::NearColour(p, kRed, 6))
                red.Widen(x, y);
            else if (scenario::NearColour(p, 0x000000, 100) && y < printed.height / 8)
                ink.Widen(x, y);
        }
    EXPECT_GT(blue.Area(), 2000) << "the blue photo is not printed";
    EXPECT_GT(red.Area(), 2000) << "the red photo is not printed";
    // The two arranged side by side in the first row of the 2 x 2 arrangement.
    EXPECT_LT(blue.right, red.left + 2);
    EXPECT_FALSE(ink.Empty()) << "no header at the top";
    if (!ink.Empty())
        EXPECT_NEAR((ink.left + ink.right) / 2, printed.width / 2, printed.width / 20)
            << "the header is centred";
    S().Kill(pid);
}

} // namespace
