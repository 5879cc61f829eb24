#include "handle.h"

#include "error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace win32
{
namespace
{

// Plenty for one process; a runaway leak ends in a failed call rather than in exhausted memory.
constexpr size_t kMaxHandles = 1u << 20;

struct HandleTable
{
    std::mutex lock;
    std::vector<std::shared_ptr<KernelObject>> slots;
    // Handles per object, so the object hears when its last handle goes.
    std::unordered_map<KernelObject*, int> handleCounts;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable; // never destroyed: handles may be closed during exit
    return *table;
}

// Handles are multiples of four like on Windows; slot i has handle 4 * (i + 1).
HANDLE SlotToHandle(size_t slot)
{
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>((slot + 1) * 4));
}

bool HandleToSlot(HANDLE handle, size_t& slot)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    if (v == 0 || (v & 3) != 0 || v / 4 > kMaxHandles)
        return false;
    slot = v / 4 - 1;
    return true;
}

DWORD StatusToExitCode(int status)
{
    if (WIFEXITED(status))
        return static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + static_cast<DWORD>(WTERMSIG(status)); // as shells report it
    return 0;
}

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0)
    {
        // pidfd_open sets close-on-exec itself; nothing more to do.
        return static_cast<int>(fd);
    }
#endif
    (void)pid;
    return -1;
}

class ProcessObject : public KernelObject
{
  public:
    explicit ProcessObject(pid_t pid) : m_pid(pid), m_pidfd(OpenPidFd(pid)) {}
    ~ProcessObject() override
    {
        if (m_pidfd >= 0)
            close(m_pidfd);
    }

    HandleKind Kind() const override { return HandleKind::Process; }
    bool IsWaitable() const override { return true; }

    // Collects the exit status when the child has ended; true once it has.
    bool HasEnded()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_ended)
            return true;
        int status = 0;
        pid_t r;
        do
            r = waitpid(m_pid, &status, WNOHANG);
        while (r < 0 && errno == EINTR);
        if (r == m_pid)
        {
            m_ended = true;
            m_exitCode = StatusToExitCode(status);
        }
        else if (r < 0 && errno == ECHILD)
        {
            // Collected by someone else: it has ended, its code is lost.
            m_ended = true;
            m_exitCode = 0;
        }
        return m_ended;
    }

    DWORD ExitCode()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_exitCode;
    }

    DWORD Wait(DWORD milliseconds) override
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;)
        {
            if (HasEnded())
                return WAIT_OBJECT_0;
            int waitMs = -1;
            if (milliseconds != INFINITE)
            {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0)
                    return WAIT_TIMEOUT;
                waitMs = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
            }
            if (m_pidfd >= 0)
            {
                pollfd p{m_pidfd, POLLIN, 0};
                if (poll(&p, 1, waitMs) < 0 && errno != EINTR)
                    return WAIT_FAILED;
            }
            else
            {
                // No process descriptor (old kernel): look again at short intervals.
                const int step = waitMs < 0 ? 10 : std::min(waitMs, 10);
                std::this_thread::sleep_for(std::chrono::milliseconds(step));
            }
        }
    }

    void OnLastHandleClosed() override
    {
        if (!HasEnded())
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_ended = true; // from now on the background reaper owns the child
            ReapProcessInBackground(m_pid);
        }
    }

  private:
    std::mutex m_lock;
    const pid_t m_pid;
    const int m_pidfd;
    bool m_ended = false;
    DWORD m_exitCode = 0;
};

} // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object)
{
    if (!object)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    size_t slot = 0;
    while (slot < t.slots.size() && t.slots[slot])
        ++slot;
    if (slot == t.slots.size())
    {
        if (t.slots.size() >= kMaxHandles)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        t.slots.emplace_back();
    }
    ++t.handleCounts[object.get()];
    t.slots[slot] = std::move(object);
    return SlotToHandle(slot);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    HandleTable& t = Table();
    size_t slot;
    std::lock_guard<std::mutex> guard(t.lock);
    if (!HandleToSlot(handle, slot) || slot >= t.slots.size() || !t.slots[slot])
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return t.slots[slot];
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle, HandleKind kind)
{
    std::shared_ptr<KernelObject> object = LookupHandle(handle);
    if (object && object->Kind() != kind)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

bool RemoveHandle(HANDLE handle)
{
    HandleTable& t = Table();
    std::shared_ptr<KernelObject> object;
    bool last = false;
    {
        size_t slot;
        std::lock_guard<std::mutex> guard(t.lock);
        if (!HandleToSlot(handle, slot) || slot >= t.slots.size() || !t.slots[slot])
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        object = std::move(t.slots[slot]);
        t.slots[slot].reset();
        auto it = t.handleCounts.find(object.get());
        if (it != t.handleCounts.end() && --it->second == 0)
        {
            t.handleCounts.erase(it);
            last = true;
        }
    }
    // Outside the table's lock: the object may take locks of its own.
    if (last)
        object->OnLastHandleClosed();
    return true;
}

HANDLE CreateProcessHandle(pid_t pid)
{
    return AddHandle(std::make_shared<ProcessObject>(pid));
}

void ReapProcessInBackground(pid_t pid)
{
    try
    {
        std::thread(
            [pid]
            {
                int status;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
                {
                }
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the child stays a zombie until we exit, which is harmless.
    }
}

} // namespace win32

BOOL CloseHandle(HANDLE hObject)
{
    std::shared_ptr<win32::KernelObject> object = win32::LookupHandle(hObject);
    if (!object)
        return FALSE;
    // Search handles have FindClose of their own.
    if (object->Kind() == win32::HandleKind::Find)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return win32::RemoveHandle(hObject) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    std::shared_ptr<win32::KernelObject> object = win32::LookupHandle(hHandle);
    if (!object)
        return WAIT_FAILED;
    if (!object->IsWaitable())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(dwMilliseconds);
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    std::shared_ptr<win32::KernelObject> object = win32::LookupHandle(hProcess, win32::HandleKind::Process);
    if (!object)
        return FALSE;
    if (!lpExitCode)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* process = static_cast<win32::ProcessObject*>(object.get());
    *lpExitCode = process->HasEnded() ? process->ExitCode() : STILL_ACTIVE;
    return TRUE;
}

DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds)
{
    (void)dwMilliseconds;
    // There is no input-idle state to watch for: a started process counts as ready at once.
    if (!win32::LookupHandle(hProcess, win32::HandleKind::Process))
        return WAIT_FAILED;
    return 0;
}
