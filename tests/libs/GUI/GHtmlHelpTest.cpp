// The help: topics resolved to pages inside the help folder and handed to the opener (a test
// script here, so no browser starts), names that would leave the folder refused, and the shipped
// pages: every topic the program opens is there, and every link between them leads to a page.
#include "GHtmlHelp.h"

#include "GModule.h"
#include "ScopedEnv.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// The topics the program opens by name, beside its default page.
const char* const kProgramTopics[] = {"8949.htm"};

// Builds a help folder in a scratch directory, with a page outside it to aim at, and points the
// opener variable at a script that logs its arguments. Tests call ResolveTopic or ShowTopic on
// m_help, then compare the result with Page and the log with Opened.
class GHtmlHelpTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The directory name comes back with a slash at its end, so file names are simply appended
        // to it throughout.
        m_dir = testenv::MakeScratchDir("help");
        ASSERT_EQ(mkdir((m_dir + "help").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_dir + "help/sub").c_str(), 0755), 0);
        for (const char* page : {"index.htm", "8949.htm", "sub/page.htm"})
            ASSERT_TRUE(testenv::WriteFile(m_dir + "help/" + page, "<html></html>\n"));
        ASSERT_TRUE(testenv::WriteFile(m_dir + "secret.htm", "outside\n"));
        m_log = m_dir + "opened.txt";
        const std::string script = m_dir + "opener.sh";
        // The script writes each argument on a line of its own and appends, so the log keeps the
        // topics in the order they were opened and would show an extra argument as an extra line.
        ASSERT_TRUE(testenv::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + m_log + "'\n"));
        // Without the execute bit the script could not be started as a program.
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        m_opener = std::make_unique<testenv::ScopedEnv>("BROVISTA_OPENER", script.c_str());
        // No hn.chm is written: only its place matters, since the pages are looked for in the
        // folder "help" beside it.
        m_help.SetHelpFile((m_dir + "hn.chm").c_str());
    }

    // What the opener was given, once `lines` lines have arrived (it runs on its own).
    std::string Opened(size_t lines = 1) const
    {
        // Polls up to 500 times with 10 ms between, about 5 seconds. On timeout it returns what
        // has arrived, so the caller's comparison fails instead of the test hanging.
        std::string text;
        for (int i = 0; i < 500; ++i)
        {
            text = testenv::ReadFile(m_log);
            // Counting line ends rather than text means a line still being written does not count
            // as arrived.
            if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }
    // Resolves symbolic links, as the scratch directory may itself lie behind one. The page must
    // exist, since fs::canonical throws otherwise.
    std::string Page(const std::string& name) const { return fs::canonical(m_dir + "help/" + name).string(); }

    std::string m_dir;
    std::string m_log;
    std::unique_ptr<testenv::ScopedEnv> m_opener;
    GHtmlHelp m_help;
};

