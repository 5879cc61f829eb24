// The about box: the version from the program's version block, the vendor, title and address from
// "Version.cfg", web links that open only web addresses, OK, the memory lines and its look.
#include "TAboutBox.h"

#include "GModule.h"
#include "GTime.h"
#include "GcButton.h"
#include "GcImage.h"
#include "GcWebLink.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "MainFormSettings.h"
#include "PixelMemory.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TestEnv.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <thread>

namespace
{

// Drives a TAboutBox on the fixture's display and checks its texts, links, OK button, memory lines
// and look. SetUp points BROVISTA_OPENER at a small script that appends its arguments to a log, so
// a clicked link leaves text to compare, which Opened waits for. UseVersionCfg points
// BROVISTA_PROGRAM_DIR at a fresh folder and comes before the box is built, since the captions are
// checked straight after construction. TearDown drops both overrides before the base fixture goes
// down.
class TAboutBoxTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        if (!GetModuleInstance())
            InitModule(GetModuleHandleA(nullptr));
        m_dir = testenv::MakeScratchDir("about");
        m_log = m_dir + "opened.txt";
        const std::string script = m_dir + "opener.sh";
        // The shell's printf repeats its format for each argument, so each one ends in "|" and a
        // line break. An address passed whole gives one line; one split at a space would give two
        // and fail the comparison.
        ASSERT_TRUE(testenv::WriteFile(script, "#!/bin/sh\nprintf '%s|\\n' \"$@\" >> '" + m_log + "'\n"));
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        m_opener.emplace("BROVISTA_OPENER", script.c_str());
    }
    void TearDown() override
    {
        m_programDir.reset();
        m_opener.reset();
        GuiFixture::TearDown();
    }

    // The program folder holds this "Version.cfg" (none when empty).
    void UseVersionCfg(const std::string& text)
    {
        const std::string folder = testenv::MakeScratchDir("program");
        if (!text.empty())
        {
            ASSERT_TRUE(testenv::WriteFile(folder + "Version.cfg", text));
        }
        // Ends the earlier override before the next begins, as a test may call this once per case.
        m_programDir.reset();
        m_programDir.emplace("BROVISTA_PROGRAM_DIR", folder.c_str());
    }

    // Clicks the panel at point (x, y) of the panel's client area.
    void ClickPanel(TAboutBox& box, int x, int y)
    {
        // ClientToScreen converts the point in place, because the injected events take screen
        // positions. Pumping after each event lets the move, the press and the release be handled
        // one at a time.
        POINT p = {x, y};
        ClientToScreen(box.Panel->GetHandle(), &p);
        m_display->InjectMouseMove(p.x, p.y);
        Pump();
        m_display->InjectButton(p.x, p.y, 1, true);
        Pump();
        m_display->InjectButton(p.x, p.y, 1, false);
        Pump();
    }
    // What the opener was given (it runs on its own): the first line once it has arrived.
    std::string Opened() const
    {
        // Tries up to 300 times, 10 ms apart, so about three seconds. The line break shows that
        // the first line is complete; if none comes, the text read so far is returned, and the
        // caller's comparison fails.
        std::string text;
        for (int i = 0; i < 300 && text.find('\n') == std::string::npos; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            text = testenv::ReadFile(m_log);
        }
        return text;
    }

    std::string m_dir;
    std::string m_log;
    std::optional<testenv::ScopedEnv> m_opener;
    std::optional<testenv::ScopedEnv> m_programDir;
};

std::string Text(TLabel* label)
{
    return label->GetCaption().c_str();
}

