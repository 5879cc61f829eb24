// The temporaries a save writes before they replace the target: their names, and the clean-up of
// those a save killed part-way left behind, which must never touch anything but a stale file of
// exactly that form.
#include "SaveTemporaries.h"

#include "FileReplacement.h"
#include "PeerProcess.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using service_test::FilesIn;

namespace
{

// Sets the file's modification time (of a link itself, not what it points to) to secondsAgo.
bool Age(const std::string& path, time_t secondsAgo)
{
    const timespec when{time(nullptr) - secondsAgo, 0};
    const timespec times[2] = {when, when};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool MakeAged(const std::string& path, time_t secondsAgo)
{
    return testenv::WriteFile(path, "partly written picture") && Age(path, secondsAgo);
}

constexpr time_t kHour = 60 * 60;
constexpr time_t kTwoDays = 2 * 24 * kHour;
// No process has this id: it is beyond the largest the system hands out.
const std::string kGonePid = "999999999";

TEST(SaveTemporaries, NamesAreHiddenBesideTheTargetAndFitAFileName)
{
    const std::string own = std::to_string(getpid());
    EXPECT_EQ(SaveTemporaries::Template("/pics/photo.jpg"),
              "/pics/.photo.jpg.brovista-save-" + own + "-XXXXXX");
    EXPECT_EQ(SaveTemporaries::Template("photo.jpg"), ".photo.jpg.brovista-save-" + own + "-XXXXXX");

    // A name near the limit: the temporary's name is shortened between characters, and a save
    // under that name works.
    const std::string dir = testenv::MakeScratchDir("temporaries");
    std::string longName;
    while (longName.size() + 2 <= 250)
        longName += "\xc3\xa9"; // é
    longName += ".x";
    const std::string made = SaveTemporaries::Template(dir + longName);
    const std::string madeName = made.substr(made.rfind('/') + 1);
    EXPECT_LE(madeName.size(), 255u);
    EXPECT_EQ(madeName.substr(0, 3), ".\xc3\xa9");
    const size_t marker = madeName.find(".brovista-save-");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_EQ((marker - 1) % 2, 0u) << "cut inside a character";
    {
        FileReplacement replacement(GString((dir + longName).c_str()));
        ASSERT_TRUE(replacement.IsValid());
        EXPECT_TRUE(SaveTemporaries::IsTemporaryName(replacement.GetName().substr(dir.size())));
        ASSERT_EQ(write(replacement.GetDescriptor(), "new", 3), 3);
        ASSERT_TRUE(replacement.Commit());
    }
    EXPECT_EQ(testenv::ReadFile(dir + longName), "new");
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{longName}));
}

TEST(SaveTemporaries, OnlyNamesOfExactlyTheirFormAreTaken)
{
    long pid = 0;
    EXPECT_TRUE(SaveTemporaries::IsTemporaryName(".photo.jpg.brovista-save-4321-aB3xYz", &pid));
    EXPECT_EQ(pid, 4321);
    EXPECT_TRUE(SaveTemporaries::IsTemporaryName(".x.brovista-save-7-000000", &pid));
    EXPECT_EQ(pid, 7);
    for (const char* name : {
             "photo.jpg.aB3xYz",                            // a user's file with a six-letter suffix
             ".photo.jpg.aB3xYz",                           // hidden, without the marker
             "photo.jpg.brovista-save-4321-aB3xYz",         // not hidden
             ".brovista-save-4321-aB3xYz",                  // no target name
             "..brovista-save-4321-aB3xYz",                 // nor here
             ".photo.jpg.brovista-save--aB3xYz",            // no process id
             ".photo.jpg.brovista-save-12345678901-aB3xYz", // more digits than a process id has
             ".photo.jpg.brovista-save-4x21-aB3xYz",        // not a number
             ".photo.jpg.brovista-save-4321-aB3xY",         // five letters
             ".photo.jpg.brovista-save-4321-aB3xYzz",       // seven
             ".photo.jpg.brovista-save-4321-aB3_Yz",        // not a letter or digit
             ".photo.jpg.brovista-save-4321-aB3xYz.jpg",    // something after
             ".photo.jpg.brovista-saved-4321-aB3xYz",       // another word
             ".photo.jpg.brovista-save-4321_aB3xYz",        // another separator
             "",
         })
        EXPECT_FALSE(SaveTemporaries::IsTemporaryName(name)) << name;
}

