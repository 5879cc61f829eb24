// Resource strings from the test program's string table (tests/data/resources/strings.txt).
#include "RStr.h"
#include "GModule.h"

#include "windows.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// One message box call as the handler got it. The texts are copied into strings, so they remain
// readable after the call's pointers are gone.
struct Box
{
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

class RStrTest : public ::testing::Test
{
  protected:
    // Resources are read from the running test program itself. The handler answers IDOK at once
    // and keeps what it was given, so a test can prove that no box came up by finding m_boxes
    // empty.
    void SetUp() override
    {
        InitModule(GetModuleHandleA(nullptr));
        // The lambda holds this fixture's pointer, so TearDown must put the previous handler back
        // before the fixture is destroyed.
        m_previous = win32::SetMessageBoxHandler(
            [this](HWND owner, const char* text, const char* caption, UINT type)
            {
                m_boxes.push_back({owner, text, caption, type});
                return IDOK;
            });
    }
    void TearDown() override { win32::SetMessageBoxHandler(m_previous); }

    // The text of the id as LoadStringA gives it from a large buffer.
    static std::string TableText(int id)
    {
        // The buffer is larger than the longest text used here, 1500 characters, so nothing is
        // cut. The length comes from the returned count; a count of 0 gives an empty string.
        std::vector<char> buf(4096);
        int n = LoadStringA(nullptr, static_cast<UINT>(id), buf.data(), static_cast<int>(buf.size()));
        return std::string(buf.data(), static_cast<size_t>(n));
    }

    std::vector<Box> m_boxes;
    win32::MessageBoxHandler m_previous;
};

} // namespace

TEST_F(RStrTest, LoadsTextsOfTheStoredModule)
{
    // The table is checked first, so a changed resource file stops the test here and is not
    // mistaken for a loader fault.
    ASSERT_EQ(TableText(100), "Hello, world");
    EXPECT_STREQ(LoadRStr(100).c_str(), "Hello, world");
    EXPECT_EQ(LoadRStrGString(100), "Hello, world");
    EXPECT_EQ(LoadRStrGString(110), TableText(110).c_str());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(RStrTest, XxxStandsForTheEmptyText)
{
    EXPECT_EQ(LoadRStr(101).Length(), 0);
    EXPECT_EQ(LoadRStrGString(101).GetLength(), 0);
    for (int id : {102, 103}) // "XXXX" and "xxx" stay as they are
    {
        // Without this check two empty strings would compare equal below and prove nothing.
        ASSERT_FALSE(TableText(id).empty());
        EXPECT_STREQ(LoadRStr(id).c_str(), TableText(id).c_str()) << id;
        EXPECT_EQ(LoadRStrGString(id), TableText(id).c_str()) << id;
    }
    EXPECT_TRUE(m_boxes.empty());
}

// A missing id shows no box: it is logged once per id and gives the empty text.
TEST_F(RStrTest, MissingIdIsLoggedOncePerIdWithoutABox)
{
    ::testing::internal::CaptureStderr();
    // The two ids alternate on purpose: remembering only the last missing id would log 99 and -5
    // again.
    EXPECT_EQ(LoadRStr(99).Length(), 0);
    LoadRStr(99);
    EXPECT_EQ(LoadRStr(-5).Length(), 0);
    LoadRStr(99);
    LoadRStr(-5);
    // The other two loaders share the record of logged ids, so 99 adds no further line through
    // them.
    EXPECT_EQ(LoadRStrGString(99).GetLength(), 0);
    EXPECT_EQ(FormatRStr(99, "x").GetLength(), 0);
    // A present id is not logged.
    EXPECT_STREQ(LoadRStr(100).c_str(), "Hello, world");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(log, "brovista: LoadRStr(99) failed: no such string\n"
                   "brovista: LoadRStr(-5) failed: no such string\n");
}

// Threads asking for the same missing id at once still log it once.
TEST_F(RStrTest, MissingIdIsLoggedOnceAcrossThreads)
{
    ::testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            []
            {
                // Id 98 is used by no other test here, so its single log line cannot have been
                // spent earlier.
                for (int i = 0; i < 100; ++i)
                    LoadRStr(98);
            });
    // All threads must have ended before the capture is read, or a late line could be missed.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "brovista: LoadRStr(98) failed: no such string\n");
    EXPECT_TRUE(m_boxes.empty());
}

