// The recent-files list in the user settings file: moving to the top, dropping the oldest, taking
// a file out, lowering and raising the length, the menu captions of paths with "&", and a length
// read from a hand-edited file. After every step the file is read back by Python's configparser,
// as another program (or another instance) would see it.
#include "RecentFiles.h"

#include "GIniFile.h"
#include "MainFormSettings.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Every test drives the list through a GIniFile on a fresh settings file and checks it from two
// sides. Read() takes what the list itself reports, and Section() starts Python to parse the same
// file from disk, so a change has to be in the file as soon as the call that made it returns.
// Entries() turns the first form into the lines of the second, which lets both be compared with
// the same literals. SetUp() writes the file before the GIniFile is made on it and gives it no
// [RecentFiles] section, so the tests start from an empty list.
class RecentFilesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_path = testenv::MakeScratchDir("recent") + "Brovista.ini";
        // Other sections of the file must survive every change of the list.
        ASSERT_TRUE(testenv::WriteFile(m_path, "[Misc]\nAutoSize=0\n"));
        m_ini = std::make_unique<GIniFile>(GFileName(m_path.c_str()));
    }

    // [RecentFiles] as configparser reads it: "key=value" lines in file order; "ERROR ..." when
    // the file does not parse.
    std::vector<std::string> Section(const std::string& section = "RecentFiles") const
    {
        // configparser lower-cases keys and expands "%" in values by default; optionxform=str and
        // interpolation=None switch both off, so that "File1" and a path holding a "%" come back
        // as written. A section that is not there prints nothing and gives no lines.
        const std::string script = "import configparser,sys\n"
                                   "c=configparser.ConfigParser(interpolation=None)\n"
                                   "c.optionxform=str\n"
                                   "c.read(sys.argv[1])\n"
                                   "s=sys.argv[2]\n"
                                   "[print(k+'='+v) for k,v in (c[s].items() if c.has_section(s) else [])]\n";
        const std::string scriptPath = testenv::SandboxDir() + "read_ini.py";
        testenv::WriteFile(scriptPath, script);
        int status = 0;
        // The quotes keep paths with spaces whole, and 2>&1 brings a Python traceback into the
        // output, where it becomes the text of the ERROR line.
        const std::string out = testenv::RunCommand(
            "python3 '" + scriptPath + "' '" + m_path + "' '" + section + "' 2>&1", &status);
        if (status != 0)
            return {"ERROR " + out};
        std::vector<std::string> lines;
        std::istringstream stream(out);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }
    // File1 .. Filecount filled with the paths in order.
    void Fill(RecentFiles& list, std::initializer_list<const char*> newestFirst)
    {
        // Add() puts its file on top, so the paths are added from the last to the first: {"/a",
        // "/b"} adds /b, then /a, and leaves File1=/a, File2=/b.
        std::vector<const char*> paths(newestFirst);
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            list.Add(*it);
    }
    static std::vector<std::string> Entries(const std::vector<std::pair<int, std::string>>& entries)
    {
        std::vector<std::string> lines;
        for (const auto& [number, path] : entries)
            lines.push_back("File" + std::to_string(number) + "=" + path);
        return lines;
    }
    static std::vector<std::pair<int, std::string>> Read(const RecentFiles& list)
    {
        std::vector<std::pair<int, std::string>> entries;
        for (const auto& [number, path] : list.GetEntries())
            entries.emplace_back(number, path.GetData());
        return entries;
    }

    std::string m_path;
    std::unique_ptr<GIniFile> m_ini;
};

using Lines = std::vector<std::string>;

