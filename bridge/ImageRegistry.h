// The images one allocator made that are still alive. The allocator holds no reference to them:
// each image leaves the registry when it is destroyed, whichever thread drops its last reference,
// so the bridge can still tell its own images from anything else an engine hands back without
// keeping their blocks beyond their last release.
#pragma once
#include <mutex>
#include <vector>

class BridgeImage;
class ICodecImage;

class ImageRegistry
{
  public:
    // False without memory: the image is then not registered.
    bool Add(BridgeImage* image);
    void Remove(const BridgeImage* image);
    // The live image at this address, or null for any other pointer. The pointer is only
    // compared, never followed.
    BridgeImage* Find(const ICodecImage* image) const;

  private:
    mutable std::mutex m_lock;
    std::vector<BridgeImage*> m_images;
};