// The three lengths surround the limit: 1023 fits whole, 1024 loses its last character and 1500
// loses 477.
TEST_F(RStrTest, LongTextsAreCutTo1023)
{
    struct Case
    {
        int id;
        size_t tableLength;
    } cases[] = {{109, 1500}, {112, 1023}, {113, 1024}};
    for (const Case& c : cases)
    {
        const std::string full = TableText(c.id);
        ASSERT_EQ(full.size(), c.tableLength) << c.id;
        const std::string expected = full.substr(0, 1023);
        EXPECT_EQ(std::string(LoadRStr(c.id).c_str()), expected) << c.id;
        EXPECT_EQ(std::string(LoadRStrGString(c.id).GetData()), expected) << c.id;
    }
}

TEST_F(RStrTest, BackslashNStaysUntilUnescaped)
{
    // The first search is for two characters, a backslash and an n, the second for a real line
    // break. Loading leaves the pair alone; only UnescapeNewlines turns it into a break.
    GString text = LoadRStrGString(104);
    EXPECT_NE(text.Find("\\n"), -1);
    EXPECT_EQ(text.Find("\n"), -1);
    text.UnescapeNewlines();
    EXPECT_EQ(text, "Line one\nLine two");
}

TEST_F(RStrTest, FormatRStrFillsTheOnePlaceholder)
{
    // The four texts cover a plain placeholder, one followed by an unconverted backslash pair, a
    // lone percent sign that is kept, and no placeholder, where the argument is dropped.
    EXPECT_EQ(FormatRStr(105, "photo.jpg"), "Save changes in photo.jpg?");
    EXPECT_EQ(FormatRStr(106, "a.jpg"), "File 'a.jpg' already exists.\\nDo you want to replace it?");
    EXPECT_EQ(FormatRStr(108, "it"), "100% sure about it");
    EXPECT_EQ(FormatRStr(100, "unused"), "Hello, world");
    // A long argument: the result is cut at 1023 characters.
    GString longArgument;
    for (int i = 0; i < 2000; ++i)
        longArgument += static_cast<char>('a' + i % 26);
    // The 16 characters before the placeholder leave room for 1007 of the argument's 2000, so the
    // closing question mark is lost too.
    GString result = FormatRStr(105, longArgument);
    EXPECT_EQ(result.GetLength(), 1023);
    EXPECT_EQ(result.Left(16), "Save changes in ");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(RStrTest, FormatRStrNeverPassesOtherConversions)
{
    // "%s and %d" would make printf read an argument that is not there.
    EXPECT_EQ(FormatRStr(107, "x"), TableText(107).c_str());
}

TEST_F(RStrTest, DebugTraceHasNoEffect)
{
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    DebugTrace("inconsistent state", __FILE__, __LINE__);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(RStrTest, DebugTraceReachesOnlyItsListener)
{
    std::vector<std::string> traced;
    // The lambda refers to the local vector, so the listener has to be removed before this test
    // returns.
    SetDebugTraceListener([&](const GString& message) { traced.push_back(message.GetData()); });
    ::testing::internal::CaptureStderr();
    DebugTrace("[Tutor] Invalid tutor page: 20", __FILE__, __LINE__);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    SetDebugTraceListener(nullptr);
    DebugTrace("after the listener left", __FILE__, __LINE__);
    // Comparing the whole vector shows both that the first message arrived and that the one after
    // removal did not.
    EXPECT_EQ(traced, std::vector<std::string>{"[Tutor] Invalid tutor page: 20"});
    EXPECT_TRUE(m_boxes.empty());
}
