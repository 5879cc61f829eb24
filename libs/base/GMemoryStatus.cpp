#include "GMemoryStatus.h"

#include "sysinfo.h"

GMemoryStatus::GMemoryStatus()
{
    Update();
}

void GMemoryStatus::Update()
{
    // The 64-bit form of the query: the 32-bit one wraps above 4 GiB.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        status = MEMORYSTATUSEX{};
    m_memoryLoad = status.dwMemoryLoad;
    m_totalPhys = status.ullTotalPhys;
    m_availPhys = status.ullAvailPhys;
    m_totalPageFile = status.ullTotalPageFile;
    m_availPageFile = status.ullAvailPageFile;
    m_totalVirtual = status.ullTotalVirtual;
    m_availVirtual = status.ullAvailVirtual;
}
