/*
 * Runs Album, a sorted list of file paths bound to a .plb text file, against real files in scratch
 * folders. Most tests bind a name with SetFileName, then either write the file by hand and Load
 * it, or Add paths and Save, comparing the list or the exact bytes. Existence is checked on
 * reading and on writing but not by Add, so the list can hold more than the file does. SetFileName
 * itself may write, since it saves to the old name before taking the new one.
 */
#include "Album.h"
#include "EFCreateError.h"
#include "EFOpenError.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{

// Copies the entries in index order, so comparing the result checks the sorting as well as the
// contents.
std::vector<std::string> Paths(const Album& album)
{
    std::vector<std::string> paths;
    for (int i = 0; i < album.GetCount(); ++i)
        paths.emplace_back(album.GetPath(i).GetData());
    return paths;
}

// Uses EXPECT, not ASSERT, because a function that returns a value cannot hold an ASSERT. The
// single byte "x" is no picture, so these tests show that an entry needs a file, not an image.
std::string Touch(const std::string& path)
{
    EXPECT_TRUE(testenv::WriteFile(path, "x"));
    return path;
}

} // namespace

TEST(AlbumTest, OfThreeHandWrittenLinesOnlyTheQuotedPathOfAnExistingFileCounts)
{
    const std::string dir = testenv::MakeScratchDir("album");
    const std::string pic = Touch(dir + "pic one.jpg");
    const std::string plb = dir + "hand.plb";
    // The first line has text on both sides of the quoted path, the second has the path without
    // quotes, and the third opens a quote that is never closed.
    ASSERT_TRUE(testenv::WriteFile(plb, "before \"" + pic + "\" after\r\n" + "no quote at all " + pic +
                                            "\r\n" + "one \"quote " + pic + "\r\n"));
    Album album;
    album.SetFileName(plb.c_str());
    album.Load();
    EXPECT_EQ(Paths(album), std::vector<std::string>{pic});

    // The same line naming a file that is not there gives nothing.
    ASSERT_TRUE(testenv::WriteFile(plb, "before \"" + dir + "missing.jpg\" after\r\n"));
    // The list held one entry before this call, so a count of 0 also shows that Load replaces the
    // entries instead of adding to them.
    album.Load();
    EXPECT_EQ(album.GetCount(), 0);
}

TEST(AlbumTest, ReadingTakesEveryLineEndAndLeavesOutWhatNamesNoFile)
{
    const std::string dir = testenv::MakeScratchDir("album");
    const std::string a = Touch(dir + "a.jpg");
    const std::string b = Touch(dir + "b.jpg");
    const std::string c = Touch(dir + "c.jpg");
    const std::string d = Touch(dir + "d.jpg");
    // A folder exists on disk too, so existence alone must not be enough for a line to count.
    mkdir((dir + "folder").c_str(), 0755);
    const std::string plb = dir + "ends.plb";
    // The lines end in LF, in CR alone and in CRLF, and the last has no end at all. In between
    // stand a folder, an empty pair of quotes, a missing file and a path with a zero byte. That
    // one needs its length of 8 spelled out, or the string would stop at the zero.
    ASSERT_TRUE(testenv::WriteFile(plb, "\"" + d + "\"\n\"" + c + "\"\r\"" + dir + "folder\"\r\n\"\"\r\n\"" +
                                            b + "\"\r\n\"" + dir + "gone.jpg\"\r\n" +
                                            std::string("\"/x\0y\"\r\n", 8) + "\"" + a + "\""));
    Album album;
    album.SetFileName(plb.c_str());
    album.Load();
    // Sorted, whatever the file's order.
    EXPECT_EQ(Paths(album), (std::vector<std::string>{a, b, c, d}));
}

TEST(AlbumTest, PathsAreKeptAsGivenAndDuplicatesAreFoundExactly)
{
    const std::string dir = testenv::MakeScratchDir("album");
    const std::string lower = Touch(dir + "pic.jpg");
    const std::string upper = Touch(dir + "PIC.JPG");
    const std::string plb = dir + "dups.plb";
    ASSERT_TRUE(testenv::WriteFile(plb, "\"" + lower + "\"\r\n\"" + lower + "\"\r\n\"" + upper + "\"\r\n"));
    Album album;
    album.SetFileName(plb.c_str());
    album.Load();
    // Two files whose names differ in case are two entries; the same path twice is one.
    EXPECT_EQ(Paths(album), (std::vector<std::string>{upper, lower}));

    // Add reports false for a path already listed, while the third spelling below is new and is
    // taken.
    EXPECT_FALSE(album.Add(lower.c_str()));
    EXPECT_TRUE(album.Contains(upper.c_str()));
    EXPECT_FALSE(album.Contains((dir + "Pic.jpg").c_str()));
    EXPECT_TRUE(album.Add((dir + "Pic.jpg").c_str())); // not tested for existence when added
    EXPECT_EQ(album.GetCount(), 3);
    EXPECT_TRUE(album.Remove((dir + "Pic.jpg").c_str()));
    EXPECT_FALSE(album.Remove((dir + "Pic.jpg").c_str()));
    album.Save();
    // The upper-case name comes first because the order goes by character code: 'P' is 0x50, 'p'
    // is 0x70.
    EXPECT_EQ(testenv::ReadFile(plb), "\"" + upper + "\"\r\n\"" + lower + "\"\r\n");
}

TEST(AlbumTest, PathsThatALineCannotHoldAreRefused)
{
    Album album;
    // A quote would end the path early, CR or LF would end the line, and an empty path names
    // nothing, so none could be read back from the file.
    for (const char* path : {"/a\"b.jpg", "/line\nbreak.jpg", "/carriage\rreturn.jpg", ""})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(album.Add(path));
    }
    EXPECT_EQ(album.GetCount(), 0);
    // What a line would have made of one of them: the text up to the inner quote.
    EXPECT_EQ(Album::ParsePaths("\"/a\"b.jpg\"\r\n"), std::vector<std::string>{"/a"});
}

