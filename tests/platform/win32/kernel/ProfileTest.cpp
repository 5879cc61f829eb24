/*
 * Checks reading and writing of INI settings files: name matching, trimming, truncation, edits
 * that keep the user's lines, atomic replacement, caching, batches, and files that aren't regular
 * ones. The fixture gives a test its own folder and file path; a test usually writes raw text,
 * goes through the profile calls, and compares returned bytes or the file as it stands on disk. As
 * contents are cached, some tests change the file directly or count its opens as the kernel
 * reports them. The environment variable for the Windows folder is shared by the whole process, so
 * the fixture clears it before and after each test.
 */
#include "profile.h"
#include "BoundedChild.h"
#include "TestEnv.h"
#include "error.h"
#include "profiledoc.h"
#include "settingsfiles.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

class ProfileTest : public ::testing::Test
{
  protected:
    // The path in file is only a name at this point. Tests that need the file write it themselves,
    // and MissingFileReadsDefaults relies on its absence.
    void SetUp() override
    {
        unsetenv("BROVISTA_WINDOWS_DIR");
        dir = testenv::MakeScratchDir("profile");
        file = dir + "test.ini";
    }
    void TearDown() override { unsetenv("BROVISTA_WINDOWS_DIR"); }

    // Reads through the fixture's file and keeps the returned count in lastCount for tests that
    // check it. The string is built from that count and not from the terminator, so a count that
    // is too long or too short shows up in the comparison.
    std::string Read(const char* section, const char* key, const char* def = "", DWORD size = 256)
    {
        // The spare byte and the '#' filling make bytes the call didn't write visible in the
        // result.
        std::vector<char> buf(size + 1, '#');
        DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file.c_str());
        lastCount = n;
        return std::string(buf.data(), n);
    }

    std::string dir;
    std::string file;
    DWORD lastCount = 0;
};

// Covers blanks after a value, blanks kept inside quotes, quotes that don't match, a single quote
// mark, an empty value, an indented key, a second equals sign, a comment, a line without an equals
// sign, and a section name padded with blanks.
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
    // Quotes are stripped only as a matching pair, so Mixed and Lone keep theirs. A value runs
    // from the first equals sign to the end of the line, and blanks around the requested key are
    // ignored. Comments and lines without an equals sign give no key, and a key is not found
    // through another section.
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
    // The default loses its trailing blanks and tabs as well, and a null default counts as empty.
    EXPECT_EQ(Read("General", "Nope", "dflt \t "), "dflt");
    EXPECT_EQ(Read("General", "Nope", nullptr), "");
    // Size 3 leaves room for two characters and the terminator; the cut applies to the default
    // just as it does to a value.
    EXPECT_EQ(Read("General", "Nope", "dflt", 3), "df");
    EXPECT_EQ(lastCount, 2u);

    // A value is cut to size - 1 characters and the count says how many were kept.
    struct Case
    {
        DWORD size;
        const char* expected;
    };
    // The value has 8 characters, so size 8 keeps 7 of them and size 9 is the first that fits it
    // whole. Size 1 has room for the terminator alone.
    for (Case c : {Case{1, ""}, Case{2, "B"}, Case{4, "Bro"}, Case{8, "Brovist"}, Case{9, "Brovista"},
                   Case{50, "Brovista"}})
    {
        // Four guard bytes follow the size that is passed. The one at index c.size is the first
        // the call must not touch.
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
    // The default travels through an unsigned result: -3 comes back as 4294967293 and regains its
    // sign when cast to int.
    EXPECT_EQ(GetPrivateProfileIntA("General", "Name", -3, file.c_str()), static_cast<UINT>(-3));
    // Reading must not create the file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ProfileTest, KeyListsInFileOrderAndTheirTruncation)
{
    // The list has a comment to skip and a second spelling of Alpha, which is reported once, in
    // its first place.
    ASSERT_TRUE(testenv::WriteFile(
        file, "[Other]\nX=1\n[List]\nAlpha=1\n; Comment=2\nBe=2\nalpha=dup\nGamma=3\n[Last]\nY=2\n"));
    // The names take 6, 3 and 6 bytes with their terminators, and one more null ends the list: 16
    // bytes. The length is given because the string would otherwise stop at the first null.
    const std::string full("Alpha\0Be\0Gamma\0\0", 16);
    struct Case
    {
        DWORD size;
        std::string bytes; // the whole buffer as written
        DWORD result;
    };
    // The count leaves out the final null, so the full list gives 15. When the list is cut, size -
    // 2 characters are kept and two nulls follow: size 15 keeps 13 and loses the last letter of
    // Gamma, and size 2 keeps nothing but still ends the list properly.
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
        // A null key asks for the section's key names, and the default plays no part.
        DWORD n = GetPrivateProfileStringA("list", nullptr, "ignored", buf.data(), c.size, file.c_str());
        EXPECT_EQ(n, c.result) << c.size;
        // The buffer may be larger than the expected bytes, as with size 40, so the comparison
        // covers just the part that is known.
        size_t shown = std::min<size_t>(c.size, c.bytes.size());
        EXPECT_EQ(std::string(buf.data(), shown), c.bytes) << c.size;
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer at size " << c.size;
    }

    std::vector<char> buf(64, '#');
    // A section that doesn't exist gives an empty list, two nulls with a count of 0, and not the
    // default.
    EXPECT_EQ(GetPrivateProfileStringA("Missing", nullptr, "dflt", buf.data(), 64, file.c_str()), 0u);
    EXPECT_EQ(std::string(buf.data(), 2), std::string("\0\0", 2));
}

