// The image allocator the bridge hands to the codec engine. The one reference to a new image is
// the caller's: its block goes back to the program with the last release. The allocator only
// remembers which of its images are alive, so the bridge can tell its own images from anything
// else an engine might hand back, and trust their recorded block sizes.
#pragma once
#include "ICodecEngine.h"
#include "RefCountedBase.h"

#include <memory>

class BridgeImage;
class BridgeObject;
class ImageRegistry;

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

    // The image when this allocator made it and it is still alive; null for any other pointer.
    // The pointer is only compared, never followed.
    BridgeImage* Made(const ICodecImage* image) const;

  private:
    BridgeObject* m_owner;
    // Shared with the images, which may outlive the allocator.
    std::shared_ptr<ImageRegistry> m_made;
};
