#include "BridgeAllocator.h"

#include "BridgeImage.h"

#include <new>

BridgeAllocator::BridgeAllocator(BridgeObject* owner) : m_owner(owner) {}

BridgeAllocator::~BridgeAllocator()
{
    for (BridgeImage* image : m_made)
        image->Release();
}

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
    if (!image)
        return E_FAIL;
    try
    {
        m_made.reserve(m_made.size() + 1);
    }
    catch (const std::bad_alloc&)
    {
        return E_FAIL;
    }
    auto* made = new (std::nothrow) BridgeImage(m_owner);
    if (!made)
        return E_FAIL;
    HRESULT status = made->Allocate(format, a, b, c);
    if (status != S_OK)
    {
        delete made;
        return status;
    }
    made->AddRef();
    m_made.push_back(made);
    made->AddRef();
    *image = made;
    return S_OK;
}

BridgeImage* BridgeAllocator::Made(const ICodecImage* image) const
{
    for (BridgeImage* made : m_made)
        if (static_cast<const ICodecImage*>(made) == image)
            return made;
    return nullptr;
}
