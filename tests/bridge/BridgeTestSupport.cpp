/*
 * Opens the bridge library and the tests' engine once and keeps their handles until the process
 * ends, so functions and state taken from them stay valid between tests. ScopedBridge looks up the
 * exports through such a handle, creates an object, attaches the listener, and undoes this in
 * reverse order. The listener counts blocks as they pass, so a test can compare live with 0 to
 * find a leak.
 */
#include "BridgeTestSupport.h"

#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace bridgetest
{

std::string BinDir()
{
    return BRIDGE_BIN_DIR;
}

std::string BridgePath()
{
    return BinDir() + "/libBridge.so";
}

std::string FakeEnginePath()
{
    return BinDir() + "/libFakeCodecEngine.so";
}

void* CountingListener::Allocate(int32_t size)
{
    // A refused request is not counted, so allocations tells how many blocks were really handed
    // out.
    if (refuse || size <= 0)
        return nullptr;
    void* block = std::malloc(size_t(size));
    if (block)
    {
        ++live;
        ++allocations;
    }
    return block;
}

void CountingListener::Free(void* block, int32_t)
{
    if (!block)
        return;
    std::free(block);
    --live;
    ++frees;
}

namespace
{

void* Library()
{
    // The result of the first attempt is kept, even a null one.
    static void* handle = dlopen(BridgePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle;
}

} // namespace

InstantiateBridgeProc Instantiate()
{
    void* library = Library();
    return library ? reinterpret_cast<InstantiateBridgeProc>(dlsym(library, "InstantiateBridge")) : nullptr;
}

DeleteBridgeProc Delete()
{
    void* library = Library();
    return library ? reinterpret_cast<DeleteBridgeProc>(dlsym(library, "DeleteBridge")) : nullptr;
}

ScopedBridge::ScopedBridge(CountingListener* listener) : m_listener(listener)
{
    InstantiateBridgeProc instantiate = Instantiate();
    if (!instantiate)
    {
        ADD_FAILURE() << "libBridge.so or its export is missing: " << dlerror();
        return;
    }
    if (!instantiate(&m_bridge) || !m_bridge)
    {
        ADD_FAILURE() << "InstantiateBridge made no object";
        m_bridge = nullptr;
        return;
    }
    if (m_listener)
    {
        EXPECT_TRUE(m_bridge->AttachListener(m_listener));
    }
}

ScopedBridge::~ScopedBridge()
{
    if (!m_bridge)
        return;
    // The listener is detached while the object still exists; deletion comes after.
    if (m_listener)
        m_bridge->DetachListener(m_listener);
    Delete()(m_bridge);
}

fake::Control* FakeControl()
{
    static void* handle = dlopen(FakeEnginePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto block = reinterpret_cast<FakeEngineControlBlockProc>(dlsym(handle, "FakeEngineControlBlock"));
    if (!block)
        return nullptr;
    fake::Control* control = block();
    // Every call clears the settings and counters, so a test sets its values afterwards.
    std::memset(control, 0, sizeof *control);
    return control;
}

std::string PixelsOf(int32_t width, int32_t height, uint32_t seed)
{
    std::string pixels(size_t(width) * size_t(height) * 4, '\0');
    // The same seed gives the same bytes. The top byte of the state is taken because the low bits
    // of such a generator repeat after short periods.
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : pixels)
    {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return pixels;
}

} // namespace bridgetest
