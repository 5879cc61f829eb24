/*
 * Implements the Windows mutexes, semaphores, events and Sleep on Linux primitives. A valid Create
 * or Open call goes to a Make helper, which finds or prepares a small payload cell, in a private
 * heap block or, for a named object, in a section shared between processes, and wraps it in a
 * kernel object with a handle. Mutexes rest on a robust, recursive pthread mutex; semaphores and
 * events keep one atomic word and sleep on it through WaitOnWord. The calls that release, set or
 * reset look the handle up by kind and act on the cell behind it. Timed waits run on the monotonic
 * clock, so setting the system time neither stretches nor cuts them.
 */
#include "sync.h"

#include "error.h"
#include "namedobject.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <functional>
#include <linux/futex.h>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace
{

// An absolute point on the monotonic clock, or none for INFINITE.
class Deadline
{
  public:
    explicit Deadline(DWORD ms) : m_infinite(ms == INFINITE)
    {
        // Read for INFINITE as well, but then the value is no deadline, so callers have to ask
        // Infinite() before they use End().
        clock_gettime(CLOCK_MONOTONIC, &m_end);
        if (!m_infinite)
        {
            m_end.tv_sec += static_cast<time_t>(ms / 1000);
            m_end.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
            // Carries into the seconds, since a timespec with a full second of nanoseconds is
            // rejected as invalid. With 1500 ms and a clock at 700000000 ns the sum is 1200000000
            // ns, which becomes 200000000 ns and one more second.
            if (m_end.tv_nsec >= 1000000000L)
            {
                m_end.tv_sec += 1;
                m_end.tv_nsec -= 1000000000L;
            }
        }
    }
    bool Infinite() const { return m_infinite; }
    const timespec& End() const { return m_end; }
    // The time left; false when none is.
    bool Remaining(timespec& left) const
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        left.tv_sec = m_end.tv_sec - now.tv_sec;
        left.tv_nsec = m_end.tv_nsec - now.tv_nsec;
        // Borrows a second: from 9.9 s to 10.2 s the raw difference is 1 s and -700000000 ns,
        // which becomes 0 s and 300000000 ns.
        if (left.tv_nsec < 0)
        {
            left.tv_sec -= 1;
            left.tv_nsec += 1000000000L;
        }
        return left.tv_sec > 0 || (left.tv_sec == 0 && left.tv_nsec > 0);
    }

  private:
    bool m_infinite;
    timespec m_end{};
};

static_assert(sizeof(std::atomic<std::int32_t>) == sizeof(std::int32_t) &&
                  std::atomic<std::int32_t>::is_always_lock_free,
              "futex words must be plain 32-bit integers");

// Futexes without the private flag, so words in shared memory wake waiters in other processes.
void FutexWait(std::atomic<std::int32_t>* word, std::int32_t expected, const timespec* relative)
{
    syscall(SYS_futex, reinterpret_cast<std::int32_t*>(word), FUTEX_WAIT, expected, relative, nullptr, 0);
}

// Wakes at most count waiters. It does not change the word, so the new value has to be stored
// before this call, or the woken threads would find nothing and sleep again.
void FutexWake(std::atomic<std::int32_t>* word, int count)
{
    syscall(SYS_futex, reinterpret_cast<std::int32_t*>(word), FUTEX_WAKE, count, nullptr, nullptr, 0);
}

// Waits until try_take succeeds, sleeping on the word while it holds the value that means "not
// signalled".
template <typename TryTake>
DWORD WaitOnWord(std::atomic<std::int32_t>* word, std::int32_t unsignalled, DWORD ms, TryTake tryTake)
{
    const Deadline deadline(ms);
    for (;;)
    {
        // Tried before the time is looked at, so a wait of 0 ms still takes an object that is
        // signalled, and a signal that arrives just at the deadline still counts.
        if (tryTake())
            return WAIT_OBJECT_0;
        if (deadline.Infinite())
            FutexWait(word, unsignalled, nullptr);
        else
        {
            timespec left;
            // FUTEX_WAIT takes a relative time, so the rest is worked out anew in each round.
            // Passing the full time again would let repeated wakes prolong the wait without end.
            if (!deadline.Remaining(left))
                return WAIT_TIMEOUT;
            FutexWait(word, unsignalled, &left);
        }
    }
}