TEST_F(ProfileTest, SectionNamesInFileOrder)
{
    // The line before the first header belongs to no section, blanks inside the brackets are
    // trimmed, and ONE repeats One and isn't listed again.
    ASSERT_TRUE(testenv::WriteFile(file, "stray=1\n[One]\n[ two ]\na=1\n[ONE]\nb=2\n[Three]\n"));
    std::vector<char> buf(64, '#');
    DWORD n = GetPrivateProfileSectionNamesA(buf.data(), 64, file.c_str());
    // The count is 14, and the extra character compared is the null that ends the list.
    EXPECT_EQ(std::string(buf.data(), n + 1), std::string("One\0two\0Three\0\0", 15));
    // Cut like a key list: size 7 keeps 5 characters, "One", its null and "t", and ends with two
    // nulls.
    n = GetPrivateProfileSectionNamesA(buf.data(), 7, file.c_str());
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(buf.data(), 7), std::string("One\0t\0\0", 7));
}

TEST_F(ProfileTest, ReadsIntegers)
{
    // A number is read from the leading digits after blanks, quotes and a sign, so 12abc gives 12
    // and 0x10 stops at the x and gives 0. A key that exists without a number also gives 0; the
    // default of 99 is for a missing key.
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
    // An existing key is changed on its own line and keeps its spelling in the file. New keys go
    // after the last key of their section, before the blank line that separates it from the next,
    // and a new section goes to the end.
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
    // The padding is written to the file as given; it is reading that trims it.
    EXPECT_EQ(Read("fresh", "first"), "padded");
}

TEST_F(ProfileTest, KeepsCrLfLineEnds)
{
    ASSERT_TRUE(testenv::WriteFile(file, "[A]\r\nx=1\r\n"));
    // The added line takes the line ending the file already uses, so one file doesn't end up with
    // two kinds.
    ASSERT_TRUE(WritePrivateProfileStringA("A", "y", "2", file.c_str()));
    EXPECT_EQ(testenv::ReadFile(file), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(Read("A", "x"), "1");
}

TEST_F(ProfileTest, CreatesFileAndSectionOnFirstWriteInTheWindowsFolder)
{
    // Neither folder exists yet. A file name without a folder goes to the Windows folder, which is
    // created along with its parents on the first write.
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
    // The variable has to be set by the surroundings of the test run; without it the expected path
    // can't be built.
    ASSERT_NE(xdg, nullptr);
    std::string expected = std::string(xdg) + "/brovista/windows/Default.ini";
    // This path lies outside the fixture's scratch folder, so a file from an earlier run could
    // still be there and spoil the exact comparison.
    std::filesystem::remove(expected);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "V", "Default.ini"));
    EXPECT_EQ(testenv::ReadFile(expected), "[S]\nK=V\n");
}

TEST_F(ProfileTest, ExplicitFolderIsNotCreated)
{
    // Unlike the Windows folder, a folder named by the caller is not created: the write fails and
    // the disk stays as it was.
    std::string missing = dir + "nowhere/x.ini";
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "V", missing.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(std::filesystem::exists(dir + "nowhere"));
}

