// Window handle values and messages between processes. The other processes are this test
// program started again with a role (IpcChild.Run); they report over a pipe on fd 3.
#include "PeerProcess.h"
#include "TestEnv.h"

#include "error.h"
#include "handle.h"
#include "handleregistry.h"
#include "ipc.h"
#include "ipcwire.h"
#include "namedobject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ipc = win32::ipc;
namespace wire = win32::ipc::wire;

namespace
{

// Set only for helpers: its value picks the branch in RunChild, and without it IpcChild.Run skips
// itself.
constexpr const char* kRoleVar = "BROVISTA_IPC_TEST_ROLE";
// Makes a helper take every peer for this user id, so another user can be played without a second
// account.
constexpr const char* kPeerUidVar = "BROVISTA_IPC_TEST_PEER_UID";
constexpr const char* kCountVar = "BROVISTA_IPC_TEST_COUNT";
constexpr UINT kWmApp = 0x8000;
// Messages from here up to kWmApp - 1 have a meaning private to a window class, so they are
// refused between processes.
constexpr UINT kWmUser = 0x0400;
constexpr UINT kWmSetText = 0x000C;
constexpr UINT kWmGetText = 0x000D;

// Mixes in one byte at a time and lets the multiplication wrap. With size 0 it returns the start
// value without touching data, so a null pointer is fine then. Test and helper run this same
// function, so their values can be compared.
uint64_t Fnv(const void* data, size_t size)
{
    uint64_t h = 1469598103934665603ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Writes two digits for each byte, high half first. Empty input gives "-", so a report line split
// at spaces keeps its number of fields.
std::string Hex(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out.empty() ? "-" : out;
}

// What the receiving helper answers: derived from everything it got, so a reply that was not
// made from this very message does not match.
LRESULT AnswerFor(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // For WM_COPYDATA, lParam is a pointer that differs between the processes. Only what it points
    // to goes into the answer, so both sides can compute the same value.
    if (msg == WM_COPYDATA)
    {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        return static_cast<LRESULT>(Fnv(cds->lpData, cds->cbData) ^ (cds->dwData * 31) ^ cds->cbData ^
                                    wParam);
    }
    // For message 0x8001 with 3 and 4 this is (0x8001 << 40) ^ 21 ^ 4, so the low bits are 17. The
    // shift keeps the message number clear of small parameters.
    return static_cast<LRESULT>((static_cast<uint64_t>(msg) << 40) ^ (wParam * 7) ^
                                static_cast<uint64_t>(lParam));
}

// ---------------------------------------------------------------------------------------------
// The helper process

std::mutex g_reportLock;

// The helper's threads report too: one whole line at a time.
void Report(const std::string& line)
{
    std::lock_guard guard(g_reportLock);
    testenv::PeerReport(line);
}

// "got <hwnd> <msg> <wParam> <lParam> <dwData> <cbData> <hash> <hex>"; for WM_COPYDATA lParam
// is reported as "ptr" (it is our own copy) and the record's bytes follow.
void ReportMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::ostringstream line;
    line << "got " << reinterpret_cast<uintptr_t>(hwnd) << ' ' << msg << ' ' << wParam << ' ';
    if (msg == WM_COPYDATA)
    {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // The word "data" or "null" shows whether the handler got a pointer at all. More than 4096
        // bytes are reported as "big" to keep the line short, and the hash still covers them.
        line << "ptr " << cds->dwData << ' ' << cds->cbData << ' ' << (cds->lpData ? "data" : "null") << ' '
             << Fnv(cds->lpData, cds->cbData) << ' '
             << (cds->cbData <= 4096 ? Hex(cds->lpData, cds->cbData) : "big");
    }
    else
        line << lParam;
    Report(line.str());
}

// Does not return: each role ends in _exit or waits for signals, so the rest of the test program
// does not run on in a helper. Each role writes its own lines first and "ready" last, and the
// tests read them in that order.
[[noreturn]] void RunChild(const std::string& role)
{
    // Comes before anything else is done with ipc, so that no peer is judged by its real user id.
    if (const char* uid = std::getenv(kPeerUidVar))
        ipc::test::SetPeerUidOverride(std::strtol(uid, nullptr, 10));
    if (role == "folder")
    {
        Report("folder " + ipc::RuntimeFolder());
        // Leaves at once, without exit handlers and static destructors.
        _exit(0);
    }
    // Counterpart of WaitingSenderHandlesMessagesSentToIt. The handler is set before the window
    // value is reported, because the test may send as soon as it knows the value.
    if (role == "echo")
    {
        // Answers a message by sending one back to the window named in wParam first.
        ipc::SetIncomingHandler(
            [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT
            {
                ReportMessage(hwnd, msg, wParam, lParam);
                bool ok = false;
                // The sender's lParam travels back as wParam. With 55 the test answers 1055, and
                // this handler then returns 2110.
                const LRESULT back = ipc::SendToForeignWindow(reinterpret_cast<HWND>(wParam), kWmApp + 8,
                                                              static_cast<WPARAM>(lParam), 0, 5000, &ok);
                // A failed send back gives -1, which cannot be mistaken for the doubled answer.
                return ok ? back * 2 : -1;
            });
        Report("hwnd " + std::to_string(ipc::AllocateHandleValue()));
    }
    else if (role == "receiver" || role == "hang")
    {
        // Both roles report the message before anything else, so a test can tell that it arrived
        // even when "hang" never answers.
        const bool hang = role == "hang";
        ipc::SetIncomingHandler(
            [hang](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT
            {
                ReportMessage(hwnd, msg, wParam, lParam);
                // pause returns after a signal that was handled, so the loop is what keeps the
                // handler from ever answering.
                if (hang)
                    for (;;)
                        pause();
                return AnswerFor(msg, wParam, lParam);
            });
        Report("hwnd " + std::to_string(ipc::AllocateHandleValue()));
    }
    else if (role == "alloc")
    {
        const char* count = std::getenv(kCountVar);
        const int n = count ? std::atoi(count) : 1;
        std::string line = "values";
        // Writes all values on one line, so a single Expect reads them and ParseValues takes them
        // apart.
        for (int i = 0; i < n; ++i)
            line += " " + std::to_string(ipc::AllocateHandleValue());
        Report(line);
    }
    // Reported after the role's setup. A test that has read this line finds only message reports
    // after it.
    Report("ready");
    for (;;)
        pause(); // until the test ends it
}

// ---------------------------------------------------------------------------------------------
// The test's side of a helper

// A helper, in the test's runtime folder unless env names another.
std::map<std::string, std::string> WithRuntimeFolder(std::map<std::string, std::string> env)
{
    // emplace does not replace an entry that is already there, so a folder named by the test wins
    // over this default.
    env.emplace("BROVISTA_RUNTIME_DIR", ipc::RuntimeFolder());
    return env;
}

// A helper's lines are read in the order they were written: "hwnd", "ready", then one "got" for
// each message handled. A test that leaves a line unread finds it at its next read.
class Child : public testenv::PeerProcess
{
  public:
    Child(const std::string& role, const std::map<std::string, std::string>& env = {})
        : PeerProcess("IpcChild.Run", kRoleVar, role, WithRuntimeFolder(env),
                      {"BROVISTA_IPC_TEST_", "BROVISTA_RUNTIME_DIR="})
    {
    }

    // Starts a receiver and returns its window's handle value.
    uint32_t ReceiverWindow()
    {
        // The leading "0" makes an empty answer parse as 0, where stoul would throw. The number is
        // read as decimal, so the extra digit changes nothing.
        const uint32_t hwnd = static_cast<uint32_t>(std::stoul("0" + Expect("hwnd")));
        // Takes "ready" out of the way, so the next line read belongs to a message.
        Expect("ready");
        return hwnd;
    }
};

// Widens without a sign, so the upper half of the handle is zero. Sending refuses a handle with
// bits above 32.
HWND AsHwnd(uint32_t value)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

// Stops at the first thing that is not a number, so a broken report shows up as a wrong count in
// the caller's size check.
std::vector<uint32_t> ParseValues(const std::string& text)
{
    std::vector<uint32_t> out;
    std::istringstream in(text);
    unsigned long v;
    while (in >> v)
        out.push_back(static_cast<uint32_t>(v));
    return out;
}

// lstat also finds sockets, which is what most calls here ask about.
bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The 276-byte record of the template editor's selection message: a rectangle, then a file name
// in a 260-byte field; the bytes behind the name's zero carry every byte value.
std::vector<unsigned char> SelectionRecord()
{
    // The rectangle takes 4 * 4 = 16 bytes and the name field 260, which together make the 276.
    std::vector<unsigned char> rec(276, 0);
    const int32_t rect[4] = {-5, 8, 1000, 20};
    std::memcpy(rec.data(), rect, sizeof rect);
    const char name[] = "/home/u/Pictures/caf\xc3\xa9 \"Sommer\" 2024.jpg";
    // sizeof includes the closing zero, so the filler below starts right behind it.
    std::memcpy(rec.data() + 16, name, sizeof name);
    // A transfer that treated the field as text and stopped at its zero would lose these bytes,
    // and both hash and hex dump would differ.
    for (size_t i = 16 + sizeof name; i < rec.size(); ++i)
        rec[i] = static_cast<unsigned char>(i * 37 + 11);
    return rec;
}

// ---------------------------------------------------------------------------------------------

TEST(IpcChild, Run)
{
    const char* role = std::getenv(kRoleVar);
    // In a normal run this entry has nothing to test. It exists so that a helper can be started by
    // its name.
    if (!role)
        GTEST_SKIP() << "a helper process of the other tests";
    RunChild(role);
}

TEST(IpcTest, RuntimeFolderIsPrivate)
{
    const std::string folder = ipc::RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    // The default place can only be checked when no override is set. In either case the folder
    // must pass the checks below.
    if (!std::getenv("BROVISTA_RUNTIME_DIR"))
    {
        EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/brovista", folder);
    }
    struct stat st;
    // lstat does not follow a link, so a link to a proper folder would fail here.
    ASSERT_EQ(0, lstat(folder.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask includes the set-id and sticky bits, so none of them may be set either.
    EXPECT_EQ(0700u, st.st_mode & 07777);
    EXPECT_EQ(geteuid(), st.st_uid);
}

TEST(IpcTest, UnsafeRuntimeFolderIsRefused)
{
    const std::string scratch = testenv::MakeScratchDir("ipcfolder");
    const std::string good = scratch + "good";
    ASSERT_EQ(0, mkdir(good.c_str(), 0700));
    const std::string open = scratch + "open";
    ASSERT_EQ(0, mkdir(open.c_str(), 0700));
    // mkdir's mode is cut by the umask, so chmod is needed to be sure of 0755.
    ASSERT_EQ(0, chmod(open.c_str(), 0755));
    const std::string link = scratch + "link";
    ASSERT_EQ(0, symlink(good.c_str(), link.c_str()));
    const std::string file = scratch + "file";
    ASSERT_TRUE(testenv::WriteFile(file, "x"));
    // Deliberately not created: the helper has to make it, with the same private mode that is
    // asked of an existing folder.
    const std::string fresh = scratch + "fresh";

    struct Case
    {
        std::string path;
        bool used;
    } cases[] = {{good, true}, {fresh, true}, {open, false}, {link, false}, {file, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Each case gets a process of its own, so this process keeps its own runtime folder
        // throughout.
        Child child("folder", {{"BROVISTA_RUNTIME_DIR", c.path}});
        const std::string used = child.Expect("folder");
        ASSERT_FALSE(used.empty());
        // For a refused path the helper must report a different folder, and the checks below hold
        // for that one too.
        EXPECT_EQ(c.used, used == c.path);
        struct stat st;
        ASSERT_EQ(0, lstat(used.c_str(), &st));
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(0700u, st.st_mode & 07777);
        EXPECT_EQ(geteuid(), st.st_uid);
    }
    struct stat st;
    ASSERT_EQ(0, stat(open.c_str(), &st));
    EXPECT_EQ(0755u, st.st_mode & 07777) << "a refused folder is left as it was";
}

TEST(IpcTest, CopyDataArrivesByteForByteWithReply)
{
    Child child("receiver");
    const uint32_t target = child.ReceiverWindow();
    ASSERT_NE(0u, target);
    // The value was given out by the helper, so seen from here it is foreign and its owner is the
    // helper's pid.
    EXPECT_TRUE(ipc::IsForeignHandle(target));
    EXPECT_EQ(static_cast<uint32_t>(child.Pid()), ipc::OwnerProcessOfHandle(target));
    const uint32_t sender = ipc::AllocateHandleValue();
    ASSERT_NE(0u, sender);

    // Large enough to need many reads on a socket, with an odd tail so that no round block size
    // fits it exactly.
    std::vector<unsigned char> big(3 * 1024 * 1024 + 7);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    // A fixed field of 260 bytes: the ten characters copied in are followed by zeros from the
    // vector.
    std::vector<unsigned char> closed(260, 0);
    std::memcpy(closed.data(), "/tmp/x.png", 10);
    // Covers a typical record, a mostly empty one, one with no bytes and a null pointer, and a
    // large one. The code ~0 shows that all 64 bits of dwData cross.
    struct Case
    {
        ULONG_PTR code;
        std::vector<unsigned char> bytes;
    } cases[] = {{1, SelectionRecord()}, {4, closed}, {9, {}}, {~ULONG_PTR{0}, big}};

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes.size());
        // lpData is not const in the Windows type, hence the cast.
        COPYDATASTRUCT cds{c.code, static_cast<DWORD>(c.bytes.size()),
                           c.bytes.empty() ? nullptr : const_cast<unsigned char*>(c.bytes.data())};
        bool ok = false;
        const LRESULT result = ipc::SendToForeignWindow(AsHwnd(target), WM_COPYDATA, sender,
                                                        reinterpret_cast<LPARAM>(&cds), 10000, &ok);
        ASSERT_TRUE(ok) << GetLastError();
        // Computed from the local record. It matches only if the helper saw the same bytes, size,
        // code and sender.
        EXPECT_EQ(AnswerFor(WM_COPYDATA, sender, reinterpret_cast<LPARAM>(&cds)), result);
        std::ostringstream expected;
        // Rebuilds the line that ReportMessage writes, without its leading "got", which Expect
        // takes off. The two formats have to be changed together.
        expected << target << ' ' << WM_COPYDATA << ' ' << sender << " ptr " << c.code << ' '
                 << c.bytes.size() << ' ' << (c.bytes.empty() ? "null" : "data") << ' '
                 << Fnv(c.bytes.data(), c.bytes.size()) << ' '
                 << (c.bytes.size() <= 4096 ? Hex(c.bytes.data(), c.bytes.size()) : "big");
        EXPECT_EQ(expected.str(), child.Expect("got"));
    }

    // Plain messages carry their parameters as values, negative ones included.
    struct Plain
    {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    } plains[] = {{kWmApp + 5, 0x1234, -77},
                  {0xC123, ~WPARAM{0}, LPARAM{1} << 40},
                  {ipc::kMsgBringToFront, 0, 0},
                  {ipc::kMsgShowWindow, 5, 0},
                  {0x0010, 0, 0}};
    for (const Plain& p : plains)
    {
        bool ok = false;
        const LRESULT result =
            ipc::SendToForeignWindow(AsHwnd(target), p.msg, p.wParam, p.lParam, 10000, &ok);
        ASSERT_TRUE(ok) << GetLastError();
        EXPECT_EQ(AnswerFor(p.msg, p.wParam, p.lParam), result);
        // This report has four fields only, because ReportMessage adds the record's details for
        // WM_COPYDATA alone.
        EXPECT_EQ(std::to_string(target) + ' ' + std::to_string(p.msg) + ' ' + std::to_string(p.wParam) +
                      ' ' + std::to_string(p.lParam),
                  child.Expect("got"));
    }
    // This call reaches the same handler as any other message, so its report has to be read as
    // well.
    EXPECT_TRUE(ipc::BringForeignWindowToFront(AsHwnd(target), 10000));
    child.Expect("got");
    ipc::ReleaseHandleValue(sender);
}

TEST(IpcTest, SenderRefusesWhatCannotCross)
{
    Child child("receiver");
    const uint32_t target = child.ReceiverWindow();
    const uint32_t own = ipc::AllocateHandleValue();
    unsigned char byte = 1;
    // Claims one byte more than the limit while only a single byte exists. The refusal must
    // therefore come from the size, before the bytes are read.
    COPYDATASTRUCT tooBig{1, ipc::kMaxCopyDataBytes + 1, &byte};
    // Five bytes are promised with no pointer to them. A null pointer is accepted only with size
    // 0.
    COPYDATASTRUCT noData{1, 5, nullptr};
    char text[16] = "hello";
    // The first eight cases fail on the message or its record although the window is good. The
    // last three carry a good message to something that is no window of another process.
    struct Case
    {
        const char* name;
        uint32_t hwnd;
        UINT msg;
        LPARAM lParam;
        DWORD error;
    } cases[] = {
        {"WM_SETTEXT", target, kWmSetText, reinterpret_cast<LPARAM>(text), ERROR_INVALID_PARAMETER},
        {"WM_GETTEXT", target, kWmGetText, reinterpret_cast<LPARAM>(text), ERROR_INVALID_PARAMETER},
        {"class range", target, kWmUser + 1, 0, ERROR_INVALID_PARAMETER},
        {"last of the class range", target, kWmApp - 1, 0, ERROR_INVALID_PARAMETER},
        {"above the message range", target, ipc::kLastPrivateMessage + 1, 0, ERROR_INVALID_PARAMETER},
        {"copydata without record", target, WM_COPYDATA, 0, ERROR_INVALID_PARAMETER},
        {"copydata too big", target, WM_COPYDATA, reinterpret_cast<LPARAM>(&tooBig), ERROR_INVALID_PARAMETER},
        {"copydata without bytes", target, WM_COPYDATA, reinterpret_cast<LPARAM>(&noData),
         ERROR_INVALID_PARAMETER},
        {"own window", own, kWmApp, 0, ERROR_INVALID_WINDOW_HANDLE},
        {"no window", target + 1, kWmApp, 0, ERROR_INVALID_WINDOW_HANDLE},
        {"null", 0, kWmApp, 0, ERROR_INVALID_WINDOW_HANDLE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as true, so a send that returned without setting the flag would fail the check.
        bool ok = true;
        SetLastError(0);
        EXPECT_EQ(0, ipc::SendToForeignWindow(AsHwnd(c.hwnd), c.msg, 0, c.lParam, 2000, &ok));
        EXPECT_FALSE(ok);
        EXPECT_EQ(c.error, GetLastError());
    }
    bool ok = true;
    // The low 32 bits are the receiver's real value. Cutting the handle down would deliver the
    // message, so the extra bit must be noticed first.
    ipc::SendToForeignWindow(reinterpret_cast<HWND>(uintptr_t{target} | (uintptr_t{1} << 32)), kWmApp, 0, 0,
                             2000, &ok);
    EXPECT_FALSE(ok) << "a handle wider than 32 bits is no window";
    // Nothing of the refused sends arrived; the next one is the first the receiver sees.
    ipc::SendToForeignWindow(AsHwnd(target), kWmApp + 1, 42, 0, 10000, &ok);
    EXPECT_TRUE(ok);
    // Reports come in order, so a refused message that had slipped through would show up here in
    // place of 42.
    EXPECT_EQ(std::to_string(target) + ' ' + std::to_string(kWmApp + 1) + " 42 0", child.Expect("got"));
    ipc::ReleaseHandleValue(own);
}

// Three processes take 600 values each from one shared table, and two of them may be doing so at
// the same moment.
TEST(IpcTest, HandleValuesOfProcessesNeverCollide)
{
    constexpr int kCount = 600; // more than two blocks each
    Child a("alloc", {{kCountVar, std::to_string(kCount)}});
    Child b("alloc", {{kCountVar, std::to_string(kCount)}});
    std::vector<uint32_t> own;
    // Allocates while the helpers may still be at work, before their lists are read.
    for (int i = 0; i < kCount; ++i)
        own.push_back(ipc::AllocateHandleValue());
    const std::vector<uint32_t> va = ParseValues(a.Expect("values"));
    const std::vector<uint32_t> vb = ParseValues(b.Expect("values"));
    a.Expect("ready");
    b.Expect("ready");
    ASSERT_EQ(size_t{kCount}, va.size());
    ASSERT_EQ(size_t{kCount}, vb.size());

    // The set drops duplicates, so a size of 3 * 600 = 1800 proves that no value was given out
    // twice, within a process or between them.
    std::set<uint32_t> all;
    const std::vector<uint32_t>* lists[] = {&own, &va, &vb};
    for (const std::vector<uint32_t>* list : lists)
        for (uint32_t v : *list)
        {
            EXPECT_GT(v, 0xFFFFu) << "never 0 nor a special window value";
            EXPECT_LT(v, 0xFFFFFF00u);
            all.insert(v);
        }
    EXPECT_EQ(size_t{3 * kCount}, all.size());

    for (uint32_t v : va)
    {
        ASSERT_TRUE(ipc::IsForeignHandle(v));
        ASSERT_EQ(static_cast<uint32_t>(a.Pid()), ipc::OwnerProcessOfHandle(v));
    }
    for (uint32_t v : vb)
        ASSERT_EQ(static_cast<uint32_t>(b.Pid()), ipc::OwnerProcessOfHandle(v));
    for (uint32_t v : own)
    {
        ASSERT_FALSE(ipc::IsForeignHandle(v));
        ASSERT_EQ(static_cast<uint32_t>(getpid()), ipc::OwnerProcessOfHandle(v));
    }

    // Another process's value cannot be released from here.
    ipc::ReleaseHandleValue(va[0]);
    EXPECT_TRUE(ipc::IsForeignHandle(va[0]));

    // A released value is dead at once and is not handed out again soon.
    const uint32_t gone = own[kCount / 2];
    ipc::ReleaseHandleValue(gone);
    EXPECT_EQ(0u, ipc::OwnerProcessOfHandle(gone));
    // Many more allocations than one block holds, so the search moves through several blocks. None
    // may return the released value or any other of the 1800.
    for (int i = 0; i < 1000; ++i)
    {
        const uint32_t v = ipc::AllocateHandleValue();
        ASSERT_NE(gone, v);
        ASSERT_EQ(0u, all.count(v));
        own.push_back(v);
    }
    // The list still contains the value released above, so a second release of the same value must
    // do no harm.
    for (uint32_t v : own)
        ipc::ReleaseHandleValue(v);
}

TEST(IpcTest, KilledProcessBlockIsReclaimed)
{
    // Found dead by a sender, and by the sweep that runs when blocks are needed.
    for (const bool bySend : {true, false})
    {
        SCOPED_TRACE(bySend ? "by send" : "by sweep");
        Child child("receiver");
        const uint32_t hwnd = child.ReceiverWindow();
        const pid_t pid = child.Pid();
        const std::string socket = ipc::RuntimeFolder() + "/" + std::to_string(pid) + ".sock";
        ASSERT_TRUE(ipc::IsForeignHandle(hwnd));
        // RecordedOwner tells what the table says, whether or not that process still runs.
        // OwnerProcessOfHandle also asks whether the owner is alive, and the checks after the kill
        // rely on that difference.
        ASSERT_EQ(static_cast<uint32_t>(pid), ipc::test::RecordedOwner(hwnd));
        ASSERT_TRUE(Exists(socket));

        child.Kill(); // no chance to clean up after itself
        EXPECT_FALSE(ipc::IsForeignHandle(hwnd));
        EXPECT_EQ(0u, ipc::OwnerProcessOfHandle(hwnd));
        // Asking about the value does not clean up. The entry stays until a send or a sweep finds
        // it.
        EXPECT_EQ(static_cast<uint32_t>(pid), ipc::test::RecordedOwner(hwnd)) << "not reclaimed yet";
        if (bySend)
        {
            bool ok = true;
            const auto start = std::chrono::steady_clock::now();
            // INFINITE is used on purpose: with a dead owner there is nothing to wait for, so the
            // call must still come back quickly.
            ipc::SendToForeignWindow(AsHwnd(hwnd), kWmApp, 0, 0, INFINITE, &ok);
            EXPECT_FALSE(ok);
            EXPECT_EQ(DWORD{ERROR_INVALID_WINDOW_HANDLE}, GetLastError());
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        }
        else
        {
            // At least one, because helpers of other tests may have left dead blocks in the same
            // table.
            EXPECT_GE(ipc::test::ReclaimDeadBlocks(), 1);
        }
        EXPECT_EQ(0u, ipc::test::RecordedOwner(hwnd));
        EXPECT_FALSE(Exists(socket)) << "the dead process's socket is removed";
    }
}

// Blocks written the way other processes would: one of a live process (this test's parent, with
// its true start time) and two of ended processes whose pid was reused (the parent's pid with a
// wrong start time). The live one is never taken; the others are reclaimed on demand or by a sweep.
TEST(IpcTest, RegistryKeepsLiveBlocksAndReclaimsDeadOnes)
{
    using R = ipc::HandleRegistry;
    // A registry in a folder of its own, so the blocks forged here cannot disturb the one the
    // running processes share.
    const std::string folder = testenv::MakeScratchDir("ipcreg");
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    R reg;
    ASSERT_TRUE(reg.Open(fd));
    const uint32_t mine = reg.Allocate();
    ASSERT_NE(0u, mine);
    EXPECT_EQ(getpid(), reg.LiveOwner(mine));

    const pid_t parent = getppid();
    // A pid can be given to a new process, so an entry names its owner by pid and start time
    // together. Only an entry where both fit counts as live.
    const uint64_t start = win32::ProcessStartTime(parent);
    ASSERT_NE(0u, start);
    constexpr uint32_t kLive = 10, kStale = 11, kStale2 = 12;
    const int file = openat(fd, R::kFileName, O_RDWR | O_CLOEXEC);
    ASSERT_GE(file, 0);
    for (const uint32_t block : {kLive, kStale, kStale2})
    {
        // Writes the entry straight into the file at its place behind the header: header size plus
        // block number times entry size.
        R::Entry e{};
        e.pid = parent;
        e.startTime = block == kLive ? start : start + 12345;
        // Marks only the first value of the block as live, which is why first(block) has an owner
        // and first(block) + 1 has none.
        e.live[0] = 1;
        const off_t at = static_cast<off_t>(sizeof(R::Header) + size_t{block} * sizeof(R::Entry));
        ASSERT_EQ(static_cast<ssize_t>(sizeof e), pwrite(file, &e, sizeof e, at));
    }
    // The next search for a free block starts at the live one.
    const uint32_t cursor = kLive;
    ASSERT_EQ(static_cast<ssize_t>(sizeof cursor),
              pwrite(file, &cursor, sizeof cursor, static_cast<off_t>(offsetof(R::Header, nextBlock))));
    close(file);
    // A block's values follow one another: block 10 starts at kFirstValue + 10 * kSlotsPerBlock.
    auto first = [](uint32_t block) { return R::kFirstValue + block * R::kSlotsPerBlock; };
    EXPECT_EQ(parent, reg.LiveOwner(first(kLive)));
    EXPECT_EQ(0, reg.LiveOwner(first(kLive) + 1)) << "a value that is not live";
    EXPECT_EQ(0, reg.LiveOwner(first(kStale)));

    // Another user of the registry in this process needs a block: it passes the live one and
    // takes the first dead one.
    R other;
    // A second registry object has no block of its own yet, so its first allocation has to search
    // the table.
    ASSERT_TRUE(other.Open(fd));
    const uint32_t taken = other.Allocate();
    // The search meets block 10, whose owner lives, passes it and takes block 11 from its dead
    // owner.
    EXPECT_EQ(first(kStale), taken);
    EXPECT_EQ(parent, reg.RecordedOwner(first(kLive)));
    EXPECT_EQ(getpid(), reg.LiveOwner(taken));
    EXPECT_EQ(0, reg.LiveOwner(first(kStale) + 1)) << "the dead owner's values went with it";

    // Just one is left to reclaim, block 12, since block 11 now belongs to this process.
    EXPECT_EQ(1, reg.ReclaimDead());
    EXPECT_EQ(0, reg.RecordedOwner(first(kStale2)));
    EXPECT_EQ(parent, reg.RecordedOwner(first(kLive)));
    EXPECT_EQ(getpid(), reg.LiveOwner(mine)) << "our own blocks stay";
    EXPECT_FALSE(reg.ReclaimIfDead(mine));
    reg.Release(mine);
    EXPECT_EQ(0, reg.LiveOwner(mine));
    // The valid range runs from kFirstValue up to, but not including, kEndValue. Values outside it
    // must give 0 without reading an entry.
    EXPECT_EQ(0, reg.LiveOwner(R::kFirstValue - 1));
    EXPECT_EQ(0, reg.LiveOwner(R::kEndValue));
    close(fd);
}

TEST(IpcTest, PeerOfAnotherUserIsRefused)
{
    struct Case
    {
        long peerUid;
        bool accepted;
    } cases[] = {
        {static_cast<long>(geteuid()), true}, {static_cast<long>(geteuid()) + 1, false}, {0xFFFE, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.peerUid);
        // The override applies in the helper only. It takes this process for the given user and
        // must turn away any but its own.
        Child child("receiver", {{kPeerUidVar, std::to_string(c.peerUid)}});
        const uint32_t target = child.ReceiverWindow();
        std::vector<unsigned char> rec = SelectionRecord();
        COPYDATASTRUCT cds{1, static_cast<DWORD>(rec.size()), rec.data()};
        // Starts as the opposite of what is expected, so a flag left untouched fails in both
        // cases.
        bool ok = !c.accepted;
        SetLastError(0);
        ipc::SendToForeignWindow(AsHwnd(target), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), 10000, &ok);
        EXPECT_EQ(c.accepted, ok);
        if (c.accepted)
        {
            // The content is covered elsewhere. Here it is enough that the message arrived.
            EXPECT_EQ("got", child.ReadLine(10000).value_or("").substr(0, 3));
            continue;
        }
        EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
        EXPECT_FALSE(ipc::BringForeignWindowToFront(AsHwnd(target), 10000));
        EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
        // Waits a moment for a report, as one could still come after the refusal. Even a refused
        // request must not reach the window.
        EXPECT_EQ(std::nullopt, child.ReadLine(300)) << "the handler never ran";
    }
}

// Raw requests, as a faulty or hostile peer of the same user could send them.
class RawPeer
{
  public:
    // Connects to the receiver's socket directly and so goes around every check that
    // SendToForeignWindow makes on the sending side.
    explicit RawPeer(pid_t pid)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = ipc::test::SocketPathOf(static_cast<uint32_t>(pid));
        // One byte less than the field is copied, and addr was zeroed, so the path always ends in
        // a zero.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        {
            close(m_fd);
            // -1 marks a failed connection. Connected reports it, and the destructor then leaves
            // the closed descriptor alone.
            m_fd = -1;
        }
    }
    ~RawPeer()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Connected() const { return m_fd >= 0; }
    // A receiver that refuses may close before it has taken everything: its answer still counts.
    void Send(const void* data, size_t size)
    {
        // Without MSG_NOSIGNAL, writing to a connection the receiver has closed would end the test
        // program with SIGPIPE. Size 0 sends nothing at all.
        if (size > 0 && send(m_fd, data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size))
        {
            EXPECT_EQ(EPIPE, errno);
        }
    }
    // Closes only the sending direction. The receiver sees the end of the request, while its reply
    // can still come back.
    void EndOfRequest() { shutdown(m_fd, SHUT_WR); }
    // The reply, or none when the receiver closed without one.
    std::optional<wire::ReplyHeader> Reply()
    {
        wire::ReplyHeader r{};
        size_t got = 0;
        // A stream may deliver the header in pieces, so it is collected until it is complete.
        while (got < sizeof r)
        {
            // The time limit turns a receiver that neither answers nor closes into a failed test
            // instead of a hanging one.
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
            {
                ADD_FAILURE() << "no answer and no close";
                return std::nullopt;
            }
            const ssize_t n = recv(m_fd, reinterpret_cast<char*>(&r) + got, sizeof r - got, 0);
            // The end of the stream and an error both count as "no reply", even if part of a
            // header had come.
            if (n <= 0)
                return std::nullopt;
            got += static_cast<size_t>(n);
        }
        return r;
    }

  private:
    int m_fd = -1;
};

// Gives a header the receiver accepts, so a test can spoil one thing and know what caused the
// refusal. Fields not set here stay zero, lParam and the record's code among them.
wire::RequestHeader ValidHeader(uint32_t target, UINT msg, uint32_t payload)
{
    wire::RequestHeader h{};
    h.magic = wire::kRequestMagic;
    h.version = wire::kVersion;
    h.headerSize = sizeof h;
    h.target = target;
    h.msg = msg;
    h.wParam = 5;
    h.payloadSize = payload;
    // The flag has to agree with the message: set for WM_COPYDATA and clear for all others.
    h.flags = msg == WM_COPYDATA ? wire::kFlagCopyData : 0;
    return h;
}

// Every case starts from a valid request, changes something in the header or sends too few bytes,
// and names the answer it must get. One helper serves all cases, so a crash in one would fail
// those after it.
TEST(IpcTest, MalformedRequestsAreRefusedWithoutCrash)
{
    Child child("receiver");
    const uint32_t target = child.ReceiverWindow();
    // A live value, but one of this process, so the receiver must check that a window is its own
    // and not merely that it exists.
    const uint32_t notTheirs = ipc::AllocateHandleValue();
    const std::vector<unsigned char> rec = SelectionRecord();
    using S = wire::Status;
    // Used in the table where the receiver closes the connection without an answer.
    constexpr int kNoReply = -1;
    struct Case
    {
        const char* name;
        std::function<void(wire::RequestHeader&)> change;
        size_t headerBytes;  // of the header actually sent
        size_t payloadBytes; // of the payload actually sent
        int status;
    } cases[] = {
        {"payload above the limit", [](auto& h) { h.payloadSize = ipc::kMaxCopyDataBytes + 1; }, 64, 0,
         static_cast<int>(S::TooLarge)},
        {"payload of 4 GiB", [](auto& h) { h.payloadSize = 0xFFFFFFFFu; }, 64, 0,
         static_cast<int>(S::TooLarge)},
        {"bad magic", [](auto& h) { h.magic ^= 1; }, 64, 276, static_cast<int>(S::BadRequest)},
        {"other version", [](auto& h) { h.version = 2; }, 64, 276, static_cast<int>(S::BadRequest)},
        {"other header size", [](auto& h) { h.headerSize = 80; }, 64, 276, static_cast<int>(S::BadRequest)},
        {"unknown flag", [](auto& h) { h.flags |= 8; }, 64, 276, static_cast<int>(S::BadRequest)},
        {"payload on a plain message", [](auto& h) { h.msg = kWmApp; }, 64, 276,
         static_cast<int>(S::BadRequest)},
        {"copydata flag missing", [](auto& h) { h.flags = 0; }, 64, 276, static_cast<int>(S::BadRequest)},
        {"pointer message",
         [](auto& h)
         {
             // Flag and payload are cleared too, so that the request is well formed and only the
             // message number is left to refuse. Otherwise the answer would be BadRequest.
             h.msg = kWmSetText;
             h.flags = 0;
             h.payloadSize = 0;
             h.lParam = 0x1000;
         },
         64, 0, static_cast<int>(S::NotCarried)},
        {"class-range message",
         [](auto& h)
         {
             // As above, the rest of the header is made valid for a plain message.
             h.msg = kWmUser + 11;
             h.flags = 0;
             h.payloadSize = 0;
         },
         64, 0, static_cast<int>(S::NotCarried)},
        {"window of another process", [&](auto& h) { h.target = notTheirs; }, 64, 276,
         static_cast<int>(S::NoSuchWindow)},
        {"no window at all", [](auto& h) { h.target = 0; }, 64, 276, static_cast<int>(S::NoSuchWindow)},
        {"truncated header", [](auto&) {}, 30, 0, kNoReply},
        {"empty request", [](auto&) {}, 0, 0, kNoReply},
        {"truncated payload", [](auto&) {}, 64, 100, kNoReply},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wire::RequestHeader h = ValidHeader(target, WM_COPYDATA, static_cast<uint32_t>(rec.size()));
        c.change(h);
        RawPeer peer(child.Pid());
        ASSERT_TRUE(peer.Connected());
        // 64 bytes are the whole header. The case with 30 ends in the middle of it, and the one
        // with 0 sends nothing.
        peer.Send(&h, c.headerBytes);
        // The oversized cases send no payload at all, so their refusal has to come from the size
        // in the header alone.
        peer.Send(rec.data(), c.payloadBytes);
        peer.EndOfRequest();
        const auto reply = peer.Reply();
        // A request that ends early is not answered, because the receiver never had a whole one to
        // judge.
        if (c.status == kNoReply)
        {
            EXPECT_FALSE(reply.has_value());
        }
        else
        {
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(wire::kReplyMagic, reply->magic);
            EXPECT_EQ(c.status, reply->status);
        }
    }
    // The receiver lives on and handles a good request, and it is the first its handler saw.
    {
        RawPeer peer(child.Pid());
        const wire::RequestHeader h = ValidHeader(target, WM_COPYDATA, static_cast<uint32_t>(rec.size()));
        // The sending side is left open here. The receiver must answer once it has the promised
        // bytes and not wait for the connection to end.
        peer.Send(&h, sizeof h);
        peer.Send(rec.data(), rec.size());
        const auto reply = peer.Reply();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(static_cast<int>(S::Handled), reply->status);
        COPYDATASTRUCT cds{0, static_cast<DWORD>(rec.size()), const_cast<unsigned char*>(rec.data())};
        // The sender value 5 comes from ValidHeader, and the record's code is 0 because the header
        // left it so.
        EXPECT_EQ(AnswerFor(WM_COPYDATA, 5, reinterpret_cast<LPARAM>(&cds)), reply->result);
    }
    const std::string got = child.Expect("got");
    EXPECT_NE(std::string::npos, got.find(Hex(rec.data(), rec.size())));
    // No second report may follow, which shows that none of the spoiled requests reached the
    // handler.
    EXPECT_EQ(std::nullopt, child.ReadLine(200));
    ipc::ReleaseHandleValue(notTheirs);
}

TEST(IpcTest, SilentReceiverMakesSenderTimeOut)
{
    Child child("hang");
    const uint32_t target = child.ReceiverWindow();
    using namespace std::chrono;

    bool ok = true;
    auto start = steady_clock::now();
    // The handler never returns, so only the limit of 300 ms can end this call.
    ipc::SendToForeignWindow(AsHwnd(target), kWmApp, 1, 2, 300, &ok);
    auto took = steady_clock::now() - start;
    EXPECT_FALSE(ok);
    EXPECT_EQ(DWORD{ERROR_TIMEOUT}, GetLastError());
    // Allows ten milliseconds less than the limit, for clocks and timers that do not agree
    // exactly.
    EXPECT_GE(took, milliseconds(290));
    EXPECT_LT(took, milliseconds(2000));
    child.Expect("got"); // it did arrive; only the answer never came

    // Waiting without a limit ends when the receiver dies.
    std::thread killer(
        [&]
        {
            // Gives the send below time to be waiting already when the receiver dies.
            std::this_thread::sleep_for(milliseconds(300));
            kill(child.Pid(), SIGKILL);
        });
    start = steady_clock::now();
    ok = true;
    ipc::SendToForeignWindow(AsHwnd(target), kWmApp, 3, 4, INFINITE, &ok);
    took = steady_clock::now() - start;
    killer.join();
    EXPECT_FALSE(ok);
    // A lower bound a little under the 300 ms sleep. It shows that the call really waited and did
    // not fail at the start.
    EXPECT_GE(took, milliseconds(250));
    EXPECT_LT(took, milliseconds(5000));
}

// The window core's side, in small: incoming messages wait in a queue for the "window thread"
// (the test's own), which handles them when it pumps.
class WindowThread
{
  public:
    // Nothing blocks on the descriptor: Pump may find it empty and return. The handler is
    // installed here, but messages are answered only after Register has tied Pump to a thread.
    WindowThread() : m_efd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        // The previous handler is kept so that the destructor can put it back for the tests that
        // follow.
        m_previous = ipc::SetIncomingHandler(
            [this](HWND, UINT msg, WPARAM wParam, LPARAM) -> LRESULT
            {
                // The promise lives on the handler's stack and the queue only points to it. After
                // the wake-up the handler blocks in get until Pump has set the answer.
                std::promise<LRESULT> done;
                std::future<LRESULT> result = done.get_future();
                {
                    std::lock_guard guard(m_lock);
                    // Queued before the descriptor is signalled, so the thread that wakes up finds
                    // the message.
                    m_waiting.push_back({msg, wParam, &done});
                }
                // An eventfd takes writes of exactly eight bytes, which are added to its counter.
                const uint64_t one = 1;
                if (write(m_efd, &one, sizeof one) != sizeof one)
                    return -1;
                return result.get();
            });
    }
    // The order matters: first no new messages come in, then the pump is taken away, and only then
    // is the descriptor it waits on closed.
    ~WindowThread()
    {
        ipc::SetIncomingHandler(m_previous);
        ipc::SetThreadSendPump(-1, nullptr);
        close(m_efd);
    }
    // Must be called on the thread that will send, because the pump is set for the calling thread.
    void Register()
    {
        ipc::SetThreadSendPump(m_efd, [this] { Pump(); });
    }
    // Changed only by Pump, which runs on the sending thread, so the test can read it there after
    // its send has returned.
    int handled = 0;

  private:
    struct Item
    {
        UINT msg;
        WPARAM wParam;
        std::promise<LRESULT>* done;
    };
    void Pump()
    {
        uint64_t count;
        // One read resets the counter however many messages were signalled, so the loop below has
        // to take the whole queue.
        if (read(m_efd, &count, sizeof count) < 0)
            return;
        std::lock_guard guard(m_lock);
        for (const Item& item : m_waiting)
        {
            ++handled;
            // Setting the value lets the waiting handler return it as the reply. For kWmApp + 8
            // that is wParam + 1000, which tells this answer apart from an echo.
            item.done->set_value(item.msg == kWmApp + 8 ? static_cast<LRESULT>(item.wParam) + 1000 : 0);
        }
        m_waiting.clear();
    }
    int m_efd;
    ipc::IncomingHandler m_previous;
    std::mutex m_lock;
    std::vector<Item> m_waiting;
};

// A sends to B, and B, while handling it, sends to A: A's thread handles that while it waits.
TEST(IpcTest, WaitingSenderHandlesMessagesSentToIt)
{
    Child child("echo");
    const uint32_t target = child.ReceiverWindow();
    // Passed as wParam, it tells the helper which window to send its own message to.
    const uint32_t mine = ipc::AllocateHandleValue();
    WindowThread thread;
    thread.Register();
    bool ok = false;
    const auto start = std::chrono::steady_clock::now();
    // The helper answers only after its message to this process has been handled. This thread must
    // therefore run Pump while it waits, or both sides would stand still until a time limit.
    const LRESULT result = ipc::SendToForeignWindow(AsHwnd(target), kWmApp + 7, mine, 55, 4000, &ok);
    EXPECT_TRUE(ok) << GetLastError();
    // 55 goes out, 1055 comes back from Pump, and the helper doubles it to 2110.
    EXPECT_EQ((55 + 1000) * 2, result);
    EXPECT_EQ(1, thread.handled);
    // Less than the 4000 ms limit, so the answer came from pumping and not from a wait that ran
    // out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ipc::ReleaseHandleValue(mine);
}

TEST(IpcTest, StoppedListenerRemovesItsSocket)
{
    // Our own socket: gone while stopped, back on the next use.
    const std::string socket = ipc::RuntimeFolder() + "/" + std::to_string(getpid()) + ".sock";
    // Taking a value also starts the listener, since other processes can now send to that window.
    const uint32_t v = ipc::AllocateHandleValue();
    ASSERT_TRUE(Exists(socket));
    ipc::test::StopListener();
    EXPECT_FALSE(Exists(socket));
    // The next allocation must start the listener again and create the socket under the same name.
    const uint32_t w = ipc::AllocateHandleValue();
    EXPECT_TRUE(Exists(socket));
    ipc::ReleaseHandleValue(v);
    ipc::ReleaseHandleValue(w);
}

} // namespace

