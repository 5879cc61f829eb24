/*
 * Keeps a state byte and a window handle in shared memory, each read or written under its own Lock
 * and Unlock, so two values read one after the other may come from different moments. When Lock
 * gives no memory, reads return 0 or null and writes do nothing.
 */
#include "IPCInfo.h"

#include "ProgramFolders.h"

#include <cstdint>
#include <cstring>

namespace
{

// Data bytes: the state at 0, three unused bytes, the 32-bit window handle at 4.
constexpr int kDataSize = 8;
constexpr int kWindowOffset = 4;

} // namespace

IPCInfo::IPCInfo() : IPCInfo(GetInstanceName()) {}

IPCInfo::IPCInfo(const GString& name) : GSharedMemory(name, kDataSize)
{
    // Only the creator writes first values; an instance opening an existing record must not
    // overwrite what the running one stored.
    if (IsCreator())
    {
        SetMainWindow(nullptr);
        SetState(kStarting);
    }
}

unsigned char IPCInfo::GetState()
{
    auto* data = static_cast<unsigned char*>(Lock());
    const unsigned char state = data ? data[0] : 0;
    Unlock();
    return state;
}

void IPCInfo::SetState(unsigned char state)
{
    auto* data = static_cast<unsigned char*>(Lock());
    if (data)
        data[0] = state;
    Unlock();
}

HWND IPCInfo::GetMainWindow()
{
    auto* data = static_cast<unsigned char*>(Lock());
    uint32_t value = 0;
    if (data)
        std::memcpy(&value, data + kWindowOffset, sizeof value);
    Unlock();
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

void IPCInfo::SetMainWindow(HWND window)
{
    auto* data = static_cast<unsigned char*>(Lock());
    // Window handles have 32 significant bits on Windows, so the narrowing loses nothing.
    const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    if (data)
        std::memcpy(data + kWindowOffset, &value, sizeof value);
    Unlock();
}
