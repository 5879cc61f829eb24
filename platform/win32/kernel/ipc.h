// Windows of several processes of one user: window handle values that are unique among the
// user's running processes, and messages sent to a window of another process.
//
// Handle values come in blocks of 256 from a registry file in the user's private runtime folder;
// the registry records which process (pid and start time) holds each block and which values of
// it are live windows, so any process can tell the owner of a handle. A block of a process that
// died is reclaimed by the next process that needs one.
//
// A message to another process's window goes over that process's Unix-domain socket
// "<pid>.sock" in the same folder. The receiver accepts only peers of its own user id and hands
// each request to the incoming handler, which the window core installs; the sender waits for
// the reply within its time-out.
//
// The runtime folder is $BROVISTA_RUNTIME_DIR when set, else $XDG_RUNTIME_DIR/brovista, else a
// folder "brovista-run" in the private temporary folder. It must be a real folder owned by us
// with mode 0700; one that is not is refused.
#pragma once
#include "wintypes.h"

#include <cstdint>
#include <functional>
#include <string>

// Same type as any other declaration of it, so a repeat elsewhere does not clash.
typedef void* PVOID;

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif

#ifndef WM_COPYDATA
#define WM_COPYDATA 0x004A
#endif

#ifndef BROVISTA_HAVE_COPYDATASTRUCT
#define BROVISTA_HAVE_COPYDATASTRUCT
// The record of WM_COPYDATA: lParam points to it; its lpData bytes reach the receiver as a
// copy, valid while the receiver handles the message.
struct COPYDATASTRUCT
{
    ULONG_PTR dwData;
    DWORD cbData;
    PVOID lpData;
};
typedef COPYDATASTRUCT* PCOPYDATASTRUCT;
#endif

namespace win32::ipc
{

// The layer's private messages lie above 0xFFFF, where no application or registered message can
// be, so no program's message is mistaken for one. They carry plain values only, and cross to
// other processes like the application ranges do.
constexpr UINT kFirstPrivateMessage = 0x00010000u;
constexpr UINT kLastPrivateMessage = 0x0001FFFFu;

// The private message "bring your window to the front". SetForegroundWindow sends it to a window
// of another process (BringForeignWindowToFront); the receiving process's incoming handler gets
// it with the target window, wParam 0 and lParam 0, and activates that window itself (as its
// own SetForegroundWindow would) and returns nonzero when it did.
constexpr UINT kMsgBringToFront = 0x00010001u;
// The private message "show your window": ShowWindow on a window of another process sends it with
// the show command (SW_…) in wParam and lParam 0; the receiver shows its window as its own
// ShowWindow would and returns that call's result.
constexpr UINT kMsgShowWindow = 0x00010002u;

// Largest WM_COPYDATA record carried; larger ones are refused.
constexpr DWORD kMaxCopyDataBytes = 16u * 1024u * 1024u;

// A new handle value for a window of this process: 32 bits, never 0, never one of the special
// window values (HWND_TOPMOST, HWND_BROADCAST, ...), and not in use by any window of the user's
// running processes. A value is not handed out again soon after it was released. Returns 0 only
// when no value can be had (the registry is full or cannot be opened).
uint32_t AllocateHandleValue();
// Gives back a value of this process; values of other processes and unknown values are ignored.
void ReleaseHandleValue(uint32_t value);
// True when the value is a live window handle of another running process of this user.
bool IsForeignHandle(uint32_t value);
// The process id that owns a live window handle value (our own included), or 0.
uint32_t OwnerProcessOfHandle(uint32_t value);

// Sends a message to a window of another process and waits for its result.
// Plain messages carry wParam and lParam as values. WM_COPYDATA's lParam points to a
// COPYDATASTRUCT whose bytes are carried and rebuilt in the receiver (wParam is the sending
// window's handle, carried as a value). Other messages whose parameters are pointers to data
// (WM_SETTEXT, WM_GETTEXT, ...) are refused. timeoutMs INFINITE waits until the receiver
// answers or dies. *ok (when given) is false, and 0 returned, on time-out, refusal, a window
// that is not a live window of another process, or a receiver that is gone; the cause is left
// for GetLastError (ERROR_TIMEOUT, ERROR_ACCESS_DENIED, ERROR_INVALID_WINDOW_HANDLE, ...).
LRESULT SendToForeignWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, bool* ok);

// Asks the process owning hwnd to bring that window to the front (kMsgBringToFront). True when
// the receiver answered nonzero within the time-out.
bool BringForeignWindowToFront(HWND hwnd, DWORD timeoutMs);

// Called on a thread of the receiving process for each accepted incoming message, with the
// target window (a window of this process) and the rebuilt parameters; its result goes back to
// the sender. The handler delivers the message on the window's own thread; WM_COPYDATA's record
// lives until the handler returns. Starts the listener. Returns the handler it replaces.
using IncomingHandler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
IncomingHandler SetIncomingHandler(IncomingHandler handler);

// While a thread waits in SendToForeignWindow for the reply, messages that other processes send
// to its own windows must still be handled, as a thread blocked in SendMessage handles sent
// messages: else two processes sending to each other at once would both wait out their
// time-outs. The window core registers, per thread, a descriptor that is readable while such
// messages wait for the thread, and a function that handles them and drains the descriptor;
// the wait calls it whenever the descriptor is readable. fd -1 removes the registration.
void SetThreadSendPump(int fd, std::function<void()> pump);

// The private runtime folder in use ("" when none could be made safe).
std::string RuntimeFolder();

namespace test
{
// Pretends every connecting peer runs as this user id (-1 turns it off), so tests can check that
// peers of another user are refused without a second account.
void SetPeerUidOverride(long uid);
// Stops this process's listener and removes its socket; the next use starts a new one.
void StopListener();
// The pid recorded for the block of a value, whether that process still runs or not.
uint32_t RecordedOwner(uint32_t value);
// Frees the blocks of ended processes now (it happens by itself when blocks are needed).
int ReclaimDeadBlocks();
// A path this process can connect to for the socket of a process.
std::string SocketPathOf(uint32_t pid);
} // namespace test

} // namespace win32::ipc
