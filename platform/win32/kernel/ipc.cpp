#include "ipc.h"

#include "error.h"
#include "file.h"
#include "handle.h"
#include "handleregistry.h"
#include "ipcwire.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#ifndef ERROR_BROKEN_PIPE
#define ERROR_BROKEN_PIPE 109L
#endif
#ifndef ERROR_BUSY
#define ERROR_BUSY 170L
#endif

namespace win32::ipc
{
namespace
{

using Clock = std::chrono::steady_clock;
using wire::ReplyHeader;
using wire::RequestHeader;
using wire::Status;

// How long the receiver waits for a request's bytes and for its reply to be taken: a peer that
// stalls must not hold a worker for ever.
constexpr int kServeTimeoutMs = 5000;
// Requests handled at once; more are turned away, so a flood cannot exhaust threads.
constexpr int kMaxWorkers = 32;
// Requests of one peer process handled at once: a peer that holds connections open without a
// word cannot take the workers every other peer needs.
constexpr int kMaxPerPeer = 4;
// Values handed out when the registry cannot be used: above every registry value, and only
// ever seen by this process since no other can reach it without the registry.
constexpr uint32_t kLocalFirstValue = 0x40000000u;
constexpr uint32_t kLocalEndValue = 0x7FFFFFFFu;

struct State
{
    std::mutex mutex; // guards the fields below up to the handler
    bool initialised = false;
    pid_t pid = 0;
    int folderFd = -1;
    std::string folder;
    HandleRegistry registry;
    bool registryOpen = false;
    uint32_t nextLocal = kLocalFirstValue;
    std::unordered_set<uint32_t> localValues;

    bool listening = false;
    int listenFd = -1;
    int wakeFds[2] = {-1, -1};
    std::thread listener;

    std::mutex handlerMutex;
    IncomingHandler handler;

    std::atomic<int> workers{0};
    std::mutex peersMutex;
    std::unordered_map<pid_t, int> peerLoad; // requests in service per peer process
    std::atomic<long> peerUidOverride{-1};
};

// Never destroyed: detached workers and the exit handler may still use it while the process ends.
State& S()
{
    static State* state = new State;
    return *state;
}

// ---------------------------------------------------------------------------------------------
// The runtime folder

// A folder we may trust: a real folder (not a link), ours, and closed to everyone else.
int OpenPrivateFolder(const std::string& path)
{
    const bool made = mkdir(path.c_str(), 0700) == 0;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (made)
        fchmod(fd, 0700); // an unusual umask must not leave it open or locked
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 07777) != 0700)
    {
        close(fd);
        return -1;
    }
    return fd;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string PreferredFolder()
{
    if (const char* over = std::getenv("BROVISTA_RUNTIME_DIR"); over && over[0] == '/')
        return WithoutTrailingSlash(over);
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/')
        return WithoutTrailingSlash(xdg) + "/brovista";
    const std::string temp = PrivateTempDir();
    return temp.empty() ? std::string() : temp + "brovista-run";
}

// With the state lock held.
void InitLocked(State& s)
{
    if (s.initialised)
        return;
    s.initialised = true;
    s.pid = getpid();
    std::string folder = PreferredFolder();
    int fd = folder.empty() ? -1 : OpenPrivateFolder(folder);
    if (fd < 0)
    {
        // The usual folder is taken by a link, another user or loose permissions: never use it.
        // A fresh one keeps this process safe, though no other process will find it there.
        const std::string temp = PrivateTempDir();
        std::string templ = (temp.empty() ? std::string("/tmp/") : temp) + "brovista-run-XXXXXX";
        folder.clear();
        if (mkdtemp(templ.data()))
        {
            fd = OpenPrivateFolder(templ);
            if (fd >= 0)
                folder = templ;
        }
    }
    if (fd < 0)
        return;
    s.folderFd = fd;
    s.folder = folder;
    s.registryOpen = s.registry.Open(fd);
}

State& Initialised()
{
    State& s = S();
    std::lock_guard guard(s.mutex);
    InitLocked(s);
    return s;
}

std::string SocketName(pid_t pid)
{
    return std::to_string(pid) + ".sock";
}

// Sockets are reached through the open folder: the name stays short whatever the folder's path
// (socket paths are limited to 107 bytes), and it is the folder that was checked.
bool SocketAddress(const State& s, pid_t pid, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (s.folderFd < 0)
        return false;
    static const bool haveProc = access("/proc/self/fd", X_OK) == 0;
    const std::string path =
        (haveProc ? "/proc/self/fd/" + std::to_string(s.folderFd) : s.folder) + "/" + SocketName(pid);
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bounded reads and writes

struct Deadline
{
    std::optional<Clock::time_point> at; // none: wait for ever

    static Deadline After(DWORD ms)
    {
        Deadline d;
        if (ms != INFINITE)
            d.at = Clock::now() + std::chrono::milliseconds(ms);
        return d;
    }
    // Milliseconds left for poll: -1 for ever, 0 when passed.
    int Remaining() const
    {
        if (!at)
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*at - Clock::now()).count();
        if (left <= 0)
            return 0;
        return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left + 1);
    }
    bool Passed() const { return at && Clock::now() >= *at; }
};

