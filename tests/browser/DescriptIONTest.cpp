/*
 * Checks the descriptions that a DescriptION store keeps in a folder's descript.ion, mostly by
 * comparing the whole file byte for byte. A table of inputs goes through the parser and then
 * through a store that reads the same bytes from disk. The other tests set, move and delete
 * descriptions in scratch folders; a store holds one folder's entries, takes in what another
 * program wrote before it changes them, and writes the file with each change. Two tests make that
 * write fail, by a file-size limit and by a full file system in a child process, and expect the
 * old file and entries to survive.
 */
#include "DescriptION.h"
#include "EFCreateError.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Entries = std::vector<std::pair<std::string, std::string>>;

// Parse fills two parallel lists, where names[i] belongs to texts[i]. The strings are built with
// their lengths, so a NUL left inside one would show in the comparison instead of cutting it
// short.
Entries Parsed(const std::string& bytes)
{
    std::vector<GString> names;
    std::vector<GString> texts;
    DescriptION::Parse(bytes.data(), bytes.size(), names, texts);
    Entries entries;
    for (size_t i = 0; i < names.size(); ++i)
        entries.emplace_back(std::string(names[i].GetData(), size_t(names[i].GetLength())),
                             std::string(texts[i].GetData(), size_t(texts[i].GetLength())));
    return entries;
}

// The store's entries in its own order, which is the order of the lines in the file.
Entries Loaded(DescriptION& store)
{
    Entries entries;
    for (int i = 0; i < store.GetCount(); ++i)
        entries.emplace_back(store.GetName(i).GetData(), store.GetText(i).GetData());
    return entries;
}

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// One input of the parser and what it must give. The bytes are a std::string because one case has
// a NUL inside.
struct ParseCase
{
    const char* what;
    std::string bytes;
    Entries expected;
};

// A line that yields no name keeps its text under an empty name, so nothing is lost. The NUL case
// gives its length, 11 + 12 + 13 = 36 bytes, because a string made from the bare literal would end
// at the NUL; the parser must stop there itself and not reach c.jpg. The literals with UTF-8 are
// split before the e, which is a hexadecimal digit and would otherwise be read as part of the
// escape before it.
const ParseCase kParseCases[] = {
    {"plain CR LF lines", "a.jpg First\r\nb.jpg Second\r\n", {{"a.jpg", "First"}, {"b.jpg", "Second"}}},
    {"LF alone", "a.jpg First\nb.jpg Second\n", {{"a.jpg", "First"}, {"b.jpg", "Second"}}},
    {"CR alone", "a.jpg First\rb.jpg Second\r", {{"a.jpg", "First"}, {"b.jpg", "Second"}}},
    {"mixed ends, last without one",
     "a.jpg 1\r\nb.jpg 2\nc.jpg 3\rd.jpg 4",
     {{"a.jpg", "1"}, {"b.jpg", "2"}, {"c.jpg", "3"}, {"d.jpg", "4"}}},
    {"quoted name with blanks", "\"my photo.jpg\" At the beach\r\n", {{"my photo.jpg", "At the beach"}}},
    {"quoted name without a blank after it", "\"x y.jpg\"text\r\n", {{"x y.jpg", "text"}}},
    {"leading blanks and controls go, trailing blanks stay",
     "a.jpg  \t\x01 lead  \r\n",
     {{"a.jpg", "lead  "}}},
    {"only a blank separates, a tab does not", "a\tb.jpg desc\r\n", {{"a\tb.jpg", "desc"}}},
    {"empty description", "a.jpg \r\n", {{"a.jpg", ""}}},
    {"NUL ends the text",
     std::string("a.jpg one\r\nb.jpg t\0wo\r\nc.jpg three\r\n", 36),
     {{"a.jpg", "one"}, {"b.jpg", "t"}}},
    {"unquoted line without a blank", "lonely\r\nz.jpg z\r\n", {{"", "lonely"}, {"z.jpg", "z"}}},
    {"quoted line without a closing quote", "\"open name text\r\n", {{"", "open name text"}}},
    {"empty lines are passed over", "\r\n\r\na.jpg x\n\nb.jpg y\r\r\n", {{"a.jpg", "x"}, {"b.jpg", "y"}}},
    {"UTF-8 names and texts as they stand",
     "\xc3\xa4pfel.jpg Gr\xc3\xbc\xc3\x9f"
     "e\r\n",
     {{"\xc3\xa4pfel.jpg", "Gr\xc3\xbc\xc3\x9f"
                           "e"}}},
    {"empty file", "", {}},
};

