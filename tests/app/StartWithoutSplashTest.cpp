// The start-up goes on without its splash window when the skins folder lacks the splash bitmap or
// holds one that cannot be read: the main window comes up, no message shows, and the program ends
// normally when its window closes.
#include "GuiTestSupport.h"
#include "IPCInfo.h"
#include "PeerProcess.h"
#include "SkinsFolder.h"
#include "TestEnv.h"
#include "WinMain.h"
#include "ipc.h"
#include "msgbox.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Runs the program's WinMain in a child process and checks from outside that it starts and closes
// cleanly. For each splash case the parent test builds a scratch program folder, launches the peer
// test with that folder and a unique name in its environment, waits for the IPCInfo record of that
// name to show a main window, and posts WM_CLOSE to it. The peer answers in text lines, "box ..."
// for a message box and "exit N" for WinMain's result, and the parent reads them up to the exit
// line.
constexpr const char* kRoleVar = "BROVISTA_SPLASHLESS_TEST_ROLE";
constexpr const char* kNameVar = "BROVISTA_SPLASHLESS_TEST_NAME";

// The program started in a process of its own; it reports each message box and its exit code.
TEST(StartWithoutSplashPeer, Run)
{
    const char* role = std::getenv(kRoleVar);
    // Without the role variable this is an ordinary test run; going on would start the whole
    // program here and end the test process at _exit.
    if (!role)
        GTEST_SKIP() << "a helper process of the other tests";
    win32::SetMessageBoxHandler(
        [](HWND, const char* text, const char*, UINT)
        {
            testenv::PeerReport(std::string("box ") + text);
            return IDOK;
        });
    const int code = WinMain(nullptr, GString(), GString(std::getenv(kNameVar)));
    testenv::PeerReport("exit " + std::to_string(code));
    // Leaves without static destructors or test output, and with status 0 whatever WinMain
    // returned: its result travels only in the "exit" line.
    _exit(0);
}

class StartWithoutSplashTest : public guitest::GuiFixture
{
};

TEST_F(StartWithoutSplashTest, AMissingOrUnreadableSplashBitmapDoesNotStopTheStart)
{
    const std::string skins = testenv::SkinsFolder();
    if (skins.empty() || !fs::exists(skins + "Main.skin") || !fs::exists(skins + "splash.bmp"))
        GTEST_SKIP() << "the generated skin set is not built";
    struct Case
    {
        const char* what;
        std::optional<std::string> splash; // the bytes of "splash.bmp", none for no file
    };
    std::string truncated;
    {
        std::ifstream in(skins + "splash.bmp", std::ios::binary);
        truncated.resize(80);
        in.read(truncated.data(), static_cast<std::streamsize>(truncated.size()));
        ASSERT_EQ(in.gcount(), 80);
    }
    const Case cases[] = {
        {"no splash bitmap", std::nullopt},
        {"not a bitmap", std::string("this is no picture\n")},
        {"a truncated bitmap", truncated},
        {"an empty file", std::string()},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string program = testenv::MakeScratchDir("splashlessprogram");
        const std::string data = testenv::MakeScratchDir("splashlessdata");
        for (const char* name : {"albums", "brushes", "fx", "gradients", "scripts"})
            fs::create_directories(program + "default/" + name);
        // The start refuses to go on without a brush library.
        fs::copy_file(BROVISTA_SHIPPED_BRUSHES, program + "default/brushes/brshs.dat");
        fs::create_directories(program + "skins/bv/classic");
        // The splash bitmap is not linked, because writing a case's bytes through a link could
        // change the generated skin set itself.
        for (const fs::directory_entry& entry : fs::directory_iterator(skins))
            if (entry.path().filename() != "splash.bmp")
                fs::create_symlink(entry.path(),
                                   program + "skins/bv/classic/" + entry.path().filename().string());
        // Only nullopt skips the write; the empty-file case holds an empty string, so it still
        // creates a splash.bmp of no bytes.
        if (c.splash)
        {
            ASSERT_TRUE(testenv::WriteFile(program + "skins/bv/classic/splash.bmp", *c.splash));
        }

        // The process id separates test runs at the same time, and the round number separates the
        // cases of one run, so no case finds another's record.
        const std::string name =
            "BrovistaTest splashless " + std::to_string(getpid()) + " " + std::to_string(round++);
        const char* ns = std::getenv("BROVISTA_IPC_NAMESPACE");
        if (!ns || !*ns)
            ns = std::getenv("XDG_RUNTIME_DIR");
        const std::map<std::string, std::string> env = {{"BROVISTA_RUNTIME_DIR", win32::ipc::RuntimeFolder()},
                                                        {"BROVISTA_IPC_NAMESPACE", ns ? ns : ""},
                                                        {"BROVISTA_PROGRAM_DIR", program},
                                                        {"XDG_DATA_HOME", data},
                                                        {kNameVar, name}};
        testenv::PeerProcess first("StartWithoutSplashPeer.Run", kRoleVar, "first", env,
                                   {"BROVISTA_SPLASHLESS_TEST_"});
        ASSERT_TRUE(first.Started());
        IPCInfo record{GString(name.c_str())};
        HWND window = nullptr;
        using Clock = std::chrono::steady_clock;
        const Clock::time_point started = Clock::now();
        // Polls every 10 ms for up to 20 seconds. The window is read only once the state is
        // kRunning, and a null one keeps the loop going, so a timeout leaves it null for the
        // assertion below.
        while (Clock::now() - started < std::chrono::seconds(20))
        {
            if (record.GetState() == IPCInfo::kRunning && (window = record.GetMainWindow()) != nullptr)
                break;
            usleep(10000);
        }
        ASSERT_NE(window, nullptr) << "the main window came up";
        EXPECT_TRUE(IsWindow(window));
        PostMessageA(window, WM_CLOSE, 0, 0);
        std::string line;
        // A "box" line is noted as a failure but reading goes on to the "exit" line; if no line
        // comes, the assertion leaves the test instead of looping.
        do
        {
            std::optional<std::string> next = first.ReadLine(15000);
            ASSERT_TRUE(next) << "the program ends when its window closes";
            line = *next;
            EXPECT_EQ(line.rfind("box ", 0), std::string::npos) << line;
        } while (line.rfind("exit ", 0) != 0);
        EXPECT_EQ(line, "exit 0");
    }
}

} // namespace