TEST_F(TAboutBoxTest, ShowsTheVersionBlockAndTheVersionCfgTexts)
{
    UseVersionCfg("[Version]\nVendor=Acme\nAppName=Pixo\nVendorURL=www.acme-pixo.example\n");
    TAboutBox box(nullptr);
    EXPECT_EQ(std::string(box.GetCaption().GetData()), "About Acme Pixo");
    EXPECT_EQ(Text(box.TitleLabel), "Acme Pixo");
    // The program's own version block, then the program file's time.
    GTime written;
    // The file time changes with each build, so the expected text is made from the same file,
    // while the version number is fixed.
    ASSERT_TRUE(GetModulePath(true).GetLastWriteTime(written));
    EXPECT_EQ(Text(box.VersionLabel), "Version 5.1.0.27 (" + std::string(written.ToText().GetData()) + ")");
    EXPECT_EQ(std::string(box.WebSiteLink->GetCaption().GetData()), "www.acme-pixo.example");
    EXPECT_EQ(Text(box.WebSiteLabel), "Website:");
    EXPECT_EQ(Text(box.SupportLabel), "Support:");
    EXPECT_EQ(std::string(box.SupportRequestLink->GetCaption().GetData()), "Support request");
    // Two lines: the table's written line break becomes a real one.
    EXPECT_EQ(Text(box.RightsLabel), "Copyright (c) 2001-2008 Norvane\r\nAll rights reserved.");
    // Only the start of the line is compared, since the amounts depend on the machine.
    EXPECT_EQ(Text(box.PhysicalMemoryLabel).rfind("Physical memory: ", 0), 0u);
    EXPECT_EQ(Text(box.SwapMemoryLabel).rfind("Swap memory: ", 0), 0u);
    EXPECT_EQ(std::string(box.OkButton->GetButtonCaption().GetData()), "OK");
}

TEST_F(TAboutBoxTest, SwapLineShowsTheSwapAloneNotThePhysicalMemory)
{
    TAboutBox box(nullptr);
    struct sysinfo si
    {
    };
    ASSERT_EQ(sysinfo(&si), 0);
    // sysinfo counts in units of mem_unit bytes. Widening before the multiplication keeps large
    // totals from overflowing a 32-bit long: 2097152 units of 4096 bytes are 8589934592 bytes, or
    // 8388608 kB.
    const auto kilobytes = [&](unsigned long count)
    { return std::to_string(std::uint64_t(count) * si.mem_unit / 1024); };
    // The comparison stops after the total, because the free amount can change between the box's
    // reading and this one.
    EXPECT_EQ(Text(box.PhysicalMemoryLabel).rfind("Physical memory: " + kilobytes(si.totalram) + " kB, ", 0),
              0u)
        << Text(box.PhysicalMemoryLabel);
    // A machine without swap shows 0 here, not its physical memory again.
    EXPECT_EQ(Text(box.SwapMemoryLabel).rfind("Swap memory: " + kilobytes(si.totalswap) + " kB, ", 0), 0u)
        << Text(box.SwapMemoryLabel);
}

// Each case: the "Version.cfg" text, the first link's caption, the label in front of it.
TEST_F(TAboutBoxTest, VendorAddressCases)
{
    struct Case
    {
        std::string cfg;
        std::string link;
        std::string label;
    };
    // A missing file and a missing VendorURL key both give the default address, but a key that is
    // present and empty blanks the link and its label.
    const Case cases[] = {
        {"", "https://www.norvane.com", "Website:"},
        {"[Version]\nVendor=Acme\n", "https://www.norvane.com", "Website:"},
        {"[Version]\nVendorURL=\n", "", ""},
        {"[Version]\nVendorURL=https://acme.example/x\n", "https://acme.example/x", "Website:"},
    };
    for (const Case& c : cases)
    {
        UseVersionCfg(c.cfg);
        TAboutBox box(nullptr);
        EXPECT_EQ(std::string(box.WebSiteLink->GetCaption().GetData()), c.link) << c.cfg;
        EXPECT_EQ(Text(box.WebSiteLabel), c.label) << c.cfg;
    }
}

// Each case: the address "Version.cfg" gives, what a click on the first link opens. Refused
// addresses are clicked before an accepted one: had any been handed on, it would arrive first.
TEST_F(TAboutBoxTest, ClickedVendorLinkOpensOnlyWebAddresses)
{
    struct Case
    {
        std::string url;
        std::string opened;
    };
    const Case cases[] = {
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"acme.example; rm -rf ~", ""},
        {"-v.example --help", ""},
        {"www.acme.example", "http://www.acme.example|\n"},
        {"https://acme.example/about?x=1", "https://acme.example/about?x=1|\n"},
    };
    for (const Case& c : cases)
    {
        UseVersionCfg("[Version]\nVendorURL=" + c.url + "\n");
        TAboutBox box(nullptr);
        box.Show();
        Pump();
        // The point lies 4 and 6 pixels in from (96, 160) in the panel, so moving the first link
        // in the box means changing it here too.
        ClickPanel(box, 96 + 4, 160 + 6);
        box.Hide();
        Pump();
        // There is nothing to wait for after a refused address. The log is kept, and the next
        // accepted case checks it, so new refused cases belong above an accepted one.
        if (c.opened.empty())
            continue;
        EXPECT_EQ(Opened(), c.opened) << c.url;
        // The script appends, so a log left in place would give the next case this address as its
        // first line.
        std::filesystem::remove(m_log);
    }
}

