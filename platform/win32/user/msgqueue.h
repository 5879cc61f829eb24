// The message queues of the threads, shared by the message files (message, msgqueue, msgread):
// the queue and sent-message records, finding and waking a thread's queue, handling sends and
// display events while waiting, and sending to another thread. Not for the program's code.
#pragma once
#include "message.h"
#include "wintypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace win32::msgq
{
// Messages of the window system's own that travel as messages between threads. They are
// recognised only when the window system itself queued them (see SentMessage::call and
// PostedNative), so a program's message of the same number is simply delivered.
constexpr UINT kMsgInvoke = 0x03F1;        // sent: runs a function on the window's thread
constexpr UINT kMsgNativeChanged = 0x03F2; // posted: the display moved or closed a native window

struct ThreadQueue;

struct SentMessage
{
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false; // guarded by the sender's queue lock
    bool replied = false;
    bool notify = false;
    const std::function<LRESULT()>* call = nullptr;
    std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue
{
    std::mutex lock;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    bool quitPosted = false;
    int quitCode = 0;
    bool alive = true;
    bool inDriverWait = false;
    unsigned wakeCount = 0; // grows with every change a waiting reader must look at
    DWORD newBits = 0;      // QS_ bits of what arrived since the queue was last read

    DWORD threadId = 0;
    std::thread::id thread;

    // Readable while sent messages wait, for a thread blocked in a send to another process
    // (see ipc::SetThreadSendPump); only written when not already signalled.
    int sendFd = -1;
    std::atomic<bool> sendSignalled{false};

    ~ThreadQueue()
    {
        if (sendFd >= 0)
            ::close(sendFd);
    }

    // Used by the owning thread alone.
    std::vector<SentMessage*> handling; // null entries: a posted message being dispatched
    LONG lastTime = 0;
    DWORD lastPos = 0;
};

struct WindowTarget
{
    bool found = false;
    bool sameThread = false;
    bool foreign = false;
    WNDPROC proc = nullptr;
    DWORD threadId = 0;
};

DWORD OsThreadId();
// Marks the queue's descriptor readable after a send was queued for it (under no lock).
void SignalSend(ThreadQueue& q);
// The calling thread's queue, made at its first use.
ThreadQueue& MyQueue();
std::shared_ptr<ThreadQueue> MyQueueShared();
// The queue of a thread of this process, or null.
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);
// Wakes a thread waiting on its queue (or on the display driver when driverWait).
void Rouse(ThreadQueue& q, bool driverWait);
// A sent message is answered: the sender stops waiting.
void Complete(SentMessage& sm, LRESULT result);
// Handles the messages sent to the calling thread; true when there were any.
bool HandleIncomingSends(ThreadQueue& q);
// Blocks until the queue changes from `seen`, a display event may be there, or timeoutMs passes
// (-1: no limit).
void WaitForChange(ThreadQueue& q, unsigned seen, std::int64_t timeoutMs);
// Turns what the display driver has into messages (on one thread at a time).
void PumpDisplayEvents();
// How often a queue has looked at the display's events so far: what the display said before the
// last look may have changed since.
std::uint64_t DisplayPumpCount();
bool InRange(UINT m, UINT lo, UINT hi);
// The QS_ bit of an input message.
DWORD InputKind(UINT m);
// The platform clock's deadline of a timeout, and the real time still to wait for it.
std::uint64_t Deadline(DWORD timeoutMs);
std::int64_t Remaining(std::uint64_t deadline);
// Sends to a window of another thread of this process and waits. ok: the receiver handled it.
LRESULT SendToThread(DWORD threadId, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                     DWORD timeoutMs, const std::function<LRESULT()>* call, bool* ok);
// The QS_ bits of what the calling thread's queue holds now.
DWORD CurrentStatus(ThreadQueue& q);

// message: where a message to a window goes (this thread, another, another process).
WindowTarget Target(HWND hwnd);
// message: the cursor position that posted messages carry.
POINT CursorNow();
} // namespace win32::msgq
