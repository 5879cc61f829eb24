// The main window at work, as a user drives it: a photo opened from the open dialog, zoomed in and
// out, all of it selected, cut, the cut undone, pasted back, saved as PNG through the Save As
// dialog, its window closed and the file opened again from the recent files, two more opened and
// the three windows tiled. Each step is checked on the screen, the saved file pixel by pixel.
// The program's headers come before X11's, whose macros would clash with them.
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The photo: four quadrants of plain colours, so that a shift, a flip or a lost part shows.
constexpr int kPhotoWidth = 320, kPhotoHeight = 240;
constexpr uint32_t kQuadrants[4] = {0xD82020, 0x20B040, 0x2040D0, 0xE0C020}; // TL, TR, BL, BR
constexpr uint32_t kSecondColour = 0xC020C0;
constexpr uint32_t kThirdColour = 0x20C0C0;
constexpr int kTolerance = 24;
constexpr int kQuadrantArea = kPhotoWidth / 2 * kPhotoHeight / 2;

// Menu bar positions and the middles of the items below the tops of their popups (items are 19
// pixels high, separators 9).
constexpr int kFileMenu = 16, kSelectionMenu = 189, kWindowMenu = 336;
constexpr int kOpenItem = 30, kRecentItem = 68, kCloseItem = 96, kSaveAsItem = 134;
constexpr int kFirstItem = 11;
constexpr int kArrangeItem = 30, kTileItem = 68;

uint32_t PhotoPixel(int x, int y)
{
    return kQuadrants[(y >= kPhotoHeight / 2) * 2 + (x >= kPhotoWidth / 2)];
}

using scenario::Box;

// The bounding box of the pixels of the colour inside the area.
Box BoxOf(const raster::Surface& s, uint32_t rgb, const Box& area)
{
    Box b;
    for (int y = std::max(0, area.top); y < std::min(s.height, area.bottom); ++y)
        for (int x = std::max(0, area.left); x < std::min(s.width, area.right); ++x)
            if (scenario::Scenario::CountColour(s, rgb, kTolerance, x, y, x + 1, y + 1))
            {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

bool Overlap(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class MainWindowScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("mainwindow"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        raster::OwnedSurface photo(kPhotoWidth, kPhotoHeight, 0);
        for (int y = 0; y < kPhotoHeight; ++y)
            for (int x = 0; x < kPhotoWidth; ++x)
                photo.Row(y)[x] = 0xFF000000u | PhotoPixel(x, y);
        ASSERT_TRUE(display::SavePng(photo, S().Home() + "photo.png", display::PngAlpha::Opaque));
        ASSERT_TRUE(display::SavePng(raster::OwnedSurface(300, 200, 0xFF000000u | kSecondColour),
                                     S().Home() + "second.png", display::PngAlpha::Opaque));
        ASSERT_TRUE(display::SavePng(raster::OwnedSurface(300, 200, 0xFF000000u | kThirdColour),
                                     S().Home() + "third.png", display::PngAlpha::Opaque));
    }

    scenario::Scenario& S() { return *m_scenario; }

    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "main-window-" + step)); }

    // The pixels of each quadrant colour inside the main window's picture area.
    std::vector<int> QuadrantCounts(const raster::Surface& screen)
    {
        std::vector<int> counts;
        for (uint32_t c : kQuadrants)
            counts.push_back(scenario::Scenario::CountColour(screen, c, kTolerance, m_area.left, m_area.top,
                                                             m_area.right, m_area.bottom));
        return counts;
    }
    // Waits until every quadrant shows with a count the check accepts.
    bool WaitForQuadrants(const std::function<bool(int)>& accept, int milliseconds)
    {
        return scenario::WaitFor(
            [&]
            {
                for (int n : QuadrantCounts(S().Screen()))
                    if (!accept(n))
                        return false;
                return true;
            },
            milliseconds);
    }

    // Runs the file dialog the menu item opens: types the full name and Enter; false when no
    // dialog came or it did not go.
    bool ThroughFileDialog(int menuX, int itemY, const std::string& path, const std::string& step)
    {
        const scenario::TopWindow menu = S().OpenMenu(m_main, menuX);
        if (!menu.id)
            return false;
        std::set<Window> known = S().TopWindowIds();
        known.erase(menu.id);
        S().ClickMenuItem(menu, itemY);
        const scenario::TopWindow dialog = S().WaitForNewWindow(known, 300, 200, 15000);
        if (!dialog.id)
            return false;
        EXPECT_TRUE(S().Type(path));
        Keep(step);
        S().Key(XK_Return);
        return S().WaitGone(dialog.id, 15000);
    }

    // Waits for a message box over the main window and answers it; false when none came or it
    // did not go.
    bool Answer(const std::function<void(const scenario::TopWindow&)>& answer, const std::string& step)
    {
        const scenario::TopWindow box = S().WaitForNewWindow({m_main.id}, 200, 80, 5000);
        if (!box.id)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Keep(step);
        answer(box);
        return S().WaitGone(box.id, 5000);
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
    scenario::TopWindow m_main;
    Box m_area; // below the tool bars, right of the tool column
};

