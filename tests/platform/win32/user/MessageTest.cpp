// The message queues: sending within a thread and between threads (blocking until handled,
// answering sends while waiting, replying early, time-outs), posting, PeekMessage's filters and
// removal, WM_QUIT, timers read through GetMessage on the replaced clock, and waiting.
#include "WindowTestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace wndtest;
using namespace std::chrono_literals;

namespace
{

// Checks the message functions one property at a time, mostly by giving a window a handler and
// looking at what it returns, records or is sent. Tests on a single thread fill their own queue
// and read it back, with distinct numbers in the parameters to identify each message. Cross-thread
// tests mostly use a helper that owns a window and loop on a second thread, and they pass results
// back through atomics, promises or the send's own return value. Waits on real time use short
// sleeps with generous upper limits, while the timer test moves a replaced clock by hand.
class Messages : public WindowFixture
{
};

// A thread with a window of its own and a message loop, for the cross-thread sends.
class WindowThread
{
  public:
    // Returns only once the worker thread has created its window and stored its id, because the
    // future is read at the end of the body. Callers can therefore use Window() and ThreadId() at
    // once.
    explicit WindowThread(Handler handler)
    {
        std::promise<HWND> made;
        auto future = made.get_future();
        m_thread = std::thread(
            [this, handler, &made]
            {
                // Created on the worker thread itself, since a window belongs to the thread that
                // creates it and its messages are handled there.
                HWND h = CreateWindowExA(0, kRecordClass, "worker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                         GetModuleHandleA(nullptr), nullptr);
                SetHandler(h, handler);
                // Stored before the promise is fulfilled, so the constructor cannot return while
                // the id is still 0.
                m_threadId = GetCurrentThreadId();
                made.set_value(h);
                MSG msg;
                // GetMessage gives 0 for WM_QUIT and -1 for an error, so the comparison with 0
                // ends the loop in both cases.
                while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                    DispatchMessageA(&msg);
                // Done here because only the owning thread may destroy a window.
                DestroyWindow(h);
            });
        m_hwnd = future.get();
    }
    ~WindowThread()
    {
        // WM_QUIT ends the worker's loop and the join then waits for any handler still running.
        // Tests whose handlers capture locals by reference declare those locals before the worker,
        // so that they outlive this join.
        PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    HWND Window() const { return m_hwnd; }
    DWORD ThreadId() const { return m_threadId; }

  private:
    // The thread is started in the constructor's body, not in the initialiser list, so the members
    // declared below it are already initialised when it runs.
    std::thread m_thread;
    HWND m_hwnd = nullptr;
    std::atomic<DWORD> m_threadId{0};
};

constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kAnswer = WM_APP + 2;

} // namespace

TEST_F(Messages, SendWithinTheThreadCallsTheProcedureAtOnce)
{
    HWND h = Make(0, 0, 10, 10, WS_POPUP);
    // A handler that returns a value supplies the answer to the send; an empty optional means it
    // has none of its own for that message.
    SetHandler(h,
               [](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m == kAsk)
                       return static_cast<LRESULT>(w * 10 + l);
                   return std::nullopt;
               });
    // The handler computes 4 * 10 + 2, so 42 shows that both parameters and the result came
    // through.
    EXPECT_EQ(SendMessageA(h, kAsk, 4, 2), 42);
    EXPECT_FALSE(InSendMessage());
    // Unknown handles are refused, whatever their value.
    for (uintptr_t bad : {uintptr_t(0x12345678), uintptr_t(0x1'0000'0001), uintptr_t(3)})
    {
        // Cleared on each pass, so that the error checked below comes from this pass's send and
        // not from the one before.
        SetLastError(0);
        EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(bad), kAsk, 1, 1), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(bad)));
        EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(bad), kAsk, 0, 0));
    }
    // A handle is gone with its window.
    DestroyWindow(h);
    EXPECT_FALSE(IsWindow(h));
    // The same call gave 42 while the window lived; now the handler is not reached and the result
    // is 0.
    EXPECT_EQ(SendMessageA(h, kAsk, 4, 2), 0);
}