// Holds no state of its own; the case comes from GetParam.
class DescriptIONParseTest : public ::testing::TestWithParam<ParseCase>
{
};

} // namespace

TEST_P(DescriptIONParseTest, ReadsTheLinesOfTheFile)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(Parsed(c.bytes), c.expected) << c.what;

    // Through a real file as well: the store reads what the parser reads.
    const std::string dir = testenv::MakeScratchDir("desc");
    ASSERT_TRUE(testenv::WriteFile(dir + "descript.ion", c.bytes));
    DescriptION store;
    // True, because the folder was not the loaded one before; that holds for the empty file as
    // well.
    EXPECT_TRUE(store.SetFolder(dir.c_str()));
    EXPECT_EQ(Loaded(store), c.expected) << c.what;
}

// Makes one test of each row. The tests are numbered, not named, which is why the failure messages
// print the description of the case.
INSTANTIATE_TEST_SUITE_P(Inputs, DescriptIONParseTest, ::testing::ValuesIn(kParseCases));

TEST(DescriptIONTest, WritesNamesWithBlanksQuotedAndEveryLineWithCrLf)
{
    const std::string dir = testenv::MakeScratchDir("desc");
    DescriptION store;
    EXPECT_TRUE(store.SetDescription((dir + "my photo.jpg").c_str(), "Beach"));
    EXPECT_TRUE(store.SetDescription((dir + "plain.jpg").c_str(), ""));
    EXPECT_TRUE(store.SetDescription((dir + "x.png").c_str(), "Text with  two blanks "));
    // A name with a blank needs quotes, because an unquoted name ends at the first blank. The
    // blank after plain.jpg must stay although no text follows: without it the line would read
    // back as a text without a name.
    EXPECT_EQ(testenv::ReadFile(dir + "descript.ion"),
              "\"my photo.jpg\" Beach\r\nplain.jpg \r\nx.png Text with  two blanks \r\n");

    // A second store has nothing in memory, so its answers come from the file. The path alone is
    // enough to load the folder.
    DescriptION again;
    EXPECT_EQ(again.GetDescription((dir + "my photo.jpg").c_str()).GetData(), std::string("Beach"));
    EXPECT_EQ(again.GetDescription((dir + "x.png").c_str()).GetData(), std::string("Text with  two blanks "));
    // An empty text keeps the entry.
    EXPECT_EQ(again.GetCount(), 3);
    EXPECT_EQ(again.GetDescription((dir + "plain.jpg").c_str()).GetData(), std::string());
}

TEST(DescriptIONTest, MalformedEntriesAreWrittenBackAsTheyWereRead)
{
    const std::string dir = testenv::MakeScratchDir("desc");
    ASSERT_TRUE(testenv::WriteFile(dir + "descript.ion", "lonely\r\n\"open text\na.jpg A\n"));
    DescriptION store;
    EXPECT_TRUE(store.SetDescription((dir + "b.jpg").c_str(), "B"));
    // An entry without a name is written as a blank and its text. Read again, the name ends at
    // that first blank and is empty, so the entry survives the round trip. The bytes do change:
    // the unmatched quote is gone and the line ends become CR LF.
    EXPECT_EQ(testenv::ReadFile(dir + "descript.ion"), " lonely\r\n open text\r\na.jpg A\r\nb.jpg B\r\n");
    DescriptION again;
    again.SetFolder(dir.c_str());
    EXPECT_EQ(Loaded(again), (Entries{{"", "lonely"}, {"", "open text"}, {"a.jpg", "A"}, {"b.jpg", "B"}}));
}

TEST(DescriptIONTest, NamesAreComparedExactly)
{
    const std::string dir = testenv::MakeScratchDir("desc");
    ASSERT_TRUE(testenv::WriteFile(dir + "descript.ion", "pic.jpg lower\r\n"));
    DescriptION store;
    // The lookup compares case as well, so PIC.JPG does not find pic.jpg.
    EXPECT_EQ(store.GetDescription((dir + "PIC.JPG").c_str()).GetData(), std::string());
    EXPECT_EQ(store.GetDescription((dir + "pic.jpg").c_str()).GetData(), std::string("lower"));
    // Two files whose names differ in case keep a description each.
    EXPECT_TRUE(store.SetDescription((dir + "PIC.JPG").c_str(), "upper"));
    EXPECT_EQ(testenv::ReadFile(dir + "descript.ion"), "pic.jpg lower\r\nPIC.JPG upper\r\n");
    // Matches neither of the two spellings, so nothing is removed.
    EXPECT_FALSE(store.DeleteDescription((dir + "Pic.jpg").c_str()));
    EXPECT_EQ(store.GetCount(), 2);
}