TEST_F(ProfileTest, DeletesKeysAndSections)
{
    ASSERT_TRUE(testenv::WriteFile(file, "[A]\nx=1\ny=2\n; note\n[B]\nz=3\n[C]\nw=4\n"));
    // A null value removes the one line, found without regard to letter case. The comment stays
    // where it is.
    ASSERT_TRUE(WritePrivateProfileStringA("a", "X", nullptr, file.c_str()));
    EXPECT_EQ(testenv::ReadFile(file), "[A]\ny=2\n; note\n[B]\nz=3\n[C]\nw=4\n");
    // A null key removes the whole section from its header to the next one, with the lines in
    // between.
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
    // A line break would start a new line in the file, a bracket or semicolon at the start of a
    // key would turn it into a header or comment, an equals sign would split it elsewhere, and a
    // bracket in a section name would close the header early. Blank keys and a null section are
    // refused too, and deletions obey the same rules as writes.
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
    // A refused write must leave the file byte for byte as it was.
    EXPECT_EQ(testenv::ReadFile(file), original);
}

TEST_F(ProfileTest, WritesReplaceTheFileAtomically)
{
    ASSERT_TRUE(testenv::WriteFile(file, "[S]\nk=1\n"));
    // An unusual mode, so that a replacement created with default permissions would show.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "2", file.c_str()));
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // The old file still exists while its replacement is written, so the two can't share an inode
    // number. An equal number would mean that a reader could have met a half-written file.
    EXPECT_NE(before.st_ino, after.st_ino) << "the file was rewritten in place";
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    // Counted before the link below is added, so the settings file has to be the single entry.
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
    // Together 200 keys in one file. A write changes the text of the whole file, so two writers
    // that start from the same old text would drop one key unless they take turns.
    constexpr int kThreads = 8, kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [this, t]
            {
                for (int k = 0; k < kKeys; ++k)
                {
                    // Thread 3 writes key k3_7 with the value 3007: no two threads share a key or
                    // a value, so a lost or mixed-up update can be told by its key.
                    std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
                    WritePrivateProfileStringA("S", key.c_str(), std::to_string(t * 1000 + k).c_str(),
                                               file.c_str());
                }
            });
    // Everything must be written before the checks start, or a key still on its way would look
    // lost.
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
    // With size 0 not even a terminator may be written, so the byte keeps its '#'.
    EXPECT_EQ(GetPrivateProfileStringA("General", "Name", "", &c, 0, file.c_str()), 0u);
    EXPECT_EQ(c, '#');
    // One byte can't hold the two nulls that end a list, so a single null is all that is written.
    EXPECT_EQ(GetPrivateProfileStringA("General", nullptr, "", &c, 1, file.c_str()), 0u);
    EXPECT_EQ(c, '\0');
}

} // namespace

