/*
 * Holds one pixel block with the header that describes it, and answers the engine's questions
 * about size and format from that header. Allocate gets the block from the owner and FreeBlock
 * returns it there, so the owner must outlive the image. m_bits and m_blockSize are set and
 * cleared together, while the header can change on its own through GetHeader.
 */
#include "BridgeImage.h"

#include "BridgeObject.h"
#include "Dib24Layout.h"
#include "ImageRegistry.h"
#include "InitBitmapHeader.h"

#include <cstring>
#include <utility>

BridgeImage::BridgeImage(BridgeObject* owner) : m_owner(owner) {}

BridgeImage::BridgeImage(BridgeObject* owner, std::shared_ptr<ImageRegistry> registry)
    : m_owner(owner), m_registry(std::move(registry))
{
}

BridgeImage::~BridgeImage()
{
    // The image leaves the registry as it dies, so a later object at the same address is not taken
    // for it.
    if (m_registry)
        m_registry->Remove(this);
    FreeBlock();
}

void BridgeImage::FreeBlock()
{
    if (m_bits)
        m_owner->Free(m_bits, m_spare);
    // Cleared so that the destructor or another Allocate does not free the same block twice.
    m_bits = nullptr;
    m_blockSize = 0;
}

HRESULT BridgeImage::QueryInterface(const CodecId& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == codecids::ImageInterfaceId || iid == codecids::UnknownInterfaceId)
    {
        *object = static_cast<ICodecImage*>(this);
        // The pointer handed out carries a reference the caller must release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG BridgeImage::AddRef()
{
    return RefCountedBase::AddRef();
}

ULONG BridgeImage::Release()
{
    return RefCountedBase::Release();
}

BITMAPINFOHEADER* BridgeImage::GetHeader()
{
    return &m_header;
}

void* BridgeImage::GetBits()
{
    return m_bits;
}

HRESULT BridgeImage::GetSize(int32_t* width, int32_t* height)
{
    if (!width || !height)
        return E_POINTER;
    *width = m_header.biWidth;
    *height = m_header.biHeight;
    return S_OK;
}

double BridgeImage::GetAspectRatio()
{
    // A zero height, as before the first Allocate, gives 0.0 instead of a division by zero.
    return m_header.biHeight == 0 ? 0.0 : double(m_header.biWidth) / double(m_header.biHeight);
}

int32_t BridgeImage::GetStride()
{
    return int32_t(dib24::Stride(m_header.biWidth));
}

HRESULT BridgeImage::GetRect(int32_t rect[4])
{
    if (!rect)
        return E_POINTER;
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = m_header.biWidth;
    rect[3] = m_header.biHeight;
    return S_OK;
}

HRESULT BridgeImage::GetFormat(ImageFormatRecord* format)
{
    if (!format)
        return E_FAIL;
    format->reserved = 0;
    format->pixelFormat = codecids::RgbPixelFormatId;
    format->width = format->width2 = m_header.biWidth;
    format->height = format->height2 = m_header.biHeight;
    format->bytesPerRow = GetStride();
    format->rectLeft = 0;
    format->rectTop = 0;
    format->rectRight = m_header.biWidth;
    format->rectBottom = m_header.biHeight;
    return S_OK;
}

int32_t BridgeImage::GetSpareWord()
{
    return m_spare + 4;
}

HRESULT BridgeImage::Reserved11()
{
    return E_FAIL;
}

HRESULT BridgeImage::Reserved12()
{
    return E_FAIL;
}

HRESULT BridgeImage::Reserved13()
{
    return E_FAIL;
}

HRESULT BridgeImage::Reserved14()
{
    return E_FAIL;
}

HRESULT BridgeImage::Reserved15()
{
    return E_FAIL;
}

HRESULT BridgeImage::Allocate(const ImageFormatRecord* format, int32_t, int32_t, int32_t)
{
    if (!format)
        return E_FAIL;
    // The old block goes first, so after a failure below the image has no pixels, while its header
    // still tells the old size.
    FreeBlock();
    uint64_t bytes = 0;
    if (!dib24::BlockSize(format->width, format->height, &bytes))
        return E_FAIL;
    // Blocks stay within 1 GiB, so the byte count fits int32_t.
    void* block = m_owner->Allocate(int32_t(bytes));
    if (!block)
        return E_FAIL;
    std::memset(block, 0, size_t(bytes));
    m_bits = block;
    m_blockSize = bytes;
    InitBitmapHeader(&m_header, format->width, format->height, 24);
    return S_OK;
}

uint64_t BridgeImage::BlockSize() const
{
    return m_blockSize;
}