TEST(DescriptIONTest, LineBreaksBecomeBlanksAndLongTextsAreCut)
{
    const std::string dir = testenv::MakeScratchDir("desc");
    DescriptION store;
    EXPECT_TRUE(store.SetDescription((dir + "a.jpg").c_str(), "one\r\ntwo\nthree\rfour"));
    // CR and LF each become one blank, so the pair after "one" leaves two. A line break kept in
    // the text would start a new entry when the file is read.
    EXPECT_EQ(testenv::ReadFile(dir + "descript.ion"), "a.jpg one  two three four\r\n");

    const std::string longText(4000, 'x');
    EXPECT_TRUE(store.SetDescription((dir + "a.jpg").c_str(), longText.c_str()));
    // The text is cut to 3800 bytes; the name and the blank before it do not count.
    EXPECT_EQ(testenv::ReadFile(dir + "descript.ion"), "a.jpg " + std::string(3800, 'x') + "\r\n");

    // A two-byte character across the limit is left out whole, not split.
    const std::string straddling = std::string(3799, 'y') + "\xc3\xa9" + "zzz";
    // The character takes bytes 3800 and 3801. A plain cut at 3800 would keep half of it, so the
    // text ends after 3799 bytes.
    EXPECT_TRUE(store.SetDescription((dir + "a.jpg").c_str(), straddling.c_str()));
    EXPECT_EQ(store.GetDescription((dir + "a.jpg").c_str()).GetData(), std::string(3799, 'y'));
    // One that ends at the limit stays.
    const std::string fitting = std::string(3798, 'y') + "\xc3\xa9" + "zzz";
    // Here 3798 + 2 is exactly 3800, so the character fits and only the z's are dropped.
    EXPECT_TRUE(store.SetDescription((dir + "a.jpg").c_str(), fitting.c_str()));
    EXPECT_EQ(store.GetDescription((dir + "a.jpg").c_str()).GetData(), std::string(3798, 'y') + "\xc3\xa9");
}

TEST(DescriptIONTest, NamesTheFileCannotHoldAreRefused)
{
    const std::string dir = testenv::MakeScratchDir("desc");
    DescriptION store;
    EXPECT_TRUE(store.SetDescription((dir + "keep.jpg").c_str(), "kept"));
    const std::string before = testenv::ReadFile(dir + "descript.ion");
    // A quote would end a quoted name early, and a CR or LF would end the line. The empty name
    // makes the path the folder itself.
    for (const char* name : {"a\"b.jpg", "line\nbreak.jpg", "carriage\rreturn.jpg", ""})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.SetDescription((dir + name).c_str(), "text"));
        // The target name is refused before the source entry is touched, so keep.jpg keeps its
        // description.
        EXPECT_FALSE(store.MoveDescription((dir + "keep.jpg").c_str(), (dir + name).c_str()));
    }
    EXPECT_EQ(testenv::ReadFile(dir + "descript.ion"), before);
    EXPECT_EQ(store.GetCount(), 1);
}

TEST(DescriptIONTest, RemovingTheLastEntryLeavesNoFile)
{
    const std::string dir = testenv::MakeScratchDir("desc");
    DescriptION store;
    EXPECT_FALSE(store.Write()); // no folder yet
    EXPECT_TRUE(store.SetDescription((dir + "a.jpg").c_str(), "A"));
    EXPECT_TRUE(store.SetDescription((dir + "b.jpg").c_str(), "B"));
    EXPECT_TRUE(store.DeleteDescription((dir + "a.jpg").c_str()));
    EXPECT_EQ(testenv::ReadFile(dir + "descript.ion"), "b.jpg B\r\n");
    // The entry is already gone, and a deletion that finds nothing returns false.
    EXPECT_FALSE(store.DeleteDescription((dir + "a.jpg").c_str()));
    EXPECT_TRUE(store.DeleteDescription((dir + "b.jpg").c_str()));
    // With no entry left the file is deleted, not written empty.
    EXPECT_FALSE(Exists(dir + "descript.ion"));
    // Nothing else is left behind in the folder either.
    EXPECT_EQ(testenv::RunCommand("ls -A " + dir), "");
}

