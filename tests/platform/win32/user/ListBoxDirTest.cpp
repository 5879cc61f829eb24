// Folder listings in list and combo boxes: files matching a pattern, folders in brackets, the
// root as the only drive, read-only and dot files only when asked, exclusive listings, sorted
// names, and folders that cannot be read or patterns full of shell characters.
#include "ListTestSupport.h"
#include "TestEnv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace listtest;

namespace
{

// Builds one scratch folder holding plain, read-only, dot-named and dangling entries, then has a
// list or combo box fill itself from it. A test makes a control with List, sends the request
// through Dir, and compares both the returned index and the names read back by Texts. SetUp lays
// the folder out before each test, and the expected tables depend on exactly these entries, so a
// file added there changes several listings at once.
class ListBoxDirTest : public ListFixture
{
  protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        m_dir = testenv::MakeScratchDir("listdir");
        for (const char* name : {"b.txt", "A.jpg", "c.jpg", "notes", ".hidden.jpg", "ro.jpg"})
            ASSERT_TRUE(testenv::WriteFile(m_dir + name, "x"));
        // Without write bits ro.jpg drops out of the plain "*.jpg" listing and is the one name
        // left by DDL_READONLY with DDL_EXCLUSIVE.
        ASSERT_EQ(chmod((m_dir + "ro.jpg").c_str(), 0444), 0);
        ASSERT_EQ(mkdir((m_dir + "sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_dir + ".git").c_str(), 0755), 0);
        // The link has no target. Its name matches "*.jpg", yet no expected listing holds it, so
        // such an entry has to be skipped.
        ASSERT_EQ(symlink("nowhere", (m_dir + "dangling.jpg").c_str()), 0);
    }
    HWND List(DWORD style = 0)
    {
        HWND lb = CreateWindowExA(0, "ListBox", nullptr, WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 100,
                                  m_parent, reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(lb, nullptr);
        return lb;
    }
    // The three message numbers are parameters so that the same loop can read a combo box through
    // its CB_ counterparts.
    static std::vector<std::string> Texts(HWND lb, UINT countMsg = LB_GETCOUNT, UINT lenMsg = LB_GETTEXTLEN,
                                          UINT textMsg = LB_GETTEXT)
    {
        std::vector<std::string> out;
        LRESULT n = SendMessageA(lb, countMsg, 0, 0);
        for (int i = 0; i < n; ++i)
        {
            LRESULT len = SendMessageA(lb, lenMsg, i, 0);
            // One byte more than the length takes the terminator written with the text. A negative
            // length from a failed call counts as zero.
            std::string s(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, '\0');
            SendMessageA(lb, textMsg, i, reinterpret_cast<LPARAM>(s.data()));
            s.resize(static_cast<size_t>(std::max<LRESULT>(len, 0)));
            out.push_back(s);
        }
        return out;
    }
    static LRESULT Dir(HWND lb, UINT flags, const std::string& path)
    {
        return SendMessageA(lb, LB_DIR, flags, reinterpret_cast<LPARAM>(path.c_str()));
    }
    // Ends in a slash: names and patterns are appended to it directly.
    std::string m_dir;
};

using Names = std::vector<std::string>;

TEST_F(ListBoxDirTest, FlagsChooseWhatIsListedAndNamesComeSorted)
{
    struct Case
    {
        UINT flags;
        std::string pattern;
        Names names;
    };
    // Without DDL_EXCLUSIVE the flags add to the ordinary files; with it they replace them.
    // Bracketed names sort ahead of letters, so [sub] precedes A.jpg although '[' has the higher
    // ASCII code.
    const Case cases[] = {
        {DDL_READWRITE, "*", {"A.jpg", "b.txt", "c.jpg", "notes"}},
        {DDL_READWRITE, "*.jpg", {"A.jpg", "c.jpg"}},
        {DDL_READWRITE, "*.*", {"A.jpg", "b.txt", "c.jpg", "notes"}}, // every file, extension or not
        {DDL_READWRITE, "", {"A.jpg", "b.txt", "c.jpg", "notes"}},    // the folder alone
        {DDL_READWRITE, "?.txt", {"b.txt"}},
        {DDL_READWRITE, "[ab]*", {"b.txt"}}, // case matters in matching, not in order
        {DDL_READONLY, "*.jpg", {"A.jpg", "c.jpg", "ro.jpg"}},
        {DDL_READONLY | DDL_EXCLUSIVE, "*", {"ro.jpg"}},
        {DDL_DIRECTORY, "*", {"[sub]", "A.jpg", "b.txt", "c.jpg", "notes"}},
        {DDL_DIRECTORY | DDL_EXCLUSIVE, "*", {"[sub]"}},
        {DDL_DIRECTORY | DDL_EXCLUSIVE, "*.jpg", {}}, // folders match the pattern too
        {DDL_HIDDEN, "*.jpg", {".hidden.jpg", "A.jpg", "c.jpg"}},
        {DDL_HIDDEN | DDL_DIRECTORY | DDL_EXCLUSIVE, "*", {".hidden.jpg", "[.git]", "[sub]"}},
        {DDL_DRIVES | DDL_EXCLUSIVE, "*", {"[/]"}},
        {DDL_DRIVES | DDL_DIRECTORY | DDL_EXCLUSIVE, "*", {"[/]", "[sub]"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "flags " << std::hex << c.flags << " pattern '" << c.pattern << "'");
        HWND lb = List();
        // For an empty pattern the trailing slash is cut off too, so the path names the folder
        // itself.
        std::string path = c.pattern.empty() ? m_dir.substr(0, m_dir.size() - 1) : m_dir + c.pattern;
        LRESULT last = Dir(lb, c.flags, path);
        EXPECT_EQ(Texts(lb), c.names);
        // The result is the index of the last name added. The list starts empty, so four names
        // give 3, and no match gives LB_ERR.
        EXPECT_EQ(last, c.names.empty() ? LB_ERR : static_cast<LRESULT>(c.names.size()) - 1);
        DestroyWindow(lb);
    }
}

TEST_F(ListBoxDirTest, NamesJoinTheItemsAlreadyThereAsTheListSorts)
{
    HWND sorted = List(LBS_SORT);
    SendMessageA(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Zebra"));
    SendMessageA(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("B"));
    EXPECT_EQ(Dir(sorted, DDL_DIRECTORY, m_dir + "*.jpg"), 2); // c.jpg, the last added, lands third
    EXPECT_EQ(Texts(sorted), (Names{"A.jpg", "B", "c.jpg", "Zebra"}));

    // Without LBS_SORT the new names are sorted among themselves but appended: Zebra keeps index 0
    // and c.jpg ends at 2.
    HWND plain = List();
    SendMessageA(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Zebra"));
    EXPECT_EQ(Dir(plain, 0, m_dir + "*.jpg"), 2);
    EXPECT_EQ(Texts(plain), (Names{"Zebra", "A.jpg", "c.jpg"}));
}

TEST_F(ListBoxDirTest, UnreadableFoldersAndBadArgumentsFailWithoutAddingAnything)
{
    HWND lb = List();
    SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("kept"));
    EXPECT_EQ(Dir(lb, DDL_DIRECTORY, m_dir + "missing/*"), LB_ERR);
    EXPECT_EQ(Dir(lb, DDL_DIRECTORY, m_dir + "b.txt/*"), LB_ERR); // a file is no folder
    EXPECT_EQ(SendMessageA(lb, LB_DIR, DDL_DIRECTORY, 0), LB_ERR);
    EXPECT_EQ(Texts(lb), (Names{"kept"}));

    // Owner-drawn lists without strings have nowhere to put names.
    HWND owner = List(LBS_OWNERDRAWFIXED);
    EXPECT_EQ(Dir(owner, 0, m_dir + "*"), LB_ERR);
    EXPECT_EQ(SendMessageA(owner, LB_GETCOUNT, 0, 0), 0);

    // A pattern is only ever matched against names, never run.
    const std::string marker = m_dir + "ran";
    // Nothing in the folder matches these patterns, so LB_ERR is due. Had a shell expanded one,
    // its touch would have created the marker file.
    for (const std::string& pattern :
         {"$(touch " + marker + ")*", "`touch " + marker + "`", "*;touch " + marker, "*' | touch '" + marker})
    {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(Dir(lb, DDL_DIRECTORY, m_dir + pattern), LB_ERR);
        EXPECT_NE(access(marker.c_str(), F_OK), 0);
    }
    EXPECT_EQ(Texts(lb), (Names{"kept"}));
}

TEST_F(ListBoxDirTest, TheComboBoxListsAFolderThroughItsList)
{
    HWND cb =
        CreateWindowExA(0, "ComboBox", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, 10, 10,
                        140, 120, m_parent, reinterpret_cast<HMENU>(8), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(cb, nullptr);
    // DDL_EXCLUSIVE leaves the files out, so just the root and sub are added and the last index is
    // 1.
    EXPECT_EQ(SendMessageA(cb, CB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE | DDL_DRIVES,
                           reinterpret_cast<LPARAM>((m_dir + "*").c_str())),
              1);
    EXPECT_EQ(Texts(cb, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT), (Names{"[/]", "[sub]"}));
    EXPECT_EQ(SendMessageA(cb, CB_DIR, 0, reinterpret_cast<LPARAM>((m_dir + "nothing/*").c_str())), CB_ERR);
}

} // namespace
