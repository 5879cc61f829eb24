/*
 * Guards a list of plain image pointers with one lock, so that adding, removing and searching from
 * several threads do not overlap.
 */
#include "ImageRegistry.h"

#include "BridgeImage.h"

#include <algorithm>
#include <new>

bool ImageRegistry::Add(BridgeImage* image)
{
    std::lock_guard<std::mutex> hold(m_lock);
    try
    {
        m_images.push_back(image);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

void ImageRegistry::Remove(const BridgeImage* image)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = std::find(m_images.begin(), m_images.end(), image);
    if (it != m_images.end())
        m_images.erase(it);
}

BridgeImage* ImageRegistry::Find(const ICodecImage* image) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The cast yields the address of the image's ICodecImage part, which may differ from that of
    // the whole object.
    for (BridgeImage* made : m_images)
        if (static_cast<const ICodecImage*>(made) == image)
            return made;
    return nullptr;
}
