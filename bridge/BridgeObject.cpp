/*
 * Passes the JPX questions on to m_helper and serves as its source of memory: pixel blocks are
 * requested back through Allocate and Free, which forward to the attached listener. The listener
 * is a plain pointer that is neither deleted nor counted here.
 */
#include "BridgeObject.h"

#include "AppDataFolders.h"
#include "BridgeHelper.h"

#include <new>

// Without memory for the helper the object still exists, and each JPX question stops at its null
// test.
BridgeObject::BridgeObject() : m_helper(new (std::nothrow) BridgeHelper(this)) {}

// The channel goes first: it releases the engine, which gives its blocks back through us.
BridgeObject::~BridgeObject()
{
    m_helper.reset();
}

bool BridgeObject::AttachListener(IBridgeListener* listener)
{
    if (!m_listener)
        m_listener = listener;
    return true;
}

bool BridgeObject::DetachListener(IBridgeListener* listener)
{
    if (!m_listener || listener != m_listener)
        return false;
    // From here on Allocate gives null and Free does nothing, so blocks have to be returned before
    // the listener is detached.
    m_listener = nullptr;
    return true;
}

bool BridgeObject::HasJpxInfo(const char* fileName, int32_t* flag)
{
    return m_helper && m_helper->QueryJpxInfo(fileName, flag);
}

bool BridgeObject::GetJpxSize(const char* fileName, int32_t* width, int32_t* height)
{
    return m_helper && m_helper->QueryJpxSize(fileName, width, height);
}

bool BridgeObject::ApplyJpx(const char* fileName, uint32_t option, int32_t width, int32_t height,
                            const void* source, int32_t newWidth, int32_t newHeight, void* target)
{
    // An option of 0x101 reaches the helper as 1.
    return m_helper && m_helper->ApplyJpx(fileName, uint8_t(option & 0xFF), width, height, source, newWidth,
                                          newHeight, target);
}

void* BridgeObject::Allocate(int32_t size)
{
    return m_listener ? m_listener->Allocate(size) : nullptr;
}

void BridgeObject::Free(void* block, int32_t size)
{
    if (m_listener)
        m_listener->Free(block, size);
}

int32_t BridgeObject::ReadInstallValue(const char* modulePath)
{
    AppDataFolders folders(modulePath);
    return folders.ReadInstallValue();
}