TEST_F(GHtmlHelpTest, TopicsOpenTheirPageInsideTheHelpFolder)
{
    EXPECT_EQ(std::string(m_help.GetHelpFolder().GetData()), m_dir + "help/");
    // An empty topic, or nothing after the "::/" of a help file prefix, means the default page;
    // backslashes work as separators and "." steps vanish.
    const struct
    {
        const char* topic;
        const char* page;
    } rows[] = {
        {"", "index.htm"},          {"8949.htm", "8949.htm"},          {"hn.chm::/8949.htm", "8949.htm"},
        {"hn.chm::/", "index.htm"}, {"sub\\page.htm", "sub/page.htm"}, {"sub/./page.htm", "sub/page.htm"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(std::string(m_help.ResolveTopic(row.topic).GetData()), Page(row.page)) << row.topic;

    ASSERT_TRUE(m_help.ShowTopic(nullptr, "8949.htm"));
    // Waiting for the first line before opening the next topic fixes their order, since the opener
    // runs on its own.
    EXPECT_EQ(Opened(), Page("8949.htm") + "\n");
    ASSERT_TRUE(m_help.ShowTopic(nullptr, ""));
    EXPECT_EQ(Opened(2), Page("8949.htm") + "\n" + Page("index.htm") + "\n");
}

TEST_F(GHtmlHelpTest, TopicsThatLeaveTheFolderOrNameNoPageAreRefused)
{
    ASSERT_EQ(symlink((m_dir + "secret.htm").c_str(), (m_dir + "help/link.htm").c_str()), 0);
    ASSERT_EQ(symlink("/etc", (m_dir + "help/etc").c_str()), 0);
    ASSERT_EQ(symlink("8949.htm", (m_dir + "help/alias.htm").c_str()), 0); // a link inside is fine
    // An executable page is refused too, even though it lies inside the folder and has a page's
    // name.
    ASSERT_TRUE(testenv::WriteFile(m_dir + "help/run.htm", "#!/bin/sh\ntouch pwned\n"));
    ASSERT_EQ(chmod((m_dir + "help/run.htm").c_str(), 0755), 0);
    const std::string absolute = m_dir + "secret.htm";
    // The topics climb out with "..", in both slash styles and behind a prefix, name absolute
    // paths, or pass through links that lead outside. The rest name no usable page: a missing
    // file, folders, and the executable one.
    for (const char* topic : {"../secret.htm", "sub/../../secret.htm", "..\\secret.htm",
                              "hn.chm::/../secret.htm", absolute.c_str(), "/etc/passwd", "link.htm",
                              "etc/passwd", "missing.htm", "sub", ".", "run.htm", "sub/.."})
    {
        EXPECT_TRUE(m_help.ResolveTopic(topic).IsEmpty()) << topic;
        EXPECT_FALSE(m_help.ShowTopic(nullptr, topic)) << topic;
    }
    // The result is the link's target, not the link's own name.
    EXPECT_EQ(std::string(m_help.ResolveTopic("alias.htm").GetData()), Page("8949.htm"));
    // A help folder that is not there opens nothing.
    GHtmlHelp elsewhere;
    elsewhere.SetHelpFile((m_dir + "nowhere/hn.chm").c_str());
    EXPECT_FALSE(elsewhere.ShowTopic(nullptr, ""));
    // Nothing reached the opener.
    EXPECT_TRUE(m_help.ShowTopic(nullptr, "index.htm"));
    // The whole log is compared, so a line from any refused topic that had reached it by now would
    // fail the test.
    EXPECT_EQ(Opened(), Page("index.htm") + "\n");
}

TEST_F(GHtmlHelpTest, AnOpenerThatCannotStartIsReported)
{
    // Replaces the fixture's opener for this test only; it is destroyed before the fixture's own
    // setting, so the two unwind in reverse order.
    testenv::ScopedEnv missing("BROVISTA_OPENER", (m_dir + "no-such-opener").c_str());
    EXPECT_FALSE(m_help.ShowTopic(nullptr, "8949.htm"));
}

// The pages shipped with the program.
class ShippedHelp : public ::testing::Test
{
  protected:
    // The source root lies two levels above the test data folder.
    static std::string Source() { return fs::canonical(fs::path(BROVISTA_TEST_DATA) / ".." / "..").string(); }
    static std::string Folder() { return Source() + "/resources/help/"; }
};

TEST_F(ShippedHelp, EveryTopicTheProgramOpensIsThere)
{
    // A set, so a page that many sources quote is checked once.
    std::set<std::string> topics(std::begin(kProgramTopics), std::end(kProgramTopics));
    topics.insert(GHtmlHelp::kDefaultPage);
    // And every page name the sources quote.
    const std::regex quoted("\"([A-Za-z0-9_-]+\\.htm)\"");
    for (const char* dir : {"app", "libs", "core", "tools", "effects", "formats", "assistant", "picture"})
    {
        // Folders that do not exist are skipped, because the iterator would throw on them.
        if (!fs::is_directory(Source() + "/" + dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(Source() + "/" + dir))
        {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            // Matches a bare page name that fills the whole quotes: "8949.htm" is taken,
            // "sub/page.htm" is not. The iterator points into s, so the text has to stay in a
            // named string while the loop runs.
            for (std::sregex_iterator m(s.begin(), s.end(), quoted), end; m != end; ++m)
                topics.insert((*m)[1].str());
        }
    }
    for (const std::string& topic : topics)
        EXPECT_TRUE(fs::is_regular_file(Folder() + topic)) << topic;
    // The copy beside the program is what a relative help file finds.
    GHtmlHelp help;
    // A relative name is taken from the program's own folder, not the current directory.
    help.SetHelpFile("hn.chm");
    EXPECT_EQ(std::string(help.GetHelpFolder().GetData()),
              fs::path(GetModulePath(true).GetData()).parent_path().string() + "/help/");
    for (const std::string& topic : topics)
        EXPECT_FALSE(help.ResolveTopic(topic.c_str()).IsEmpty()) << topic;
}

TEST_F(ShippedHelp, PagesAreUtf8HtmlAndEveryLinkLeadsToAFile)
{
    // Group 1 stops at the "#": "a.htm#top" gives "a.htm", and "#top" gives an empty target.
    const std::regex link("(?:href|src)=\"([^\"#]*)(#[^\"]*)?\"");
    int pages = 0;
    std::set<std::string> linkedFromIndex;
    for (const auto& entry : fs::directory_iterator(Folder()))
    {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".htm")
            continue;
        ++pages;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        SCOPED_TRACE(name);
        // Searching backwards from position 0 can only match at the start, so nothing may come
        // before the doctype.
        EXPECT_EQ(s.rfind("<!DOCTYPE html>", 0), 0u);
        EXPECT_NE(s.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(s.find("<title>"), std::string::npos);
        EXPECT_NE(s.find("</html>"), std::string::npos);
        for (std::sregex_iterator m(s.begin(), s.end(), link), end; m != end; ++m)
        {
            const std::string target = (*m)[1].str();
            // Links within the page and links with a scheme have no file in the folder to look
            // for.
            if (target.empty() || target.find("://") != std::string::npos)
                continue;
            EXPECT_TRUE(fs::is_regular_file(Folder() + target)) << "link to " << target;
            if (name == GHtmlHelp::kDefaultPage)
                linkedFromIndex.insert(target);
        }
    }
    // Keeps the test from passing on an empty folder, where the loop above checks nothing.
    EXPECT_GE(pages, 11);
    // The default page leads to every other page.
    for (const auto& entry : fs::directory_iterator(Folder()))
    {
        // Needs a second pass: directory order is unspecified, so the index may have been read
        // after other pages.
        if (entry.path().extension() == ".htm" && entry.path().filename() != GHtmlHelp::kDefaultPage)
        {
            EXPECT_TRUE(linkedFromIndex.count(entry.path().filename().string())) << entry.path().filename();
        }
    }
}

} // namespace
