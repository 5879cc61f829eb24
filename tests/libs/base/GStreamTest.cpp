/*
 * Runs the memory, file and temporary-file streams through fixed sequences of calls, and tests the
 * helpers that name, recognise and delete temporary files. Result, position and end flag are
 * checked along the way, so earlier steps set up the state that later ones rely on. Files live in
 * scratch folders and are also checked from outside the stream, through stat, lstat and
 * testenv::ReadFile. The temporary-file tests share one process-wide setting, BROVISTA_TEMP_DIR,
 * which must be set before the code under test looks for the folder.
 */
#include "GEx.h"
#include "GFileStream.h"
#include "GMemStream.h"
#include "GString.h"
#include "GTmpFileStream.h"
#include "TestEnv.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

std::string S(const GString& s)
{
    return std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

// Returns -1 when stat fails, which keeps a missing file apart from an empty one. stat follows
// links, so a link gives the size of its target.
long long SizeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Uses lstat so that a link counts by itself: one whose target is gone still exists here, and the
// deletion test can see whether the link was removed.
bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Points the temporary folder at a folder of its own for one test.
class TempFolder
{
  public:
    TempFolder() : m_dir(testenv::MakeScratchDir("temp")) { setenv("BROVISTA_TEMP_DIR", m_dir.c_str(), 1); }
    // Clears the variable without bringing back an earlier value, so two of these must not
    // overlap: the end of the inner one would take the setting from the outer one too.
    ~TempFolder() { unsetenv("BROVISTA_TEMP_DIR"); }
    const std::string& Dir() const { return m_dir; }

  private:
    std::string m_dir;
};

} // namespace

TEST(GMemStream, SeekReadWriteTable)
{
    // Each step runs on the same 10-byte stream; the columns give the result, the position and the
    // end flag after the step.
    enum Op
    {
        Seek,
        Read,
        Write
    };
    struct Step
    {
        Op op;
        int a, b;   // seek: offset, origin; read/write: count
        int result; // seek: 1/0; read/write: count
        int position;
        bool eof;
    };
    // Offsets 0 to 10 are valid, 10 being the place just after the last byte; a seek outside them
    // returns 0 and leaves the position alone. The read of 4 at position 8 gets the 2 bytes left,
    // and the write of 3 at position 9 stores 1. That write does not clear the end flag, whereas a
    // write to a GFileStream does.
    const Step steps[] = {
        {Seek, 11, 0, 0, 0, false}, {Seek, -1, 0, 0, 0, false},
        {Seek, -1, 2, 1, 9, false}, {Seek, 8, 0, 1, 8, false},
        {Read, 4, 0, 2, 10, true},  {Seek, 0, 0, 1, 0, true}, // the end flag stays set
        {Seek, 3, 1, 1, 3, true},   {Seek, -4, 1, 0, 3, true},
        {Seek, 9, 0, 1, 9, true},   {Write, 3, 0, 1, 10, true},
        {Seek, 10, 0, 1, 10, true}, {Read, 1, 0, 0, 10, true},
        {Seek, 2, 3, 0, 10, true}, // unknown origin
    };
    unsigned char block[10];
    for (int i = 0; i < 10; ++i)
        block[i] = static_cast<unsigned char>(i);
    GMemStream m(block, 10, GStream::AccessReadWrite);
    EXPECT_EQ(m.Tell(), 0);
    EXPECT_FALSE(m.IsEof());
    int n = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(n++);
        // Filled anew for each step, so an earlier read leaves nothing behind. 0xAA differs from
        // the block's starting values 0 to 9, which makes the written byte recognisable.
        unsigned char buf[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        int got = 0;
        switch (s.op)
        {
        case Seek:
            got = m.Seek(s.a, static_cast<unsigned char>(s.b)) ? 1 : 0;
            break;
        case Read:
            got = m.Read(buf, s.a);
            break;
        case Write:
            got = m.Write(buf, s.a);
            break;
        }
        EXPECT_EQ(got, s.result);
        EXPECT_EQ(m.Tell(), s.position);
        EXPECT_EQ(m.IsEof(), s.eof);
    }
    EXPECT_EQ(block[9], 0xAA); // the one byte written
    // The stream refuses a new size, but the refusal is not recorded as an error: HasError stays
    // false and IsOk stays true.
    EXPECT_FALSE(m.SetSize(5));
    EXPECT_FALSE(m.HasError());
    EXPECT_TRUE(m.IsOk());
    EXPECT_TRUE(m.Flush());
}

