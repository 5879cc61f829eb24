// Loading libBridge.so as the program does, a listener that counts the blocks it hands out, and
// the control block of the tests' own engine.
#pragma once
#include "FakeEngineControl.h"
#include "IBridge.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace bridgetest
{

// The folder of libBridge.so and the engines (the program's folder).
std::string BinDir();
std::string BridgePath();
std::string FakeEnginePath();

class CountingListener : public IBridgeListener
{
  public:
    void* Allocate(int32_t size) override;
    void Free(void* block, int32_t size) override;

    int live = 0;
    int allocations = 0;
    int frees = 0;
    // Allocate answers null while set.
    bool refuse = false;
};

// The library's exports, looked up once.
InstantiateBridgeProc Instantiate();
DeleteBridgeProc Delete();

// A bridge object with a listener attached, detached and deleted at the end.
class ScopedBridge
{
  public:
    explicit ScopedBridge(CountingListener* listener);
    ~ScopedBridge();
    ScopedBridge(const ScopedBridge&) = delete;
    ScopedBridge& operator=(const ScopedBridge&) = delete;
    IBridge* operator->() const { return m_bridge; }
    IBridge* Get() const { return m_bridge; }

  private:
    IBridge* m_bridge = nullptr;
    CountingListener* m_listener;
};

// The tests' engine, loaded by the test itself so its state outlives the bridge's use of it; the
// control block is reset.
fake::Control* FakeControl();

// 32-bit pixels (blue, green, red, alpha) of a width x height picture, rows top-down.
std::string PixelsOf(int32_t width, int32_t height, uint32_t seed);

} // namespace bridgetest
