// The unzipper and the unzip thread on packages made by zip and by Python's zipfile, appended to
// a copy of a small program as the installer carries them; unzip and zipinfo are the oracles.
#include "CUnzipThread.h"
#include "CUnzipper.h"
#include "OracleTools.h"
#include "PathFunctions.h"
#include "ScopedEnv.h"
#include "StubTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clock.h>
#include <ctime>
#include <dirent.h>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using stubtest::Q;
using stubtest::Shell;

namespace
{
// Central European time with its summer rule, so that local DOS times meet a real offset.
const char* const kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// What one run sent to the window, in order of arrival. The final messages are kept as a list, so
// that a test can require exactly one rather than just see the first.
struct Outcome
{
    std::vector<UINT> finals;
    std::vector<std::pair<std::uint64_t, LPARAM>> progress; // clock, per mille
    std::vector<std::string> questions;
};

// Extracts archive into destination on a CUnzipThread and serves its messages until it ended.
Outcome Extract(const std::string& archive, const std::string& destination, LRESULT overwriteReply = 2,
                const std::function<void(CUnzipThread&, LPARAM)>& onProgress = {},
                CUnzipThread* reuse = nullptr)
{
    Outcome run;
    CUnzipThread own;
    // A caller passes its own thread object when it wants to read GetLastResult or GetFailingPath
    // afterwards; the local one is gone when this function returns.
    CUnzipThread& thread = reuse ? *reuse : own;
    stubtest::SinkWindow sink(
        [&](UINT msg, WPARAM, LPARAM lParam) -> LRESULT
        {
            switch (msg)
            {
            case WM_SFX_UNZIP_DONE:
            case WM_SFX_UNZIP_CANCELLED:
            case WM_SFX_UNZIP_ERROR:
                run.finals.push_back(msg);
                return 0;
            case WM_SFX_PROGRESS:
                // The handler runs on the test thread, whose readings do not move a SteppedClock,
                // so the time noted is the one the worker's readings have reached.
                run.progress.emplace_back(win32::ClockMs(), lParam);
                if (onProgress)
                    onProgress(thread, lParam);
                return 0;
            case WM_SFX_OVERWRITE:
                // The pointer comes with the message, so the text is copied into a string while
                // the message is being handled.
                run.questions.push_back(reinterpret_cast<LPCSTR>(lParam));
                // A second start while the run goes on is refused.
                EXPECT_FALSE(thread.Start());
                return overwriteReply;
            }
            return 0;
        });
    thread.Configure(sink.hwnd(), archive.c_str(), destination.c_str());
    // Cleared before every start, so that a value left by an earlier run on a reused thread cannot
    // suppress the questions of this one.
    thread.m_overwriteAll = false;
    EXPECT_TRUE(thread.Start());
    // EXPECT and not ASSERT: an ASSERT macro returns without a value, which does not compile in a
    // function that returns an Outcome. After a timeout the code goes on to Stop, and the caller
    // sees an empty list of finals.
    EXPECT_TRUE(stubtest::PumpUntil([&] { return !run.finals.empty(); }));
    // Waits for the worker's end before the window and the locals that its handler refers to are
    // destroyed.
    thread.Stop(true);
    // Anything posted late would show here.
    stubtest::PumpUntil([] { return false; }, 50);
    return run;
}

// Returns the path of the program copy with the archive behind it, and leaves pkg.zip beside it
// for zipinfo. The folder is joined without a separator, so dir must end in a slash.
std::string MakePackage(const std::string& dir)
{
    const std::string pkg = dir + "pkg";
    // The tree has an empty folder, an empty file, names outside ASCII, 300000 random bytes that
    // hardly compress and a text of 400000 * 3 + 1 = 1200001 bytes that compresses very well. With
    // the three small files that makes 5 + 0 + 300000 + 1200001 + 1 + 1 = 1500008 bytes in six
    // files.
    Shell("mkdir -p " + Q(pkg + "/docs/deep/er") + " " + Q(pkg + "/empty/folder") + " " + Q(pkg + "/bin") +
          " " + Q(pkg + "/日本"));
    Shell("cd " + Q(pkg) +
          " && printf hello > readme.txt && : > docs/empty.txt && head -c 300000 /dev/urandom > "
          "bin/random.bin && python3 -c \"print('abc' * 400000)\" > docs/deep/er/big.txt && "
          "printf 'u' > 'docs/Grüße ünd Straße.txt' && printf x > 日本/名前.txt");
    // Even seconds, in winter and in summer: the DOS time keeps them exactly.
    Shell("cd " + Q(pkg) + " && TZ='" + kZone +
          "' touch -d '2019-07-06 07:08:10' readme.txt bin/random.bin && TZ='" + kZone +
          "' touch -d '2020-01-15 23:59:58' docs/empty.txt docs/deep/er/big.txt 'docs/Grüße ünd Straße.txt' "
          "日本/名前.txt");
    // zip turns file times into DOS times, which carry no zone, by the local time of its own
    // process. It must run in the zone used by touch above, or the stored times would be shifted.
    Shell("cd " + Q(pkg) + " && TZ='" + kZone + "' zip -qr ../pkg.zip .");
    const std::string installer = dir + "installer";
    // cat does not adjust the archive's offsets: they still count from the start of the ZIP data,
    // so a reader has to allow for the length of the program in front.
    Shell("cp /bin/true " + Q(installer) + " && cat " + Q(dir + "pkg.zip") + " >> " + Q(installer));
    return installer;
}

// Writes a time in the form zipinfo -T uses, so that both can be compared as text: 7:08:10 on 6
// July 2019 gives 20190706.070810. The result depends on the process's zone, which the fixture
// sets.
std::string LocalStamp(time_t t)
{
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[32];
    strftime(buf, sizeof buf, "%Y%m%d.%H%M%S", &tm);
    return buf;
}

// The names include "." and "..", so an existing empty folder gives these two, while a folder that
// cannot be opened gives an empty set. The tests below rely on that difference.
std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(d))
            names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// A clock that moves by step on every reading of the worker thread only, so the 50 ms rule is