// The calling thread's handler of incoming sent messages while it waits for a reply.
struct SendPump
{
    int fd = -1;
    std::function<void()> pump;
};
thread_local SendPump t_pump;

enum class Io
{
    Done,
    TimedOut,
    Closed, // end of stream or an error: the peer is gone
};

// With pumping, the thread's sent messages are handled while it waits.
Io WaitFor(int fd, short events, const Deadline& deadline, bool pumping = false)
{
    for (;;)
    {
        pollfd p[2] = {{fd, events, 0}, {pumping ? t_pump.fd : -1, POLLIN, 0}};
        const int n = poll(p, p[1].fd >= 0 ? 2 : 1, deadline.Remaining());
        if (n < 0 && errno != EINTR)
            return Io::Closed;
        if (n == 0)
            return Io::TimedOut;
        if (n < 0)
            continue;
        if (p[0].revents != 0)
            return Io::Done;
        if (p[1].revents != 0 && t_pump.pump)
            t_pump.pump();
    }
}

Io ReadFull(int fd, void* buffer, size_t size, const Deadline& deadline, bool pumping = false)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0)
    {
        const ssize_t n = recv(fd, p, size, MSG_DONTWAIT);
        if (n > 0)
        {
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n == 0)
            return Io::Closed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Io::Closed;
        if (deadline.Passed())
            return Io::TimedOut;
        if (const Io w = WaitFor(fd, POLLIN, deadline, pumping); w != Io::Done)
            return w;
    }
    return Io::Done;
}