TEST(IpcTest, RegistryCutShortUnderRunningProcessesIsRecovered)
{
    using Registry = ipc::HandleRegistry;
    const std::string file = ipc::RuntimeFolder() + "/" + Registry::kFileName;
    // The size of a complete table: the header and one entry for each block. Recovery has to bring
    // the file back to at least this.
    const off_t full = sizeof(Registry::Header) + off_t{Registry::kBlockCount} * sizeof(Registry::Entry);
    // Cut to nothing, inside the entries (the header stays valid), and by one byte.
    const off_t sizes[] = {0, sizeof(Registry::Header) + 10 * sizeof(Registry::Entry), full - 1};
    for (const off_t size : sizes)
    {
        SCOPED_TRACE(size);
        // A new helper for every size, so each round starts with processes that recorded their
        // windows in an intact table.
        Child child("receiver");
        const uint32_t target = child.ReceiverWindow();
        const uint32_t mine = ipc::AllocateHandleValue();
        ASSERT_NE(0u, mine);
        // Another process cuts the file and sends a message; a process of its own, so a fault
        // shows as a failed case.
        testenv::ForkedChild sender(
            [&]
            {
                if (truncate(file.c_str(), size) != 0)
                    return 11;
                // The message reads the table: it must find it damaged, not fault on it.
                bool ok = false;
                // The result is not checked: the restarted table does not list the receiver yet.
                // What counts is that the call returns and the file is whole again.
                ipc::SendToForeignWindow(AsHwnd(target), kWmApp, 1, 2, 5000, &ok);
                struct stat st;
                // The codes tell the failures apart: 11 when the file could not be cut, 12 when it
                // was not restored, 1 for success.
                return stat(file.c_str(), &st) == 0 && st.st_size >= full ? 1 : 12;
            },
            false);
        EXPECT_EQ(1, sender.Result());
        // This process finds the table restarted: its window is recorded again, and new ones come.
        EXPECT_EQ(static_cast<uint32_t>(getpid()), ipc::OwnerProcessOfHandle(mine));
        const uint32_t next = ipc::AllocateHandleValue();
        EXPECT_NE(0u, next);
        // The table lost its record of which values are in use. The live one must be entered again
        // before any new value is given out, or it could be handed out twice.
        EXPECT_NE(mine, next);
        ipc::ReleaseHandleValue(next);
        ipc::ReleaseHandleValue(mine);

        // The receiver touches the table with its next request: it records its window again and
        // answers, and from then on the window is found by everyone.
        const std::vector<unsigned char> rec = SelectionRecord();
        {
            // Goes straight to the socket by pid. An ordinary send looks up the owner in the
            // table, where the receiver is still absent.
            RawPeer peer(child.Pid());
            ASSERT_TRUE(peer.Connected());
            const wire::RequestHeader h = ValidHeader(target, WM_COPYDATA, static_cast<uint32_t>(rec.size()));
            peer.Send(&h, sizeof h);
            peer.Send(rec.data(), rec.size());
            const auto reply = peer.Reply();
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(static_cast<int>(wire::Status::Handled), reply->status);
        }
        bool ok = false;
        // Now the ordinary way must work, because the table lists the receiver's window again.
        ipc::SendToForeignWindow(AsHwnd(target), kWmApp + 3, 7, 9, 5000, &ok);
        EXPECT_TRUE(ok) << GetLastError();
        EXPECT_EQ(static_cast<uint32_t>(child.Pid()), ipc::OwnerProcessOfHandle(target));
    }
}

