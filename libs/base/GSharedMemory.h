// A named block of memory shared by the running copies of the program, guarded by a named mutex.
// The block starts with a signed 32-bit user count (1 when the creator has made it, plus 1 for
// each later opener); the data follows at offset 4. The block and its mutex go away when the last
// process holding them closes them or ends.
#pragma once
#include "GString.h"

#include "wintypes.h"

class GSharedMemory
{
  public:
    // Opens the block of that name, or creates it with size data bytes (zeroed). Throws
    // GExSharedMemory when the block cannot be opened, created or mapped, or its mutex cannot be
    // had, and when an existing block holds fewer than size data bytes.
    GSharedMemory(const GString& name, int size);
    // Closes the mutex, the view and the block. The user count is not lowered.
    virtual ~GSharedMemory();
    GSharedMemory(const GSharedMemory&) = delete;
    GSharedMemory& operator=(const GSharedMemory&) = delete;

    // Waits for the mutex without time limit and returns the data (4 bytes after the block's
    // start). The data is returned also when the previous holder ended without unlocking: it
    // may then be half-written.
    void* Lock();
    // Releases the mutex; must come from the thread that locked.
    void Unlock();

    bool IsCreator() const { return m_creator; }
    // The mutex's name: the block's name followed by "-Mutex".
    GString GetMutexName() const;

  private:
    void Release();

    HANDLE m_mapping = nullptr;
    HANDLE m_mutex = nullptr;
    void* m_view = nullptr;
    int m_size;
    GString m_name;
    bool m_creator = false;
};