TEST(AlbumTest, WritingKeepsOnlyExistingFilesOnCrLfLines)
{
    REQUIRE_TOOLS("file");
    const std::string dir = testenv::MakeScratchDir("album");
    const std::string plb = dir + "Trip.plb";
    Album album;
    album.SetFileName(plb.c_str());
    const std::string kept1 = Touch(dir + "kept one.jpg");
    const std::string kept2 = Touch(dir + "kept2.png");
    const std::string gone = Touch(dir + "gone.jpg");
    for (const std::string& p : {kept2, gone, kept1})
        EXPECT_TRUE(album.Add(p.c_str()));
    // Add takes the folder as it takes any path, so leaving it out of the file is up to Save.
    mkdir((dir + "sub").c_str(), 0755);
    EXPECT_TRUE(album.Add((dir + "sub").c_str()));
    // Deleted after Add and before Save, so the check for existence has to happen at the time of
    // writing.
    ASSERT_EQ(unlink(gone.c_str()), 0);
    album.Save();
    // Added as kept2, gone, kept1 but written sorted: the space in "kept one" (0x20) comes before
    // the '2' (0x32).
    EXPECT_EQ(testenv::ReadFile(plb), "\"" + kept1 + "\"\r\n\"" + kept2 + "\"\r\n");
    const std::string report = testenv::RunCommand("file -b " + plb);
    EXPECT_NE(report.find("CRLF line terminators"), std::string::npos) << report;
    // The list itself keeps every entry.
    EXPECT_EQ(album.GetCount(), 4);
}

TEST(AlbumTest, AnAlbumWhoseFilesVanishedLeavesAnEmptyFile)
{
    const std::string dir = testenv::MakeScratchDir("album");
    const std::string plb = dir + "empty.plb";
    const std::string pic = Touch(dir + "p.jpg");
    Album album;
    album.SetFileName(plb.c_str());
    album.Add(pic.c_str());
    album.Save();
    EXPECT_EQ(testenv::ReadFile(plb), "\"" + pic + "\"\r\n");
    ASSERT_EQ(unlink(pic.c_str()), 0);
    // The entry is still listed but its file is gone. The earlier line must be cut from the album
    // file, and the file itself must remain with 0 bytes.
    album.Save();
    struct stat st;
    ASSERT_EQ(stat(plb.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    album.Load();
    EXPECT_EQ(album.GetCount(), 0);
}

TEST(AlbumTest, OnlyAlbumFileNamesAreWrittenAndRebindingSavesFirst)
{
    const std::string dir = testenv::MakeScratchDir("album");
    const std::string pic = Touch(dir + "p.jpg");
    Album album;
    album.Add(pic.c_str());
    album.Save(); // bound to nothing: nothing happens
    // Without the .plb extension Save writes nothing, which keeps an album from overwriting some
    // other kind of file.
    album.SetFileName((dir + "notes.txt").c_str());
    album.Save();
    EXPECT_NE(access((dir + "notes.txt").c_str(), F_OK), 0);

    album.SetFileName((dir + "UPPER.PLB").c_str());
    // Binding a name does not create the file; it appears when the next SetFileName saves to it.
    EXPECT_NE(access((dir + "UPPER.PLB").c_str(), F_OK), 0);
    // Binding another file writes the one it was bound to; the entries stay for the new one.
    album.SetFileName((dir + "second.plb").c_str());
    EXPECT_EQ(testenv::ReadFile(dir + "UPPER.PLB"), "\"" + pic + "\"\r\n");
    EXPECT_EQ(album.GetCount(), 1);
    // An empty name unbinds the album, and second.plb is still written first.
    album.SetFileName("");
    EXPECT_EQ(testenv::ReadFile(dir + "second.plb"), "\"" + pic + "\"\r\n");
    EXPECT_EQ(album.GetFileName().GetLength(), 0);
    // The extension is matched without regard to case, but its dot is required.
    EXPECT_TRUE(Album::IsAlbumFileName("/x/a.Plb"));
    EXPECT_FALSE(Album::IsAlbumFileName("/x/plb"));
}

TEST(AlbumTest, FilesThatCannotBeOpenedRaiseTheFileErrors)
{
    const std::string dir = testenv::MakeScratchDir("album");
    Album album;
    album.SetFileName((dir + "missing.plb").c_str());
    EXPECT_THROW(album.Load(), EFOpenError);
    // A folder of that name cannot be written over: the folder stays.
    mkdir((dir + "taken.plb").c_str(), 0755);
    album.SetFileName((dir + "taken.plb").c_str());
    album.Add(Touch(dir + "p.jpg").c_str());
    EXPECT_THROW(album.Save(), EFCreateError);
    struct stat st;
    ASSERT_EQ(stat((dir + "taken.plb").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(AlbumTest, UpdatesCanBeBracketed)
{
    Album album;
    album.BeginUpdate();
    // None of these paths has to exist, as Add does not look. They go in unsorted and with "/a"
    // twice, and after EndUpdate the list must be sorted and without the repeat.
    for (const char* p : {"/c", "/a", "/b", "/a"})
        album.Add(p);
    album.EndUpdate();
    EXPECT_EQ(Paths(album), (std::vector<std::string>{"/a", "/b", "/c"}));
    EXPECT_EQ(album.IndexOf("/b"), 1);
    album.Clear();
    EXPECT_EQ(album.GetCount(), 0);
}
