// The log console: its hidden tool window with the memo, the running line prefix and the bound
// on the lines it keeps.
#include "TConsole.h"

#include "GuiTestSupport.h"
#include "Png.h"
#include "TMemo.h"
#include "TestEnv.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Each test gets its own console, built by the member initializer in the fixture's constructor, so
// it exists before SetUp runs and is destroyed after TearDown. The tests feed it through AddLine
// and read the result back through Lines() or through the memo, so numbering, bound and display
// are checked on the same object.
class TConsoleTest : public guitest::GuiFixture
{
  protected:
    // Copies the kept lines into std::string, so a whole vector can be compared at once and a
    // failed comparison prints its text.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const GString& line : console->GetLines())
            out.push_back(line.GetData());
        return out;
    }
    // It has no owner, so this pointer alone deletes it.
    std::unique_ptr<TConsole> console = std::make_unique<TConsole>(nullptr);
};

using Strings = std::vector<std::string>;

TEST_F(TConsoleTest, TheFormIsAHiddenToolWindowFilledByItsMemo)
{
    EXPECT_FALSE(console->GetVisible());
    EXPECT_EQ(console->GetBorderStyle(), bsToolWindow);
    EXPECT_EQ(console->GetFormStyle(), fsStayOnTop);
    EXPECT_EQ(console->GetLeft(), 28);
    EXPECT_EQ(console->GetTop(), 718);
    EXPECT_EQ(console->GetClientWidth(), 533);
    EXPECT_EQ(console->GetClientHeight(), 254);
    TMemo* out = console->GetOut();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetAlign(), alClient);
    EXPECT_TRUE(out->GetReadOnly());
    EXPECT_EQ(out->GetWidth(), 533);
    EXPECT_EQ(out->GetHeight(), 254);
    console->AddLine("made");
    EXPECT_FALSE(console->GetVisible()); // adding lines never shows it
    // HandleAllocated is asked first because GetHandle makes a window on demand, and the check
    // itself must not create one.
    EXPECT_FALSE(console->HandleAllocated() && IsWindowVisible(console->GetHandle()));
}

TEST_F(TConsoleTest, EachLineGetsTheCounterInHexWithAtLeastFourDigits)
{
    console->AddLine(GString("first"));
    console->AddLine("");
    // The cast gives the null the type const char*. Such a line still takes a number and reads as
    // an empty one.
    console->AddLine(static_cast<const char*>(nullptr));
    console->AddLine("size 640x480");
    EXPECT_EQ(Lines(), (Strings{"[0000] first", "[0001] ", "[0002] ", "[0003] size 640x480"}));
    // The memo holds the same lines.
    EXPECT_EQ(std::string(console->GetOut()->GetText().c_str()),
              "[0000] first\r\n[0001] \r\n[0002] \r\n[0003] size 640x480");
    // Thirteen more lines follow the first four. The seventeenth has counter 16, which is 0010 in
    // hex.
    for (int i = 4; i < 17; ++i)
        console->AddLine("x");
    EXPECT_EQ(Lines().back(), "[0010] x"); // the seventeenth line
}

TEST_F(TConsoleTest, OnlyTheNewestLinesAreKept)
{
    // Of the counters 0 to 4 the bound keeps the last three. Dropping old lines does not renumber
    // the ones that stay.
    console->SetMaxLines(3);
    for (int i = 0; i < 5; ++i)
        console->AddLine(GString("line ") + GString(std::to_string(i).c_str()));
    EXPECT_EQ(Lines(), (Strings{"[0002] line 2", "[0003] line 3", "[0004] line 4"}));
    // Lowering the bound drops the oldest at once; a bound below one keeps one line.
    console->SetMaxLines(0);
    EXPECT_EQ(console->GetMaxLines(), 1);
    EXPECT_EQ(Lines(), (Strings{"[0004] line 4"}));
    // The count runs on past 0xffff while the kept lines stay few.
    console->SetMaxLines(2);
    // Five lines came before, so i equals each line's counter. The loop ends with 65536, written
    // [10000], and "last" gets 65537, so the prefix grows to five digits instead of wrapping.
    for (int i = 5; i < 65537; ++i)
        console->AddLine("");
    console->AddLine("last");
    EXPECT_EQ(Lines(), (Strings{"[10000] ", "[10001] last"}));
}

TEST_F(TConsoleTest, TheDefaultBoundHoldsLongTextsWhole)
{
    ASSERT_EQ(console->GetMaxLines(), TConsole::kDefaultMaxLines);
    const std::string body(60, 'w');
    // Ten lines too many push out the counters 0 to 9, so the first kept is 10, or 000a. The last
    // is 1009, or 03f1, which holds only for a default bound of 1000.
    for (int i = 0; i < TConsole::kDefaultMaxLines + 10; ++i)
        console->AddLine(body.c_str());
    const Strings lines = Lines();
    ASSERT_EQ(lines.size(), size_t(TConsole::kDefaultMaxLines));
    EXPECT_EQ(lines.front(), "[000a] " + body);
    EXPECT_EQ(lines.back(), "[03f1] " + body);
}

TEST_F(TConsoleTest, Screenshot)
{
    for (const char* text : {"started", "restored deformation base 640 x 480", "scanner: no device"})
        console->AddLine(text);
    console->SetBounds(40, 40, console->GetWidth(), console->GetHeight());
    console->Show();
    Pump();
    // UpdateWindow paints what is still invalid at once, so the pixels read below are not those of
    // an unpainted window.
    UpdateWindow(console->GetHandle());
    Pump();
    raster::OwnedSurface pixels = win32::ReadWindowPixels(console->GetHandle());
    console->Hide();
    // The window includes its frame, so it must be larger than the 533 by 254 client area.
    ASSERT_GT(pixels.width, 533);
    ASSERT_GT(pixels.height, 254);
    Save(pixels, "console");
    const std::string file = testenv::MakeScratchDir("console") + "console.png";
    EXPECT_TRUE(display::SavePng(pixels, file, display::PngAlpha::Opaque));
    std::printf("console: %s\n", file.c_str());
    // The memo's white client shows inside the window's frame.
    EXPECT_EQ(PixelAt(pixels, pixels.width / 2, pixels.height - 20), 0xFFFFFFu);
}

} // namespace
