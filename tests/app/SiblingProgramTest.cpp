// Starting the sibling program: its arguments one by one whatever they hold, the active picture
// as a temporary PNG that a real checker accepts, the start option with its tip, and the main
// window back when there is no program to start.
#include "SiblingProgram.h"

#include "FileCommands.h"

#include "Core.h"
#include "GcButton.h"
#include "GcIconPopupButton.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "ProgramFolders.h"
#include "ServiceLinks.h"
#include "TPicFrame.h"
#include "ToolBarCommands.h"
#include "shell.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The way back from QuoteArguments, so that the test compares argument lists and does not depend
// on which quoting style was chosen.
std::vector<std::string> Split(const GString& line)
{
    return win32::SplitCommandLine(line.GetData());
}

TEST(QuoteArguments, TheShellSplitsThemBackAsTheyWere)
{
    // Among the hard cases are an empty argument, which must not vanish, blanks and tabs inside
    // one argument, and backslashes before a quote or at the end, where a splitter could take them
    // for escapes.
    const std::vector<std::vector<std::string>> cases = {
        {"plain"},
        {"/tmp/holiday.png", "-clipartGallery", "calendar", "-showTip", "79"},
        {"/tmp/it's \"x\".png"},
        {"with blank", "", "tab\there"},
        {"ends with\\", "C:\\path\\\"q\\\\", "\\\\\"", "\"\"\""},
    };
    for (const std::vector<std::string>& arguments : cases)
    {
        std::vector<GString> list;
        for (const std::string& a : arguments)
            list.push_back(GString(a.c_str()));
        EXPECT_EQ(Split(QuoteArguments(list)), arguments) << QuoteArguments(list).GetData();
    }
}