TEST(SaveTemporaries, OnlyStaleTemporariesAreRemoved)
{
    const std::string dir = testenv::MakeScratchDir("temporaries");
    const std::string own = std::to_string(getpid());
    struct Case
    {
        std::string name;
        time_t age;
        bool removed;
    };
    const std::vector<Case> files = {
        {".a.jpg.brovista-save-" + kGonePid + "-AAAAAA", kHour, true},         // its process is gone
        {".b.jpg.brovista-save-" + kGonePid + "-BBBBBB", 60, false},           // written a minute ago
        {".c.jpg.brovista-save-1-CCCCCC", kHour, false},                       // its process still runs
        {".d.jpg.brovista-save-1-DDDDDD", kTwoDays, true},                     // untouched for days
        {".e.jpg.brovista-save-" + own + "-EEEEEE", kHour, false},             // this process may be saving
        {"f.jpg.brovista-save-" + kGonePid + "-FFFFFF", kTwoDays, false},      // not hidden
        {"g.jpg.AbCdEf", kTwoDays, false},                                     // a user's file
        {".h.jpg.brovista-save-" + kGonePid + "-HHHHH", kTwoDays, false},      // five letters
        {".i.jpg.brovista-save-" + kGonePid + "-IIIIII.jpg", kTwoDays, false}, // more after
    };
    for (const Case& c : files)
        ASSERT_TRUE(MakeAged(dir + c.name, c.age)) << c.name;
    // Things of the right name that are not plain files of ours stay too.
    const std::string folder = ".j.jpg.brovista-save-" + kGonePid + "-JJJJJJ";
    ASSERT_EQ(mkdir((dir + folder).c_str(), 0700), 0);
    ASSERT_TRUE(Age(dir + folder, kTwoDays));
    ASSERT_TRUE(testenv::WriteFile(dir + "pointed-at.txt", "a user's text"));
    const std::string link = ".k.jpg.brovista-save-" + kGonePid + "-KKKKKK";
    ASSERT_EQ(symlink("pointed-at.txt", (dir + link).c_str()), 0);
    ASSERT_TRUE(Age(dir + link, kTwoDays));
    ASSERT_TRUE(testenv::WriteFile(dir + "linked.txt", "a user's other text"));
    const std::string hardLink = ".l.jpg.brovista-save-" + kGonePid + "-LLLLLL";
    ASSERT_EQ(::link((dir + "linked.txt").c_str(), (dir + hardLink).c_str()), 0);
    ASSERT_TRUE(Age(dir + hardLink, kTwoDays));
    std::vector<std::string> kept = {folder, link, hardLink, "linked.txt", "pointed-at.txt"};
    if (geteuid() == 0)
    {
        // Another user's.
        const std::string theirs = ".m.jpg.brovista-save-" + kGonePid + "-MMMMMM";
        ASSERT_TRUE(MakeAged(dir + theirs, kTwoDays));
        ASSERT_EQ(chown((dir + theirs).c_str(), 65534, 65534), 0);
        ASSERT_TRUE(Age(dir + theirs, kTwoDays));
        kept.push_back(theirs);
    }
    for (const Case& c : files)
        if (!c.removed)
            kept.push_back(c.name);
    std::sort(kept.begin(), kept.end());

    EXPECT_EQ(SaveTemporaries::RemoveStale(dir), 2);
    EXPECT_EQ(FilesIn(dir), kept);
    EXPECT_EQ(testenv::ReadFile(dir + "pointed-at.txt"), "a user's text");
    EXPECT_EQ(testenv::ReadFile(dir + "linked.txt"), "a user's other text");
    EXPECT_EQ(SaveTemporaries::RemoveStale(dir), 0);
}

// A save killed while it writes leaves its temporary; the next save into the folder, once nothing
// can still be writing it, removes it.
TEST(SaveTemporaries, TheNextSaveClearsWhatAKilledSaveLeft)
{
    const std::string dir = testenv::MakeScratchDir("temporaries");
    ASSERT_TRUE(testenv::WriteFile(dir + "big.tif", "the picture"));
    testenv::ForkedChild killed(
        [&]
        {
            FileReplacement replacement(GString((dir + "big.tif").c_str()));
            if (!replacement.IsValid() || write(replacement.GetDescriptor(), "half a pict", 11) != 11)
                return 1;
            raise(SIGKILL);
            return 2;
        },
        false);
    ASSERT_TRUE(killed.Started());
    const pid_t killedPid = killed.Pid();
    killed.Reap();
    std::vector<std::string> names = FilesIn(dir);
    ASSERT_EQ(names.size(), 2u);
    const std::string left = names[0];
    long pid = 0;
    ASSERT_TRUE(SaveTemporaries::IsTemporaryName(left, &pid)) << left;
    EXPECT_EQ(pid, long(killedPid));
    EXPECT_EQ(testenv::ReadFile(dir + left), "half a pict");

    // Just written: it stays through a save (another computer's save may be writing it).
    {
        FileReplacement replacement(GString((dir + "small.png").c_str()));
        ASSERT_TRUE(replacement.IsValid());
        ASSERT_TRUE(replacement.Commit());
    }
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{left, "big.tif", "small.png"}));

    // Untouched for a while and its process gone: the next save into the folder removes it.
    ASSERT_TRUE(Age(dir + left, SaveTemporaries::IdleSeconds + 60));
    {
        FileReplacement replacement(GString((dir + "small.png").c_str()));
        ASSERT_TRUE(replacement.IsValid());
        ASSERT_TRUE(replacement.Commit());
    }
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"big.tif", "small.png"}));
    EXPECT_EQ(testenv::ReadFile(dir + "big.tif"), "the picture");
}

} // namespace
