// The kit image a kit-backed loader keeps in the GImage from ReadHeader to Decode.
#pragma once
#include "CxImage.h"
#include "GImage.h"

#include <memory>

class GCxImageState : public GImageLoaderState
{
  public:
    explicit GCxImageState(std::unique_ptr<CxImage> image) : m_image(std::move(image)) {}
    CxImage* GetImage() const { return m_image.get(); }

  private:
    std::unique_ptr<CxImage> m_image;
};