// The payloads, laid out the same in private memory and in shared memory.
struct MutexCell
{
    pthread_mutex_t mutex;
};

// The count stays between 0 and maximum: a wait lowers it only when it is above 0, and a release
// refuses to pass the maximum. The maximum is written once, before the object is in use, and
// therefore needs no atomic access.
struct SemaphoreCell
{
    std::atomic<std::int32_t> count;
    std::int32_t maximum;
};

// Only state changes after the set-up; manualReset is fixed when the cell is prepared and decides
// whether a wait uses up the signal.
struct EventCell
{
    std::atomic<std::int32_t> state; // 1 signalled
    std::int32_t manualReset;
};

// Recursive, because a Windows mutex may be taken again by the thread that holds it; robust, so
// that the death of an owner is reported to the next waiter instead of blocking it for good. A
// mutex in a shared section must also be marked as shared between processes. False when any step
// fails.
bool InitMutexCell(MutexCell* cell, bool shared)
{
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return false;
    bool ok =
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
        pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
        pthread_mutexattr_setpshared(&attr, shared ? PTHREAD_PROCESS_SHARED : PTHREAD_PROCESS_PRIVATE) == 0 &&
        pthread_mutex_init(&cell->mutex, &attr) == 0;
    // The mutex does not depend on the attributes once it is initialised, so they go away on
    // success and on failure alike.
    pthread_mutexattr_destroy(&attr);
    return ok;
}

// What keeps a payload alive: a private block or the process's attachment to a named object.
struct Storage
{
    std::shared_ptr<win32::SharedSection> section;
    std::shared_ptr<void> block;
    // Points into the section or the block and owns nothing: it is valid as long as one of the two
    // shared pointers above holds the memory.
    void* cell = nullptr;
};

// Mutex memory that must outlive its handles (see MutexObject's destructor).
std::mutex g_graveyardLock;
std::vector<Storage>& Graveyard()
{
    // Allocated and never deleted, so the parked memory is not freed by static destruction at exit
    // while threads may still be running.
    static auto* graves = new std::vector<Storage>;
    return *graves;
}

// A mutex handle's target. The lock itself lives in the cell, while the owner and depth kept here
// describe this process only, so one process must use one object per name; OpenNamed sees to that.
class MutexObject : public win32::KernelObject
{
  public:
    explicit MutexObject(Storage storage) : m_storage(std::move(storage)) {}

    ~MutexObject() override
    {
        // A mutex held by a thread of ours sits in that thread's robust list, which the kernel
        // walks when the thread ends: its memory must stay where it is.
        if (m_ownerTid.load() != 0)
        {
            std::lock_guard<std::mutex> guard(g_graveyardLock);
            Graveyard().push_back(std::move(m_storage));
        }
    }

    win32::HandleKind Kind() const override { return win32::HandleKind::Mutex; }
    bool IsWaitable() const override { return true; }

