// A one-line bold caption, rendered once into a bitmap on a fixed background colour; the label
// takes the size of its text.
#pragma once
#include "GcComponent.h"

#include <memory>

class TBitmap;

class GcLabel : public GcComponent
{
  public:
    GcLabel(GcComponent* owner, const GColor& labelColor);
    ~GcLabel() override;

    void SetCaption(const GString& caption) override;
    void Paint(GCanvas* canvas) override;

    const TBitmap* GetImage() const { return m_image.get(); }

  private:
    std::unique_ptr<TBitmap> m_image;
    GColor m_labelColor;
};
