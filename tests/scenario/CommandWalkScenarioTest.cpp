// Every command the main window offers does something or is disabled: the real program, with a
// photo open at half size, has each of its menus walked item by item (submenus too) and each of
// its tool-bar buttons and popup items pressed (a tool then gets a drag across the photo). An
// enabled item or button must open a window, change the screen, change what its menu shows when
// it opens again, write a file, start the help or end the program; after each the test closes what
// opened and puts the program back as it was (undo, or a new start). A disabled one shows grey (and
// a button does not light up under the mouse) and is left alone. F1 opens the help.
// BROVISTA_WALK_DEBUG=1 prints what the walk reads and does.
// The program's headers come before X11's, whose macros would clash with them.
#include "ScopedEnv.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>

namespace
{

using scenario::Box;
using scenario::TopWindow;

constexpr uint32_t kPhotoColour = 0x3060A0;
constexpr int kPhotoWidth = 320, kPhotoHeight = 240;
// Where the mouse rests between steps: the empty end of the menu bar.
constexpr int kRestX = 1000, kRestY = 34;
// The status bar at the bottom shows hints and coordinates: not a sign of a command.
constexpr int kStatusBarHeight = 24;
// Pixels that must differ before the screen counts as changed.
constexpr int kChangedPixels = 12;

// The top-level menus by their place on the menu bar (x from the window's left edge).
// The effects menu, walked in parts: each of its items starts a session the next start ends.
struct TopMenu
{
    const char* name;
    int x;
    const char* part = "";
    int first = 0, last = 99; // the menu's own rows walked
};
constexpr TopMenu kMenus[] = {{"File", 19},
                              {"Edit", 52},
                              {"Image", 91},
                              {"Object", 138},
                              {"Selection", 192},
                              {"Effects", 248, "1", 0, 3},
                              {"Effects", 248, "2", 4, 6},
                              {"Effects", 248, "3", 7, 9},
                              {"Effects", 248, "4", 10, 12},
                              {"View", 292},
                              {"Window", 339},
                              {"Tasks", 389},
                              {"Help", 430}};

using Row = scenario::MenuRow;
using scenario::MenuRows;

class CommandWalk : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("commandwalk"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(
            display::SavePng(raster::OwnedSurface(kPhotoWidth, kPhotoHeight, 0xFF000000u | kPhotoColour),
                             S().Home() + "photo.png", display::PngAlpha::Opaque));
        // The help is opened with the desktop's opener: here one that notes the page.
        m_openerLog = S().Home() + "opened.txt";
        const std::string script = S().Home() + "opener.sh";
        ASSERT_TRUE(
            testenv::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + m_openerLog + "'\n"));
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        m_opener.emplace("BROVISTA_OPENER", script.c_str());
    }

    scenario::Scenario& S() { return *m_scenario; }

    // Starts the program with the photo, shown at half size, and takes the picture of the screen
    // every step is measured against.
    void Launch()
    {
        if (m_program > 0)
            S().Kill(m_program);
        m_program = S().Start({"photo.png"});
        ASSERT_GT(m_program, 0);
        m_main =
            S().WaitForWindow([](const TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
        ASSERT_NE(m_main.id, 0u) << "no main window";
        const int full = kPhotoWidth * kPhotoHeight;
        ASSERT_TRUE(scenario::WaitFor([&] { return PhotoPixels() >= full * 95 / 100; }, 10000))
            << "the photo does not show";
        // Half size: the zoom commands, actual pixels and the fit all have something to do.
        S().MoveTo(kRestX, kRestY);
        S().Key(XK_KP_Subtract);
        ASSERT_TRUE(scenario::WaitFor([&] { return std::abs(PhotoPixels() - full / 4) < full / 40; }, 5000))
            << "the photo is not at half size";
        Settle();
        m_known = S().TopWindowIds();
        m_files = HomeFiles();
        ++m_starts;
    }

    int PhotoPixels()
    {
        return scenario::Scenario::CountColour(S().Screen(), kPhotoColour, 8, m_main.x, m_main.y + 80,
                                               m_main.x + m_main.width,
                                               m_main.y + m_main.height - scenario::kBelowPictureArea);
    }

    // Waits until the screen holds still, and keeps it as the baseline.
    void Settle()
    {
        raster::OwnedSurface last = S().Screen();
        for (int i = 0; i < 20; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            raster::OwnedSurface now = S().Screen();
            if (ChangedPixels(now, last) == 0)
                break;
            last = std::move(now);
        }
        m_baseline = std::move(last);
    }

    // The main window's pixels, less its status bar, that differ between the two screens.
    int ChangedPixels(const raster::Surface& a, const raster::Surface& b) const
    {
        int changed = 0;
        const int top = std::max(0, m_main.y),
                  bottom = std::min(a.height, m_main.y + m_main.height - kStatusBarHeight);
        const int left = std::max(0, m_main.x), right = std::min(a.width, m_main.x + m_main.width);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                changed += a.Row(y)[x] != b.Row(y)[x] && !Ignored(x, y);
        return changed;
    }

    // The control being pressed shows its own states, and a tool its options: not the command.
    bool Ignored(int x, int y) const
    {
        for (const Box& box : m_ignore)
            if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
                return true;
        return false;
    }

    bool AtBaseline() { return ChangedPixels(S().Screen(), m_baseline) < kChangedPixels; }

    std::set<Window> NewWindows()
    {
        std::set<Window> found;
        for (const TopWindow& w : S().TopWindows(60, 30))
            if (!m_known.count(w.id))
                found.insert(w.id);
        return found;
    }

    // What a command did, looked for until the time is up.
    enum Outcome
    {
        Nothing,
        OpenedWindow,
        ChangedScreen,
        OpenedHelp,
        Ended,
        WroteFile,
    };
    Outcome WaitForSomething(int milliseconds)
    {
        Outcome outcome = Nothing;
        scenario::WaitFor(
            [&]
            {
                if (!S().Running(m_program))
                    outcome = Ended;
                else if (!NewWindows().empty())
                    outcome = OpenedWindow;
                else if (!testenv::ReadFile(m_openerLog).empty())
                    outcome = OpenedHelp;
                else if (!AtBaseline())
                    outcome = ChangedScreen;
                else if (HomeFiles() != m_files)
                    outcome = WroteFile;
                return outcome != Nothing;
            },
            milliseconds);
        return outcome;
    }

    // Closes what the command opened and takes back what it changed; a new start when that fails.
    void PutBack(Outcome outcome)
    {
        if (std::getenv("BROVISTA_WALK_DEBUG"))
        {
            std::printf("outcome %d\n", int(outcome));
            std::fflush(stdout);
        }
        if (outcome == OpenedHelp)
        {
            ASSERT_TRUE(testenv::WriteFile(m_openerLog, ""));
        }
        if (outcome == Ended)
            return Launch();
        m_files = HomeFiles();
        // A dialog that came a moment after the change closes first.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (int attempt = 0; attempt < 3 && !NewWindows().empty(); ++attempt)
        {
            S().Key(XK_Escape);
            scenario::WaitFor([&] { return NewWindows().empty(); }, 1500);
        }
        if (!NewWindows().empty() || !S().Running(m_program))
            return Launch();
        S().MoveTo(kRestX, kRestY);
        if (scenario::WaitFor([&] { return AtBaseline(); }, 400))
            return;
        S().Key(XK_z, XK_Control_L);
        if (scenario::WaitFor([&] { return AtBaseline(); }, 1000))
            return;
        if (std::getenv("BROVISTA_WALK_DEBUG"))
        {
            std::printf("restart: %d pixels differ\n", ChangedPixels(S().Screen(), m_baseline));
            S().Keep(S().Screen(), "walk-restart-" + std::to_string(m_starts));
        }
        Launch();
    }

    // Opens the top-level menu and the submenus of the path; the popup shown last, id 0 when one
    // did not open.
    TopWindow OpenPath(int menuX, const std::vector<int>& path)
    {
        // A menu that closed a moment ago may swallow the next click: once more after a pause.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const TopWindow popup = TryOpenPath(menuX, path);
            if (popup.id)
                return popup;
            CloseMenus();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return {};
    }

    TopWindow TryOpenPath(int menuX, const std::vector<int>& path)
    {
        S().MoveTo(kRestX, kRestY);
        TopWindow popup = S().OpenMenu(m_main, menuX);
        for (int index : path)
        {
            if (!popup.id)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            const std::vector<Row> rows = MenuRows(S().Screen(), popup);
            if (index >= int(rows.size()))
                return {};
            popup = S().ClickMenuItem(popup, rows[index].y - popup.y, true);
        }
        if (popup.id)
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return popup;
    }

    void CloseMenus()
    {
        for (int i = 0; i < 4 && !NewWindows().empty(); ++i)
        {
            S().Key(XK_Escape);
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
        }
        // A tool-bar list closes when the window is clicked elsewhere.
        if (!NewWindows().empty())
        {
            S().Click(kRestX, kRestY);
            scenario::WaitFor([&] { return NewWindows().empty(); }, 1000);
        }
        S().MoveTo(kRestX, kRestY);
    }

    // The files in the scratch home, less the help's note.
    // The files below the home folder (settings and the program's own folders among them) with the
    // time each was last written: a command that writes a file again (the wallpaper, set centred and
    // then tiled) changes its time, not its name.
    std::map<std::string, std::filesystem::file_time_type> HomeFiles() const
    {
        std::map<std::string, std::filesystem::file_time_type> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 m_scenario->Home(), std::filesystem::directory_options::skip_permission_denied, error))
            if (entry.is_regular_file(error) && entry.path().filename() != "opened.txt")
                files[entry.path().string()] = entry.last_write_time(error);
        return files;
    }

    // The entries that stand for the open photo, in the recent files and the list of picture
    // windows: choosing one shows the window that already shows.
    static bool IsOpenPictureEntry(const TopMenu& menu, const std::vector<int>& at)
    {
        const std::string name = menu.name;
        return at.size() == 2 && at[1] == 0 &&
               ((name == "File" && at[0] == 3) || (name == "Window" && at[0] == 0));
    }

    static std::string Where(const std::string& menu, const std::vector<int>& path)
    {
        std::string out = menu;
        for (int i : path)
            out += " > item " + std::to_string(i + 1);
        return out;
    }

    // Walks the popup of the path, item by item; submenus are walked in turn.
    void WalkMenu(const TopMenu& menu, const std::vector<int>& path)
    {
        for (int index = 0;; ++index)
        {
            const TopWindow popup = OpenPath(menu.x, path);
            ASSERT_NE(popup.id, 0u) << Where(menu.name, path) << " did not open";
            const raster::OwnedSurface opened = S().Screen();
            const std::vector<Row> rows = MenuRows(opened, popup);
            if (path.empty() && index == 0)
                S().Keep(opened, std::string("walk-") + menu.name);
            if (index >= int(rows.size()))
            {
                EXPECT_FALSE(rows.empty()) << Where(menu.name, path) << " shows no items";
                CloseMenus();
                return;
            }
            if (path.empty() && (index < menu.first || index > menu.last))
            {
                CloseMenus();
                if (index > menu.last)
                    return;
                continue;
            }
            std::vector<int> at = path;
            at.push_back(index);
            const Row row = rows[index];
            if (std::getenv("BROVISTA_WALK_DEBUG"))
            {
                std::printf("%s rows:", Where(menu.name, path).c_str());
                for (const Row& r : rows)
                    std::printf(" %d%s%s", r.y - popup.y, r.enabled ? "e" : "d", r.submenu ? ">" : "");
                std::printf("\n");
                std::fflush(stdout);
            }
            if (!row.enabled)
            {
                ++m_disabled;
                CloseMenus();
                continue;
            }
            if (row.submenu)
            {
                CloseMenus();
                WalkMenu(menu, at);
                continue;
            }
            const std::set<Window> menus = NewWindows();
            S().Click(popup.x + 40, row.y);
            S().MoveTo(kRestX, kRestY);
            for (Window id : menus)
                S().WaitGone(id, 2000);
            Outcome outcome = WaitForSomething(2500);
            if (outcome == Nothing && IsOpenPictureEntry(menu, at))
            {
                ++m_openPictureEntries;
                continue;
            }
            if (outcome == Nothing)
            {
                // A change only its menu shows: a check mark, a caption, an item enabled.
                const TopWindow again = OpenPath(menu.x, path);
                const raster::OwnedSurface reopened = S().Screen();
                const Box box{popup.x, popup.y, popup.x + popup.width, popup.y + popup.height};
                const bool differs = again.id && again.x == popup.x && again.y == popup.y &&
                                     !scenario::SamePixels(reopened, opened, box);
                CloseMenus();
                if (differs)
                {
                    ++m_acted;
                    // Chosen again, the item takes its change back; else a new start.
                    const TopWindow back = OpenPath(menu.x, path);
                    if (back.id)
                    {
                        S().Click(back.x + 40, row.y);
                        S().MoveTo(kRestX, kRestY);
                    }
                    const TopWindow check = OpenPath(menu.x, path);
                    const bool restored = check.id && scenario::SamePixels(S().Screen(), opened, box);
                    CloseMenus();
                    if (!restored)
                        Launch();
                    continue;
                }
                S().Keep(opened, "walk-idle-" + std::string(menu.name) + "-" + std::to_string(index));
                ADD_FAILURE() << Where(menu.name, at) << " is enabled but opens nothing, shows nothing and "
                              << "changes nothing";
                ++m_idle;
                continue;
            }
            ++m_acted;
            PutBack(outcome);
        }
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
    std::optional<testenv::ScopedEnv> m_opener;
    std::string m_openerLog;
    pid_t m_program = 0;
    TopWindow m_main;
    raster::OwnedSurface m_baseline{1, 1, 0};
    std::set<Window> m_known;
    std::map<std::string, std::filesystem::file_time_type> m_files;
    std::vector<Box> m_ignore;
    int m_starts = 0;
    int m_acted = 0;
    int m_disabled = 0;
    int m_idle = 0;
    int m_openPictureEntries = 0;
};

