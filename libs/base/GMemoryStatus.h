// A snapshot of the system's memory: load in percent, physical memory, the page file (physical
// memory plus swap) and the process's address space, in bytes as whole 64-bit values.
#pragma once
#include <cstdint>

class GMemoryStatus
{
  public:
    // Takes the snapshot; all values are 0 when the system cannot tell.
    GMemoryStatus();
    // Takes it again.
    void Update();

    std::uint32_t GetMemoryLoad() const { return m_memoryLoad; }
    std::uint64_t GetTotalPhys() const { return m_totalPhys; }
    std::uint64_t GetAvailPhys() const { return m_availPhys; }
    std::uint64_t GetTotalPageFile() const { return m_totalPageFile; }
    std::uint64_t GetAvailPageFile() const { return m_availPageFile; }
    std::uint64_t GetTotalVirtual() const { return m_totalVirtual; }
    std::uint64_t GetAvailVirtual() const { return m_availVirtual; }

  private:
    std::uint32_t m_memoryLoad = 0;
    std::uint64_t m_totalPhys = 0;
    std::uint64_t m_availPhys = 0;
    std::uint64_t m_totalPageFile = 0;
    std::uint64_t m_availPageFile = 0;
    std::uint64_t m_totalVirtual = 0;
    std::uint64_t m_availVirtual = 0;
};
