#include "profile.h"
#include "TestEnv.h"
#include "error.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{

class ProfileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        unsetenv("BROVISTA_WINDOWS_DIR");
        dir = testenv::MakeScratchDir("profile");
        file = dir + "test.ini";
    }
    void TearDown() override { unsetenv("BROVISTA_WINDOWS_DIR"); }

    std::string Read(const char* section, const char* key, const char* def = "", DWORD size = 256)
    {
        std::vector<char> buf(size + 1, '#');
        DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file.c_str());
        lastCount = n;
        return std::string(buf.data(), n);
    }

    std::string dir;
    std::string file;
    DWORD lastCount = 0;
};

const char* const kSample = "; settings of the test\n"
                            "[General]\n"
                            "Name = Brovista  \n"
                            "Path=\"/x y/z\"  \n"
                            "Single='abc'\n"
                            "Mixed=\"abc'\n"
                            "Lone=\"\n"
                            "Empty=\n"
                            "  Indented = value with = sign\n"
                            "; Commented=1\n"
                            "no equals sign here\n"
                            "\n"
                            "[ Spaced ]\n"
                            "Key=other\n";

TEST_F(ProfileTest, ReadsValuesByCaseInsensitiveNamesWithTrimmingAndQuotes)
{
    ASSERT_TRUE(testenv::WriteFile(file, kSample));
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"General", "Name", "Brovista"},
        {"GENERAL", "name", "Brovista"},
        {"general", "PATH", "/x y/z"},
        {"General", "Single", "abc"},
        {"General", "Mixed", "\"abc'"},
        {"General", "Lone", "\""},
        {"General", "Empty", ""},
        {"General", "Indented", "value with = sign"},
        {"General", "  Name  ", "Brovista"},
        {"Spaced", "key", "other"},
        {"General", "Commented", "<default>"},
        {"General", "no equals sign here", "<default>"},
        {"General", "Key", "<default>"},
        {"Spaced", "Name", "<default>"},
        {"Missing", "Name", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, DefaultsAndTruncation)
{
    ASSERT_TRUE(testenv::WriteFile(file, kSample));
    EXPECT_EQ(Read("General", "Nope", "dflt \t "), "dflt");
    EXPECT_EQ(Read("General", "Nope", nullptr), "");
    EXPECT_EQ(Read("General", "Nope", "dflt", 3), "df");
    EXPECT_EQ(lastCount, 2u);

    // A value is cut to size - 1 characters and the count says how many were kept.
    struct Case
    {
        DWORD size;
        const char* expected;
    };
    for (Case c : {Case{1, ""}, Case{2, "B"}, Case{4, "Bro"}, Case{8, "Brovist"}, Case{9, "Brovista"},
                   Case{50, "Brovista"}})
    {
        std::vector<char> buf(c.size + 4, '#');
        DWORD n = GetPrivateProfileStringA("General", "Name", "", buf.data(), c.size, file.c_str());
        EXPECT_EQ(std::string(buf.data(), n), c.expected) << c.size;
        EXPECT_EQ(buf[n], '\0') << c.size;
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer at size " << c.size;
    }
}

TEST_F(ProfileTest, MissingFileReadsDefaults)
{
    EXPECT_EQ(Read("General", "Name", "none"), "none");
    EXPECT_EQ(GetPrivateProfileIntA("General", "Name", -3, file.c_str()), static_cast<UINT>(-3));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ProfileTest, KeyListsInFileOrderAndTheirTruncation)
{
    ASSERT_TRUE(testenv::WriteFile(
        file, "[Other]\nX=1\n[List]\nAlpha=1\n; Comment=2\nBe=2\nalpha=dup\nGamma=3\n[Last]\nY=2\n"));
    const std::string full("Alpha\0Be\0Gamma\0\0", 16);
    struct Case
    {
        DWORD size;
        std::string bytes; // the whole buffer as written
        DWORD result;
    };
    const Case cases[] = {
        {40, full, 15},
        {16, full, 15},
        {15, std::string("Alpha\0Be\0Gamm\0\0", 15), 13},
        {9, std::string("Alpha\0B\0\0", 9), 7},
        {8, std::string("Alpha\0\0\0", 8), 6},
        {3, std::string("A\0\0", 3), 1},
        {2, std::string("\0\0", 2), 0},
    };
    for (const Case& c : cases)
    {
        std::vector<char> buf(c.size + 4, '#');
        DWORD n = GetPrivateProfileStringA("list", nullptr, "ignored", buf.data(), c.size, file.c_str());
        EXPECT_EQ(n, c.result) << c.size;
        size_t shown = std::min<size_t>(c.size, c.bytes.size());
        EXPECT_EQ(std::string(buf.data(), shown), c.bytes) << c.size;
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer at size " << c.size;
    }

    std::vector<char> buf(64, '#');
    EXPECT_EQ(GetPrivateProfileStringA("Missing", nullptr, "dflt", buf.data(), 64, file.c_str()), 0u);
    EXPECT_EQ(std::string(buf.data(), 2), std::string("\0\0", 2));
}