class MenuWalk : public CommandWalk, public ::testing::WithParamInterface<TopMenu>
{
};

TEST_P(MenuWalk, EveryEnabledItemDoesSomething)
{
    Launch();
    WalkMenu(GetParam(), {});
    std::printf("%s%s: %d items acted, %d disabled, %d idle, %d starts\n", GetParam().name, GetParam().part,
                m_acted, m_disabled, m_idle, m_starts);
    EXPECT_GT(m_acted + m_disabled, 0);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuWalk, ::testing::ValuesIn(kMenus),
                         [](const ::testing::TestParamInfo<TopMenu>& info)
                         { return std::string(info.param.name) + info.param.part; });

// A tool-bar button: its middle (from the window's top left), whether a list pops up from its
// right edge, whether it is a tool.
struct ToolBarButton
{
    const char* name;
    int x, y;
    bool popup;
    bool tool;
};
constexpr int kBarY = 64;
constexpr ToolBarButton kButtons[] = {
    {"New", 25, kBarY, true, false},
    {"Open", 56, kBarY, true, false},
    {"Save", 86, kBarY, true, false},
    {"Print", 117, kBarY, true, false},
    {"Undo", 148, kBarY, true, false},
    {"Redo", 180, kBarY, true, false},
    {"Zoom out", 221, kBarY, false, false},
    {"Zoom in", 336, kBarY, false, false},
    {"Actual pixels", 441, kBarY, false, false},
    {"Entire image", 471, kBarY, false, false},
    {"Task assistant", 513, kBarY, false, false},
    {"Filmstrip", 545, kBarY, false, false},
    {"Object manager", 576, kBarY, false, false},
    {"One click", 615, kBarY, true, false},
    {"Effects", 659, kBarY, true, false},
    {"Projects", 690, kBarY, true, false},
    {"Services", 721, kBarY, true, false},
    {"Mover", 20, 132, false, true},
    {"Selection", 20, 164, false, true},
    {"Magic wand", 20, 195, false, true},
    {"Crop", 20, 226, false, true},
    {"Horizon", 20, 257, false, true},
    {"Text", 20, 288, false, true},
    {"Red eyes", 20, 319, false, true},
    {"Smooth", 20, 350, false, true},
    {"Lighten", 20, 381, false, true},
    {"Clone", 20, 412, false, true},
    {"Fill", 20, 443, false, true},
    {"Gradient", 20, 474, false, true},
    {"Paint", 20, 505, false, true},
    {"Pipette", 20, 536, false, true},
    {"Zoom tool", 20, 567, false, true},
    {"Colour", 20, 596, false, false},
};
// Half the size of a button.
constexpr int kHalfButton = 11;