TEST_F(RecentFilesTest, ANewFileGoesOnTopAndTheOthersMoveDown)
{
    RecentFiles list(*m_ini, 4);
    // The slots below move down, empty ones too: the file holds them all, in the order written.
    EXPECT_TRUE(list.Add("/p/a.jpg"));
    // The lines come in the order in which the keys were first written, from the bottom slot up to
    // File1. The second Add() changes the values in place, so the order of the keys stays.
    EXPECT_EQ(Section(), (Lines{"File4=", "File3=", "File2=", "File1=/p/a.jpg"}));
    EXPECT_TRUE(list.Add("/p/b.jpg"));
    EXPECT_EQ(Section(), (Lines{"File4=", "File3=", "File2=/p/a.jpg", "File1=/p/b.jpg"}));
    EXPECT_EQ(Entries(Read(list)), (Lines{"File1=/p/b.jpg", "File2=/p/a.jpg"}));
    EXPECT_EQ(Section("Misc"), (Lines{"AutoSize=0"}));
}

TEST_F(RecentFilesTest, AFileAlreadyListedMovesToTheTopAndTheRestKeepTheirPlaces)
{
    RecentFiles list(*m_ini, 5);
    Fill(list, {"/a", "/b", "/c", "/d", "/e"});
    EXPECT_TRUE(list.Add("/c"));
    // /c was third: only /a and /b, which stood above it, move down one place, while /d and /e
    // stay at 4 and 5.
    EXPECT_EQ(Entries(Read(list)), (Lines{"File1=/c", "File2=/a", "File3=/b", "File4=/d", "File5=/e"}));
    // Already on top: nothing to change.
    EXPECT_FALSE(list.Add("/c"));
    EXPECT_EQ(Entries(Read(list)), (Lines{"File1=/c", "File2=/a", "File3=/b", "File4=/d", "File5=/e"}));
    // Names differing in case are different files.
    EXPECT_TRUE(list.Add("/C"));
    // /C counts as a new file in a full list of five, so all the others move down and /e drops
    // out.
    EXPECT_EQ(Entries(Read(list)), (Lines{"File1=/C", "File2=/c", "File3=/a", "File4=/b", "File5=/d"}));
}

TEST_F(RecentFilesTest, AnEleventhFileDropsTheOldest)
{
    RecentFiles list(*m_ini, 10);
    // After eleven additions File<n> holds /f<12-n>: /f11 is first, /f2 is tenth and /f1 is gone.
    for (int i = 1; i <= 11; ++i)
        list.Add(GString(("/f" + std::to_string(i)).c_str()));
    const Lines section = Section();
    ASSERT_EQ(section.size(), 10u);
    const auto entries = Read(list);
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front(), std::make_pair(1, std::string("/f11")));
    EXPECT_EQ(entries.back(), std::make_pair(10, std::string("/f2")));
    // The whole value after "=" is compared, since a search for "/f1" within the line would also
    // find /f10 and /f11.
    for (const std::string& line : section)
        EXPECT_NE(line.substr(line.find('=') + 1), "/f1");
}

TEST_F(RecentFilesTest, RemovingClosesTheGapAndEmptiesTheLastSlot)
{
    RecentFiles list(*m_ini, 4);
    Fill(list, {"/a", "/b", "/c", "/d"});
    EXPECT_TRUE(list.Remove("/b"));
    EXPECT_EQ(Entries(Read(list)), (Lines{"File1=/a", "File2=/c", "File3=/d"}));
    const Lines section = Section();
    // Removing leaves the key of the last slot in the file with an empty value, unlike lowering
    // the length, which deletes the keys beyond it.
    EXPECT_NE(std::find(section.begin(), section.end(), "File4="), section.end())
        << testing::PrintToString(section);
    EXPECT_FALSE(list.Remove("/missing"));
    EXPECT_EQ(Entries(Read(list)), (Lines{"File1=/a", "File2=/c", "File3=/d"}));
}