    DWORD Wait(DWORD ms) override
    {
        pthread_mutex_t* m = &Cell()->mutex;
        int r;
        // Zero must not block, INFINITE has no deadline to compute, and anything else gets an
        // absolute end on the monotonic clock. The thread that already holds the mutex gets
        // through in all three cases.
        if (ms == 0)
            r = pthread_mutex_trylock(m);
        else if (ms == INFINITE)
            r = pthread_mutex_lock(m);
        else
        {
            const Deadline deadline(ms);
            r = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &deadline.End());
        }
        const pid_t self = gettid();
        switch (r)
        {
        case 0:
            // Success covers both a first and a repeated lock. Only the owner can find its own
            // thread id here, so locking three times in a row leaves a depth of 3.
            if (m_ownerTid.load() == self)
                ++m_depth;
            else
            {
                m_ownerTid.store(self);
                m_depth = 1;
            }
            return WAIT_OBJECT_0;
        case EOWNERDEAD:
            // The owner ended while holding it: it is ours now, once, and usable again.
            pthread_mutex_consistent(m);
            m_ownerTid.store(self);
            m_depth = 1;
            // The caller does own the mutex after this result and has to release it like any
            // other; the value only warns that the data it guards may be half changed.
            return WAIT_ABANDONED;
        case EBUSY:
        case ETIMEDOUT:
            return WAIT_TIMEOUT;
        default:
            // EAGAIN means that the recursion count of the mutex has reached its limit.
            SetLastError(r == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }

    // Records that the calling thread took the lock while the mutex was being made.
    void AdoptOwnership()
    {
        m_ownerTid.store(gettid());
        m_depth = 1;
    }

    BOOL Release()
    {
        // The owner test comes first, so a thread that does not hold the mutex is turned away
        // without touching the lock.
        if (m_ownerTid.load() != gettid() || pthread_mutex_unlock(&Cell()->mutex) != 0)
        {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        if (--m_depth == 0)
            m_ownerTid.store(0);
        return TRUE;
    }

  private:
    MutexCell* Cell() const { return static_cast<MutexCell*>(m_storage.cell); }

    Storage m_storage;
    // Which thread of this process holds it, and how often; touched by the owner only, read by
    // the destructor.
    std::atomic<pid_t> m_ownerTid{0};
    int m_depth = 0;
};

class SemaphoreObject : public win32::KernelObject
{
  public:
    explicit SemaphoreObject(Storage storage) : m_storage(std::move(storage)) {}

    win32::HandleKind Kind() const override { return win32::HandleKind::Semaphore; }
    bool IsWaitable() const override { return true; }

    DWORD Wait(DWORD ms) override
    {
        SemaphoreCell* c = Cell();
        // Zero is the only value that means "nothing to take", because the count never goes below
        // it.
        return WaitOnWord(&c->count, 0, ms,
                          [c]
                          {
                              std::int32_t n = c->count.load();
                              while (n > 0)
                              {
                                  // A failed exchange puts the current count into n, and the loop
                                  // goes on with that until it has taken one or the count is 0.
                                  // With a count of 1 and two waiters, one succeeds and the other
                                  // sees 0 and sleeps.
                                  if (c->count.compare_exchange_weak(n, n - 1))
                                      return true;
                              }
                              return false;
                          });
    }

    BOOL Release(LONG count, PLONG previous)
    {
        SemaphoreCell* c = Cell();
        if (count <= 0)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::int32_t n = c->count.load();
        do
        {
            // Written as a subtraction because n + count could overflow, while maximum - count
            // cannot, both being positive. With a maximum of 5 and a count of 3, a current value
            // of 2 passes and 3 is refused, leaving the semaphore unchanged.
            if (n > c->maximum - count)
            {
                SetLastError(ERROR_TOO_MANY_POSTS);
                return FALSE;
            }
        } while (!c->count.compare_exchange_weak(n, n + count));
        if (previous)
            *previous = n;
        // Each unit released can satisfy one waiter, so waking more than count threads would be of
        // no use.
        FutexWake(&c->count, count);
        return TRUE;
    }

  private:
    SemaphoreCell* Cell() const { return static_cast<SemaphoreCell*>(m_storage.cell); }
    Storage m_storage;
};

class EventObject : public win32::KernelObject
{
  public:
    explicit EventObject(Storage storage) : m_storage(std::move(storage)) {}

    win32::HandleKind Kind() const override { return win32::HandleKind::Event; }
    bool IsWaitable() const override { return true; }

    DWORD Wait(DWORD ms) override
    {
        EventCell* c = Cell();
        return WaitOnWord(&c->state, 0, ms,
                          [c]
                          {
                              // A manual-reset event is only looked at and stays signalled for
                              // every waiter. An auto-reset event is switched from 1 to 0 in one
                              // atomic step, so exactly one waiter wins each signal.
                              if (c->manualReset)
                                  return c->state.load() != 0;
                              std::int32_t expected = 1;
                              return c->state.compare_exchange_strong(expected, 0);
                          });
    }

    void Set()
    {
        EventCell* c = Cell();
        // Storing 1 over 1 changes nothing: two sets with no wait between them release a single
        // auto-reset waiter, not two.
        c->state.store(1);
        // All waiters wake; with auto-reset one of them takes the signal and the rest wait on.
        FutexWake(&c->state, INT_MAX);
    }

    // Nobody needs waking, as a cleared state gives waiters nothing to take.
    void Reset() { Cell()->state.store(0); }

  private:
    EventCell* Cell() const { return static_cast<EventCell*>(m_storage.cell); }
    Storage m_storage;
};

// A null or empty name means a private object for the Create functions and an invalid argument for
// the Open functions.
bool IsNamed(LPCSTR name)
{
    return name && *name;
}

// The cell starts out zeroed and still needs its set-up. A null cell in the result tells the
// caller that memory ran out.
template <typename Cell> Storage PrivateStorage()
{
    Storage s;
    auto block = std::shared_ptr<Cell>(new (std::nothrow) Cell());
    s.cell = block.get();
    s.block = std::move(block);
    return s;
}

HANDLE AddObject(const std::shared_ptr<win32::KernelObject>& object, bool existed)
{
    HANDLE h = win32::AddHandle(object);
    // Success sets the last error too, because callers of the Create functions tell a new object
    // from an existing one by it; an old error left standing would mislead them.
    if (h)
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Gives a handle to the named object: the one this process has open already, else the object
// made by make from the attachment to the shared payload (init prepares a fresh payload).
template <typename Cell, typename Make>
HANDLE OpenNamed(win32::NamedKind kind, LPCSTR name, bool create, const std::function<bool(Cell*)>& init,
                 Make make)
{
    std::string path;
    if (!win32::SharedObjectPath(kind, name, path))
        return nullptr;
    win32::NamedObjectTable& table = win32::ProcessNamedObjects();
    // Held from the lookup until the object is remembered, so two threads opening the same name at
    // once cannot end up with two objects for it.
    std::lock_guard<std::mutex> guard(table.Lock());
    // Reusing the object matters most for mutexes, whose owner and depth live in it: a lock taken
    // through one handle can then be released through another.
    if (std::shared_ptr<win32::KernelObject> known = table.Find(path))
        return AddObject(known, true);
    bool existed = false;
    auto section = win32::OpenSharedSection(
        kind, name, create, sizeof(Cell), true,
        [&](void* payload) { return init(static_cast<Cell*>(payload)); }, existed);
    if (!section)
        return nullptr;
    Storage storage;
    // The payload address has to be read before the section pointer is moved away on the next
    // line.
    storage.cell = section->Payload();
    storage.section = std::move(section);
    std::shared_ptr<win32::KernelObject> object = make(std::move(storage), existed);
    table.Remember(path, object);
    return AddObject(object, existed);
}

HANDLE MakeMutex(BOOL initialOwner, LPCSTR name, bool create)
{
    if (IsNamed(name))
    {
        // A fresh mutex is taken inside its creation, before any other process can get at it.
        bool ownedAtBirth = false;
        std::function<bool(MutexCell*)> init = [&](MutexCell* cell)
        {
            if (!InitMutexCell(cell, true))
                return false;
            // Stays false when init does not run, that is when the mutex exists already. The
            // request for initial ownership is then ignored, and the caller has to wait for the
            // mutex like anyone else.
            ownedAtBirth = initialOwner && pthread_mutex_lock(&cell->mutex) == 0;
            return true;
        };
        return OpenNamed<MutexCell>(win32::NamedKind::Mutex, name, create, init,
                                    [&](Storage storage, bool)
                                    {
                                        auto object = std::make_shared<MutexObject>(std::move(storage));
                                        // The object does not exist yet while init runs, so the
                                        // lock taken there is entered in its bookkeeping here.
                                        // Otherwise the creating thread could not release it.
                                        if (ownedAtBirth)
                                            object->AdoptOwnership();
                                        return object;
                                    });
    }
    Storage storage = PrivateStorage<MutexCell>();
    auto* cell = static_cast<MutexCell*>(storage.cell);
    if (!cell || !InitMutexCell(cell, false))
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Cannot block, as no other thread knows this mutex yet.
    const bool owned = initialOwner && pthread_mutex_lock(&cell->mutex) == 0;
    auto object = std::make_shared<MutexObject>(std::move(storage));
    if (owned)
        object->AdoptOwnership();
    return AddObject(object, false);
}

HANDLE MakeSemaphore(LONG initial, LONG maximum, LPCSTR name, bool create)
{
    // The set-up is shared by both kinds of storage; it cannot fail, so the named form below
    // simply reports true.
    auto init = [initial, maximum](SemaphoreCell* cell)
    {
        cell->count.store(initial);
        cell->maximum = maximum;
    };
    if (IsNamed(name))
    {
        return OpenNamed<SemaphoreCell>(
            win32::NamedKind::Semaphore, name, create,
            [&](SemaphoreCell* cell)
            {
                init(cell);
                return true;
            },
            [](Storage storage, bool) { return std::make_shared<SemaphoreObject>(std::move(storage)); });
    }
    Storage storage = PrivateStorage<SemaphoreCell>();
    if (!storage.cell)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    init(static_cast<SemaphoreCell*>(storage.cell));
    return AddObject(std::make_shared<SemaphoreObject>(std::move(storage)), false);
}

HANDLE MakeEvent(BOOL manualReset, BOOL initialState, LPCSTR name, bool create)
{
    // Any non-zero BOOL is reduced to 1, since the auto-reset wait compares the state with exactly
    // 1.
    auto init = [manualReset, initialState](EventCell* cell)
    {
        cell->state.store(initialState ? 1 : 0);
        cell->manualReset = manualReset ? 1 : 0;
    };
    if (IsNamed(name))
    {
        return OpenNamed<EventCell>(
            win32::NamedKind::Event, name, create,
            [&](EventCell* cell)
            {
                init(cell);
                return true;
            },
            [](Storage storage, bool) { return std::make_shared<EventObject>(std::move(storage)); });
    }
    Storage storage = PrivateStorage<EventCell>();
    if (!storage.cell)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    init(static_cast<EventCell*>(storage.cell));
    return AddObject(std::make_shared<EventObject>(std::move(storage)), false);
}

} // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName)
{
    (void)lpMutexAttributes;
    return MakeMutex(bInitialOwner, lpName, true);
}

HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName)
{
    (void)dwDesiredAccess;
    (void)bInheritHandle;
    if (!IsNamed(lpName))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Opening never asks for ownership; the caller has to wait for the mutex afterwards.
    return MakeMutex(FALSE, lpName, false);
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    auto object = win32::LookupHandle(hMutex, win32::HandleKind::Mutex);
    if (!object)
        return FALSE;
    // The cast relies on the lookup having asked for this kind, and the local shared pointer keeps
    // the object alive during the call even if another thread closes the handle.
    return static_cast<MutexObject*>(object.get())->Release();
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                        LPCSTR lpName)
{
    (void)lpSemaphoreAttributes;
    // Later code counts on this range: the maximum is at least 1 and the initial count lies
    // between 0 and it, so 0 of 1 is valid and 2 of 1 is not.
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return MakeSemaphore(lInitialCount, lMaximumCount, lpName, true);
}

HANDLE OpenSemaphoreA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName)
{
    (void)dwDesiredAccess;
    (void)bInheritHandle;
    if (!IsNamed(lpName))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The counts only fill the parameters: they would be used to prepare a fresh payload, while an
    // existing semaphore keeps its own count and maximum.
    return MakeSemaphore(0, 1, lpName, false);
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, PLONG lpPreviousCount)
{
    auto object = win32::LookupHandle(hSemaphore, win32::HandleKind::Semaphore);
    if (!object)
        return FALSE;
    return static_cast<SemaphoreObject*>(object.get())->Release(lReleaseCount, lpPreviousCount);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName)
{
    (void)lpEventAttributes;
    return MakeEvent(bManualReset, bInitialState, lpName, true);
}

HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName)
{
    (void)dwDesiredAccess;
    (void)bInheritHandle;
    if (!IsNamed(lpName))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // As with semaphores, the two flags do not affect an existing event, which keeps the reset
    // mode and state it has.
    return MakeEvent(FALSE, FALSE, lpName, false);
}

BOOL SetEvent(HANDLE hEvent)
{
    auto object = win32::LookupHandle(hEvent, win32::HandleKind::Event);
    if (!object)
        return FALSE;
    static_cast<EventObject*>(object.get())->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent)
{
    auto object = win32::LookupHandle(hEvent, win32::HandleKind::Event);
    if (!object)
        return FALSE;
    static_cast<EventObject*>(object.get())->Reset();
    return TRUE;
}

void Sleep(DWORD dwMilliseconds)
{
    // Zero gives up the rest of the time slice without sleeping, as on Windows.
    if (dwMilliseconds == 0)
    {
        sched_yield();
        return;
    }
    const Deadline deadline(dwMilliseconds);
    if (deadline.Infinite())
    {
        // pause() returns after each handled signal, so only the loop makes the sleep endless.
        for (;;)
            pause();
    }
    // The end is absolute, so a sleep interrupted by a signal resumes towards the same moment and
    // does not grow longer with each interruption.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline.End(), nullptr) == EINTR)
    {
    }
}
