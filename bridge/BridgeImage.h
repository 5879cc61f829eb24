// A picture the bridge and the codec engine exchange: a 24-bit bottom-up bitmap whose pixel block
// comes from the program's heap through the owner. The block is zeroed when allocated, so row
// padding never carries stale bytes, and its size is remembered: the header can be rewritten by
// the engine, the size cannot.
#pragma once
#include "ICodecEngine.h"
#include "RefCountedBase.h"

#include <cstdint>
#include <memory>

class BridgeObject;
class ImageRegistry;

class BridgeImage final : public ICodecImage, public RefCountedBase
{
  public:
    explicit BridgeImage(BridgeObject* owner);
    // An image that leaves the registry when it is destroyed; the caller puts it in.
    BridgeImage(BridgeObject* owner, std::shared_ptr<ImageRegistry> registry);
    ~BridgeImage() override;

    // Either of the image's two interface identifiers gives this object with one more reference.
    HRESULT QueryInterface(const CodecId& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    BITMAPINFOHEADER* GetHeader() override;
    void* GetBits() override;
    HRESULT GetSize(int32_t* width, int32_t* height) override;
    double GetAspectRatio() override;
    int32_t GetStride() override;
    HRESULT GetRect(int32_t rect[4]) override;
    HRESULT GetFormat(ImageFormatRecord* format) override;
    int32_t GetSpareWord() override;
    HRESULT Reserved11() override;
    HRESULT Reserved12() override;
    HRESULT Reserved13() override;
    HRESULT Reserved14() override;
    HRESULT Reserved15() override;
    // Refuses sides beyond 1 << 16 and blocks beyond 1 GiB.
    HRESULT Allocate(const ImageFormatRecord* format, int32_t a, int32_t b, int32_t c) override;

    // Bytes of the pixel block the owner gave; 0 without one.
    uint64_t BlockSize() const;

  private:
    void FreeBlock();

    BridgeObject* m_owner;
    std::shared_ptr<ImageRegistry> m_registry;
    BITMAPINFOHEADER m_header{};
    void* m_bits = nullptr;
    uint64_t m_blockSize = 0;
    int32_t m_spare = 0;
};