namespace
{

// Sets the file's modification time some seconds into the past.
void Age(const std::string& path, int seconds)
{
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The access time is passed back unchanged, and only the modification time moves.
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= seconds;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Counts the times a file of the folder is opened, as the kernel tells it.
class OpenCounter
{
  public:
    OpenCounter(const std::string& dir, std::string name) : m_name(std::move(name))
    {
        // Non-blocking, so that the read in Take ends when no events are left; otherwise it would
        // wait for the next one.
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            // Closes as well: the kernel folds repeated events that follow each other into one.
            inotify_add_watch(m_fd, dir.c_str(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Ready() const { return m_fd >= 0; }
    // The opens since the last call.
    int Take()
    {
        int count = 0;
        // Aligned because the bytes are read in place as event structures.
        alignas(inotify_event) char buffer[4096];
        // One read can return several events, and the queue may hold more than one buffer full, so
        // reading goes on until nothing is left.
        for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // Events for the folder itself carry no name, so len is checked before the name is
                // compared.
                if ((event->mask & IN_OPEN) && event->len && m_name == event->name)
                    ++count;
                // An event is followed by its name, padded to len bytes, so the step to the next
                // one varies.
                p += sizeof(inotify_event) + event->len;
            }
        return count;
    }

  private:
    std::string m_name;
    int m_fd = -1;
};

} // namespace

// A last line that ends in a carriage return alone still ends there: the return is no part of
// the value, quotes around it are stripped, and a write leaves the line clean.
TEST_F(ProfileTest, ACarriageReturnEndsTheLastLineToo)
{
    struct Case
    {
        // The file's other lines decide its line ending: in a file with plain line feeds the lone
        // return is dropped, while in one with CR LF it is completed to a full ending.
        const char* text;
        const char* written; // the file after a write of another key
    } const cases[] = {
        {"[S]\nKey=value\r", "[S]\nKey=value\nOther=1\n"},
        {"[S]\r\nKey=value\r", "[S]\r\nKey=value\r\nOther=1\r\n"},
        {"[S]\nKey=\"value\"\r", "[S]\nKey=\"value\"\nOther=1\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(testenv::WriteFile(file, c.text));
        EXPECT_EQ(Read("S", "Key"), "value");
        ASSERT_TRUE(WritePrivateProfileStringA("S", "Other", "1", file.c_str()));
        EXPECT_EQ(testenv::ReadFile(file), c.written);
        // The value must survive the rewrite without picking up a return or losing its quotes in
        // the file.
        EXPECT_EQ(Read("S", "Key"), "value");
    }
}

// The program asks dozens of values of its settings file in a row: the file is read once, and
// again only when it changed, whoever changed it.
TEST_F(ProfileTest, EachFileIsReadOnceUntilItChanges)
{
    // Watching starts before the file is first written; the opens made until the cache test proper
    // are thrown away by the Take further down.
    OpenCounter opens(dir, "test.ini");
    ASSERT_TRUE(opens.Ready());
    std::string text = "[Main]\n";
    for (int i = 0; i < 100; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i * 3) + "\n";
    ASSERT_TRUE(testenv::WriteFile(file, text));
    // A file changed in the second it is read is read again until a later second: begin after it.
    const time_t written = time(nullptr);
    while (time(nullptr) == written)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    opens.Take();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(GetPrivateProfileIntA("Main", ("Key" + std::to_string(i)).c_str(), -1, file.c_str()),
                  static_cast<UINT>(i * 3));
    EXPECT_EQ(Read("Main", "Missing", "def"), "def");
    // All 101 lookups, the one for a missing key included, cost a single open.
    EXPECT_EQ(opens.Take(), 1);

    // Our own write is held as written: no read of the file follows it.
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "Key1", "41", file.c_str()));
    EXPECT_EQ(Read("Main", "Key1"), "41");
    EXPECT_EQ(Read("Main", "Key2"), "6");
    // This also covers the write itself, which worked from the text already held and didn't open
    // the settings file by its name.
    EXPECT_EQ(opens.Take(), 0);

    // The changes run in order, and each starts from the file its predecessor left. key1 is what a
    // read must give straight afterwards.
    struct Change
    {
        const char* how;
        std::function<void()> apply;
        const char* key1;
    } const changes[] = {
        // Rewritten in place, one character longer.
        {"longer in place", [&] { ASSERT_TRUE(testenv::WriteFile(file, "[Main]\nKey1=100\n")); }, "100"},
        // Rewritten in place with the same size, the time set back to an older one.
        {"same size, older time",
         [&]
         {
             ASSERT_TRUE(testenv::WriteFile(file, "[Main]\nKey1=200\n"));
             // Size alone can't reveal this change, and a check for a newer time would miss it
             // too: any difference in time has to count.
             Age(file, 20);
         },
         "200"},
        // Another file of the same size and time renamed over it.
        {"renamed over",
         [&]
         {
             // Size and modification time are copied from the file being replaced, so the change
             // has to be noticed by something else, such as the file's identity.
             struct stat st;
             ASSERT_EQ(stat(file.c_str(), &st), 0);
             ASSERT_TRUE(testenv::WriteFile(file + ".new", "[Main]\nKey1=300\n"));
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, (file + ".new").c_str(), times, 0), 0);
             ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
         },
         "300"},
        // Rewritten at once with the same size, in the second it was read: its time may not tell.
        {"same size at once", [&] { ASSERT_TRUE(testenv::WriteFile(file, "[Main]\nKey1=400\n")); }, "400"},
        {"removed", [&] { ASSERT_EQ(unlink(file.c_str()), 0); }, "gone"},
    };
    // The read at the end of each round puts the new text in the cache, which makes the next
    // change a change behind its back.
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.how);
        change.apply();
        EXPECT_EQ(Read("Main", "Key1", "gone"), change.key1);
    }
    // The file written just now, then again at once with the same size behind our back.
    ASSERT_TRUE(testenv::WriteFile(file, "[Main]\nKey1=500\n"));
    // This read caches 500, so the next one would still give 500 if the file's size and a time in
    // whole seconds were trusted.
    EXPECT_EQ(Read("Main", "Key1"), "500");
    ASSERT_TRUE(testenv::WriteFile(file, "[Main]\nKey1=600\n"));
    EXPECT_EQ(Read("Main", "Key1"), "600");
}