// Parts of the bars, walked one in each test: the buttons from first to last.
struct ButtonRange
{
    const char* name;
    int first, last;
};
constexpr ButtonRange kBarParts[] = {
    {"Standard", 0, 5}, {"ZoomAndPanels", 6, 12}, {"OneClickAndEffects", 13, 16}, {"Tools", 17, 32}};

class ToolBarWalk : public CommandWalk, public ::testing::WithParamInterface<ButtonRange>
{
  protected:
    Box ButtonBox(const ToolBarButton& b) const
    {
        const int x = m_main.x + b.x, y = m_main.y + b.y;
        return {x - kHalfButton - 3, y - kHalfButton - 3, x + kHalfButton + 4, y + kHalfButton + 4};
    }

    // A disabled button shows grey and does not light up under the mouse.
    bool LooksDisabled(const ToolBarButton& b)
    {
        const Box box = ButtonBox(b);
        const raster::OwnedSurface before = S().Screen();
        S().MoveTo(m_main.x + b.x - 4, m_main.y + b.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const raster::OwnedSurface hovered = S().Screen();
        S().MoveTo(kRestX, kRestY);
        if (!scenario::SamePixels(before, hovered, box))
            return false;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
            {
                const uint32_t p = before.Row(y)[x];
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
                if (std::max({r, g, bl}) - std::min({r, g, bl}) > 40)
                    return false;
            }
        return true;
    }

    // Presses the button's own part; a tool then gets a drag across the photo.
    // A tool button's tool is tried on the picture; a disabled one selects no tool, and the drag
    // would only try the tool that is current already (the zoom tool from the start).
    Outcome Press(const ToolBarButton& b, bool disabled)
    {
        S().Click(m_main.x + b.x - 4, m_main.y + b.y);
        if (b.tool && !disabled)
        {
            const int cx = m_main.x + m_main.width / 2, cy = m_main.y + m_main.height / 2;
            S().Drag(cx - 50, cy - 30, cx + 50, cy + 30);
            S().Click(cx, cy);
        }
        S().MoveTo(kRestX, kRestY);
        return WaitForSomething(2000);
    }

    // The list the right edge opens; id 0 when none does.
    TopWindow OpenList(const ToolBarButton& b)
    {
        const std::set<Window> known = S().TopWindowIds();
        S().Click(m_main.x + b.x + kHalfButton - 2, m_main.y + b.y);
        const TopWindow list = S().WaitForNewWindow(known, 40, 20, 2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return list;
    }

    void WalkList(const ToolBarButton& b)
    {
        // The item whose list was shown afresh by a new start (each item's list once).
        int restartedAt = -1;
        for (int index = 0;; ++index)
        {
            const TopWindow list = OpenList(b);
            if (!list.id)
                S().Keep(S().Screen(), std::string("walk-nolist-") + b.name);
            ASSERT_NE(list.id, 0u) << b.name << ": no list";
            // The items' texts follow their icons. A list shown just after a dialog closed may take a
            // moment to be drawn.
            TopWindow texts = list;
            texts.x += 30;
            texts.width -= 30;
            raster::OwnedSurface opened = S().Screen();
            std::vector<Row> rows = MenuRows(opened, texts);
            for (int wait = 0; wait < 20 && rows.empty(); ++wait)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                opened = S().Screen();
                rows = MenuRows(opened, texts);
            }
            // A list opened again after its item's dialog closed can stay blank on the X server: a
            // new start shows it afresh, once for each item.
            if (rows.empty() && restartedAt != index)
            {
                restartedAt = index;
                CloseMenus();
                Launch();
                --index;
                continue;
            }
            if (std::getenv("BROVISTA_WALK_DEBUG"))
            {
                std::printf("%s list rows:", b.name);
                for (const Row& r : rows)
                    std::printf(" %d%s", r.y - list.y, r.enabled ? "e" : "d");
                std::printf("\n");
                std::fflush(stdout);
            }
            if (index == 0)
                S().Keep(opened, std::string("walk-list-") + b.name);
            if (index >= int(rows.size()))
            {
                EXPECT_FALSE(rows.empty()) << b.name << ": an empty list";
                CloseMenus();
                return;
            }
            if (!rows[index].enabled)
            {
                ++m_disabled;
                CloseMenus();
                continue;
            }
            S().Click(list.x + list.width / 2, rows[index].y);
            S().WaitGone(list.id, 2000);
            S().MoveTo(kRestX, kRestY);
            const Outcome outcome = WaitForSomething(2500);
            if (outcome == Nothing)
            {
                S().Keep(opened, std::string("walk-idle-list-") + b.name);
                ADD_FAILURE() << b.name << ": list item " << index + 1
                              << " is enabled but opens nothing, shows nothing and changes nothing";
                ++m_idle;
                continue;
            }
            ++m_acted;
            PutBack(outcome);
        }
    }
};

TEST_P(ToolBarWalk, EveryEnabledButtonAndListItemDoesSomething)
{
    Launch();
    S().Keep(S().Screen(), "walk-tool-bars");
    for (int i = GetParam().first; i <= GetParam().last; ++i)
    {
        const ToolBarButton& b = kButtons[i];
        SCOPED_TRACE(b.name);
        // The status bar shows where the pointer lies over the picture, not what a command does.
        m_ignore = {
            ButtonBox(b),
            {m_main.x, m_main.y + m_main.height - 24, m_main.x + m_main.width, m_main.y + m_main.height}};
        if (b.tool)
        {
            // The tool's options and its button's look are not what the tool does.
            m_ignore.push_back({m_main.x, m_main.y + 80, m_main.x + m_main.width, m_main.y + 110});
            m_ignore.push_back({m_main.x, m_main.y + 110, m_main.x + 36, m_main.y + 580});
        }
        const bool disabled = LooksDisabled(b);
        const Outcome outcome = Press(b, disabled);
        if (outcome == Nothing)
        {
            if (disabled)
                ++m_disabled;
            else
            {
                S().Keep(S().Screen(), std::string("walk-idle-") + b.name);
                ADD_FAILURE() << b.name << " is enabled but opens nothing, shows nothing and changes nothing";
                ++m_idle;
            }
        }
        else
        {
            EXPECT_FALSE(disabled) << b.name << " looks disabled but acts";
            ++m_acted;
            PutBack(outcome);
        }
        if (b.popup && !disabled)
            WalkList(b);
    }
    m_ignore.clear();
    std::printf("%s: %d acted, %d disabled, %d idle, %d starts\n", GetParam().name, m_acted, m_disabled,
                m_idle, m_starts);
    EXPECT_GT(m_acted + m_disabled, GetParam().last - GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(Bars, ToolBarWalk, ::testing::ValuesIn(kBarParts),
                         [](const ::testing::TestParamInfo<ButtonRange>& info)
                         { return std::string(info.param.name); });

TEST_F(CommandWalk, F1OpensTheHelpOnItsStartPage)
{
    Launch();
    S().Key(XK_F1);
    std::string opened;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            opened = testenv::ReadFile(m_openerLog);
            return opened.find('\n') != std::string::npos;
        },
        5000))
        << "no help opened";
    const std::string page = "/help/index.htm\n";
    ASSERT_GE(opened.size(), page.size());
    EXPECT_EQ(opened.substr(opened.size() - page.size()), page);
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 1);
    struct stat st
    {
    };
    EXPECT_EQ(stat(opened.substr(0, opened.size() - 1).c_str(), &st), 0) << opened;
}

} // namespace
