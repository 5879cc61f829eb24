// The desktop wallpaper call: a handler in place gets the path and nothing else happens; without
// one the desktop's setting tool is started with the path as one argument of its own, so that no
// character of a file name can form a command.
#include "wallpaper.h"
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "sysmetrics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Wallpaper, AHandlerInPlaceGetsThePathInsteadOfTheDesktop)
{
    std::vector<std::string> seen;
    bool answer = true;
    const win32::WallpaperHandler previous = win32::SetWallpaperHandler(
        [&](const std::string& path)
        {
            seen.push_back(path);
            return answer;
        });
    EXPECT_TRUE(SetDesktopWallpaper("/tmp/a b.bmp"));
    answer = false;
    EXPECT_FALSE(SetDesktopWallpaper("/tmp/c.bmp"));
    EXPECT_FALSE(SetDesktopWallpaper(""));
    EXPECT_FALSE(SetDesktopWallpaper(nullptr));
    EXPECT_EQ(seen, (std::vector<std::string>{"/tmp/a b.bmp", "/tmp/c.bmp"}));
    // The handler restored is the one before (the real desktop when that was none).
    EXPECT_TRUE(bool(win32::SetWallpaperHandler(previous)));
}

TEST(Wallpaper, TheDesktopToolGetsTheNameAsOneArgumentNeverThroughAShell)
{
    // A stand-in for the desktop's tool on the search path, writing each argument on a line.
    const std::string dir = testenv::MakeScratchDir("wallpaper-tool");
    const std::string log = dir + "args.txt";
    const std::string marker = dir + "marker";
    {
        std::ofstream tool(dir + "gsettings");
        tool << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << "'; done\n";
    }
    std::filesystem::permissions(dir + "gsettings", std::filesystem::perms::owner_all);
    testenv::ScopedEnv path("PATH", (dir + ":" + std::getenv("PATH")).c_str());
    const std::string hostile = dir + "x'; touch " + marker + "; echo '$(touch " + marker + ").bmp";
    EXPECT_TRUE(SetDesktopWallpaper(hostile.c_str()));
    // The name reaches the tool as one file URI, its quotes, blanks and parentheses percent-encoded
    // (the scratch folder's own name needs no encoding).
    ASSERT_EQ(dir.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/"),
              std::string::npos);
    const std::string encoded =
        dir + "x%27%3B%20touch%20" + dir + "marker%3B%20echo%20%27%24%28touch%20" + dir + "marker%29.bmp";
    EXPECT_EQ(ReadFile(log), "set\norg.gnome.desktop.background\npicture-uri\nfile://" + encoded + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    // The system's own record follows too.
    char kept[512] = {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof kept, kept, 0));
    EXPECT_EQ(std::string(kept), hostile);

    // A tool that fails, or none at all, is a refusal.
    {
        std::ofstream tool(dir + "gsettings");
        tool << "#!/bin/sh\nexit 1\n";
    }
    EXPECT_FALSE(SetDesktopWallpaper("/tmp/x.bmp"));
    testenv::ScopedEnv nothing("PATH", (dir + "none").c_str());
    EXPECT_FALSE(SetDesktopWallpaper("/tmp/x.bmp"));
}

} // namespace