// Builds a small installation under a scratch root: "program" is the program's folder, and a
// script standing in for the sibling program goes beside it. The script reports its arguments
// through m_log, which the tests read back with Recorded().
class SiblingProgramTest : public apptest::MainFormFilesFixture
{
  protected:
    void SetUp() override
    {
        MainFormFilesFixture::SetUp();
        m_root = testenv::MakeScratchDir("sibling");
        std::filesystem::create_directories(m_root + "program");
        m_programEnv.emplace("BROVISTA_PROGRAM_DIR", (m_root + "program").c_str());
        m_log = m_root + "arguments.txt";
    }
    void TearDown() override
    {
        // Put back in the reverse order of SetUp: the variable first, then the base fixture.
        m_programEnv.reset();
        MainFormFilesFixture::TearDown();
    }
    // The sibling program beside the program's folder: it writes its arguments one a line and
    // keeps a copy of the first.
    void InstallRecorder()
    {
        // One level above the folder BROVISTA_PROGRAM_DIR names, which is where the sibling is
        // looked for.
        const std::string script = m_root + "Vantor.exe";
        // The log is written as ".part" and then renamed, so a waiting test cannot read half of
        // it. The copy is made first and is therefore complete once the log exists. Without
        // arguments cp fails quietly and the log is still created, empty.
        ASSERT_TRUE(testenv::WriteFile(
            script, "#!/bin/sh\ncp -- \"$1\" '" + m_root +
                        "kept.png' 2>/dev/null\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; "
                        "done > '" +
                        m_log + ".part'\nmv '" + m_log + ".part' '" + m_log + "'\n"));
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    }
    // Waits up to 500 times 10 ms, about five seconds, for the log. An empty result means either
    // no arguments or no start, so a test expecting none must also check that m_log exists.
    std::vector<std::string> Recorded()
    {
        for (int i = 0; i < 500 && !std::filesystem::exists(m_log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        const std::string text = testenv::ReadFile(m_log);
        size_t start = 0;
        // Each argument ends with a newline, so an empty one still gives a line. An argument that
        // itself holds a newline would come back as two.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    // The name is merely set and no file of that name is written, so what the sibling receives
    // must come from the pixels in memory. EXPECT is used because ASSERT does not compile in a
    // function that returns a value.
    BV::Picture* OpenNamed(const std::string& name)
    {
        auto* picture = new BV::Picture(GPoint(48, 32));
        picture->GetLayer(0)->GetPixels()->Fill(GColor(200, 40, 10, 255));
        picture->SetFileName(GFileName((m_root + name).c_str()));
        EXPECT_NE(m_form->Files().OpenPictureWindow(picture), nullptr);
        Pump();
        EXPECT_EQ(m_form->GetActivePicture(), picture);
        return picture;
    }

    std::string m_root;
    std::string m_log;
    // Optional, because the value depends on m_root, which is known only in SetUp, and because it
    // must be put back before the base fixture's TearDown.
    std::optional<testenv::ScopedEnv> m_programEnv;
};

TEST_F(SiblingProgramTest, ThePictureGoesAsATemporaryPngWithTheOption)
{
    InstallRecorder();
    // Held by pointer so that the test can end it early and see the temporary file go with it.
    auto core = std::make_unique<Core>();
    BV::Picture* picture = OpenNamed("holiday.jpg");
    ASSERT_TRUE(StartMasterApp(*m_form, "-clipartGallery calendar"));
    const std::vector<std::string> arguments = Recorded();
    // The file, the option split at its blank into two arguments, then "-showTip" and its number:
    // 1 + 2 + 2 = 5.
    ASSERT_EQ(arguments.size(), 5u);
    const std::filesystem::path temp(arguments[0]);
    EXPECT_EQ(temp.filename(), "holiday.png");
    // parent_path() drops the closing slash that GetTempDir() has, so it is added again.
    EXPECT_EQ(temp.parent_path().string() + "/", std::string(GetTempDir().GetData()));
    EXPECT_EQ(std::vector<std::string>(arguments.begin() + 1, arguments.end()),
              (std::vector<std::string>{"-clipartGallery", "calendar", "-showTip", "79"}));
    int status = -1;
    // Checks the copy the script took at its start, which proves that the PNG was complete before
    // the sibling was started.
    const std::string check = testenv::RunCommand("pngcheck '" + m_root + "kept.png' 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
    // The picture keeps its own name; the copy goes when the program ends.
    EXPECT_EQ(std::string(picture->GetFileName().GetData()), m_root + "holiday.jpg");
    EXPECT_TRUE(std::filesystem::exists(arguments[0]));
    core.reset();
    EXPECT_FALSE(std::filesystem::exists(arguments[0]));
}

TEST_F(SiblingProgramTest, ANameHoldingQuotesArrivesWhole)
{
    InstallRecorder();
    OpenNamed("it's \"our\" trip.jpg");
    ASSERT_TRUE(StartMasterApp(*m_form, GString()));
    const std::vector<std::string> arguments = Recorded();
    // No option: the file alone, without a tip.
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(std::filesystem::path(arguments[0]).filename(), "it's \"our\" trip.png");
    // The test makes no Core whose end would remove the file, so it deletes the file itself.
    std::filesystem::remove(arguments[0]);
}

TEST_F(SiblingProgramTest, WithoutAPictureTheButtonStartsTheProgramWithNoArgumentsAtAll)
{
    InstallRecorder();
    ASSERT_EQ(m_form->GetActivePicture(), nullptr);
    GcButton* button = m_form->ToolBars().ProjectsButton;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsEnabled());
    // A press and release on the button itself, left of its arrow.
    TShiftState left;
    left << ssLeft;
    const GPoint middle(button->GetWidth() / 3, button->GetHeight() / 2);
    // An unlaid-out button with a width below 3 would give x = 0, and the click would prove
    // nothing.
    ASSERT_GT(middle.x, 0) << "the button has no size";
    button->MouseDown(left, middle);
    button->MouseUp(TShiftState(), middle);
    EXPECT_TRUE(Recorded().empty());
    // Tells a start without arguments from no start at all, since Recorded() is empty for both.
    EXPECT_TRUE(std::filesystem::exists(m_log)) << "the program was not started";
}

TEST_F(SiblingProgramTest, WithoutTheProgramTheWindowComesBack)
{
    OpenNamed("holiday.jpg");
    // Makes sure the window is not minimized beforehand, so that the last check speaks of
    // StartMasterApp alone. No recorder is installed, so there is nothing to start.
    m_form->Restore();
    EXPECT_FALSE(StartMasterApp(*m_form, "-clipartGallery card"));
    EXPECT_FALSE(m_form->IsMinimized());
}

} // namespace

namespace
{

class ServiceLinksTest : public SiblingProgramTest
{
  protected:
    // The desktop's opener replaced by a script that writes what it gets, one a line.
    void RecordOpener()
    {
        const std::string script = m_root + "opener.sh";
        // Appends, because several commands write to the same log within one test.
        ASSERT_TRUE(testenv::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + m_log + "'\n"));
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        m_opener.emplace("BROVISTA_OPENER", script.c_str());
    }
    // What the opener got once count lines arrived (or after a while).
    std::string Opened(size_t lines)
    {
        std::string text;
        // Gives up after 300 rounds of 10 ms, about three seconds, and returns what has arrived;
        // the caller's comparison then fails. With lines = 0 it returns an empty text at once,
        // without reading the log.
        for (int i = 0; i < 300 && size_t(std::count(text.begin(), text.end(), '\n')) < lines; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            text = testenv::ReadFile(m_log);
        }
        return text;
    }
    std::optional<testenv::ScopedEnv> m_opener;
};

TEST_F(ServiceLinksTest, EachCommandOpensItsKeyOrTheMakersPage)
{
    RecordOpener();
    // One web address, one program path and one file: address; just the first may reach the
    // opener.
    ASSERT_TRUE(testenv::WriteFile(m_root + "program/Install.cfg",
                                   "[Web]\nOnlinePrintServiceLink=https://prints.example/\n"
                                   "CommunityLink=/usr/bin/xterm\nAlbumWebpage=file:///etc/passwd\n"));
    struct Case
    {
        void (*command)(TMainForm&, TObject*);
        std::string opened; // empty: nothing
    };
    const std::string maker = GetVendorUrl().GetData();
    const Case cases[] = {
        {WIKMIClick, "https://prints.example/"},
        {REBMIClick, maker + "/services/website"},
        {TILMIClick, maker + "/services/weblog"},
        {JUVMIClick, maker + "/services/media"},
        {DEZMIClick, maker + "/services/desktop"},
        {ServicesButtonClick, maker + "/services"},
        {NorvaneInfoMIClick, maker + "/workshops"},
        // What the file names is no web address: nothing is opened.
        {NVCMIClick, ""},
        {LUBMIClick, ""},
    };
    // Grows with each command and is compared with the whole log, so an address opened twice or
    // out of turn shows up as well.
    std::string expected;
    for (const Case& c : cases)
    {
        c.command(*m_form, nullptr);
        if (!c.opened.empty())
            expected += c.opened + "\n";
        // One at a time, so that the order is the commands'.
        EXPECT_EQ(Opened(size_t(std::count(expected.begin(), expected.end(), '\n'))), expected);
    }
    // For the last two commands Opened() returns at once, as the seven expected lines are already
    // there. The pause gives an opener started by mistake time to write its line.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(testenv::ReadFile(m_log), expected);
}

TEST_F(ServiceLinksTest, TheVideoGoesToThePlayerWhole)
{
    const std::string video = m_root + "it's \"intro\" video.avi";
    ASSERT_TRUE(testenv::WriteFile(m_root + "program/Install.cfg", "[Web]\nTutorialVideo_1=" + video + "\n"));
    // Without the player nothing starts.
    TutorialVideoMIClick(*m_form, nullptr);
    // The player is installed only after the first click, in a folder beside the program's.
    std::filesystem::create_directories(m_root + "Camtasia");
    const std::string player = m_root + "Camtasia/CamPlay.exe";
    ASSERT_TRUE(testenv::WriteFile(player, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                               m_log + ".part'\nmv '" + m_log + ".part' '" + m_log + "'\n"));
    ASSERT_EQ(chmod(player.c_str(), 0755), 0);
    // Time for anything the first click might have started to leave a log; it must still be
    // missing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(m_log));
    TutorialVideoMIClick(*m_form, nullptr);
    // The switches come first and the path last, as one argument in spite of its blanks and
    // quotes.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"/M", "/S", "/T", video}));
}

} // namespace