TEST(DescriptIONTest, MovingBetweenFoldersTakesTheLineAlong)
{
    const std::string from = testenv::MakeScratchDir("desc");
    const std::string to = testenv::MakeScratchDir("desc");
    ASSERT_TRUE(testenv::WriteFile(from + "descript.ion", "a.jpg A\r\nm.jpg Moved\r\nz.jpg Z\r\n"));
    ASSERT_TRUE(testenv::WriteFile(to + "descript.ion", "t.jpg T\r\n"));
    DescriptION store;
    // One store serves both folders: the line leaves the first file and is added at the end of the
    // second, quoted now because the new name has a blank.
    EXPECT_TRUE(store.MoveDescription((from + "m.jpg").c_str(), (to + "new name.jpg").c_str()));
    EXPECT_EQ(testenv::ReadFile(from + "descript.ion"), "a.jpg A\r\nz.jpg Z\r\n");
    EXPECT_EQ(testenv::ReadFile(to + "descript.ion"), "t.jpg T\r\n\"new name.jpg\" Moved\r\n");
    // The line has moved away, so there is nothing left to take, and the target file stays as it
    // is.
    EXPECT_FALSE(store.MoveDescription((from + "m.jpg").c_str(), (to + "again.jpg").c_str()));
    // A rename within the folder.
    EXPECT_TRUE(store.MoveDescription((to + "t.jpg").c_str(), (to + "u.jpg").c_str()));
    // A rename does not keep the line's place: u.jpg comes after the entry that used to follow it.
    EXPECT_EQ(testenv::ReadFile(to + "descript.ion"), "\"new name.jpg\" Moved\r\nu.jpg T\r\n");
}

TEST(DescriptIONTest, TheLoadedFolderIsACacheThatFollowsOtherProgramsBeforeAChange)
{
    const std::string dir = testenv::MakeScratchDir("desc");
    DescriptION store;
    // The result tells whether the folder had to be loaded: true the first time, false when it is
    // the loaded one already.
    EXPECT_TRUE(store.SetFolder(dir.c_str()));
    EXPECT_FALSE(store.SetFolder(dir.c_str()));
    EXPECT_FALSE(store.Read()); // no file yet
    EXPECT_TRUE(store.SetDescription((dir + "mine.jpg").c_str(), "mine"));

    // Another program adds a line; the next change keeps it.
    ASSERT_TRUE(testenv::WriteFile(dir + "descript.ion", "mine.jpg mine\r\ntheirs.jpg theirs, longer\r\n"));
    // The store's own list lacks the foreign line at this point. Written as it stands, it would
    // drop that line, so the file must be read again before the change is made.
    EXPECT_TRUE(store.SetDescription((dir + "second.jpg").c_str(), "second"));
    EXPECT_EQ(testenv::ReadFile(dir + "descript.ion"),
              "mine.jpg mine\r\ntheirs.jpg theirs, longer\r\nsecond.jpg second\r\n");

    // A removal on disk is followed too, and a deletion of a line it no longer has is refused.
    ASSERT_TRUE(testenv::WriteFile(dir + "descript.ion", "theirs.jpg theirs\r\n"));
    // The store still had mine.jpg in memory; only the new reading shows that the line is gone.
    EXPECT_FALSE(store.DeleteDescription((dir + "mine.jpg").c_str()));
    EXPECT_TRUE(store.DeleteDescription((dir + "theirs.jpg").c_str()));
    EXPECT_FALSE(Exists(dir + "descript.ion"));
}

namespace
{

// Limits the size of every file this process writes, for one scope; the signal that a write past
// the limit raises is ignored, so the write fails instead.
class FileSizeLimit
{
  public:
    // The signal is ignored before the limit is set, because its default action ends the process.
    // Only the soft limit is lowered: the hard one stays, so the old value can be put back without
    // privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Goes back in the reverse order, so the signal stays ignored for as long as the low limit
    // holds.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }

  private:
    // The limits as they were before, also the starting point of the new ones, so the hard limit
    // is carried over.
    rlimit m_old{};
    sighandler_t m_oldHandler;
};

} // namespace