TEST_F(Messages, SendToAnotherThreadBlocksUntilHandled)
{
    std::atomic<bool> handled{false};
    std::atomic<DWORD> ranOn{0};
    std::atomic<bool> sawInSend{false};
    WindowThread worker(
        [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT>
        {
            if (m != kAsk)
                return std::nullopt;
            ranOn = GetCurrentThreadId();
            sawInSend = InSendMessage() != FALSE;
            // Makes a send that does not wait show up: it would return before the flag is set and
            // well before the 90 ms checked below. The 10 ms difference leaves room for timer
            // granularity.
            std::this_thread::sleep_for(100ms);
            handled = true;
            return static_cast<LRESULT>(w + 1);
        });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageA(worker.Window(), kAsk, 41, 0), 42);
    EXPECT_TRUE(handled.load()); // the answer came only after the handler finished
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
    // The handler ran on the thread that owns the window, not on the one that sent.
    EXPECT_EQ(ranOn.load(), worker.ThreadId());
    EXPECT_NE(ranOn.load(), GetCurrentThreadId());
    EXPECT_TRUE(sawInSend.load());

    DWORD tid = 0, pid = 0;
    tid = GetWindowThreadProcessId(worker.Window(), &pid);
    EXPECT_EQ(tid, worker.ThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());
}