TEST(GMemStream, ReadsAndSetsEndFlagOnlyAtTheEnd)
{
    const char text[] = "abcdefghij";
    GMemStream m(const_cast<char*>(text), 10, GStream::AccessRead);
    EXPECT_EQ(m.GetAccessMode(), GStream::AccessRead);
    char buf[16] = {};
    EXPECT_EQ(m.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_FALSE(m.IsEof());
    EXPECT_EQ(m.Read(buf, 0), 0);
    EXPECT_EQ(m.Read(buf, -5), 0); // bad counts read nothing
    EXPECT_EQ(m.Tell(), 4);
    // 4 + 6 bytes land exactly on the end, and the flag goes up although the count was met in
    // full. With GFileStream it takes a short read to raise it.
    EXPECT_EQ(m.Read(buf, 6), 6);
    EXPECT_TRUE(m.IsEof());
    EXPECT_EQ(m.GetByte(), -1);
}

TEST(GMemStream, BytesAndPrintf)
{
    unsigned char block[6] = {};
    GMemStream m(block, 6, GStream::AccessWrite);
    EXPECT_EQ(m.PutByte(0x141), 0x141); // the value passed comes back; the low byte is written
    EXPECT_EQ(block[0], 0x41);
    // The text 12-xyz has 6 characters, but PutByte already used one of the 6 bytes, so 5 are
    // stored and the z is lost.
    EXPECT_EQ(m.Printf("%d-%s", 12, "xyz"), 5); // only what fits
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 6), "A12-xy");
    EXPECT_EQ(m.PutByte(7), -1);
    ASSERT_TRUE(m.Seek(0, 0));
    EXPECT_EQ(m.GetByte(), 0x41);
    EXPECT_EQ(m.GetByte(), '1');

    GMemStream none(nullptr, 100, GStream::AccessRead); // no block: nothing to read
    char buf[4];
    EXPECT_EQ(none.Read(buf, 4), 0);
    // The stated length of 100 does not count without a block: even offset 1 is out of range.
    EXPECT_FALSE(none.Seek(1, 0));
}