namespace
{

// A process's resident memory in KiB, from /proc; -1 when it cannot be read.
long ResidentKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The figure follows the six characters of "VmRSS:", and strtol skips the blanks before it.
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

TEST(IpcTest, IdlePeerDoesNotDelayAnotherPeersRequest)
{
    Child child("receiver");
    const uint32_t target = child.ReceiverWindow();
    // This process holds connections that say nothing, or only start a request, many more than
    // a peer may have served at once.
    std::vector<std::unique_ptr<RawPeer>> idle;
    // Promises the largest payload allowed, none of which is ever sent.
    const wire::RequestHeader big = ValidHeader(target, WM_COPYDATA, ipc::kMaxCopyDataBytes);
    // Half of the connections stay silent and the other half send only this header, so both ways
    // of holding up a receiver are covered.
    for (int i = 0; i < 40; ++i)
    {
        idle.push_back(std::make_unique<RawPeer>(child.Pid()));
        ASSERT_TRUE(idle.back()->Connected());
        if (i % 2 == 1)
            idle.back()->Send(&big, sizeof big);
    }
    // Those beyond the peer's share are turned away at once, not left waiting.
    const auto refused = idle.back()->Reply();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(static_cast<int>(wire::Status::Busy), refused->status);
    // Another process's message is served at once all the same.
    testenv::ForkedChild other(
        [&]
        {
            const auto start = std::chrono::steady_clock::now();
            bool ok = false;
            const LRESULT result = ipc::SendToForeignWindow(AsHwnd(target), kWmApp + 1, 3, 4, 10000, &ok);
            const auto took = std::chrono::steady_clock::now() - start;
            // Code 10 means no answer or a wrong one, 11 a correct answer that came too late, and
            // 1 success.
            if (!ok || result != AnswerFor(kWmApp + 1, 3, 4))
                return 10;
            return took < std::chrono::milliseconds(1000) ? 1 : 11;
        },
        false);
    EXPECT_EQ(1, other.Result());
    // The only message that reached the handler is the one from the other process, as none of the
    // idle connections completed a request.
    EXPECT_NE(std::string::npos, child.Expect("got").find(std::to_string(kWmApp + 1)));
    // Promised payloads that never came hold no memory worth speaking of.
    const long rss = ResidentKiB(child.Pid());
    // Reserving and filling the promised size for each unfinished request would add up. Memory
    // should grow only with the bytes that really arrive.
    EXPECT_LT(rss, 64 * 1024) << "KiB resident";
}

TEST(IpcTest, PayloadMemoryIsReleasedAfterEachRequest)
{
    Child child("receiver");
    const uint32_t target = child.ReceiverWindow();
    const uint32_t sender = ipc::AllocateHandleValue();
    // Taken once the helper is ready, so its start-up memory is part of the baseline.
    const long before = ResidentKiB(child.Pid());
    ASSERT_GT(before, 0);
    // Exactly the limit, the largest size still accepted. The bytes are written, so they are real
    // pages and not only a reservation.
    std::vector<unsigned char> bytes(ipc::kMaxCopyDataBytes, 0x5A);
    for (int i = 0; i < 3; ++i)
    {
        // Changes one byte in each round, so no two payloads are the same.
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
        COPYDATASTRUCT cds{7, static_cast<DWORD>(bytes.size()), bytes.data()};
        bool ok = false;
        ipc::SendToForeignWindow(AsHwnd(target), WM_COPYDATA, sender, reinterpret_cast<LPARAM>(&cds), 10000,
                                 &ok);
        ASSERT_TRUE(ok) << GetLastError();
        child.Expect("got");
    }
    // The worker has answered; give it the moment it needs to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long after = ResidentKiB(child.Pid());
    // Compares growth and not the total, and leaves 8 MiB for what the allocator and a finished
    // worker may keep.
    EXPECT_LT(after - before, 8 * 1024)
        << "KiB still resident after the requests: " << after << " vs " << before;
    ipc::ReleaseHandleValue(sender);
}
