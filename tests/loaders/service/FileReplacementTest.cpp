// The one way files are written over: what is refused before anything is created, and what a
// new file looks like once it is in place.
#include "FileReplacement.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using service_test::FilesIn;

namespace
{

// Runs FileReplacement against real files in scratch folders. New content goes through the
// object's descriptor, by way of WriteAll, and takes the target's place on Commit; an object
// destroyed without Commit leaves the target as it was. Each test ends by listing the folder, so a
// leftover temporary file would show up as an extra name. WriteAll counts a short write as a
// failure.
bool WriteAll(int fd, const std::string& bytes)
{
    return write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

TEST(FileReplacement, RefusesWhatMayNotBeWrittenBeforeCreatingAnything)
{
    const std::string dir = testenv::MakeScratchDir("replace");
    ASSERT_TRUE(testenv::WriteFile(dir + "locked", "x"));
    ASSERT_EQ(chmod((dir + "locked").c_str(), 0444), 0);
    // Link targets are relative to the link's own folder: this one leads to a missing name, the
    // next one to the read-only file.
    ASSERT_EQ(symlink("nowhere", (dir + "dangling").c_str()), 0);
    ASSERT_EQ(symlink("locked", (dir + "to-locked").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "folder").c_str(), 0755), 0);
    for (const char* name : {"locked", "dangling", "to-locked", "folder"})
    {
        SCOPED_TRACE(name);
        const GString target((dir + name).c_str());
        EXPECT_TRUE(FileReplacement::IsRefusedTarget(target));
        FileReplacement replacement(target);
        EXPECT_TRUE(replacement.IsRefused());
        EXPECT_FALSE(replacement.IsValid());
        EXPECT_FALSE(replacement.Commit());
    }
    EXPECT_FALSE(FileReplacement::IsRefusedTarget(GString((dir + "new").c_str())));
    // These are the four names made above, so neither the refused objects nor the question about
    // "new" left a file behind.
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"dangling", "folder", "locked", "to-locked"}));
}

TEST(FileReplacement, NewFileTakesTheUsualModeAndUncommittedOnesVanish)
{
    const std::string dir = testenv::MakeScratchDir("replace");
    // The resulting mode depends on the process umask, so it is fixed here and put back after the
    // commit: 0666 without 022 gives 0644.
    const mode_t mask = umask(022);
    {
        FileReplacement replacement(GString((dir + "made").c_str()));
        ASSERT_TRUE(replacement.IsValid());
        EXPECT_FALSE(replacement.TargetExists());
        ASSERT_TRUE(WriteAll(replacement.GetDescriptor(), "content"));
        ASSERT_TRUE(replacement.Commit());
    }
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat((dir + "made").c_str(), &st), 0);
    // The mask 07777 compares the set-id and sticky bits along with the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(testenv::ReadFile(dir + "made"), "content");
    {
        // Leaving this block destroys the object after a write but without a Commit.
        FileReplacement abandoned(GString((dir + "made").c_str()));
        ASSERT_TRUE(abandoned.IsValid());
        EXPECT_TRUE(abandoned.TargetExists());
        ASSERT_TRUE(WriteAll(abandoned.GetDescriptor(), "half"));
    }
    EXPECT_EQ(testenv::ReadFile(dir + "made"), "content");
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"made"}));
}

TEST(FileReplacement, PreferredNameOnlyWhenFree)
{
    const std::string dir = testenv::MakeScratchDir("replace");
    ASSERT_TRUE(testenv::WriteFile(dir + "a.jpg", "old"));
    ASSERT_TRUE(testenv::WriteFile(dir + "a.jp~", "someone else's"));
    // The second argument is the preferred name for the temporary file; a.jp~ is taken, so another
    // name must be used.
    FileReplacement replacement(GString((dir + "a.jpg").c_str()), dir + "a.jp~");
    ASSERT_TRUE(replacement.IsValid());
    EXPECT_NE(replacement.GetName(), dir + "a.jp~");
    ASSERT_TRUE(WriteAll(replacement.GetDescriptor(), "new"));
    ASSERT_TRUE(replacement.Commit());
    // The object is still alive here, so it is Commit and not the destructor that put the new
    // content in place.
    EXPECT_EQ(testenv::ReadFile(dir + "a.jpg"), "new");
    EXPECT_EQ(testenv::ReadFile(dir + "a.jp~"), "someone else's");
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"a.jpg", "a.jp~"}));
}

} // namespace
