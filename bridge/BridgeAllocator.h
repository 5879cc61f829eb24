// The image allocator the bridge hands to the codec engine. It keeps a reference to every image
// it made until it is destroyed, so the bridge can tell its own images from anything else an
// engine might hand back, and trust their recorded block sizes.
#pragma once
#include "ICodecEngine.h"
#include "RefCountedBase.h"

#include <vector>

class BridgeImage;
class BridgeObject;

class BridgeAllocator final : public ICodecAllocator, public RefCountedBase
{
  public:
    explicit BridgeAllocator(BridgeObject* owner);
    ~BridgeAllocator() override;

    HRESULT QueryInterface(const CodecId& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateImage(ICodecImage** image, const ImageFormatRecord* format, int32_t a, int32_t b,
                        int32_t c) override;

    // The image when this allocator made it; null for any other pointer. The pointer is only
    // compared, never followed.
    BridgeImage* Made(const ICodecImage* image) const;

  private:
    BridgeObject* m_owner;
    std::vector<BridgeImage*> m_made;
};
