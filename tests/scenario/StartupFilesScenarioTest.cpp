// The files the program reads at start-up, each in turn replaced by a named pipe, by a link to
// /dev/zero, or (a skin) by a document nested 200,000 levels deep. A start-up that cannot do
// without the file says so in one message that names it and ends with a failure code; where the
// file is only a nicety (the splash, the skin colours, the painting preset) the program starts as
// usual and says why on its error output. Nothing waits for ever or reads without end.
// Each case runs the real program under X (one box, or the main window; a screenshot is kept) and,
// where it ends, once more on the headless display, whose box goes to the error output, for the
// message's text.
// The program's headers come before X11's, whose macros would clash with them.
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace
{

enum class Put
{
    Pipe,
    Zero,
    Deep
};

enum class Where
{
    Program,  // below the program folder
    UserData, // the user data folder of the product, "Norvane/Tavelle/5.1/"
    Registry  // the registry's folder
};

struct StartFile
{
    const char* name; // in the test's name
    Where where;
    const char* file;  // relative to its folder
    bool needed;       // the start-up ends without it
    const char* label; // the words before the file's name in the message of a failed start
};

const StartFile kFiles[] = {
    {"VersionCfg", Where::Program, "Version.cfg", true, "the settings file"},
    {"InstallCfg", Where::Program, "Install.cfg", true, "the settings file"},
    {"UserIni", Where::UserData, "Brovista.ini", true, "the settings file"},
    {"ImportExportIni", Where::UserData, "ImportExport.ini", true, "the settings file"},
    {"MachineHive", Where::Registry, "HKEY_LOCAL_MACHINE.ini", true, "the registry file"},
    {"UserHive", Where::Registry, "HKEY_CURRENT_USER.ini", true, "the registry file"},
    {"MainSkin", Where::Program, "skins/bv/classic/Main.skin", true, "The skin file"},
    {"IconsSkin", Where::Program, "skins/bv/classic/Icons.skin", true, "The skin file"},
    {"TrackBarThumb", Where::Program, "skins/bv/classic/TrackBarThumb.bmp", true, "the bitmap file"},
    {"GeneralSkin", Where::Program, "skins/bv/classic/General.skin", false, "the skin file"},
    {"Splash", Where::Program, "skins/bv/classic/splash.bmp", false, "the bitmap file"},
    {"PaintingPreset", Where::UserData, "fx/art_presets/Standard", false, ""},
};

struct Case
{
    const StartFile* file;
    Put put;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    const char* put[] = {"Pipe", "DevZero", "DeepNesting"};
    return std::string(info.param.file->name) + put[static_cast<int>(info.param.put)];
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const StartFile& file : kFiles)
    {
        cases.push_back({&file, Put::Pipe});
        cases.push_back({&file, Put::Zero});
        if (std::string(file.file).ends_with(".skin"))
            cases.push_back({&file, Put::Deep});
    }
    return cases;
}

// How the message says what the file is.
const char* Said(Put put)
{
    switch (put)
    {
    case Put::Pipe:
        return "is a named pipe, not a regular file";
    case Put::Zero:
        return "is a character device, not a regular file";
    case Put::Deep:
        return "nests its elements more than 256 levels deep";
    }
    return "";
}

