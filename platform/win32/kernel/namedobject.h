// Named kernel objects shared between the user's processes (mutexes, semaphores, events, file
// mappings). Each lives in a POSIX shared-memory object of mode 0600 whose first page lists the
// processes attached to it. Windows removes a named object when the last process holding it
// closes it or ends; POSIX keeps it until it is unlinked. So the last process to detach unlinks
// it, and an object whose attached processes have all ended (a crash) counts as not existing:
// the next opener makes it afresh, and a crashed run never blocks the next start.
//
// Names are private to the user and to the login session, as Windows' session-local names are:
// the shared-memory name carries the user id and a tag of $XDG_RUNTIME_DIR (or of
// $BROVISTA_IPC_NAMESPACE when that is set), so sandboxed tests never meet a real session's objects.
#pragma once
#include "handle.h"
#include "wintypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif

namespace win32
{

// Each kind has names of its own.
enum class NamedKind : char
{
    Mapping = 'm',
    Mutex = 'x',
    Semaphore = 's',
    Event = 'e',
};

// This process's attachment to one named object.
class SharedSection
{
  public:
    // The attachment list leads; the payload follows at an offset that suits every page size.
    static constexpr std::size_t kHeaderSize = 65536;

    ~SharedSection(); // detaches; the last live process unlinks the object
    SharedSection(const SharedSection&) = delete;
    SharedSection& operator=(const SharedSection&) = delete;

    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_path; }
    std::uint64_t PayloadSize() const { return m_payloadSize; }
    // The payload, when it was mapped with the header (the small synchronisation objects).
    void* Payload() const { return m_payload; }
    // The process that attached (a forked child inherits the object but not the attachment).
    pid_t Owner() const { return m_pid; }

  private:
    friend std::shared_ptr<SharedSection> OpenSharedSection(NamedKind, const char*, bool, std::uint64_t, bool,
                                                            const std::function<bool(void*)>&, bool&);
    SharedSection() = default;

    std::string m_path;
    int m_fd = -1;
    void* m_map = nullptr; // the header, with the payload when it is mapped too
    std::size_t m_mapSize = 0;
    void* m_payload = nullptr;
    std::uint64_t m_payloadSize = 0;
    pid_t m_pid = 0;
    std::uint64_t m_startTime = 0;
};

// Opens the named object of the kind, or, with create, makes it with payloadSize zero bytes after
// the header when no live process holds one. init runs on the fresh payload while other processes
// are still kept out; it returns false to abandon the creation. existed tells which happened.
// mapPayload maps the payload together with the header. Within one process a name always gives
// the same attachment. Null with the last error set on failure: ERROR_FILE_NOT_FOUND when
// opening a name that does not exist, ERROR_BAD_PATHNAME / ERROR_FILENAME_EXCED_RANGE for bad
// names, ERROR_ACCESS_DENIED when the object is not the user's own.
std::shared_ptr<SharedSection> OpenSharedSection(NamedKind kind, const char* name, bool create,
                                                 std::uint64_t payloadSize, bool mapPayload,
                                                 const std::function<bool(void*)>& init, bool& existed);

// The named kernel objects open in this process, by shared-memory name: opening a name again gives
// one more handle to the same object, as on Windows. Hold the lock from the look-up until the
// object made after a miss is remembered.
class NamedObjectTable
{
  public:
    std::mutex& Lock() { return m_lock; }
    // The live object of that name opened by this process, or null.
    std::shared_ptr<KernelObject> Find(const std::string& path);
    void Remember(const std::string& path, const std::shared_ptr<KernelObject>& object);

  private:
    std::mutex m_lock;
    std::map<std::string, std::pair<pid_t, std::weak_ptr<KernelObject>>> m_objects;
};
NamedObjectTable& ProcessNamedObjects();

// The shared-memory name for an object name ("Local\" and "Global\" prefixes dropped), or false
// with the last error set when the name cannot be used.
bool SharedObjectPath(NamedKind kind, const char* name, std::string& path);

// A process's start time (clock ticks since boot, from /proc), 0 when it is not running. A zombie
// counts as ended. Together with the process id it tells a process apart from a later one that
// got the same id.
std::uint64_t ProcessStartTime(pid_t pid);
bool ProcessAlive(pid_t pid, std::uint64_t startTime);

} // namespace win32