TEST(GFileStream, OpenModes)
{
    const std::string dir = testenv::MakeScratchDir("openmodes");
    struct Row
    {
        const char* what;
        bool exists;
        // The rows pin down the numbers: open mode 0 needs an existing file, 1 needs a missing
        // one, 2 takes either and keeps the content, 3 takes either and empties it. Access 0
        // reads, 1 writes and 2 does both, though modes 1 and 3 allow writing even when asked for
        // 0. Open mode 4 and access 3 are refused.
        unsigned char openMode, access;
        bool throws;
        // Size as the open leaves it, before the test's own write. For a refused open it shows
        // that an existing file was not cut and a missing one not created.
        long long sizeAfter; // -1: no file
        bool canWrite;
    };
    const Row rows[] = {
        {"open existing", true, 0, 0, false, 4, false},
        {"open missing", false, 0, 0, true, -1, false},
        {"create new over existing", true, 1, 2, true, 4, false},
        {"create new", false, 1, 2, false, 0, true},
        {"create new asked read-only writes anyway", false, 1, 0, false, 0, true},
        {"open always existing", true, 2, 2, false, 4, true},
        {"open always missing", false, 2, 1, false, 0, true},
        {"create always cuts", true, 3, 2, false, 0, true},
        {"create always asked read-only", true, 3, 0, false, 0, true},
        {"create always missing", false, 3, 2, false, 0, true},
        {"bad open mode", true, 4, 0, true, 4, false},
        {"bad access", true, 0, 3, true, 4, false},
    };
    int i = 0;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        const std::string path = dir + "f" + std::to_string(i++);
        if (r.exists)
        {
            ASSERT_TRUE(testenv::WriteFile(path, "abcd"));
        }
        std::unique_ptr<GFileStream> s;
        if (r.throws)
        {
            EXPECT_THROW(GFileStream(GFileName(path.c_str()), r.openMode, r.access), GExFileStreamError);
        }
        else
        {
            ASSERT_NO_THROW(s = std::make_unique<GFileStream>(GFileName(path.c_str()), r.openMode, r.access));
            EXPECT_FALSE(s->HasError());
            EXPECT_TRUE(s->IsOk());
            EXPECT_EQ(s->Tell(), 0);
            EXPECT_EQ(s->Write("xy", 2), r.canWrite ? 2 : 0);
            s.reset();
        }
        // The write of xy starts at position 0 and overwrites: a file of 4 bytes stays at 4, an
        // empty one grows to 2.
        EXPECT_EQ(SizeOf(path), r.sizeAfter < 0 ? -1 : (r.canWrite && r.sizeAfter < 2 ? 2 : r.sizeAfter));
    }
}

TEST(GFileStream, RefusesFoldersAndPipes)
{
    const std::string dir = testenv::MakeScratchDir("special");
    EXPECT_THROW(GFileStream(GFileName(dir.c_str()), 0, 0), GExFileStreamError);
    // A plain POSIX open of a pipe for reading waits until the other end is opened for writing,
    // which nobody does here.
    ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0600), 0);
    // Must not hang waiting for a writer.
    EXPECT_THROW(GFileStream(GFileName((dir + "pipe").c_str()), 0, 0), GExFileStreamError);
    EXPECT_THROW(GFileStream(GFileName(""), 2, 2), GExFileStreamError);
}

TEST(GFileStream, EndOfFileRules)
{
    const std::string path = testenv::MakeScratchDir("eof") + "four";
    ASSERT_TRUE(testenv::WriteFile(path, "wxyz"));
    GFileStream s(GFileName(path.c_str()), 0, 2);
    char buf[16] = {};
    EXPECT_EQ(s.Read(buf, 10), 4);
    EXPECT_EQ(std::string(buf, 4), "wxyz");
    EXPECT_TRUE(s.IsEof());
    EXPECT_EQ(s.Tell(), 4);
    EXPECT_TRUE(s.Seek(0, 0));
    EXPECT_TRUE(s.IsEof()); // seeking leaves the flag alone
    EXPECT_EQ(s.Write("W", 1), 1);
    EXPECT_FALSE(s.IsEof()); // writing clears it
    EXPECT_EQ(s.Tell(), 1);
    EXPECT_EQ(s.Read(buf, 3), 3); // exactly to the end: no short read, no flag
    EXPECT_FALSE(s.IsEof());
    // The position is already 4, so this read gets nothing. That counts as a short read, and only
    // now does the flag go up.
    EXPECT_EQ(s.GetByte(), -1);
    EXPECT_TRUE(s.IsEof());
    EXPECT_TRUE(s.Close()); // closing clears it
    EXPECT_FALSE(s.IsEof());
    EXPECT_FALSE(s.Close());
    EXPECT_EQ(testenv::ReadFile(path), "Wxyz");
}