TEST_F(TAboutBoxTest, SupportRequestLinkOpensItsPageNotItsCaption)
{
    UseVersionCfg("");
    TAboutBox box(nullptr);
    box.Show();
    Pump();
    ClickPanel(box, 46 + 4, 218 + 6);
    box.Hide();
    Pump();
    EXPECT_EQ(Opened(), std::string(TAboutBox::kSupportServer) + TAboutBox::kSupportRequestPage + "|\n");
}

TEST_F(TAboutBoxTest, OkEndsTheBoxWithResultOne)
{
    UseVersionCfg("");
    TAboutBox box(nullptr);
    box.Show();
    Pump();
    // The result is 0 while the box is open, which shows that the 1 below comes from the click.
    EXPECT_EQ(box.GetModalResult(), 0);
    // This point is in the client area of the box itself, so ClickPanel, which converts from the
    // panel, does not fit.
    POINT p = {218 + 30, 344 + 12};
    ClientToScreen(box.GetHandle(), &p);
    m_display->InjectMouseMove(p.x, p.y);
    Pump();
    m_display->InjectButton(p.x, p.y, 1, true);
    Pump();
    m_display->InjectButton(p.x, p.y, 1, false);
    Pump();
    EXPECT_EQ(box.GetModalResult(), 1);
}

TEST(TAboutBoxMemoryLine, WholeKilobytesWithoutGrouping)
{
    // Both amounts are rounded down: 8 GiB plus 1023 bytes stays at 8388608 kB, and 1536 bytes
    // become 1 kB.
    EXPECT_STREQ(
        TAboutBox::MemoryLine("Physical memory", 8ull * 1024 * 1024 * 1024 + 1023, 1536, "free").GetData(),
        "Physical memory: 8388608 kB, 1 kB free");
    EXPECT_STREQ(TAboutBox::MemoryLine("Swap memory", 0, 0, "free").GetData(),
                 "Swap memory: 0 kB, 0 kB free");
}

using testenv::SkinsFolder;

TEST_F(TAboutBoxTest, LooksWithTheRealSkins)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "Main.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    UseVersionCfg("[Version]\nVendor=Norvane\nAppName=Brovista\nVendorURL=https://www.norvane.com\n");
    // The skin colours come from the skins below the program folder.
    const std::string program = std::getenv("BROVISTA_PROGRAM_DIR");
    std::filesystem::create_directories(program + "skins/bv");
    std::filesystem::create_directory_symlink(folder, program + "skins/bv/classic");
    // The settings and skin colours are globals shared with later tests, so copies are taken
    // before the colours are read and put back at the end.
    const MainFormSettings savedConfig = g_config;
    const SkinColors savedColors = g_skinColors;
    g_skinColors.Read(GetSkinsFolder());
    testenv::UsePixelMemory();
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    SkinSrv* previous = SkinSrv::GetInstance();
    // The skin server is a local object, so the previous instance must be back in place before
    // this function returns. The inner block destroys the box first, while its skins are still
    // installed.
    SkinSrv::SetInstance(&skins);
    {
        TAboutBox box(nullptr);
        EXPECT_TRUE(box.IsSkinApplied());
        // The main skin's logo, at its own size.
        ASSERT_NE(box.Logo->GetImage(), nullptr);
        EXPECT_GT(box.Logo->GetWidth(), 0);
        box.Show();
        // The box has to be shown and its messages handled before its pixels are read.
        Pump();
        const raster::OwnedSurface shot = win32::ReadWindowPixels(box.GetHandle());
        Save(shot, "about-box");
        EXPECT_EQ(shot.width, 509);
        EXPECT_EQ(shot.height, 405);
        box.Hide();
    }
    SkinSrv::SetInstance(previous);
    g_config = savedConfig;
    g_skinColors = savedColors;
}

} // namespace