TEST(DescriptIONTest, AFailedWriteLeavesTheOldFileAndTheListsAsTheyWere)
{
    const std::string dir = testenv::MakeScratchDir("desc");
    const std::string old = "a.jpg The old one\r\nb.jpg Another\r\n";
    ASSERT_TRUE(testenv::WriteFile(dir + "descript.ion", old));
    DescriptION store;
    store.SetFolder(dir.c_str());
    const std::string longText(1000, 'n');
    {
        // The old file has 19 + 15 = 34 bytes and the new line adds 6 + 1000 + 2, so the write
        // passes 64 bytes and fails. The scope lifts the limit again before the checks.
        FileSizeLimit limit(64);
        EXPECT_THROW(store.SetDescription((dir + "c.jpg").c_str(), longText.c_str()), EFCreateError);
    }
    EXPECT_EQ(testenv::ReadFile(dir + "descript.ion"), old);
    // The new entry must not stay in memory either, or the store would show a description that no
    // file holds.
    EXPECT_EQ(Loaded(store), (Entries{{"a.jpg", "The old one"}, {"b.jpg", "Another"}}));
    // No half-written file is left beside it.
    EXPECT_EQ(testenv::RunCommand("ls -A " + dir), "descript.ion\n");
    // Once there is room again, the same change goes through.
    EXPECT_TRUE(store.SetDescription((dir + "c.jpg").c_str(), longText.c_str()));
    // The old lines come back unchanged with the new one behind them; its 1000 bytes are below the
    // limit for texts and are not cut.
    EXPECT_EQ(testenv::ReadFile(dir + "descript.ion"), old + "c.jpg " + longText + "\r\n");
}

TEST(DescriptIONTest, AFullDiskLeavesTheOldFileAsItWas)
{
    // A small file system of its own, in a mount name space of a child process so nothing outside
    // sees it; the child reports what it found.
    const std::string dir = testenv::MakeScratchDir("tmpfs");
    int status = 0;
    // Tries a mount name space in a shell first, so the test can be skipped before anything is
    // forked.
    testenv::RunCommand("unshare -m true 2>/dev/null", &status);
    if (status != 0)
        GTEST_SKIP() << "no mount name space here; the file-size limit above covers the failed write";
    // From here the child speaks only through its exit code: a failed expectation in it would not
    // reach the parent's result. It leaves with _exit, so that the parent's buffers and exit
    // handlers, which it inherited, do not run a second time.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The mounts are made private before the tmpfs is mounted, since a shared one would pass
        // it on to the parent's name space. Nothing needs unmounting; the mount goes with the
        // child's name space. Code 2 means that this preparation was not possible.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(2);
        const std::string old = "a.jpg Old\r\n";
        if (!testenv::WriteFile(dir + "descript.ion", old))
            _exit(3);
        // Fill the file system to the last block.
        if (!testenv::WriteFile(dir + ".filler", std::string(60 * 1024, 'f')))
            _exit(4);
        // The 60 KiB above leave a little of the 64 KiB free. The zeros take up that rest until
        // cat fails, and its error message is discarded because the failure is what is wanted.
        testenv::RunCommand("cat /dev/zero >> " + dir + ".filler2 2>/dev/null");
        DescriptION store;
        store.SetFolder(dir.c_str());
        bool thrown = false;
        try
        {
            // The text is far longer than the old file and needs room that is no longer there, so
            // the store must throw.
            store.SetDescription((dir + "b.jpg").c_str(), std::string(8000, 'b').c_str());
        }
        catch (const EFCreateError&)
        {
            thrown = true;
        }
        if (!thrown)
            _exit(5);
        // The old file must be intact and the store must still have its one entry, without b.jpg.
        if (testenv::ReadFile(dir + "descript.ion") != old || store.GetCount() != 1)
            _exit(6);
        _exit(0);
    }
    int childStatus = 0;
    ASSERT_EQ(waitpid(child, &childStatus, 0), child);
    // False if a signal ended the child; its exit code would then mean nothing.
    ASSERT_TRUE(WIFEXITED(childStatus));
    // Only the missing mount skips the test. Codes 3 and 4 are files that could not be prepared, 5
    // a missing exception, 6 a changed file or list.
    if (WEXITSTATUS(childStatus) == 2)
        GTEST_SKIP() << "tmpfs cannot be mounted here; the file-size limit above covers the failed write";
    EXPECT_EQ(WEXITSTATUS(childStatus), 0) << "1 to 6: the step of the child that failed";
}

TEST(DescriptIONTest, TheProgramWideStoreIsGoneWithItsObject)
{
    // The stores of the other tests do not show up here: making one does not install it, only
    // SetInstance does.
    EXPECT_EQ(DescriptION::GetInstance(), nullptr);
    {
        DescriptION store;
        DescriptION::SetInstance(&store);
        EXPECT_EQ(DescriptION::GetInstance(), &store);
    }
    // The destructor takes back the pointer to its own object, so GetInstance does not return one
    // that is gone.
    EXPECT_EQ(DescriptION::GetInstance(), nullptr);
}
