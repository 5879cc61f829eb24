// The process's kernel handle table: processes (and find handles) now; mutexes, semaphores,
// events and file mappings join as further kinds of KernelObject.
#pragma once
#include "wintypes.h"

#include <memory>
#include <sys/types.h>

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

BOOL CloseHandle(HANDLE hObject);
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds);

namespace win32
{

enum class HandleKind
{
    Process,
    Find,
    Mutex,
    Semaphore,
    Event,
    FileMapping,
    Thread,
    File,
};

// One object behind one or more handles. The table holds shared references, so an object stays
// alive while a thread waits on it even if another thread closes the handle.
class KernelObject
{
  public:
    virtual ~KernelObject() = default;
    virtual HandleKind Kind() const = 0;
    // Waitable kinds override this; the rest make WaitForSingleObject fail.
    virtual bool IsWaitable() const { return false; }
    // Waits until the object is signalled (taking ownership or a count where the kind has one).
    // Returns WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_ABANDONED or WAIT_FAILED.
    virtual DWORD Wait(DWORD milliseconds)
    {
        (void)milliseconds;
        return WAIT_FAILED;
    }
    // Called when the last handle to the object is closed.
    virtual void OnLastHandleClosed() {}
};

// Enters the object in the table and returns its handle: a small multiple of four, never null and
// never INVALID_HANDLE_VALUE. Returns nullptr (ERROR_NOT_ENOUGH_MEMORY) when the table is full.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null (ERROR_INVALID_HANDLE) for a handle that is not open.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
// The same, only when the object is of the given kind.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle, HandleKind kind);
// Removes the handle from the table; false when it was not open.
bool RemoveHandle(HANDLE handle);

// A started child process. Its exit status is collected when it ends; a process whose handle
// is closed while it still runs is collected in the background, so no zombie stays behind.
HANDLE CreateProcessHandle(pid_t pid);
// A child started without a handle for the caller: only collected when it ends.
void ReapProcessInBackground(pid_t pid);

} // namespace win32
