// The web link: which texts are web addresses, what a click hands to the opener (a script here,
// so no browser starts) and what it refuses, and what the link shows.
#include "GcWebLink.h"
#include "GuiTestSupport.h"
#include "ScopedEnv.h"
#include "TWebLink.h"
#include "TestEnv.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace
{

// Checks which texts become web addresses, then clicks a real link control and reads what reached
// the opener. The fixture points an environment variable at a small shell script that appends its
// arguments to a log file, and the tests compare that file with the expected text. The opener runs
// on its own, so Opened polls the log instead of reading it once after a click.
TEST(GcWebLinkAddress, OnlyHttpAddressesAreWebAddresses)
{
    const struct
    {
        const char* text;
        const char* address;
    } cases[] = {
        {"http://www.example.com/", "http://www.example.com/"},
        {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
        {"HTTPS://Example.COM", "HTTPS://Example.COM"},
        {"www.example.com", "http://www.example.com"},
        {"example.com:8080/path", "http://example.com:8080/path"},
        {"", ""},
        {"About Brovista", ""},
        {"Brovista", ""},
        {"Version 2.1", ""},
        {"file:///etc/passwd", ""},
        {"ftp://example.com/", ""},
        {"mailto:someone@example.com", ""},
        {"javascript:alert(1)", ""},
        {"/usr/bin/xterm", ""},
        {"--help", ""},
        {"-e.example.com", ""},
        {"http://", ""},
        {"http:///etc/passwd", ""},
        {"http://user@evil.example.com/", ""},
        {"http://example.com/a b", ""},
        {"http://example.com/\n--help", ""},
        {"http://example..com/", ""},
        {"http://example.com:/", ""},
        {"http://example.com:80x/", ""},
        {"https://example.com;rm -rf ~", ""},
        {"http://example.com/$(reboot)", "http://example.com/$(reboot)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GcWebLink::WebAddress(c.text), GString(c.address)) << c.text;
}

class GcWebLinkTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        guitest::GuiFixture::SetUp();
        m_dir = testenv::MakeScratchDir("weblink");
        m_log = m_dir + "opened.txt";
        const std::string script = m_dir + "opener.sh";
        // The shell's printf repeats its format for each argument, so every argument ends in "|"
        // and a line break. An address split in two would show as two lines.
        ASSERT_TRUE(testenv::WriteFile(script, "#!/bin/sh\nprintf '%s|\\n' \"$@\" >> '" + m_log + "'\n"));
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        // Holds the variable for as long as this object lives; it is set before the link exists
        // and released after the link is gone.
        m_opener = std::make_unique<testenv::ScopedEnv>("BROVISTA_OPENER", script.c_str());
        m_link = std::make_unique<GcWebLink>(nullptr);
        m_link->SetParentWindow(m_host.get());
        m_link->SetBounds(20, 30, 200, 16);
        m_link->Show();
        Pump();
    }
    void TearDown() override
    {
        m_link.reset();
        m_opener.reset();
        guitest::GuiFixture::TearDown();
    }
    void ClickLink()
    {
        // Four pixels right and six down from the link's corner at (20, 30), so inside its 200 by
        // 16 area.
        Press(24, 36);
        Pump();
        Release(24, 36);
        Pump();
    }
    // What the opener was given, once `lines` lines have arrived (it runs on its own).
    std::string Opened(size_t lines) const
    {
        std::string text;
        // Waits at most 300 times 10 ms, about three seconds, and then returns whatever has
        // arrived, so a missing line fails the comparison instead of hanging the test.
        for (int i = 0; i < 300; ++i)
        {
            text = testenv::ReadFile(m_log);
            if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

    std::string m_dir;
    std::string m_log;
    std::unique_ptr<testenv::ScopedEnv> m_opener;
    std::unique_ptr<GcWebLink> m_link;
};

TEST_F(GcWebLinkTest, AClickOpensTheTarget)
{
    m_link->SetCaption("Brovista on the web");
    // The target wins over the caption, and the "&" arrives as part of one argument.
    m_link->SetURL("https://www.example.com/brovista?x=1&y=2");
    ClickLink();
    EXPECT_EQ(Opened(1), "https://www.example.com/brovista?x=1&y=2|\n");
}

TEST_F(GcWebLinkTest, WithoutTargetTheCaptionIsOpenedOnlyWhenItIsAnAddress)
{
    m_link->SetCaption("www.example.com");
    ClickLink();
    EXPECT_EQ(Opened(1), "http://www.example.com|\n");
}

// Every refused click comes before one that opens: had any been handed on, the opener would have
// been started for it first.
TEST_F(GcWebLinkTest, OtherTargetsAreRefused)
{
    // Neither a target nor a caption that is an address: this click has nothing to open.
    m_link->SetCaption("Read me");
    ClickLink();
    for (const char* target :
         {"file:///etc/passwd", "/bin/sh", "mailto:a@example.com", "--help", "x; touch y"})
    {
        m_link->SetURL(target);
        ClickLink();
    }
    // The one good target also shows that the link still works after the refusals.
    m_link->SetURL("example.com");
    ClickLink();
    EXPECT_EQ(Opened(1), "http://example.com|\n");
    // Opened returns at the first line, so a further wait gives a late opener time to add a second
    // one before the log is compared again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(testenv::ReadFile(m_log), "http://example.com|\n");
}

TEST_F(GcWebLinkTest, TheLinkControlShowsTheCaptionInBlue)
{
    TWebLink* control = m_link->GetLinkControl();
    EXPECT_EQ(control->GetLink(), m_link.get());
    EXPECT_EQ(control->GetParent(), m_link->GetPeer());
    EXPECT_EQ(control->GetCursor(), crHandPoint);
    // The font colour keeps blue in its high byte, so 0xFF0000 here is the same blue as 0x0000FF
    // in the pixels read below.
    EXPECT_EQ(control->GetFont()->GetColor(), 0xFF0000);
    m_link->SetCaption("www.example.com");
    EXPECT_STREQ(control->GetCaption().c_str(), "www.example.com");
    EXPECT_EQ(m_link->GetCaption(), GString("www.example.com"));
    m_link->SetBounds(20, 30, 180, 18);
    Pump();
    // The inner control sits at the link's own origin, not at the link's position in the host.
    EXPECT_EQ(control->GetLeft(), 0);
    EXPECT_EQ(control->GetTop(), 0);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "weblink");
    int blue = 0;
    // Scans the link's new area, 180 by 18 from (20, 30), and counts only pixels of exactly that
    // blue.
    for (int x = 20; x < 200; ++x)
        for (int y = 30; y < 48; ++y)
            blue += PixelAt(shot, x, y) == 0x0000FFu;
    EXPECT_GT(blue, 20);
}

} // namespace
