#include "GSharedMemory.h"

#include "GEx.h"

#include "error.h"
#include "filemapping.h"
#include "sync.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr int kCountBytes = 4;
}

GSharedMemory::GSharedMemory(const GString& name, int size) : m_size(size), m_name(name)
{
    if (size < 0)
        throw GExSharedMemory();
    const std::uint64_t blockSize = std::uint64_t(size) + kCountBytes;

    m_mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, m_name.GetData());
    if (!m_mapping)
    {
        m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                       static_cast<DWORD>(blockSize >> 32), static_cast<DWORD>(blockSize),
                                       m_name.GetData());
        if (!m_mapping)
            throw GExSharedMemory();
        // Another process may have made it between our open and our create.
        m_creator = GetLastError() != ERROR_ALREADY_EXISTS;
    }

    // Only the bytes this object uses: an existing block that is smaller fails here rather than
    // letting the caller run past its end.
    m_view = MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, static_cast<SIZE_T>(blockSize));
    if (!m_view)
    {
        Release();
        throw GExSharedMemory();
    }

    // Both sides create-or-open the mutex: an opener that comes between the creator's mapping and
    // its mutex makes the mutex itself instead of waiting for it to appear, and the creator then
    // waits for it like any opener. Each adds its 1 to the count under the mutex, so the count is
    // right in either order (the creator's block starts at 0).
    m_mutex = CreateMutexA(nullptr, m_creator ? TRUE : FALSE, GetMutexName().GetData());
    if (!m_mutex)
    {
        Release();
        throw GExSharedMemory();
    }
    const bool ownedAlready = m_creator && GetLastError() != ERROR_ALREADY_EXISTS;
    if (!ownedAlready)
        WaitForSingleObject(m_mutex, INFINITE);
    std::int32_t count;
    std::memcpy(&count, m_view, sizeof count);
    count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
    std::memcpy(m_view, &count, sizeof count);
    ReleaseMutex(m_mutex);
}

GSharedMemory::~GSharedMemory()
{
    Release();
}

void GSharedMemory::Release()
{
    if (m_mutex)
        CloseHandle(m_mutex);
    if (m_view)
        UnmapViewOfFile(m_view);
    if (m_mapping)
        CloseHandle(m_mapping);
    m_mutex = nullptr;
    m_view = nullptr;
    m_mapping = nullptr;
}

void* GSharedMemory::Lock()
{
    WaitForSingleObject(m_mutex, INFINITE);
    return static_cast<char*>(m_view) + kCountBytes;
}

void GSharedMemory::Unlock()
{
    ReleaseMutex(m_mutex);
}

GString GSharedMemory::GetMutexName() const
{
    return m_name + "-Mutex";
}