TEST_F(ProfileTest, SectionNamesInFileOrder)
{
    ASSERT_TRUE(testenv::WriteFile(file, "stray=1\n[One]\n[ two ]\na=1\n[ONE]\nb=2\n[Three]\n"));
    std::vector<char> buf(64, '#');
    DWORD n = GetPrivateProfileSectionNamesA(buf.data(), 64, file.c_str());
    EXPECT_EQ(std::string(buf.data(), n + 1), std::string("One\0two\0Three\0\0", 15));
    n = GetPrivateProfileSectionNamesA(buf.data(), 7, file.c_str());
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(buf.data(), 7), std::string("One\0t\0\0", 7));
}

TEST_F(ProfileTest, ReadsIntegers)
{
    ASSERT_TRUE(testenv::WriteFile(file, "[N]\nA=42\nB=  -7\nC=12abc\nD=abc\nE=\"5\"\nF=+8\nG=0x10\n"));
    struct Case
    {
        const char* key;
        int expected;
    };
    for (Case c : {Case{"A", 42}, Case{"B", -7}, Case{"C", 12}, Case{"D", 0}, Case{"E", 5}, Case{"F", 8},
                   Case{"G", 0}, Case{"Missing", 99}})
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("n", c.key, 99, file.c_str())), c.expected) << c.key;
}