Io WriteFull(int fd, const void* buffer, size_t size, const Deadline& deadline)
{
    const auto* p = static_cast<const unsigned char*>(buffer);
    while (size > 0)
    {
        const ssize_t n = send(fd, p, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
        {
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return Io::Closed;
        if (deadline.Passed())
            return Io::TimedOut;
        if (const Io w = WaitFor(fd, POLLOUT, deadline); w != Io::Done)
            return w;
    }
    return Io::Done;
}

// ---------------------------------------------------------------------------------------------
// The receiving side

void Reply(int fd, Status status, LRESULT result = 0)
{
    ReplyHeader r{};
    r.magic = wire::kReplyMagic;
    r.version = wire::kVersion;
    r.status = static_cast<uint16_t>(status);
    r.result = static_cast<int64_t>(result);
    WriteFull(fd, &r, sizeof r, Deadline::After(kServeTimeoutMs));
}

// Checks every field before anything is allocated for the request.
Status ValidateRequest(const RequestHeader& h)
{
    if (h.magic != wire::kRequestMagic || h.version != wire::kVersion ||
        h.headerSize != sizeof(RequestHeader))
        return Status::BadRequest;
    if ((h.flags & ~wire::kFlagCopyData) != 0)
        return Status::BadRequest;
    const bool copy = (h.flags & wire::kFlagCopyData) != 0;
    if (copy != (h.msg == WM_COPYDATA) || (!copy && h.payloadSize != 0))
        return Status::BadRequest;
    if (h.payloadSize > kMaxCopyDataBytes)
        return Status::TooLarge;
    if (!wire::IsCarriedMessage(h.msg))
        return Status::NotCarried;
    return Status::Handled;
}

// A request's payload: pages of its own, touched only as the bytes arrive (a peer that declares
// much and sends little costs nothing) and given back to the system when the request ends.
class PayloadBuffer
{
  public:
    explicit PayloadBuffer(size_t size) : m_size(size)
    {
        if (size == 0)
            return;
        void* p =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED)
            m_data = static_cast<unsigned char*>(p);
    }
    ~PayloadBuffer()
    {
        if (m_data)
            munmap(m_data, m_size);
    }
    PayloadBuffer(const PayloadBuffer&) = delete;
    PayloadBuffer& operator=(const PayloadBuffer&) = delete;
    bool Failed() const { return m_size != 0 && !m_data; }
    unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

  private:
    unsigned char* m_data = nullptr;
    size_t m_size;
};

bool PeerIsSameUser(State& s, int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    const long override = s.peerUidOverride.load();
    const uid_t uid = override >= 0 ? static_cast<uid_t>(override) : cred.uid;
    return uid == geteuid();
}

void ServeConnection(State& s, int fd)
{
    if (!PeerIsSameUser(s, fd))
    {
        Reply(fd, Status::AccessDenied);
        return;
    }
    const Deadline deadline = Deadline::After(kServeTimeoutMs);
    RequestHeader h{};
    if (ReadFull(fd, &h, sizeof h, deadline) != Io::Done)
        return; // truncated or stalled: nothing to answer
    if (const Status st = ValidateRequest(h); st != Status::Handled)
    {
        Reply(fd, st);
        return;
    }
    if (s.registry.LiveOwner(h.target) != getpid())
    {
        Reply(fd, Status::NoSuchWindow);
        return;
    }
    PayloadBuffer payload(h.payloadSize);
    if (payload.Failed())
    {
        Reply(fd, Status::Busy);
        return;
    }
    if (payload.Size() != 0 && ReadFull(fd, payload.Data(), payload.Size(), deadline) != Io::Done)
        return;

    IncomingHandler handler;
    {
        std::lock_guard guard(s.handlerMutex);
        handler = s.handler;
    }
    if (!handler)
    {
        Reply(fd, Status::NoHandler);
        return;
    }
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(h.target));
    COPYDATASTRUCT cds{};
    LPARAM lParam = static_cast<LPARAM>(h.lParam);
    if (h.msg == WM_COPYDATA)
    {
        cds.dwData = static_cast<ULONG_PTR>(h.copyDataTag);
        cds.cbData = h.payloadSize;
        cds.lpData = payload.Data();
        lParam = reinterpret_cast<LPARAM>(&cds);
    }
    LRESULT result = 0;
    try
    {
        result = handler(hwnd, h.msg, static_cast<WPARAM>(h.wParam), lParam);
    }
    catch (...)
    {
        Reply(fd, Status::Failed);
        return;
    }
    Reply(fd, Status::Handled, result);
}

bool TakePeerSlot(State& s, pid_t peer)
{
    std::lock_guard guard(s.peersMutex);
    int& load = s.peerLoad[peer];
    if (load >= kMaxPerPeer)
        return false;
    ++load;
    return true;
}

void ReleasePeerSlot(State& s, pid_t peer)
{
    std::lock_guard guard(s.peersMutex);
    if (auto it = s.peerLoad.find(peer); it != s.peerLoad.end() && --it->second <= 0)
        s.peerLoad.erase(it);
}

// Turns a connection away at once, without waiting on the peer: the answer fits a fresh socket.
void RefuseBusy(int fd)
{
    ReplyHeader r{};
    r.magic = wire::kReplyMagic;
    r.version = wire::kVersion;
    r.status = static_cast<uint16_t>(Status::Busy);
    [[maybe_unused]] const ssize_t sent = send(fd, &r, sizeof r, MSG_DONTWAIT | MSG_NOSIGNAL);
    close(fd);
}