// measured in reads.
class SteppedClock
{
  public:
    // The thread that constructs the object counts as the main one and reads without moving the
    // time; a reading on any other thread adds step first. So it has to be built on the test
    // thread, before the worker starts.
    explicit SteppedClock(std::uint64_t step) : m_main(std::this_thread::get_id())
    {
        win32::SetPlatformClock(
            [this, step]
            {
                if (std::this_thread::get_id() != m_main)
                    m_now += step;
                return m_now.load();
            });
    }
    // The installed function holds this, so it has to be replaced before the object is gone.
    ~SteppedClock() { win32::SetPlatformClock({}); }

  private:
    std::thread::id m_main;
    // Atomic because the worker advances it while the test thread reads it.
    std::atomic<std::uint64_t> m_now{1000000};
};

// The zone is a member, so it is in force before SetUp and until the end of each test, both for
// this process and for the tools it starts.
class Unzipper : public ::testing::Test
{
  protected:
    void SetUp() override { REQUIRE_TOOLS("zip", "unzip", "zipinfo", "python3"); }
    testenv::ScopedEnv m_zone{"TZ", kZone};
};
} // namespace

// Compares the total size with zipinfo first, then extracts the same package on the thread and
// checks messages, contents and file times against unzip and zipinfo.
TEST_F(Unzipper, ExtractsWhatUnzipExtractsWithTheTimesZipinfoShows)
{
    const std::string dir = testenv::MakeScratchDir("unzip-tree");
    const std::string installer = MakePackage(dir);

    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.Open(installer.c_str()).Succeeded());
    ULONGLONG total = 0;
    ASSERT_TRUE(unzipper.GetTotalSize(total).Succeeded());
    const std::string summary = Shell("zipinfo -t " + Q(dir + "pkg.zip"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(summary, m, std::regex("([0-9]+) bytes uncompressed"))) << summary;
    EXPECT_EQ(total, std::stoull(m[1]));
    unzipper.Close();

    // Each reading by the worker adds 20 ms, so the distance between two reports is a multiple of
    // 20 and the smallest one allowed is 60, three readings.
    SteppedClock clock(20);
    const std::string out = dir + "out/";
    const Outcome run = Extract(installer, out);
    ASSERT_EQ(run.finals.size(), 1u);
    EXPECT_EQ(run.finals[0], static_cast<UINT>(WM_SFX_UNZIP_DONE));
    EXPECT_TRUE(run.questions.empty());

    // Progress only after more than 50 ms of the tick count, never backwards, at most 1000.
    ASSERT_GE(run.progress.size(), 3u);
    for (size_t i = 1; i < run.progress.size(); ++i)
    {
        EXPECT_GT(run.progress[i].first - run.progress[i - 1].first, 50u);
        EXPECT_GE(run.progress[i].second, run.progress[i - 1].second);
    }
    EXPECT_EQ(run.progress.back().second, 1000);

    // Status 1 is allowed because unzip uses it for warnings, and the program in front of the
    // archive causes one about extra bytes.
    Shell("unzip -qo " + Q(installer) + " -d " + Q(dir + "ref"), {0, 1});
    // diff ends with status 1 on any difference, which Shell reports as a failure; files or
    // folders found on one side only count as well.
    Shell("diff -r " + Q(out) + " " + Q(dir + "ref"));

    // Every file has the time of its entry, as local time.
    const std::string listing = Shell("zipinfo -T " + Q(dir + "pkg.zip"));
    std::istringstream lines(listing);
    std::string line;
    int files = 0;
    // The leading "-" of the permissions selects plain files and skips folders, the header and the
    // totals. Group 1 is the time stamp and group 2 the rest of the line, so names with spaces
    // stay whole.
    const std::regex entry("^-\\S+\\s+\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d{8}\\.\\d{6}) (.*)$");
    while (std::getline(lines, line))
    {
        if (!std::regex_match(line, m, entry))
            continue;
        struct stat st;
        ASSERT_EQ(stat((out + m[2].str()).c_str(), &st), 0) << m[2];
        EXPECT_EQ(LocalStamp(st.st_mtime), m[1].str()) << m[2];
        ++files;
    }
    // The count keeps the loop from passing without a check, should the pattern match no line;
    // MakePackage writes six files.
    EXPECT_EQ(files, 6);
}

