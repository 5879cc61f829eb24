/*
 * Makes bridge images for the engine and records each one it hands out in a registry shared with
 * the images, which Made then searches. Reference counting is passed on to RefCountedBase.
 */
#include "BridgeAllocator.h"

#include "BridgeImage.h"
#include "ImageRegistry.h"

#include <new>

BridgeAllocator::BridgeAllocator(BridgeObject* owner) : m_owner(owner)
{
    // Without memory for the registry the allocator makes no images.
    try
    {
        m_made = std::make_shared<ImageRegistry>();
    }
    catch (const std::bad_alloc&)
    {
        m_made.reset();
    }
}

BridgeAllocator::~BridgeAllocator() = default;

HRESULT BridgeAllocator::QueryInterface(const CodecId& iid, void** object)
{
    return RefCountedBase::QueryInterface(iid, object);
}

ULONG BridgeAllocator::AddRef()
{
    return RefCountedBase::AddRef();
}

ULONG BridgeAllocator::Release()
{
    return RefCountedBase::Release();
}

HRESULT BridgeAllocator::CreateImage(ICodecImage** image, const ImageFormatRecord* format, int32_t a,
                                     int32_t b, int32_t c)
{
    if (!image || !m_made)
        return E_FAIL;
    auto* made = new (std::nothrow) BridgeImage(m_owner, m_made);
    if (!made)
        return E_FAIL;
    HRESULT status = made->Allocate(format, a, b, c);
    if (status == S_OK && !m_made->Add(made))
        status = E_FAIL;
    if (status != S_OK)
    {
        // No reference has been taken yet, so a plain delete ends the image and gives back its
        // block.
        delete made;
        return status;
    }
    // Taken only after everything succeeded; this is the reference the caller must release.
    made->AddRef();
    *image = made;
    return S_OK;
}

BridgeImage* BridgeAllocator::Made(const ICodecImage* image) const
{
    return m_made ? m_made->Find(image) : nullptr;
}