TEST_F(MainWindowScenario, OpenEditSaveReopenAndTile)
{
    const scenario::Clock::time_point start = scenario::Clock::now();
    const pid_t program = S().Start({});
    ASSERT_GT(program, 0);
    m_main = S().WaitForWindow([](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; },
                               15000);
    ASSERT_NE(m_main.id, 0u) << "no main window";
    // The picture area, below the tool-option bar (whose panels show the current tool's icons).
    m_area = {m_main.x + 40, m_main.y + 112, m_main.x + m_main.width,
              m_main.y + m_main.height - scenario::kBelowPictureArea};
    Keep("start");

    // Open the photo through File > Open...: it shows at 100 %, each quadrant whole.
    ASSERT_TRUE(ThroughFileDialog(kFileMenu, kOpenItem, S().Home() + "photo.png", "open-dialog"))
        << "the open dialog did not come or go";
    ASSERT_TRUE(WaitForQuadrants([](int n) { return n >= kQuadrantArea * 95 / 100; }, 10000))
        << "the photo does not show";
    Keep("opened");
    const raster::OwnedSurface opened = S().Screen();
    const std::vector<int> atStart = QuadrantCounts(opened);
    for (int n : atStart)
        EXPECT_NEAR(n, kQuadrantArea, kQuadrantArea / 50) << "the photo is not shown at 100 %";
    // Where the photo lies on the screen: the red quadrant's corner is its top left.
    const Box red = BoxOf(opened, kQuadrants[0], m_area), yellow = BoxOf(opened, kQuadrants[3], m_area);
    ASSERT_FALSE(red.Empty());
    ASSERT_FALSE(yellow.Empty());
    const Box photo{red.left, red.top, yellow.right, yellow.bottom};
    EXPECT_NEAR(photo.Width(), kPhotoWidth, 2);
    EXPECT_NEAR(photo.Height(), kPhotoHeight, 2);

    // Zoom in with the numeric pad's plus: every quadrant grows; its minus: back to 100 %.
    S().Key(XK_KP_Add);
    EXPECT_TRUE(WaitForQuadrants([](int n) { return n >= kQuadrantArea * 13 / 10; }, 5000))
        << "zoom in did not enlarge the photo";
    Keep("zoomed-in");
    {
        // Grown alike in both directions, about the same middle.
        const raster::OwnedSurface zoomed = S().Screen();
        const Box zoomedRed = BoxOf(zoomed, kQuadrants[0], m_area);
        const Box zoomedYellow = BoxOf(zoomed, kQuadrants[3], m_area);
        EXPECT_NEAR(zoomedRed.Width() * red.Height(), zoomedRed.Height() * red.Width(), 4 * red.Width());
        EXPECT_NEAR(zoomedRed.right, red.right, 2) << "the zoom moved the photo's middle";
        EXPECT_NEAR(zoomedYellow.top, yellow.top, 2) << "the zoom moved the photo's middle";
    }
    S().Key(XK_KP_Subtract);
    EXPECT_TRUE(
        WaitForQuadrants([](int n) { return std::abs(n - kQuadrantArea) <= kQuadrantArea / 50; }, 5000))
        << "zoom out did not give 100 % again";
    Keep("zoomed-out");
    const raster::OwnedSurface unselected = S().Screen();

    // Selection > Select all: the selection's outline runs along the photo's edges.
    const scenario::TopWindow selectionMenu = S().OpenMenu(m_main, kSelectionMenu);
    ASSERT_NE(selectionMenu.id, 0u) << "the Selection menu did not open";
    Keep("selection-menu");
    S().ClickMenuItem(selectionMenu, kFirstItem);
    ASSERT_TRUE(S().WaitGone(selectionMenu.id, 3000));
    const auto edgeChanges = [&](const raster::Surface& screen)
    {
        int changed = 0;
        for (int y = photo.top - 2; y < photo.bottom + 2; ++y)
            for (int x = photo.left - 2; x < photo.right + 2; ++x)
            {
                const bool edge =
                    x < photo.left + 2 || x >= photo.right - 2 || y < photo.top + 2 || y >= photo.bottom - 2;
                changed += edge && screen.Row(y)[x] != unselected.Row(y)[x];
            }
        return changed;
    };
    EXPECT_TRUE(scenario::WaitFor([&] { return edgeChanges(S().Screen()) >= kPhotoWidth; }, 5000))
        << "no selection outline along the photo's edges";
    Keep("selected-all");

    // Cut: the photo's pixels are gone from the screen; Undo brings them back.
    S().Key(XK_x, XK_Control_L);
    EXPECT_TRUE(WaitForQuadrants([](int n) { return n < kQuadrantArea / 100; }, 5000))
        << "cut left the photo";
    Keep("cut");
    // The cut area is filled with black, all of it (inside the selection's outline).
    EXPECT_EQ(scenario::Scenario::CountColour(S().Screen(), 0x000000, 8, photo.left + 2, photo.top + 2,
                                              photo.right - 2, photo.bottom - 2),
              (photo.Width() - 4) * (photo.Height() - 4));
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(
        WaitForQuadrants([](int n) { return std::abs(n - kQuadrantArea) <= kQuadrantArea / 50; }, 5000))
        << "undo did not bring the photo back";
    Keep("undone");
    // Paste: the cut pixels come back as an object in the same place.
    // The new object opens the object manager at the main window's right side, which the photo's
    // window gives room for.
    const raster::OwnedSurface beforePaste = S().Screen();
    const auto changedAtRight = [&](const raster::Surface& screen)
    {
        int changed = 0;
        for (int y = m_area.top; y < m_area.bottom; ++y)
            for (int x = m_main.x + m_main.width * 3 / 4; x < m_area.right; ++x)
                changed += screen.Row(y)[x] != beforePaste.Row(y)[x];
        return changed;
    };
    S().Key(XK_v, XK_Control_L);
    EXPECT_TRUE(scenario::WaitFor([&] { return changedAtRight(S().Screen()) > 10000; }, 5000))
        << "no object manager: nothing pasted";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // From here on the photo is looked for left of the object manager, whose thumbnails show its
    // colours too: the panel starts at the first column that changed in most rows.
    {
        const raster::OwnedSurface opened = S().Screen();
        for (int x = m_main.x + m_main.width * 3 / 4; x < m_area.right; ++x)
        {
            int changed = 0;
            for (int y = m_area.top; y < m_area.bottom; ++y)
                changed += opened.Row(y)[x] != beforePaste.Row(y)[x];
            if (changed > (m_area.bottom - m_area.top) / 2)
            {
                m_area.right = x;
                break;
            }
        }
    }
    // The object tool, current from the start, frames the new object; the zoom tool (Z) shows it
    // bare.
    S().Key(XK_z);
    EXPECT_TRUE(
        WaitForQuadrants([](int n) { return std::abs(n - kQuadrantArea) <= kQuadrantArea / 50; }, 5000));
    // The window may have moved (a panel opens beside it); the photo's quadrants still meet as
    // they did: an object pasted elsewhere would stretch or split them.
    const raster::OwnedSurface pasted = S().Screen();
    const Box pastedRed = BoxOf(pasted, kQuadrants[0], m_area),
              pastedGreen = BoxOf(pasted, kQuadrants[1], m_area),
              pastedBlue = BoxOf(pasted, kQuadrants[2], m_area),
              pastedYellow = BoxOf(pasted, kQuadrants[3], m_area);
    EXPECT_EQ(pastedRed.Width(), red.Width());
    EXPECT_EQ(pastedRed.Height(), red.Height());
    EXPECT_EQ(pastedGreen.left, pastedRed.right);
    EXPECT_EQ(pastedGreen.top, pastedRed.top);
    EXPECT_EQ(pastedBlue.left, pastedRed.left);
    EXPECT_EQ(pastedBlue.top, pastedRed.bottom);
    EXPECT_EQ(pastedYellow.right - pastedRed.left, photo.Width());
    EXPECT_EQ(pastedYellow.bottom - pastedRed.top, photo.Height());
    Keep("pasted");

    // File > Save as...: a PNG whose pixels are the photo's.
    const std::string saved = S().Home() + "saved.png";
    ASSERT_TRUE(ThroughFileDialog(kFileMenu, kSaveAsItem, saved, "save-dialog"))
        << "the save dialog did not come or go";
    // The pasted object makes the picture one a PNG cannot hold whole: the program asks first.
    // Enter: its default, Yes.
    ASSERT_TRUE(Answer([&](const scenario::TopWindow&) { S().Key(XK_Return); }, "flatten-question"))
        << "no question about the objects";
    struct stat st
    {
    };
    const bool written =
        scenario::WaitFor([&] { return stat(saved.c_str(), &st) == 0 && st.st_size > 0; }, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Keep("saved");
    ASSERT_TRUE(written) << "nothing saved";
    raster::OwnedSurface file(1, 1, 0);
    ASSERT_TRUE(display::LoadPng(saved, file)) << "the saved file is no PNG";
    ASSERT_EQ(file.width, kPhotoWidth);
    ASSERT_EQ(file.height, kPhotoHeight);
    int wrong = 0;
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x)
            wrong += (file.Row(y)[x] & 0xFFFFFFu) != PhotoPixel(x, y);
    EXPECT_EQ(wrong, 0) << "pixels of the saved file differ from the photo";

    // File > Close: the window goes.
    const scenario::TopWindow closeMenu = S().OpenMenu(m_main, kFileMenu);
    ASSERT_NE(closeMenu.id, 0u);
    S().ClickMenuItem(closeMenu, kCloseItem);
    // The saved file holds the objects merged, the picture still holds them: the program asks
    // whether to save; its middle button, "Do not save", closes without.
    EXPECT_TRUE(Answer([&](const scenario::TopWindow& box) { S().Click(box.x + box.width / 2, box.y + 101); },
                       "save-question"))
        << "no save question";
    EXPECT_TRUE(WaitForQuadrants([](int n) { return n == 0; }, 5000)) << "the window did not close";
    Keep("closed");

    // File > Open last recent files > the first: the saved file opens again. The photo it was made
    // from is gone, so nothing else can show the same pixels.
    ASSERT_EQ(unlink((S().Home() + "photo.png").c_str()), 0);
    const scenario::TopWindow fileMenu = S().OpenMenu(m_main, kFileMenu);
    ASSERT_NE(fileMenu.id, 0u);
    const scenario::TopWindow recent = S().ClickMenuItem(fileMenu, kRecentItem, true);
    ASSERT_NE(recent.id, 0u) << "the recent files did not open";
    Keep("recent-menu");
    S().ClickMenuItem(recent, kFirstItem);
    EXPECT_TRUE(
        WaitForQuadrants([](int n) { return std::abs(n - kQuadrantArea) <= kQuadrantArea / 50; }, 10000))
        << "the saved file did not open from the recent files";
    Keep("reopened");

    // Two more, then Window > Arrange > Tile: three windows side by side, none over another.
    ASSERT_TRUE(ThroughFileDialog(kFileMenu, kOpenItem, S().Home() + "second.png", "open-second"));
    // Its window shows before the next is opened: a busy machine may still be reading it.
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            return scenario::Scenario::CountColour(S().Screen(), kSecondColour, kTolerance, m_area.left,
                                                   m_area.top, m_area.right, m_area.bottom) > 10000;
        },
        15000))
        << "the second picture does not show";
    ASSERT_TRUE(ThroughFileDialog(kFileMenu, kOpenItem, S().Home() + "third.png", "open-third"));
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            return scenario::Scenario::CountColour(S().Screen(), kThirdColour, kTolerance, m_area.left,
                                                   m_area.top, m_area.right,
                                                   m_area.bottom) >= 300 * 200 * 95 / 100;
        },
        10000));
    Keep("three-open");
    const scenario::TopWindow windowMenu = S().OpenMenu(m_main, kWindowMenu);
    ASSERT_NE(windowMenu.id, 0u);
    const scenario::TopWindow arrange = S().ClickMenuItem(windowMenu, kArrangeItem, true);
    ASSERT_NE(arrange.id, 0u) << "the Arrange submenu did not open";
    Keep("arrange-menu");
    S().ClickMenuItem(arrange, kTileItem);
    ASSERT_TRUE(S().WaitGone(arrange.id, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const raster::OwnedSurface tiled = S().Screen();
    S().Keep(tiled, "main-window-tiled");
    const Box first = BoxOf(tiled, kQuadrants[0], m_area), second = BoxOf(tiled, kSecondColour, m_area),
              third = BoxOf(tiled, kThirdColour, m_area);
    ASSERT_FALSE(first.Empty()) << "the photo's window is hidden";
    ASSERT_FALSE(second.Empty()) << "the second window is hidden";
    ASSERT_FALSE(third.Empty()) << "the third window is hidden";
    EXPECT_FALSE(Overlap(first, second));
    EXPECT_FALSE(Overlap(first, third));
    EXPECT_FALSE(Overlap(second, third));
    // Three windows in an area wider than high make two rows of two: the first two side by side,
    // the third below the first.
    const auto middleX = [](const Box& b) { return (b.left + b.right) / 2; };
    const auto middleY = [](const Box& b) { return (b.top + b.bottom) / 2; };
    const Box firstPhoto{first.left, first.top, BoxOf(tiled, kQuadrants[3], m_area).right,
                         BoxOf(tiled, kQuadrants[3], m_area).bottom};
    EXPECT_NEAR(middleY(firstPhoto), middleY(second), 4) << "the first two are not in one row";
    EXPECT_GT(middleX(second), firstPhoto.right);
    EXPECT_NEAR(middleX(firstPhoto), middleX(third), 4) << "the third is not below the first";
    EXPECT_GT(third.top, firstPhoto.bottom);
    EXPECT_TRUE(S().Running(program));
    const long total = scenario::MillisecondsSince(start);
    RecordProperty("ScenarioMs", std::to_string(total));
    EXPECT_LT(total, 45000);
}

// File > Exit with one changed picture among unchanged ones, and Cancel at the save question: the
// program goes on with every picture still open, the unchanged ones too.
TEST_F(MainWindowScenario, ExitThenCancelLeavesEveryPictureOpen)
{
    const pid_t program = S().Start({"photo.png"});
    ASSERT_GT(program, 0);
    m_main = S().WaitForWindow([](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; },
                               15000);
    ASSERT_NE(m_main.id, 0u) << "no main window";
    // The picture area, below the tool-option bar (whose panels show the current tool's icons).
    m_area = {m_main.x + 40, m_main.y + 112, m_main.x + m_main.width,
              m_main.y + m_main.height - scenario::kBelowPictureArea};
    ASSERT_TRUE(WaitForQuadrants([](int n) { return n >= kQuadrantArea * 95 / 100; }, 15000))
        << "the photo does not show";
    const auto shows = [&](uint32_t colour, int least)
    {
        return scenario::WaitFor(
            [&]
            {
                return scenario::Scenario::CountColour(S().Screen(), colour, kTolerance, m_area.left,
                                                       m_area.top, m_area.right, m_area.bottom) >= least;
            },
            15000);
    };
    ASSERT_TRUE(ThroughFileDialog(kFileMenu, kOpenItem, S().Home() + "second.png", "exit-open-second"));
    ASSERT_TRUE(shows(kSecondColour, 10000)) << "the second picture does not show";
    ASSERT_TRUE(ThroughFileDialog(kFileMenu, kOpenItem, S().Home() + "third.png", "exit-open-third"));
    ASSERT_TRUE(shows(kThirdColour, 10000)) << "the third picture does not show";
    // Image > Flip horizontally (Ctrl+M) changes the third, the active one; the others stay as read.
    S().Key(XK_m, XK_Control_L);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The maximised picture has no title bar of its own: the main window's title names it, changed.
    EXPECT_TRUE(
        scenario::WaitFor([&] { return S().Title(m_main.id).find("third.png*") != std::string::npos; }, 5000))
        << S().Title(m_main.id);
    // The pointer over the picture: the status bar at the window's foot shows the point under it.
    const auto statusInk = [&]
    {
        return scenario::Scenario::CountColour(S().Screen(), 0x000000, 60, m_main.x + 4,
                                               m_main.y + m_main.height - 18, m_main.x + 200,
                                               m_main.y + m_main.height - 2);
    };
    EXPECT_EQ(statusInk(), 0) << "the status bar is not empty at start";
    const Box third = BoxOf(S().Screen(), kThirdColour, m_area);
    ASSERT_FALSE(third.Empty());
    S().MoveTo((third.left + third.right) / 2, (third.top + third.bottom) / 2);
    EXPECT_TRUE(scenario::WaitFor([&] { return statusInk() > 20; }, 3000)) << "the status bar stays empty";
    Keep("exit-title-and-status");

    // File, then its last item, Exit: the question for the changed picture; its right button,
    // Cancel.
    const scenario::TopWindow fileMenu = S().OpenMenu(m_main, kFileMenu);
    ASSERT_NE(fileMenu.id, 0u) << "the File menu did not open";
    S().Click(fileMenu.x + 40, fileMenu.y + fileMenu.height - 12);
    ASSERT_TRUE(Answer([&](const scenario::TopWindow& box)
                       { S().Click(box.x + box.width * 4 / 5 + 2, box.y + 101); },
                       "exit-save-question"))
        << "no save question, or Cancel did not close it";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(S().Running(program)) << "the program ended although the question was cancelled";
    Keep("exit-cancelled");

    // All three are still there: tiled, each shows.
    const scenario::TopWindow windowMenu = S().OpenMenu(m_main, kWindowMenu);
    ASSERT_NE(windowMenu.id, 0u);
    const scenario::TopWindow arrange = S().ClickMenuItem(windowMenu, kArrangeItem, true);
    ASSERT_NE(arrange.id, 0u) << "the Arrange submenu did not open";
    S().ClickMenuItem(arrange, kTileItem);
    ASSERT_TRUE(S().WaitGone(arrange.id, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const raster::OwnedSurface tiled = S().Screen();
    S().Keep(tiled, "main-window-exit-cancelled-tiled");
    EXPECT_FALSE(BoxOf(tiled, kQuadrants[0], m_area).Empty()) << "the unchanged photo was closed";
    EXPECT_FALSE(BoxOf(tiled, kSecondColour, m_area).Empty()) << "the unchanged second picture was closed";
    EXPECT_FALSE(BoxOf(tiled, kThirdColour, m_area).Empty()) << "the changed picture was closed";
    EXPECT_TRUE(S().Running(program));
    S().Kill(program);
}

} // namespace