TEST_F(Unzipper, FoldersOnlyAndEmptyFilesOnlySendNoProgress)
{
    const std::string dir = testenv::MakeScratchDir("unzip-folders");
    Shell("mkdir -p " + Q(dir + "f/a/b") + " " + Q(dir + "f/c") + " " + Q(dir + "e/sub") + " && : > " +
          Q(dir + "e/sub/none.txt") + " && : > " + Q(dir + "e/zero"));
    Shell("cd " + Q(dir + "f") + " && zip -qr ../folders.zip . && cd " + Q(dir + "e") +
          " && zip -qr ../empty.zip .");
    for (const char* name : {"folders.zip", "empty.zip"})
    {
        SCOPED_TRACE(name);
        // One reading moves the clock by 100 ms, past the 50 ms limit, so a missing report cannot
        // be put down to the rate limit.
        SteppedClock clock(100);
        const std::string out = dir + name + ".out";
        const Outcome run = Extract(dir + name, out);
        ASSERT_EQ(run.finals.size(), 1u);
        EXPECT_EQ(run.finals[0], static_cast<UINT>(WM_SFX_UNZIP_DONE));
        EXPECT_TRUE(run.progress.empty());
    }
    struct stat st;
    EXPECT_EQ(stat((dir + "folders.zip.out/a/b").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(testenv::ReadFile(dir + "empty.zip.out/sub/none.txt"), "");
    // stat proves that the file exists, which empty contents alone would not.
    EXPECT_EQ(stat((dir + "empty.zip.out/zero").c_str(), &st), 0);
}

// Every archive in the table holds a harmless first.txt and then one bad name. The run has to
// write the first, stop with an error at the second and leave nothing outside the destination.
TEST_F(Unzipper, HostileNamesWriteNothingOutsideTheFolder)
{
    const std::string dir = testenv::MakeScratchDir("unzip-hostile");
    // The process id keeps test processes running at the same time from seeing each other's file.
    const std::string outside = "/tmp/brovista-stub-abs-" + std::to_string(getpid());
    const struct
    {
        const char* file;
        std::string name;
    } cases[] = {
        {"up.zip", "../x"},       {"deep.zip", "a/../../x"},   {"abs.zip", outside},
        {"drive.zip", "C:\\x"},   {"back.zip", "..\\x"},       {"unc.zip", "\\\\server\\x"},
        {"dirup.zip", "../dir/"}, {"mid.zip", "ok/..\\..\\x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The name goes to Python as a quoted argument and not as part of the source, where its
        // backslashes would be read as escapes.
        Shell("cd " + Q(dir) +
              " && python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
              "z.writestr('first.txt','fine'); z.writestr(sys.argv[2],'evil'); z.close()\" " +
              c.file + " " + Q(c.name));
        // The destination lies one level down in a folder of its own: a name that climbs out by
        // one step, such as ../x, would land in the .d folder, where the listing below shows it.
        const std::string out = dir + c.file + ".d/out";
        std::set<std::string> before = Listing(dir);
        // The .d folder is created by the run itself, so it is the one new name allowed in the
        // comparison afterwards.
        before.insert(std::string(c.file) + ".d");
        CUnzipThread thread;
        const Outcome run = Extract(dir + c.file, out, 2, {}, &thread);
        ASSERT_EQ(run.finals.size(), 1u);
        EXPECT_EQ(run.finals[0], static_cast<UINT>(WM_SFX_UNZIP_ERROR));
        EXPECT_EQ(thread.GetLastResult().kind, 1);
        EXPECT_EQ(thread.GetLastResult().code, -103);
        // The reported path is the destination plus the entry's name with slashes, not resolved:
        // for ..\x it ends in out/../x.
        CString expected = c.name.c_str();
        expected.Replace('\\', '/');
        EXPECT_EQ(thread.GetFailingPath(), cptlib::AddTrailingBackslash(out.c_str()) + expected);
        EXPECT_EQ(testenv::ReadFile(out + "/first.txt"), "fine");
        EXPECT_EQ(Listing(dir), before);
        EXPECT_EQ(Listing(dir + c.file + ".d"), (std::set<std::string>{".", "..", "out"}));
        struct stat st;
        // lstat and not stat, so that even a link with no target would be noticed.
        EXPECT_NE(lstat(outside.c_str(), &st), 0);
        // With its backslashes turned, the name \\server\x becomes //server/x, which Linux
        // resolves to /server/x.
        EXPECT_NE(lstat("/server", &st), 0);
    }

    // A link inside the folder cannot carry an entry outside it.
    Shell("mkdir -p " + Q(dir + "linked/out") + " " + Q(dir + "elsewhere") + " && ln -s " +
          Q(dir + "elsewhere") + " " + Q(dir + "linked/out/lnk"));
    // The name lnk/x has no fault in itself, being relative and without "..", so the refusal has
    // to come from what lies on the disk at lnk.
    Shell("cd " + Q(dir) +
          " && python3 -c \"import zipfile; z=zipfile.ZipFile('link.zip','w'); "
          "z.writestr('lnk/x','evil'); z.close()\"");
    CUnzipThread thread;
    const Outcome run = Extract(dir + "link.zip", dir + "linked/out", 2, {}, &thread);
    ASSERT_EQ(run.finals.size(), 1u);
    EXPECT_EQ(run.finals[0], static_cast<UINT>(WM_SFX_UNZIP_ERROR));
    EXPECT_EQ(thread.GetLastResult().code, -103);
    EXPECT_EQ(Listing(dir + "elsewhere"), (std::set<std::string>{".", ".."}));
}

// Covers damage to an entry's data, damage to the directory, files that are no archives, and calls
// with nothing open.
TEST_F(Unzipper, ACorruptEntryOrDirectoryEndsWithTheReadersError)
{
    const std::string dir = testenv::MakeScratchDir("unzip-corrupt");
    // A stored entry with one data byte flipped; its time is one the written file must not get.
    Shell("cd " + Q(dir) +
          " && python3 -c \"import zipfile; z=zipfile.ZipFile('crc.zip','w'); "
          "z.writestr(zipfile.ZipInfo('ok.txt',(2001,2,3,4,5,6)),'good'); "
          "i=zipfile.ZipInfo('bad.txt',(1999,1,1,0,0,0)); z.writestr(i,'X'*1000); z.close(); "
          "d=bytearray(open('crc.zip','rb').read()); p=d.index(b'X'*1000); d[p+500]^=1; "
          "open('crc.zip','wb').write(d)\"");
    // Both runs below use this one thread object, so the results of the first are read before the
    // second starts.
    CUnzipThread thread;
    Outcome run = Extract(dir + "crc.zip", dir + "crc", 2, {}, &thread);
    ASSERT_EQ(run.finals.size(), 1u);
    EXPECT_EQ(run.finals[0], static_cast<UINT>(WM_SFX_UNZIP_ERROR));
    EXPECT_EQ(thread.GetLastResult().kind, 1);
    EXPECT_EQ(thread.GetLastResult().code, -105);
    EXPECT_EQ(thread.GetFailingPath(), dir + "crc/bad.txt");
    struct stat st;
    ASSERT_EQ(stat((dir + "crc/bad.txt").c_str(), &st), 0);
    // The flipped bit leaves the length as it was and breaks only the CRC-32, which is known once
    // all the data has been read. So the file is there with its full 1000 bytes although the run
    // failed.
    EXPECT_EQ(st.st_size, 1000);
    // The file keeps the time at which it was written, and the hour leaves room for a slow run.
    EXPECT_GT(st.st_mtime, time(nullptr) - 3600); // not the entry's 1999
    ASSERT_EQ(stat((dir + "crc/ok.txt").c_str(), &st), 0);
    EXPECT_EQ(LocalStamp(st.st_mtime), "20010203.040506");

    // The central directory cut short.
    Shell("cd " + Q(dir) +
          " && python3 -c \"import zipfile; z=zipfile.ZipFile('cut.zip','w'); "
          "[z.writestr('f%d.txt' % i, 'data' * 50) for i in range(20)]; z.close(); "
          "d=open('cut.zip','rb').read(); e=d.rindex(b'PK\\x05\\x06'); "
          "c=d.index(b'PK\\x01\\x02'); open('cut.zip','wb').write(d[:c+(e-c)//2]+d[e:])\"");
    // The cut keeps all file data, the first half of the central directory and the end record.
    // That record still announces 20 entries and the full directory size, which no longer fit what
    // is there.
    run = Extract(dir + "cut.zip", dir + "cut", 2, {}, &thread);
    ASSERT_EQ(run.finals.size(), 1u);
    EXPECT_EQ(run.finals[0], static_cast<UINT>(WM_SFX_UNZIP_ERROR));
    EXPECT_EQ(thread.GetLastResult().kind, 1);
    // Not even a file of it is written.
    EXPECT_EQ(Listing(dir + "cut"), (std::set<std::string>{}));

    // Garbage and an empty file are no archives; a folder or a missing file cannot be opened.
    ASSERT_TRUE(testenv::WriteFile(dir + "garbage", std::string(5000, 'g')));
    ASSERT_TRUE(testenv::WriteFile(dir + "zero", ""));
    CUnzipper unzipper;
    for (const char* f : {"garbage", "zero"})
    {
        // The same object is opened again after each failure, and a failed Open has to leave
        // nothing open: the calls at the end of the test depend on it.
        const UnzipResult r = unzipper.Open((dir + f).c_str());
        EXPECT_EQ(r.kind, 1) << f;
        EXPECT_EQ(r.code, -103) << f;
    }
    EXPECT_EQ(unzipper.Open(dir.c_str()).kind, 3);
    const UnzipResult missing = unzipper.Open((dir + "missing").c_str());
    EXPECT_EQ(missing.kind, 3);
    // 2 is the system's code for a file not found; here kind 3 comes with a system code, while
    // kind 1 comes with a code of the reader.
    EXPECT_EQ(missing.code, 2);
    // Nothing open: every operation that needs an archive says so.
    UnzipEntryInfo info;
    DWORD moved = 0;
    ULONGLONG total = 0;
    // The list is built before the loop body runs, so all seven calls are made, in the order
    // written, before the first result is checked.
    for (const UnzipResult& r :
         {unzipper.GoToFirstEntry(), unzipper.GoToNextEntry(), unzipper.GetEntryInfo(info),
          unzipper.ExtractCurrentEntry(info), unzipper.ReadChunk(moved), unzipper.GetTotalSize(total),
          unzipper.FindEntry("x")})
    {
        EXPECT_EQ(r.kind, 1);
        EXPECT_EQ(r.code, -103);
    }
}

TEST_F(Unzipper, ANameTooLongIsRefusedNeverCut)
{
    const std::string dir = testenv::MakeScratchDir("unzip-long");
    // The last part of the name has 300 + 4 = 304 bytes, more than the 255 that common Linux file
    // systems allow, while the folder sub is fine.
    const std::string name = "sub/" + std::string(300, 'n') + ".txt";
    Shell("cd " + Q(dir) +
          " && python3 -c \"import zipfile,sys; z=zipfile.ZipFile('long.zip','w'); "
          "z.writestr('sub/short.txt','s'); z.writestr(sys.argv[1],'long'); z.close()\" " +
          name);
    CUnzipThread thread;
    const Outcome run = Extract(dir + "long.zip", dir + "out", 2, {}, &thread);
    ASSERT_EQ(run.finals.size(), 1u);
    EXPECT_EQ(run.finals[0], static_cast<UINT>(WM_SFX_UNZIP_ERROR));
    EXPECT_EQ(thread.GetLastResult().kind, 3);
    EXPECT_EQ(thread.GetLastResult().code, static_cast<int>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(thread.GetFailingPath(), dir + "out/" + name);
    // A shortened name would show up here as a third entry beside the dots and short.txt.
    EXPECT_EQ(Listing(dir + "out/sub"), (std::set<std::string>{".", "..", "short.txt"}));
}

TEST_F(Unzipper, FindsEntriesIgnoringCaseAndPullsOneIntoATarget)
{
    const std::string dir = testenv::MakeScratchDir("unzip-find");
    Shell("cd " + Q(dir) +
          " && python3 -c \"import zipfile; z=zipfile.ZipFile('p.zip','w'); "
          "z.writestr('Setup/SetupInfo.ini','[main]'); z.writestr('a.txt','a'); z.close()\"");
    CUnzipper unzipper((dir + "p.zip").c_str());
    const UnzipResult missing = unzipper.FindEntry("nothere.ini");
    EXPECT_EQ(missing.kind, 1);
    // Code 0 marks a plain miss in an open archive; the same call without an archive gives -103,
    // so a caller can tell the two apart.
    EXPECT_EQ(missing.code, 0);
    // The name differs from the stored one in case and in its separator. A hit makes the entry
    // current, and the calls below work on that one.
    ASSERT_TRUE(unzipper.FindEntry("setup\\SETUPINFO.INI").Succeeded());
    UnzipEntryInfo info;
    ASSERT_TRUE(unzipper.GetEntryInfo(info).Succeeded());
    EXPECT_EQ(info.name, "Setup/SetupInfo.ini");
    EXPECT_EQ(info.uncompressedSize, 6u);
    EXPECT_FALSE(info.isDirectory);
    const CString temp = cptlib::MakeTempFileName("sfx");
    ASSERT_TRUE(unzipper.ExtractCurrentEntry(info, temp).Succeeded());
    // This call names neither entry nor target, so it depends on the ExtractCurrentEntry call
    // before it; the contents are compared only after both.
    ASSERT_TRUE(unzipper.ExtractCurrentData().Succeeded());
    EXPECT_EQ(testenv::ReadFile(temp.GetString()), "[main]");
    // The current directory is the caller's, not the archive's.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // getcwd gives no trailing slash while dir ends in one; without adding it the two could never
    // be equal and the check would mean nothing.
    EXPECT_NE(std::string(cwd) + "/", dir);
    EXPECT_TRUE(unzipper.Close().Succeeded());
    // Closing again with nothing open also succeeds.
    EXPECT_TRUE(unzipper.Close().Succeeded());
}

TEST_F(Unzipper, OverwriteRepliesCancelReplaceAllOrReplaceOne)
{
    const std::string dir = testenv::MakeScratchDir("unzip-overwrite");
    Shell("cd " + Q(dir) +
          " && python3 -c \"import zipfile; z=zipfile.ZipFile('p.zip','w'); "
          "z.writestr('one.txt','new1'); z.writestr('sub/two.txt','new2'); "
          "z.writestr('three.txt','new3'); z.close()\"");
    // Two of the archive's three files exist beforehand with old contents. three.txt does not, so
    // it never leads to a question.
    auto prepare = [&](const std::string& out)
    {
        Shell("mkdir -p " + Q(out + "/sub") + " && printf old1 > " + Q(out + "/one.txt") +
              " && printf old2 > " + Q(out + "/sub/two.txt"));
    };
    // Reply 0 ends the run at the first question, before one.txt is touched. Reply 1 also covers
    // the later files, so one question is enough. Reply -1 replaces just the file asked about, so
    // sub/two.txt brings a second question.
    const struct
    {
        LRESULT reply;
        UINT final;
        size_t questions;
        const char* one;
        const char* two;
    } cases[] = {
        {0, WM_SFX_UNZIP_CANCELLED, 1, "old1", "old2"},
        {1, WM_SFX_UNZIP_DONE, 1, "new1", "new2"},
        {-1, WM_SFX_UNZIP_DONE, 2, "new1", "new2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reply);
        const std::string out = dir + "out" + std::to_string(c.reply);
        prepare(out);
        const Outcome run = Extract(dir + "p.zip", out, c.reply);
        ASSERT_EQ(run.finals.size(), 1u);
        EXPECT_EQ(run.finals[0], c.final);
        ASSERT_EQ(run.questions.size(), c.questions);
        EXPECT_EQ(run.questions[0], out + "/one.txt");
        EXPECT_EQ(testenv::ReadFile(out + "/one.txt"), c.one);
        EXPECT_EQ(testenv::ReadFile(out + "/sub/two.txt"), c.two);
        // After a cancel at one.txt the run never gets to three.txt, the last entry.
        EXPECT_EQ(testenv::ReadFile(out + "/three.txt"), c.reply == 0 ? "" : "new3");
    }
}

TEST_F(Unzipper, AStopDuringTheLastChunkStillCancels)
{
    const std::string dir = testenv::MakeScratchDir("unzip-stop");
    Shell("cd " + Q(dir) +
          " && head -c 5000 /dev/urandom > a.bin && head -c 200000 /dev/urandom > b.bin && "
          "zip -q p.zip a.bin b.bin");
    SteppedClock clock(60); // every read reports
    int stops = 0;
    // By size, a.bin is 5000 of 205000 bytes, about 24 per mille, so 1000 is reached only with the
    // end of b.bin, when nothing is left to read.
    const Outcome run = Extract(dir + "p.zip", dir + "out", 2,
                                [&](CUnzipThread& thread, LPARAM permille)
                                {
                                    // Only a request, without waiting: the handler would otherwise
                                    // wait for a worker that may itself be waiting for the
                                    // handler's answer.
                                    if (permille == 1000 && stops++ == 0)
                                        thread.Stop(false);
                                });
    ASSERT_EQ(run.finals.size(), 1u);
    EXPECT_EQ(run.finals[0], static_cast<UINT>(WM_SFX_UNZIP_CANCELLED));
    // The counter rises with every report of 1000, so this also shows that the full value was
    // reported just once.
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(run.progress.back().second, 1000);
}

TEST(UnzipperNames, OnlyRelativeNamesThatStayBelowTheFolder)
{
    // A part that is exactly ".." is refused even where the path would stay inside, as in a/../b,
    // while "..." and "a..b" are ordinary names. A backslash separates like a slash. A colon
    // counts as a drive only after a letter, so c:a is refused and 1:/a passes.
    const struct
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true}, {"a/b/c.txt", true}, {"./a", true},       {"a..b", true},
        {"...", true},   {"a/", true},        {"..", false},       {"../a", false},
        {"a/..", false}, {"a/../b", false},   {"/a", false},       {"C:/a", false},
        {"c:a", false},  {"", false},         {"a\\..\\b", false}, {"1:/a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUnzipper::IsSafeEntryName(c.name), c.safe) << c.name;
    // The explicit length of 7 keeps the part after the null character. A check that stopped at
    // the null would see only "a" and accept the name.
    EXPECT_FALSE(CUnzipper::IsSafeEntryName(CString(std::string("a\0/../x", 7))));
}