// The size of the splash window: its bitmap's, read from the built program's skins.
std::pair<int, int> SplashSize()
{
    const std::string bmp =
        testenv::ReadFile(std::string(BROVISTA_PROGRAM_DIR) + "/skins/bv/classic/splash.bmp");
    if (bmp.size() < 26)
        return {0, 0};
    const auto at = [&](size_t i)
    {
        return int(uint8_t(bmp[i]) | uint8_t(bmp[i + 1]) << 8 | uint8_t(bmp[i + 2]) << 16 |
                   uint8_t(bmp[i + 3]) << 24);
    };
    return {at(18), std::abs(at(22))};
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The program on the headless display, in the home and with the program folder given: its exit
// code (-1 when it did not end within 20 s) and what it wrote to its error output.
int RunHeadless(const std::string& home, const std::string& program, std::string& said)
{
    const std::string output = home + "headless.txt";
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(home.c_str()) != 0)
            _exit(126);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + ".local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "run").c_str(), 1);
        setenv("BROVISTA_DISPLAY", "headless", 1);
        setenv("BROVISTA_PROGRAM_DIR", program.c_str(), 1);
        unsetenv("DISPLAY");
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 2) < 0)
            _exit(125);
        execl("/usr/bin/timeout", "timeout", "-s", "KILL", "20", BROVISTA_PROGRAM,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    said = testenv::ReadFile(output);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 124 || WEXITSTATUS(status) == 137)
        return -1;
    return WEXITSTATUS(status);
}

class StartupFiles : public ::testing::TestWithParam<Case>
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("startfiles"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        const std::string home = m_scenario->Home();
        // The program folder as links to the built one, so that one file can be put in its place.
        m_program = home + "program/";
        ASSERT_EQ(
            system(("cp -rs '" + std::string(BROVISTA_PROGRAM_DIR) + "/.' '" + m_program + "'").c_str()), 0);
        m_userData = home + ".local/share/Norvane/Tavelle/5.1/";
        m_registry = home + ".config/brovista/registry/";

        const Case c = GetParam();
        const std::string folder = c.file->where == Where::Program    ? m_program
                                   : c.file->where == Where::UserData ? m_userData
                                                                      : m_registry;
        m_path = folder + c.file->file;
        ASSERT_EQ(system(("mkdir -p \"$(dirname '" + m_path + "')\"").c_str()), 0);
        unlink(m_path.c_str());
        switch (c.put)
        {
        case Put::Pipe:
            ASSERT_EQ(mkfifo(m_path.c_str(), 0600), 0);
            break;
        case Put::Zero:
            ASSERT_EQ(symlink("/dev/zero", m_path.c_str()), 0);
            break;
        case Put::Deep:
        {
            std::string deep;
            for (int i = 0; i < 200000; ++i)
                deep += "<General>";
            ASSERT_TRUE(testenv::WriteFile(m_path, deep));
            break;
        }
        }
    }

    scenario::Scenario& S() { return *m_scenario; }

    std::unique_ptr<scenario::Scenario> m_scenario;
    std::string m_program;
    std::string m_userData;
    std::string m_registry;
    std::string m_path;
};