TEST(GFileStream, SeekTellAndSetSize)
{
    const std::string path = testenv::MakeScratchDir("setsize") + "f";
    GFileStream s(GFileName(path.c_str()), 1, 2);
    // SetSize leaves the position at the new end, both when it grows the file here and when it
    // cuts it to 10 below.
    EXPECT_TRUE(s.SetSize(100));
    EXPECT_EQ(s.Tell(), 100);
    EXPECT_EQ(SizeOf(path), 100);
    EXPECT_TRUE(s.Seek(-10, 2));
    EXPECT_EQ(s.Tell(), 90);
    EXPECT_TRUE(s.Seek(5, 1));
    EXPECT_EQ(s.Tell(), 95);
    EXPECT_FALSE(s.Seek(-1, 0));
    EXPECT_EQ(s.Tell(), 95);
    EXPECT_FALSE(s.Seek(0, 7));
    EXPECT_TRUE(s.Seek(200, 0)); // past the end is allowed
    EXPECT_EQ(s.Tell(), 200);
    // The byte lands at offset 200 and makes the size 201. The seek alone does not lengthen the
    // file; the write does, and the gap from 100 on reads as zeros.
    EXPECT_EQ(s.PutByte(0x1FF), 0x1FF);
    EXPECT_EQ(SizeOf(path), 201);
    EXPECT_TRUE(s.SetSize(10));
    EXPECT_EQ(s.Tell(), 10);
    EXPECT_EQ(SizeOf(path), 10);
    EXPECT_FALSE(s.SetSize(-1));
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.Printf("%s=%d", "k", 5), 3);
    EXPECT_EQ(s.Tell(), 13);
    s.Close();
    EXPECT_EQ(testenv::ReadFile(path).substr(10), "k=5");
    EXPECT_FALSE(s.Seek(0, 0)); // closed
    EXPECT_FALSE(s.Flush());
}

TEST(GFileStream, AccessLimitsAndBadInput)
{
    const std::string dir = testenv::MakeScratchDir("access");
    ASSERT_TRUE(testenv::WriteFile(dir + "r", "data"));
    GFileStream reader(GFileName((dir + "r").c_str()), 0, 0);
    EXPECT_EQ(reader.Write("zz", 2), 0);
    EXPECT_EQ(reader.Tell(), 0);
    EXPECT_EQ(reader.Read(nullptr, 4), 0);
    EXPECT_EQ(reader.Read(nullptr, 0), 0);
    char buf[4];
    EXPECT_EQ(reader.Read(buf, -3), 0);
    EXPECT_EQ(reader.Tell(), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "r"), "data");

    GFileStream writer(GFileName((dir + "w").c_str()), 2, 1);
    EXPECT_EQ(writer.Read(buf, 4), 0); // refused by the system: no end flag
    EXPECT_FALSE(writer.IsEof());
    EXPECT_EQ(writer.Write(nullptr, 3), 0);
}

TEST(GFileStream, OpenAgainAndCloseAndDelete)
{
    const std::string dir = testenv::MakeScratchDir("reopen");
    const std::string path = dir + "f";
    GFileStream s(GFileName(path.c_str()), 3, 2);
    EXPECT_EQ(s.Write("hello", 5), 5);
    EXPECT_EQ(S(s.GetName()), path);
    // Open takes no name: it uses the one kept from construction. Mode 0 relies on the file made
    // by the first open.
    ASSERT_TRUE(s.Open(0, 0)); // closes the old handle first
    EXPECT_EQ(s.Tell(), 0);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    // Unlike the constructor, Open reports failure through its result and the error state, not by
    // an exception. The next successful open clears that state.
    EXPECT_FALSE(s.Open(1, 2)); // exists
    EXPECT_TRUE(s.HasError());
    EXPECT_FALSE(s.IsOk());
    ASSERT_TRUE(s.Open(2, 2));
    EXPECT_FALSE(s.HasError());
    EXPECT_TRUE(s.CloseAndDelete());
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(s.CloseAndDelete()); // nothing left to delete
}