// A batch of writes: the files as they were until the commit, the new values read meanwhile, each
// file replaced once at the end, more files than the documents the cache keeps, nested batches
// and a flush of the cache in between.
TEST_F(ProfileTest, ABatchOfWritesReplacesEachFileOnceAtItsCommit)
{
    ASSERT_TRUE(testenv::WriteFile(file, "; mine\n[Main]\nOld=1\n"));
    std::vector<std::string> others;
    for (int f = 0; f < 11; ++f)
        others.push_back(dir + "other" + std::to_string(f) + ".ini");
    // The inode number is kept to prove later that the file wasn't replaced while the batch was
    // open.
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    {
        win32::ProfileWriteBatch outer;
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE(WritePrivateProfileStringA("Main", ("Key" + std::to_string(i)).c_str(),
                                                   std::to_string(i * 7).c_str(), file.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("Main", "Old", nullptr, file.c_str()));
        {
            win32::ProfileWriteBatch inner;
            for (size_t f = 0; f < others.size(); ++f)
                ASSERT_TRUE(
                    WritePrivateProfileStringA("S", "k", std::to_string(f).c_str(), others[f].c_str()));
            // Success here means that the inner batch leaves its writes to the outer one.
            EXPECT_TRUE(inner.Commit());
        }
        // Nothing written yet, not even by the inner batch's commit; the new values are read.
        EXPECT_EQ(testenv::ReadFile(file), "; mine\n[Main]\nOld=1\n");
        struct stat during;
        ASSERT_EQ(stat(file.c_str(), &during), 0);
        EXPECT_EQ(during.st_ino, before.st_ino);
        for (const std::string& other : others)
            EXPECT_FALSE(std::filesystem::exists(other)) << other;
        // Key59 holds 59 * 7 = 413. A key deleted in the batch reads as missing, although it is
        // still in the file on disk.
        EXPECT_EQ(Read("Main", "Key59"), "413");
        EXPECT_EQ(Read("Main", "Old", "gone"), "gone");
        for (size_t f = 0; f < others.size(); ++f)
            EXPECT_EQ(GetPrivateProfileIntA("S", "k", -1, others[f].c_str()), UINT(f));
        EXPECT_TRUE(outer.Commit());
        // The batch ends right after this with nothing left to write.
        EXPECT_TRUE(outer.Commit()) << "a second commit does nothing";
    }
    // Old is gone, and the new keys follow in the order they were written. The comment on top is
    // untouched.
    std::string expected = "; mine\n[Main]\n";
    for (int i = 0; i < 60; ++i)
        expected += "Key" + std::to_string(i) + "=" + std::to_string(i * 7) + "\n";
    EXPECT_EQ(testenv::ReadFile(file), expected);
    for (size_t f = 0; f < others.size(); ++f)
        EXPECT_EQ(testenv::ReadFile(others[f]), "[S]\nk=" + std::to_string(f) + "\n") << others[f];

    // A batch that ends without a commit commits; a flush of the cache in it writes what it holds.
    {
        win32::ProfileWriteBatch batch;
        ASSERT_TRUE(WritePrivateProfileStringA("Main", "Key0", "x", file.c_str()));
        // The file still holds 0 * 7 from the first batch, as the new value is only pending.
        EXPECT_NE(testenv::ReadFile(file).find("Key0=0\n"), std::string::npos);
        // With all arguments null the call names no file and flushes the cache instead; it doesn't
        // wait for the batch to end.
        ASSERT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr));
        EXPECT_NE(testenv::ReadFile(file).find("Key0=x\n"), std::string::npos);
        // The flush doesn't close the batch: this write is pending again and reaches the file when
        // the scope ends.
        ASSERT_TRUE(WritePrivateProfileStringA("Main", "Key1", "y", file.c_str()));
    }
    EXPECT_NE(testenv::ReadFile(file).find("Key1=y\n"), std::string::npos);
    // Without a batch every write goes to the file at once again.
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "Key2", "z", file.c_str()));
    EXPECT_NE(testenv::ReadFile(file).find("Key2=z\n"), std::string::npos);
}