TEST_F(Messages, TheWaitingSenderAnswersMessagesSentToIt)
{
    // This thread sends to the worker; the worker, while handling it, sends back to a window of
    // this thread, which must be answered although this thread is blocked in its own send.
    HWND mine = Make(0, 0, 10, 10, WS_POPUP);
    std::atomic<DWORD> answeredOn{0};
    SetHandler(mine,
               [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT>
               {
                   if (m != kAnswer)
                       return std::nullopt;
                   answeredOn = GetCurrentThreadId();
                   return static_cast<LRESULT>(w * 2);
               });
    WindowThread worker(
        [mine](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT>
        {
            if (m != kAsk)
                return std::nullopt;
            // With w = 20 the inner send returns 20 * 2 = 40 and the worker answers 40 + 1 = 41.
            // If the first sender did not handle incoming sends while it waits, both threads would
            // block on each other for good.
            return SendMessageA(mine, kAnswer, w, 0) + 1;
        });
    EXPECT_EQ(SendMessageA(worker.Window(), kAsk, 20, 0), 41);
    EXPECT_EQ(answeredOn.load(), GetCurrentThreadId());
}

TEST_F(Messages, ReplyMessageLetsTheSenderGoOnEarly)
{
    std::mutex lock;
    std::condition_variable cv;
    bool release = false;
    std::atomic<bool> finished{false};
    WindowThread worker(
        [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT>
        {
            if (m != kAsk)
                return std::nullopt;
            // Releases the sender with 7 while this handler goes on. The 9 returned at the end
            // reaches nobody, since the answer has already been given.
            EXPECT_TRUE(ReplyMessage(7));
            EXPECT_FALSE(ReplyMessage(8)); // only once
            EXPECT_TRUE(InSendMessageEx(nullptr) & ISMEX_REPLIED);
            std::unique_lock<std::mutex> hold(lock);
            // The predicate covers a release that happens before the wait starts as well as
            // spurious wake-ups. The 5 s limit keeps a failing test from hanging in the worker's
            // join.
            cv.wait_for(hold, 5s, [&] { return release; });
            finished = true;
            return 9;
        });
    EXPECT_EQ(SendMessageA(worker.Window(), kAsk, 0, 0), 7);
    // Reliable because the handler cannot pass its wait until the flag is set below, short of the
    // 5 s limit.
    EXPECT_FALSE(finished.load()); // the handler still runs
    {
        // Changed under the mutex, so the change cannot fall between the worker's check of the
        // predicate and its going to sleep, which would lose the notification.
        std::lock_guard<std::mutex> hold(lock);
        release = true;
    }
    cv.notify_all();
    EXPECT_FALSE(ReplyMessage(1)); // this thread handles no sent message
}

TEST_F(Messages, SendMessageTimeoutGivesUpAndNotifyDoesNotWait)
{
    std::atomic<int> calls{0};
    WindowThread worker(
        [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT>
        {
            if (m != kAsk)
                return std::nullopt;
            // Longer than the 50 ms time-out used first, yet short enough for three calls in a
            // row, about 900 ms, to fit into the 5000 ms of the last send.
            std::this_thread::sleep_for(300ms);
            ++calls;
            return 5;
        });
    // Starts at a value no call produces, so the 0 checked after the time-out must have been
    // written by the call.
    DWORD_PTR result = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageTimeoutA(worker.Window(), kAsk, 0, 0, SMTO_NORMAL, 50, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 0u);
    // Lies between the 50 ms time-out and the 300 ms handler: a sender that waited for the handler
    // would exceed it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);

    EXPECT_TRUE(SendNotifyMessageA(worker.Window(), kAsk, 0, 0));
    // Both end up handled; a later send waits for them (it is handled after them).
    EXPECT_EQ(SendMessageTimeoutA(worker.Window(), kAsk, 0, 0, SMTO_NORMAL, 5000, &result), 1);
    EXPECT_EQ(result, 5u);
    // The send that timed out, the notification and the last send make three. Giving up releases
    // the sender but does not withdraw the message.
    EXPECT_EQ(calls.load(), 3);
}

TEST_F(Messages, PeekMessageFiltersByRangeAndWindowAndRemovesOnlyWithPmRemove)
{
    HWND a = Make(0, 0, 10, 10, WS_POPUP);
    HWND b = Make(0, 0, 10, 10, WS_POPUP);
    HWND child = Make(0, 0, 5, 5, WS_CHILD, a);
    // Each post carries its own wParam, 1 to 5, by which the checks below tell the messages apart.
    PostMessageA(a, WM_USER + 1, 1, 0);
    PostMessageA(b, WM_USER + 2, 2, 0);
    PostMessageA(child, WM_USER + 3, 3, 0);
    PostMessageA(nullptr, WM_USER + 4, 4, 0); // a thread message
    PostMessageA(a, WM_APP, 5, 0);

    MSG msg;
    // Without removal the same message comes again.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    // A range takes the first message inside it, whatever lies before.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
    EXPECT_EQ(msg.hwnd, child);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER + 5, WM_USER + 9, PM_NOREMOVE));
    // A window filter takes that window's messages and its children's.
    PostMessageA(child, WM_USER + 6, 6, 0);
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // The message was posted to the child, and the filter names its parent. The range leaves out
    // messages 1 and 5, which also belong to that parent.
    ASSERT_TRUE(PeekMessageA(&msg, a, WM_USER + 5, WM_USER + 7, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, child);
    // (HWND)-1 takes thread messages only.
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 4u);
    // The rest in order; then nothing.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // The time and point of the last message read.
    PostMessageA(a, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), msg.time);
    EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(msg.pt.x, msg.pt.y)));
    // A window filter that is not a window.
    EXPECT_FALSE(PeekMessageA(&msg, reinterpret_cast<HWND>(0x7777777), 0, 0, PM_REMOVE));
    // GetMessage reports the bad handle as -1, which is non-zero; a loop that tests only for
    // non-zero would take it for a message.
    EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(0x7777777), 0, 0), -1);
}

