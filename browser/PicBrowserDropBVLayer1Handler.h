// Takes a layer in the program's own format (format key 1) dropped on a picture's thumbnail.
#pragma once
#include "GDropTargetTypeHandler.h"

namespace BV
{
class Picture;
}

class PicBrowserDropBVLayer1Handler : public GDropTargetTypeHandler
{
  public:
    static constexpr GClipboardFormat kFormat = 1;

    void SetPicture(BV::Picture* picture) { m_picture = picture; }
    GClipboardFormat GetFormat() override { return kFormat; }
    bool Drop(void* data, size_t length, const POINTL* point) override;

  private:
    BV::Picture* m_picture = nullptr;
};