TEST_F(ProfileTest, WritesKeepTheUsersLinesAndOrder)
{
    ASSERT_TRUE(testenv::WriteFile(file, "; my settings\n"
                                         "[General]\n"
                                         "Name=Old\n"
                                         "; keep me\n"
                                         "Size=3\n"
                                         "\n"
                                         "[View]\n"
                                         "Zoom=1\n"));
    ASSERT_TRUE(WritePrivateProfileStringA("GENERAL", "name", "New", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("general", "Added", "x y", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("view", "Grid", "1", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Fresh", "First", "  padded  ", file.c_str()));
    EXPECT_EQ(testenv::ReadFile(file), "; my settings\n"
                                       "[General]\n"
                                       "Name=New\n"
                                       "; keep me\n"
                                       "Size=3\n"
                                       "Added=x y\n"
                                       "\n"
                                       "[View]\n"
                                       "Zoom=1\n"
                                       "Grid=1\n"
                                       "[Fresh]\n"
                                       "First=  padded  \n");
    EXPECT_EQ(Read("fresh", "first"), "padded");
}

TEST_F(ProfileTest, KeepsCrLfLineEnds)
{
    ASSERT_TRUE(testenv::WriteFile(file, "[A]\r\nx=1\r\n"));
    ASSERT_TRUE(WritePrivateProfileStringA("A", "y", "2", file.c_str()));
    EXPECT_EQ(testenv::ReadFile(file), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(Read("A", "x"), "1");
}

TEST_F(ProfileTest, CreatesFileAndSectionOnFirstWriteInTheWindowsFolder)
{
    std::string windows = dir + "deep/windows";
    setenv("BROVISTA_WINDOWS_DIR", windows.c_str(), 1);
    ASSERT_TRUE(WritePrivateProfileStringA("Install", "UserContentPath", "/data/x", "Install.cfg"));
    EXPECT_EQ(testenv::ReadFile(windows + "/Install.cfg"), "[Install]\nUserContentPath=/data/x\n");
    char buf[64];
    DWORD n = GetPrivateProfileStringA("install", "usercontentpath", "", buf, sizeof buf, "Install.cfg");
    EXPECT_EQ(std::string(buf, n), "/data/x");
}

TEST_F(ProfileTest, WindowsFolderDefaultsBelowXdgConfig)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(xdg, nullptr);
    std::string expected = std::string(xdg) + "/brovista/windows/Default.ini";
    std::filesystem::remove(expected);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "V", "Default.ini"));
    EXPECT_EQ(testenv::ReadFile(expected), "[S]\nK=V\n");
}

TEST_F(ProfileTest, ExplicitFolderIsNotCreated)
{
    std::string missing = dir + "nowhere/x.ini";
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "V", missing.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(std::filesystem::exists(dir + "nowhere"));
}

TEST_F(ProfileTest, DeletesKeysAndSections)
{
    ASSERT_TRUE(testenv::WriteFile(file, "[A]\nx=1\ny=2\n; note\n[B]\nz=3\n[C]\nw=4\n"));
    ASSERT_TRUE(WritePrivateProfileStringA("a", "X", nullptr, file.c_str()));
    EXPECT_EQ(testenv::ReadFile(file), "[A]\ny=2\n; note\n[B]\nz=3\n[C]\nw=4\n");
    ASSERT_TRUE(WritePrivateProfileStringA("b", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(testenv::ReadFile(file), "[A]\ny=2\n; note\n[C]\nw=4\n");
    EXPECT_EQ(Read("B", "z", "gone"), "gone");
    // Deleting what is not there succeeds and neither creates nor touches a file.
    std::string other = dir + "other.ini";
    EXPECT_TRUE(WritePrivateProfileStringA("A", "x", nullptr, other.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, other.c_str()));
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(ProfileTest, RefusesNamesAndValuesThatWouldInjectLines)
{
    const std::string original = "[S]\nk=1\n";
    ASSERT_TRUE(testenv::WriteFile(file, original));
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"S", "k", "1\n[Evil]\nx=1"},
        {"S", "k", "1\r"},
        {"S", "k\nx", "1"},
        {"S", "a=b", "1"},
        {"S", "[Evil]", "1"},
        {"S", ";c", "1"},
        {"S", "  ;c", "1"},
        {"S", "", "1"},
        {"S", "   ", "1"},
        {"S]x", "k", "1"},
        {"S\n[T]", "k", "1"},
        {"S\r", nullptr, nullptr},
        {"S", "k\r", nullptr},
        {nullptr, "k", "1"},
    };
    for (const Case& c : cases)
    {
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, file.c_str()))
            << (c.section ? c.section : "(null)") << "/" << (c.key ? c.key : "(null)");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(testenv::ReadFile(file), original);
}

TEST_F(ProfileTest, WritesReplaceTheFileAtomically)
{
    ASSERT_TRUE(testenv::WriteFile(file, "[S]\nk=1\n"));
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "2", file.c_str()));
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "the file was rewritten in place";
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
    {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "a temporary file was left behind";

    // Through a symbolic link the target is replaced and the link stays a link.
    std::string link = dir + "link.ini";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "3", link.c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testenv::ReadFile(file), "[S]\nk=3\n");
}

TEST_F(ProfileTest, ConcurrentWritersLoseNoUpdate)
{
    constexpr int kThreads = 8, kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [this, t]
            {
                for (int k = 0; k < kKeys; ++k)
                {
                    std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
                    WritePrivateProfileStringA("S", key.c_str(), std::to_string(t * 1000 + k).c_str(),
                                               file.c_str());
                }
            });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k)
        {
            std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
            EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("S", key.c_str(), -1, file.c_str())),
                      t * 1000 + k)
                << key;
        }
}

TEST_F(ProfileTest, BadBuffersAreRefused)
{
    ASSERT_TRUE(testenv::WriteFile(file, kSample));
    EXPECT_EQ(GetPrivateProfileStringA("General", "Name", "", nullptr, 10, file.c_str()), 0u);
    char c = '#';
    EXPECT_EQ(GetPrivateProfileStringA("General", "Name", "", &c, 0, file.c_str()), 0u);
    EXPECT_EQ(c, '#');
    EXPECT_EQ(GetPrivateProfileStringA("General", nullptr, "", &c, 1, file.c_str()), 0u);
    EXPECT_EQ(c, '\0');
}

} // namespace