TEST(GFileStream, StringReadDoesNotTrustTheStoredLength)
{
    // The length is stored lowest byte first, so 00 00 00 10 reads as 0x10000000. The literal is
    // split because a hex escape takes in every hex digit that follows, and abc would join it. The
    // explicit 7 is needed because the data starts with zero bytes.
    const std::string path = testenv::MakeScratchDir("strread") + "s";
    // A length of 256 MiB followed by three bytes.
    ASSERT_TRUE(testenv::WriteFile(path, std::string("\x00\x00\x00\x10"
                                                     "abc",
                                                     7)));
    GFileStream s(GFileName(path.c_str()), 0, 0);
    GString str("before");
    EXPECT_FALSE(str.Read(s));
    EXPECT_EQ(str.GetLength(), 0);

    GFileStream w(GFileName(path.c_str()), 3, 2);
    ASSERT_TRUE(GString("round trip").Write(w));
    ASSERT_TRUE(w.Seek(0, 0));
    GString back;
    EXPECT_TRUE(back.Read(w));
    EXPECT_EQ(S(back), "round trip");
}

TEST(GTmpFileStream, DistinctPrivateFilesThatGoWithTheirStreams)
{
    TempFolder temp;
    std::string a, b;
    {
        GTmpFileStream s1, s2;
        a = S(s1.GetName());
        b = S(s2.GetName());
        EXPECT_NE(a, b);
        // The folder path must match as literal text, so its special characters get a backslash
        // first; $& stands for the matched character, which turns a dot into an escaped dot. The
        // file name then has ten digits, the first five of them zeros.
        const std::regex form(std::regex_replace(temp.Dir(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                              R"(~brovista00000\d{5}\.tmp)");
        EXPECT_TRUE(std::regex_match(a, form)) << a;
        EXPECT_TRUE(std::regex_match(b, form)) << b;
        EXPECT_TRUE(IsInTempDir(GString(a.c_str())));
        struct stat st;
        ASSERT_EQ(lstat(a.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        EXPECT_EQ(s1.Write("payload", 7), 7);
        ASSERT_TRUE(s1.Seek(0, 0));
        char buf[8] = {};
        EXPECT_EQ(s1.Read(buf, 7), 7);
        EXPECT_EQ(std::string(buf, 7), "payload");
        EXPECT_EQ(SizeOf(b), 0);
    }
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
}

TEST(GTmpFileStream, RaisesWithoutAUsableFolder)
{
    const std::string dir = testenv::MakeScratchDir("notemp");
    ASSERT_TRUE(testenv::WriteFile(dir + "plainfile", "x"));
    // No file can be created below a regular file, so this folder is unusable whatever rights the
    // test runs with.
    setenv("BROVISTA_TEMP_DIR", (dir + "plainfile").c_str(), 1);
    EXPECT_THROW(GTmpFileStream(), GExFileStreamError);
    // The non-throwing form answers null instead.
    EXPECT_EQ(NewTmpFileStream(), nullptr);
    unsetenv("BROVISTA_TEMP_DIR");

    TempFolder temp;
    std::unique_ptr<GTmpFileStream> stream = NewTmpFileStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(IsInTempDir(GString(S(stream->GetName()).c_str())));
    EXPECT_EQ(stream->Write("ok", 2), 2);
}

TEST(TempFiles, MakeTempFileName)
{
    TempFolder temp;
    const std::string base = temp.Dir() + "pic";
    // The last two arguments are the least and the greatest number of digits. A least count of 0
    // tries the plain name first, here pic.bmp.
    EXPECT_EQ(S(MakeTempFileName("pic", "bmp", 0, 10)), base + ".bmp");
    ASSERT_TRUE(testenv::WriteFile(base + ".bmp", ""));
    // The plain name is taken: with no digits allowed there is no name; with one, a digit.
    EXPECT_EQ(S(MakeTempFileName("pic", "bmp", 0, 0)), "");
    const std::string one = S(MakeTempFileName("pic", "bmp", 0, 1));
    EXPECT_TRUE(std::regex_match(one.substr(temp.Dir().size()), std::regex(R"(pic\d\.bmp)"))) << one;
    // A folder of that name counts as taken too.
    for (int d = 0; d < 10; ++d)
        ASSERT_EQ(mkdir((base + std::to_string(d) + ".bmp").c_str(), 0700), 0);
    // pic0.bmp to pic9.bmp are all taken by now, and no second digit is allowed, so the answer is
    // the empty string.
    EXPECT_EQ(S(MakeTempFileName("pic", "bmp", 1, 1)), "");
    const std::string three = S(MakeTempFileName("pic", "bmp", 1, 3));
    EXPECT_TRUE(std::regex_match(three.substr(temp.Dir().size()), std::regex(R"(pic\d\d\.bmp)"))) << three;
    EXPECT_EQ(S(MakeTempFileName("pic", "bmp", 3, 2)), "");
}

TEST(TempFiles, DeleteTempFilesRemovesOnlyPrefixedFiles)
{
    TempFolder temp;
    const std::string& t = temp.Dir();
    // Holds the targets of the links made below. It lies outside the temporary folder, so a change
    // here would mean that a link was followed.
    const std::string outside = testenv::MakeScratchDir("outside");
    ASSERT_TRUE(testenv::WriteFile(outside + "precious", "keep"));
    ASSERT_EQ(mkdir((outside + "tree").c_str(), 0755), 0);
    ASSERT_TRUE(testenv::WriteFile(outside + "tree/inside", "keep"));

    for (const char* f : {"~brovista0000012345.tmp", "~brovista.bmp", "~brovistaX", "other.tmp",
                          "~BROVISTA1.tmp", "x~brovista.tmp"})
        ASSERT_TRUE(testenv::WriteFile(t + f, "x"));
    ASSERT_EQ(mkdir((t + "~brovistaDir").c_str(), 0700), 0);
    ASSERT_TRUE(testenv::WriteFile(t + "~brovistaDir/inner", "x"));
    ASSERT_EQ(symlink((outside + "precious").c_str(), (t + "~brovistaLink").c_str()), 0);
    ASSERT_EQ(symlink((outside + "tree").c_str(), (t + "~brovistaTree").c_str()), 0);

    DeleteTempFiles("", "tmp"); // an empty prefix deletes nothing
    EXPECT_TRUE(Exists(t + "other.tmp"));
    // Matching goes by the start of the name and respects case. The second argument does not
    // narrow it: ~brovista.bmp and ~brovistaX go as well, though neither ends in .tmp.
    DeleteTempFiles("~brovista", "tmp");

    for (const char* gone : {"~brovista0000012345.tmp", "~brovista.bmp", "~brovistaX", "~brovistaLink"})
        EXPECT_FALSE(Exists(t + gone)) << gone;
    for (const char* kept : {"other.tmp", "~BROVISTA1.tmp", "x~brovista.tmp", "~brovistaDir/inner"})
        EXPECT_TRUE(Exists(t + kept)) << kept;
    // Links were removed or skipped, never followed.
    EXPECT_EQ(testenv::ReadFile(outside + "precious"), "keep");
    EXPECT_EQ(testenv::ReadFile(outside + "tree/inside"), "keep");
}

TEST(TempFiles, IsInTempDir)
{
    TempFolder temp;
    const std::string& t = temp.Dir();
    struct Row
    {
        std::string path;
        bool inside;
    };
    // The file rows name nothing the test has created, so the answer rests on the path text.
    const Row rows[] = {
        {t + "~brovista0000000001.tmp", true},
        {t, true},
        {"/elsewhere" + t + "x", true},     // anywhere in the path, as a plain byte search
        {t.substr(0, t.size() - 1), false}, // the separator is part of it
        {"/other/x.tmp", false},
        {"", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsInTempDir(GString(r.path.c_str())), r.inside) << r.path;
}