TEST_P(StartupFiles, SaysOnceWhatIsWrongWithTheFileAndEndsOrStartsAsUsual)
{
    const Case c = GetParam();
    const std::string named = "\"" + m_path + "\" " + Said(c.put);
    const std::string errors = S().Home() + "errors.txt";
    S().SetErrorOutput(errors);
    setenv("BROVISTA_PROGRAM_DIR", m_program.c_str(), 1);
    const pid_t pid = S().Start({});
    unsetenv("BROVISTA_PROGRAM_DIR");
    ASSERT_GT(pid, 0);

    // A box (or the main window) comes up soon; nothing waits on the file.
    // The windows but the splash, which comes and goes while the program starts.
    const std::pair<int, int> splash = SplashSize();
    const auto shown = [&]
    {
        std::vector<scenario::TopWindow> windows = S().TopWindows(100, 50);
        std::erase_if(windows, [&](const scenario::TopWindow& w)
                      { return w.width == splash.first && w.height == splash.second; });
        return windows;
    };
    std::vector<scenario::TopWindow> windows;
    scenario::WaitFor(
        [&]
        {
            windows = shown();
            const bool main =
                !windows.empty() && windows.front().width >= 600 && windows.front().height >= 400;
            return (!windows.empty() && (main || c.file->needed)) || !S().Running(pid);
        },
        20000);
    ASSERT_FALSE(windows.empty()) << "no window at all; the error output says: " << testenv::ReadFile(errors);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    windows = shown();
    EXPECT_TRUE(S().Keep(S().Screen(), "startfile-" + CaseName(::testing::TestParamInfo<Case>(c, 0))));

    if (!c.file->needed)
    {
        // The program runs with its main window, and the error output names the file.
        ASSERT_FALSE(windows.empty());
        EXPECT_GE(windows.front().width, 600);
        EXPECT_GE(windows.front().height, 400);
        EXPECT_TRUE(S().Running(pid));
        const std::string said = testenv::ReadFile(errors);
        EXPECT_EQ(Count(said, named), 1) << said;
        EXPECT_NE(said.find(c.file->label), std::string::npos) << said;
        return;
    }

    ASSERT_EQ(windows.size(), 1u) << "one message, and nothing else";
    EXPECT_LT(windows.front().height, 300) << "a message, not a main window";
    S().Key(XK_Return);
    const int code = S().WaitExit(pid, 5000);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "the program did not end after its message";

    // The same start on the headless display: the message's words, once.
    std::string said;
    EXPECT_EQ(RunHeadless(S().Home(), m_program, said), 1) << said;
    EXPECT_EQ(Count(said, "Brovista cannot start"), 1) << said;
    EXPECT_EQ(Count(said, named), 1) << said;
    EXPECT_NE(said.find(std::string(c.file->label) + " " + named), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(EachFileReadAtStart, StartupFiles, ::testing::ValuesIn(AllCases()), CaseName);

// The user's settings file grown large: one of 16 MiB is read once, not once a value, and the main
// window comes up promptly; one larger than settings files may be is named and the start ends.
TEST(LargeUserIni, SixteenMiBStartsPromptlyAndSixtyFourMiBIsNamed)
{
    scenario::Scenario s(testenv::MakeScratchDir("largeini"));
    if (!s.Ready())
    {
        if (std::getenv("CI"))
            FAIL() << "Xvfb is needed for the scenario tests";
        GTEST_SKIP() << "no Xvfb";
    }
    const std::string folder = s.Home() + ".local/share/Norvane/Tavelle/5.1/";
    ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
    const auto write = [&](size_t bytes)
    {
        std::string text = "[Statistics]\nStartCount=3\n[History]\n";
        for (int i = 0; text.size() < bytes; ++i)
            text += "Entry" + std::to_string(i) + "=/home/someone/Pictures/holiday/picture-" +
                    std::to_string(i) + ".jpg\n";
        return testenv::WriteFile(folder + "Brovista.ini", text);
    };
    ASSERT_TRUE(write(16u << 20));
    const scenario::Clock::time_point start = scenario::Clock::now();
    const pid_t pid = s.Start({});
    ASSERT_GT(pid, 0);
    bool shown = scenario::WaitFor(
        [&]
        {
            const auto windows = s.TopWindows(600, 400);
            return !windows.empty() || !s.Running(pid);
        },
        30000);
    shown = shown && !s.TopWindows(600, 400).empty();
    const long ms = scenario::MillisecondsSince(start);
    RecordProperty("StartWithSixteenMiBIniMs", std::to_string(ms));
    ASSERT_TRUE(shown) << "no main window";
    EXPECT_LT(ms, 10000) << "the main window took " << ms << " ms";
    EXPECT_TRUE(s.Keep(s.Screen(), "startfile-large-ini"));
    s.Kill(pid);
    // The start was counted in the file, the rest of it kept.
    const std::string after = testenv::ReadFile(folder + "Brovista.ini");
    EXPECT_NE(after.find("StartCount=4"), std::string::npos);
    EXPECT_GE(after.size(), size_t(16u << 20));

    ASSERT_TRUE(write(64u << 20));
    std::string said;
    EXPECT_EQ(RunHeadless(s.Home(), BROVISTA_PROGRAM_DIR, said), 1) << said;
    EXPECT_EQ(Count(said, "Brovista cannot start"), 1) << said;
    EXPECT_NE(said.find("the settings file \"" + folder + "Brovista.ini\" is larger than 32 MiB."),
              std::string::npos)
        << said;
}

} // namespace