TEST_F(Messages, QuitComesAfterThePostedMessagesAndEndsGetMessage)
{
    HWND h = Make(0, 0, 10, 10, WS_POPUP);
    // Requested before the post, yet delivered after it: the quit state is reported only when no
    // posted message is left to hand over.
    PostQuitMessage(3);
    PostMessageA(h, WM_USER, 1, 0);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    // WM_QUIT comes whatever the range asks for.
    ASSERT_EQ(GetMessageA(&msg, nullptr, WM_USER + 10, WM_USER + 20), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // Reading WM_QUIT clears the quit state, so it is not delivered twice.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, PostThreadMessageReachesTheThreadsQueue)
{
    std::promise<DWORD> id;
    std::promise<WPARAM> got;
    std::thread t(
        [&]
        {
            MSG msg;
            // Posting to a thread fails while it has no queue, so the queue is made before the id
            // is given out.
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
            id.set_value(GetCurrentThreadId());
            // WM_QUIT ends this loop. The promise can be fulfilled only once, so the test must
            // post the matching message exactly once.
            while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                if (msg.message == WM_USER + 9 && !msg.hwnd)
                    got.set_value(msg.wParam);
        });
    const DWORD tid = id.get_future().get();
    EXPECT_TRUE(PostThreadMessageA(tid, WM_USER + 9, 77, 0));
    EXPECT_EQ(got.get_future().get(), 77u);
    EXPECT_TRUE(PostThreadMessageA(tid, WM_QUIT, 0, 0));
    // Joined first, so that the next post is certain to meet a thread that has ended.
    t.join();
    EXPECT_FALSE(PostThreadMessageA(tid, WM_USER, 0, 0)); // the thread is gone
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST_F(Messages, TimersArriveThroughGetMessageInOrderOnTheReplacedClock)
{
    // Time stands still unless the test advances it. From 500000 the timers fall due at 500100 and
    // 500030.
    win32::ManualClock clock(500000);
    HWND h = Make(0, 0, 10, 10, WS_POPUP);
    ASSERT_EQ(SetTimer(h, 1, 100, nullptr), 1u);
    ASSERT_EQ(SetTimer(h, 2, 30, nullptr), 2u);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    // Now 500100: timer 2 is 70 ms late and timer 1 is just due. Although timer 2's period has
    // passed three times, it yields a single message.
    clock.Advance(100);
    // Both are due: the one due longest comes first; each comes once however late.
    std::vector<WPARAM> ids;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
        ASSERT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
        ids.push_back(msg.wParam);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(ids, (std::vector<WPARAM>{2, 1}));
    // The window's own record shows that dispatching brought both messages to its procedure.
    EXPECT_EQ(Numbers(h, {WM_TIMER}), (std::vector<UINT>{WM_TIMER, WM_TIMER}));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));

    // GetMessage waits until the clock moves (another thread moves it).
    std::thread mover(
        [&]
        {
            std::this_thread::sleep_for(50ms);
            // Moves the clock to 500130, a full period after timer 2 was last read, while timer 1
            // still needs until 500200.
            clock.Advance(30);
        });
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_EQ(msg.time, static_cast<DWORD>(clock.Now()));
    // Joined before this thread moves the clock again, and because a std::thread that is destroyed
    // while joinable ends the program.
    mover.join();
    // A destroyed window's timers stop.
    DestroyWindow(h);
    // Far beyond both periods, so a timer that outlived its window would show up here.
    clock.Advance(1000);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(Messages, MsgWaitWakesForObjectsPostsAndSends)
{
    // An auto-reset event: the wait that succeeds on it also resets it, so later waits in this
    // test can end only through messages.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));

    std::thread setter(
        [&]
        {
            std::this_thread::sleep_for(30ms);
            SetEvent(event);
        });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0);
    setter.join();

    HWND h = Make(0, 0, 10, 10, WS_POPUP);
    PostMessageA(h, WM_USER, 0, 0);
    // With one handle, index 0 stands for the event and index 1, the handle count, for input in
    // the message queue.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    Pump();

    // A message sent from another thread wakes a wait for QS_SENDMESSAGE; peeking without
    // removal delivers it.
    std::atomic<bool> delivered{false};
    SetHandler(h,
               [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT>
               {
                   if (m == kAsk)
                   {
                       delivered = true;
                       return 11;
                   }
                   return std::nullopt;
               });
    // The launch policy forces a separate thread. A deferred task would not run until get(), and
    // the wait below would time out.
    std::future<LRESULT> sent = std::async(std::launch::async, [h] { return SendMessageA(h, kAsk, 0, 0); });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_SENDMESSAGE), WAIT_OBJECT_0 + 1);
    // The wait reports that a send is pending but does not run the handler; that happens inside
    // the peek below.
    EXPECT_FALSE(delivered.load());
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_TRUE(delivered.load());
    EXPECT_EQ(sent.get(), 11);
    // A count of 1 without an array of handles is an error, reported at once and distinct from a
    // time-out.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), static_cast<DWORD>(WAIT_FAILED));
    CloseHandle(event);
}

