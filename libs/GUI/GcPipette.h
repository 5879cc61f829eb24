// A swatch that shows one colour.
#pragma once
#include "ColorVCL.h"
#include "GcComponent.h"

class GcPipette : public GcComponent
{
  public:
    explicit GcPipette(GcComponent* owner);
    ~GcPipette() override;

    void Paint(GCanvas* canvas) override;

    // Shows the colour at once.
    void SetColor(const ColorVCL& color);
    const ColorVCL& GetColor() const { return m_color; }

  private:
    ColorVCL m_color;
};