void ListenLoop(State& s, int listenFd, int wakeFd)
{
    for (;;)
    {
        pollfd p[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(p, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (p[1].revents != 0)
            return;
        if ((p[0].revents & POLLIN) == 0)
            continue;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            continue;
        ucred cred{};
        socklen_t len = sizeof cred;
        const pid_t peer = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? cred.pid : 0;
        if (!TakePeerSlot(s, peer))
        {
            RefuseBusy(fd);
            continue;
        }
        if (s.workers.fetch_add(1) >= kMaxWorkers)
        {
            s.workers.fetch_sub(1);
            ReleasePeerSlot(s, peer);
            RefuseBusy(fd);
            continue;
        }
        try
        {
            std::thread(
                [&s, fd, peer]
                {
                    ServeConnection(s, fd);
                    close(fd);
                    ReleasePeerSlot(s, peer);
                    s.workers.fetch_sub(1);
                })
                .detach();
        }
        catch (const std::system_error&)
        {
            s.workers.fetch_sub(1);
            ReleasePeerSlot(s, peer);
            close(fd);
        }
    }
}

void RemoveSocketAtExit()
{
    State& s = S();
    if (s.listening && s.pid == getpid() && s.folderFd >= 0)
        unlinkat(s.folderFd, SocketName(s.pid).c_str(), 0);
}

// With the state lock held.
bool EnsureListenerLocked(State& s)
{
    if (s.listening)
        return true;
    if (s.folderFd < 0)
        return false;
    sockaddr_un addr;
    if (!SocketAddress(s, s.pid, addr))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A socket of our name is left over from an ended process that had our pid.
    unlinkat(s.folderFd, SocketName(s.pid).c_str(), 0);
    int wake[2];
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0 ||
        pipe2(wake, O_CLOEXEC) != 0)
    {
        close(fd);
        return false;
    }
    try
    {
        s.listener = std::thread(ListenLoop, std::ref(s), fd, wake[0]);
    }
    catch (const std::system_error&)
    {
        close(fd);
        close(wake[0]);
        close(wake[1]);
        unlinkat(s.folderFd, SocketName(s.pid).c_str(), 0);
        return false;
    }
    s.listenFd = fd;
    s.wakeFds[0] = wake[0];
    s.wakeFds[1] = wake[1];
    s.listening = true;
    static std::once_flag exitHandler;
    std::call_once(exitHandler, [] { std::atexit(RemoveSocketAtExit); });
    return true;
}

void StopListenerLocked(State& s)
{
    if (!s.listening)
        return;
    const char byte = 1;
    if (write(s.wakeFds[1], &byte, 1) == 1 && s.listener.joinable())
        s.listener.join();
    else if (s.listener.joinable())
        s.listener.detach();
    close(s.listenFd);
    close(s.wakeFds[0]);
    close(s.wakeFds[1]);
    unlinkat(s.folderFd, SocketName(s.pid).c_str(), 0);
    s.listenFd = s.wakeFds[0] = s.wakeFds[1] = -1;
    s.listening = false;
}

// A forked child has none of the parent's threads, windows or listener.
void BeforeFork()
{
    S().mutex.lock();
    S().handlerMutex.lock();
    S().peersMutex.lock();
    S().registry.Mutex().lock();
}

void AfterForkParent()
{
    S().registry.Mutex().unlock();
    S().peersMutex.unlock();
    S().handlerMutex.unlock();
    S().mutex.unlock();
}

void AfterForkChild()
{
    State& s = S();
    s.registry.Mutex().unlock();
    s.peersMutex.unlock();
    s.handlerMutex.unlock();
    s.mutex.unlock();
    s.peerLoad.clear(); // the parent's requests are not served here
    if (s.listening)
    {
        close(s.listenFd);
        close(s.wakeFds[0]);
        close(s.wakeFds[1]);
        // The listener thread does not exist here; its object must not be joined or destroyed.
        new (&s.listener) std::thread();
        s.listenFd = s.wakeFds[0] = s.wakeFds[1] = -1;
        s.listening = false;
    }
    s.pid = getpid();
    s.workers.store(0);
    s.localValues.clear();
    s.registry.ForgetAfterFork();
}

[[maybe_unused]] const int g_forkHandlers = pthread_atfork(BeforeFork, AfterForkParent, AfterForkChild);

// ---------------------------------------------------------------------------------------------
// The sending side

LRESULT Fail(bool* ok, DWORD error)
{
    if (ok)
        *ok = false;
    SetLastError(error);
    return 0;
}

bool OwnerGone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// Connects to the owner's socket; -1 with the Win32 error in *error.
int Connect(State& s, pid_t pid, const Deadline& deadline, DWORD* error)
{
    sockaddr_un addr;
    if (!SocketAddress(s, pid, addr))
    {
        *error = ERROR_INVALID_WINDOW_HANDLE;
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
    {
        *error = ErrnoToWin32(errno);
        return -1;
    }
    for (;;)
    {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == EAGAIN && !deadline.Passed())
        {
            // The listener's queue is full: it is busy, not gone.
            const int left = deadline.Remaining();
            std::this_thread::sleep_for(std::chrono::milliseconds(left < 0 || left > 5 ? 5 : left));
            continue;
        }
        close(fd);
        if (err == EAGAIN)
            *error = ERROR_TIMEOUT;
        else
        {
            *error = ERROR_INVALID_WINDOW_HANDLE;
            if ((err == ECONNREFUSED || err == ENOENT) && OwnerGone(pid))
                unlinkat(s.folderFd, SocketName(pid).c_str(), 0);
        }
        return -1;
    }
}

DWORD ErrorOfStatus(Status status)
{
    switch (status)
    {
    case Status::AccessDenied:
        return ERROR_ACCESS_DENIED;
    case Status::NoSuchWindow:
    case Status::NoHandler:
        return ERROR_INVALID_WINDOW_HANDLE;
    case Status::Busy:
        return ERROR_BUSY;
    case Status::Failed:
        return ERROR_BROKEN_PIPE;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

} // namespace

uint32_t AllocateHandleValue()
{
    State& s = S();
    std::lock_guard guard(s.mutex);
    InitLocked(s);
    // Started before the first value is out, so no sender finds a window without a socket.
    EnsureListenerLocked(s);
    if (s.registryOpen)
    {
        if (const uint32_t value = s.registry.Allocate())
            return value;
    }
    else if (s.nextLocal < kLocalEndValue)
    {
        s.localValues.insert(s.nextLocal);
        return s.nextLocal++;
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

void ReleaseHandleValue(uint32_t value)
{
    State& s = Initialised();
    if (value >= kLocalFirstValue)
    {
        std::lock_guard guard(s.mutex);
        s.localValues.erase(value);
        return;
    }
    if (s.registryOpen)
        s.registry.Release(value);
}

uint32_t OwnerProcessOfHandle(uint32_t value)
{
    State& s = Initialised();
    if (value >= kLocalFirstValue)
    {
        std::lock_guard guard(s.mutex);
        return s.localValues.count(value) ? static_cast<uint32_t>(getpid()) : 0;
    }
    return s.registryOpen ? static_cast<uint32_t>(s.registry.LiveOwner(value)) : 0;
}

bool IsForeignHandle(uint32_t value)
{
    const uint32_t owner = OwnerProcessOfHandle(value);
    return owner != 0 && owner != static_cast<uint32_t>(getpid());
}

LRESULT SendToForeignWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, bool* ok)
{
    if (!wire::IsCarriedMessage(msg))
        return Fail(ok, ERROR_INVALID_PARAMETER);
    const COPYDATASTRUCT* cds = nullptr;
    if (msg == WM_COPYDATA)
    {
        cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!cds || cds->cbData > kMaxCopyDataBytes || (cds->cbData != 0 && !cds->lpData))
            return Fail(ok, ERROR_INVALID_PARAMETER);
    }
    const auto raw = reinterpret_cast<uintptr_t>(hwnd);
    if (raw == 0 || raw > 0xFFFFFFFFu)
        return Fail(ok, ERROR_INVALID_WINDOW_HANDLE);
    const auto value = static_cast<uint32_t>(raw);

    State& s = Initialised();
    if (!s.registryOpen)
        return Fail(ok, ERROR_INVALID_WINDOW_HANDLE);
    const pid_t pid = s.registry.LiveOwner(value);
    if (pid == 0)
    {
        s.registry.ReclaimIfDead(value); // and with it the socket the ended owner left behind
        return Fail(ok, ERROR_INVALID_WINDOW_HANDLE);
    }
    if (pid == getpid())
        return Fail(ok, ERROR_INVALID_WINDOW_HANDLE); // our own windows never go through here

    const Deadline deadline = Deadline::After(timeoutMs);
    DWORD error = 0;
    const int fd = Connect(s, pid, deadline, &error);
    if (fd < 0)
    {
        if (error == ERROR_INVALID_WINDOW_HANDLE)
            s.registry.ReclaimIfDead(value);
        return Fail(ok, error);
    }

    RequestHeader h{};
    h.magic = wire::kRequestMagic;
    h.version = wire::kVersion;
    h.headerSize = sizeof h;
    h.target = value;
    h.msg = msg;
    h.wParam = static_cast<uint64_t>(wParam);
    h.lParam = cds ? 0 : static_cast<int64_t>(lParam);
    h.senderPid = static_cast<uint32_t>(getpid());
    if (cds)
    {
        h.flags = wire::kFlagCopyData;
        h.copyDataTag = static_cast<uint64_t>(cds->dwData);
        h.payloadSize = cds->cbData;
    }
    Io io = WriteFull(fd, &h, sizeof h, deadline);
    if (io == Io::Done && cds && cds->cbData != 0)
        io = WriteFull(fd, cds->lpData, cds->cbData, deadline);
    ReplyHeader r{};
    // A receiver that refuses the request answers at once and may close before taking it all:
    // its answer still counts.
    const Io readIo = ReadFull(fd, &r, sizeof r, deadline, true);
    close(fd);
    if (readIo != Io::Done)
    {
        if (readIo == Io::TimedOut || io == Io::TimedOut)
            return Fail(ok, ERROR_TIMEOUT);
        if (OwnerGone(pid))
        {
            s.registry.ReclaimIfDead(value);
            return Fail(ok, ERROR_INVALID_WINDOW_HANDLE);
        }
        return Fail(ok, ERROR_BROKEN_PIPE);
    }
    if (r.magic != wire::kReplyMagic || r.version != wire::kVersion)
        return Fail(ok, ERROR_BROKEN_PIPE);
    const auto status = static_cast<Status>(r.status);
    if (status != Status::Handled)
        return Fail(ok, ErrorOfStatus(status));
    if (io != Io::Done)
        return Fail(ok, ERROR_BROKEN_PIPE);
    if (ok)
        *ok = true;
    return static_cast<LRESULT>(r.result);
}

bool BringForeignWindowToFront(HWND hwnd, DWORD timeoutMs)
{
    bool ok = false;
    const LRESULT result = SendToForeignWindow(hwnd, kMsgBringToFront, 0, 0, timeoutMs, &ok);
    return ok && result != 0;
}

IncomingHandler SetIncomingHandler(IncomingHandler handler)
{
    State& s = S();
    IncomingHandler previous;
    {
        std::lock_guard guard(s.handlerMutex);
        previous = std::exchange(s.handler, std::move(handler));
    }
    std::lock_guard guard(s.mutex);
    InitLocked(s);
    EnsureListenerLocked(s);
    return previous;
}

void SetThreadSendPump(int fd, std::function<void()> pump)
{
    t_pump.fd = fd;
    t_pump.pump = fd >= 0 ? std::move(pump) : std::function<void()>();
}

std::string RuntimeFolder()
{
    return Initialised().folder;
}

namespace test
{

void SetPeerUidOverride(long uid)
{
    S().peerUidOverride.store(uid);
}

void StopListener()
{
    State& s = S();
    std::lock_guard guard(s.mutex);
    StopListenerLocked(s);
}

uint32_t RecordedOwner(uint32_t value)
{
    State& s = Initialised();
    return s.registryOpen ? static_cast<uint32_t>(s.registry.RecordedOwner(value)) : 0;
}

int ReclaimDeadBlocks()
{
    State& s = Initialised();
    return s.registryOpen ? s.registry.ReclaimDead() : 0;
}

std::string SocketPathOf(uint32_t pid)
{
    State& s = Initialised();
    sockaddr_un addr;
    return SocketAddress(s, static_cast<pid_t>(pid), addr) ? std::string(addr.sun_path) : std::string();
}

} // namespace test

} // namespace win32::ipc