TEST_F(ProfileTest, ABatchThatCannotWriteAFileSaysSoAndWritesTheOthers)
{
    const std::string folder = dir + "gone";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string lost = folder + "/lost.ini";
    win32::ProfileWriteBatch batch;
    // Succeeds because the folder exists and the write is merely held; the failure can't show
    // before the commit.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "new", lost.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "new", file.c_str()));
    // The folder is replaced by a plain file: nothing can be written there any more.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(testenv::WriteFile(folder, "not a folder"));
    // Cleared so that the code checked below must have been set by the failing commit.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(batch.Commit());
    EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
    // One file's failure doesn't stop the batch: the other one must still be written.
    EXPECT_EQ(testenv::ReadFile(file), "[S]\nk=new\n");
    EXPECT_EQ(testenv::ReadFile(folder), "not a folder");
    // The document that could not be written is dropped: the file is read as it is (missing).
    char value[16] = {};
    GetPrivateProfileStringA("S", "k", "none", value, sizeof value, lost.c_str());
    EXPECT_STREQ(value, "none");
}

// A named pipe or a device in a settings file's place reads as a missing file at once, is never
// replaced by a write, and is said to be what it is.
TEST_F(ProfileTest, PipesAndDevicesReadAsMissingAndAreNeverReplaced)
{
    const std::string pipe = dir + "pipe.ini";
    // Opening a pipe to read normally waits for a writer, and none will come, so a plain open
    // would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::string> files = {pipe};
    // A device of our own to write to (a copy of /dev/zero's numbers), when allowed to make one.
    const std::string device = dir + "zero.ini";
    // Making a device usually needs special rights. Where it is refused, the pipe alone is tested.
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0)
        files.push_back(device);
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        // Run under a time limit, because the failure looked for here is a call that doesn't
        // return. The codes 1, 2 and 3 tell which of the three calls misbehaved.
        const int result = testenv::RunBounded(
            [&]
            {
                char buf[64] = "#";
                // The count 3 is the length of "def", the default for a missing file.
                if (GetPrivateProfileStringA("S", "K", "def", buf, sizeof buf, path.c_str()) != 3 ||
                    std::string(buf) != "def")
                    return 1;
                if (GetPrivateProfileIntA("S", "K", 9, path.c_str()) != 9)
                    return 2;
                if (WritePrivateProfileStringA("S", "K", "v", path.c_str()) ||
                    GetLastError() != static_cast<DWORD>(ERROR_BAD_FILE_TYPE))
                    return 3;
                return 0;
            });
        EXPECT_EQ(result, 0);
        struct stat st;
        // lstat looks at the entry itself and doesn't open it, so the check can't hang on the
        // pipe.
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "replaced by a file";
        std::string why;
        EXPECT_EQ(win32::CheckProfileFile(path.c_str(), &why), win32::RegularFileCheck::Refused);
        // The reason has to name the file in quotes, so that a user can tell which one is meant.
        EXPECT_NE(why.find("\"" + path + "\""), std::string::npos) << why;
    }
    // A link to the system's own /dev/zero is only read, never written.
    const std::string zero = dir + "linked.ini";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    // The device has no end, so a reader that went on until the end of the file would never
    // finish; hence the time limit here as well.
    EXPECT_EQ(testenv::RunBounded(
                  [&]
                  {
                      char buf[64];
                      return GetPrivateProfileStringA("S", "K", "def", buf, sizeof buf, zero.c_str()) == 3
                                 ? 0
                                 : 1;
                  }),
              0);
    // A settings file larger than the bound is refused the same way and left as it is.
    const std::string large = dir + "large.ini";
    // The first two lines take 8 bytes, so the file is 8 bytes over the bound. They are valid and
    // would give "v", so reading "def" proves that the whole file was refused and not just cut.
    ASSERT_TRUE(testenv::WriteFile(large, "[S]\nK=v\n" + std::string(win32::kMaxProfileFileBytes, ';')));
    char buf[64];
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "def", buf, sizeof buf, large.c_str()), 3u);
    EXPECT_STREQ(buf, "def");
    EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "w", large.c_str()));
    struct stat st;
    ASSERT_EQ(stat(large.c_str(), &st), 0);
    // The size is still the bound plus those 8 bytes, so the refused write neither shortened nor
    // replaced the file.
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), win32::kMaxProfileFileBytes + 8);
}