TEST_F(RecentFilesTest, LoweringTheLengthDeletesTheSlotsBeyondItAndRaisingShowsNoEmptyOnes)
{
    {
        RecentFiles list(*m_ini, 10);
        // Counting down puts /f1 in last and so on top: File<n> holds /f<n>.
        for (int i = 10; i >= 1; --i)
            list.Add(GString(("/f" + std::to_string(i)).c_str()));
    }
    EXPECT_EQ(RecentFiles::ChangeCount(*m_ini, 4, 10), 4);
    EXPECT_EQ(Section(), (Lines{"File4=/f4", "File3=/f3", "File2=/f2", "File1=/f1"}));
    EXPECT_EQ(RecentFiles::ChangeCount(*m_ini, 10, 4), 10);
    RecentFiles raised(*m_ini, 10);
    EXPECT_EQ(Entries(Read(raised)), (Lines{"File1=/f1", "File2=/f2", "File3=/f3", "File4=/f4"}));
    // The first new file fills the next slot: the oldest still there is kept.
    raised.Add("/new");
    // /f4 moves from File4 into File5, a slot that exists only because the length was raised.
    EXPECT_EQ(Entries(Read(raised)),
              (Lines{"File1=/new", "File2=/f1", "File3=/f2", "File4=/f3", "File5=/f4"}));
}

TEST_F(RecentFilesTest, LengthsBeyondThePreferencesRangeAreClamped)
{
    struct Case
    {
        int requested;
        int expected;
    };
    // The limits are 0 and 30, both included: -3 becomes 0 and 31 becomes 30.
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{30, 30}, Case{31, 30}, Case{2000000000, 30}})
    {
        EXPECT_EQ(RecentFiles::ClampCount(c.requested), c.expected) << c.requested;
        // The constructor has to apply the same limits as ClampCount(), for it is given the raw
        // number.
        EXPECT_EQ(RecentFiles(*m_ini, c.requested).GetCount(), c.expected) << c.requested;
    }
}

TEST_F(RecentFilesTest, WithNoSlotsNothingIsAdded)
{
    RecentFiles list(*m_ini, 0);
    EXPECT_FALSE(list.Add("/a.jpg"));
    EXPECT_EQ(Section(), Lines{});
    EXPECT_TRUE(Read(list).empty());
}

TEST_F(RecentFilesTest, TheLengthReadAtStartIsClamped)
{
    struct Case
    {
        const char* value;
        int expected;
    };
    for (const Case& c : {Case{"2000000000", 30}, Case{"-1", 0}, Case{"4", 4}, Case{"", 10}})
    {
        const std::string path = testenv::MakeScratchDir("startini") + "Brovista.ini";
        // The case without a value writes a file that lacks the key, so what is checked there is
        // the default length of 10.
        const std::string text = *c.value ? std::string("[RecentFiles]\nRecentFilesNumber=") + c.value + "\n"
                                          : std::string("[Misc]\n");
        ASSERT_TRUE(testenv::WriteFile(path, text));
        // A new settings object for each case keeps a number read earlier from passing for the
        // result of this one.
        MainFormSettings config;
        config.ReadUserSettings(GIniFile(GFileName(path.c_str())));
        EXPECT_EQ(config.recentFilesNumber, c.expected) << c.value;
    }
}

TEST_F(RecentFilesTest, MenuCaptionsDoubleTheAmpersandsAndGiveThePathBack)
{
    struct Case
    {
        int number;
        const char* path;
        const char* caption;
    };
    for (const Case& c :
         {Case{1, "/p/a.jpg", "&1 /p/a.jpg"}, Case{12, "/p/Tom & Jerry.png", "&12 /p/Tom && Jerry.png"},
          Case{3, "/p/a b&&c.jpg", "&3 /p/a b&&&&c.jpg"}})
    {
        // The "&" before the number marks the menu's shortcut key, and those in the path are
        // doubled so that the menu shows them as characters. On the way back the prefix ends at
        // the first space, because the path may hold spaces too: "&3 /p/a b&&&&c.jpg" loses "&3 ",
        // and its four ampersands become the two of the path.
        const GString caption = RecentFiles::MenuCaption(c.number, c.path);
        EXPECT_STREQ(caption.GetData(), c.caption);
        EXPECT_STREQ(RecentFiles::PathOfCaption(caption).GetData(), c.path);
    }
}

} // namespace