TEST_F(Messages, QueueStatusTellsWhatWaits)
{
    HWND h = Make(0, 0, 10, 10, WS_POPUP);
    MSG msg;
    // Empties the queue first, so that what the status shows afterwards comes from this test's own
    // post.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ;
    // The high word tells what is in the queue now, the low word what has arrived since the status
    // was last read.
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT) & 0xFFFF0000u, 0u);
    PostMessageA(h, WM_USER, 0, 0);
    const DWORD status = GetQueueStatus(QS_ALLINPUT);
    EXPECT_TRUE(HIWORD(status) & QS_POSTMESSAGE);
    EXPECT_TRUE(LOWORD(status) & QS_POSTMESSAGE);
    // The first read cleared the new mark, although the message itself is still in the queue.
    EXPECT_FALSE(LOWORD(GetQueueStatus(QS_ALLINPUT)) & QS_POSTMESSAGE); // no longer new
    // Counts only mouse and keyboard input, so the waiting posted message does not matter.
    EXPECT_FALSE(GetInputState());
    InvalidateRect(h, nullptr, FALSE);
    EXPECT_FALSE(HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT); // hidden windows need no paint
}

TEST_F(Messages, RegisteredMessagesAreSharedByName)
{
    const UINT a = RegisterWindowMessageA("Brovista.Test.Message");
    // Registered messages are numbered from 0xC000 to 0xFFFF, clear of the WM_USER and WM_APP
    // ranges.
    EXPECT_GE(a, 0xC000u);
    // The name is compared without regard to case, so this spelling gets the same number.
    EXPECT_EQ(RegisterWindowMessageA("brovista.test.MESSAGE"), a);
    EXPECT_NE(RegisterWindowMessageA("Brovista.Test.Other"), a);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
    EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
}

TEST_F(Messages, MessageOnlyWindowsTakeMessagesButAreNotFound)
{
    HWND h = CreateWindowExA(0, kRecordClass, "hidden helper", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(h, nullptr);
    // The window was created directly and not through Make, so it is added to the fixture's list
    // by hand.
    m_windows.push_back(h);
    EXPECT_EQ(FindWindowA(kRecordClass, "hidden helper"), nullptr);
    // Found only when the search names HWND_MESSAGE as the parent; the plain search above covers
    // top-level windows.
    EXPECT_EQ(FindWindowExA(HWND_MESSAGE, nullptr, kRecordClass, "hidden helper"), h);
    std::vector<HWND> all;
    // The callback must be a plain function pointer, so the lambda captures nothing and the vector
    // travels through the LPARAM. Returning TRUE keeps the enumeration going to the end.
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL
        {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    EXPECT_EQ(std::find(all.begin(), all.end(), h), all.end());
    PostMessageA(h, WM_USER + 5, 0, 0);
    Pump();
    EXPECT_EQ(Numbers(h, {WM_USER + 5}).size(), 1u);
    EXPECT_EQ(win32::NativeIdOfWindow(h), 0u);
    EXPECT_FALSE(IsWindowVisible(h));
}
