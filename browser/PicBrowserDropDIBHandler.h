// Takes a device-independent bitmap (format key -3) dropped on a picture's thumbnail.
#pragma once
#include "GDropTargetTypeHandler.h"

namespace BV
{
class Picture;
}

class PicBrowserDropDIBHandler : public GDropTargetTypeHandler
{
  public:
    static constexpr GClipboardFormat kFormat = kClipboardDib;

    void SetPicture(BV::Picture* picture) { m_picture = picture; }
    GClipboardFormat GetFormat() override { return kFormat; }
    bool Drop(void* data, size_t length, const POINTL* point) override;

  private:
    BV::Picture* m_picture = nullptr;
};
