// Shows the program's current gradient in a black frame; a press lets the user choose another.
#pragma once
#include "GcComponent.h"

class GradientLibrary;

class GcGradientPicker : public GcComponent
{
  public:
    explicit GcGradientPicker(GcComponent* owner);
    ~GcGradientPicker() override;

    void Paint(GCanvas* canvas) override;
    void MouseDown(TShiftState shift, const GPoint& point) override;

    // The start-up's way to the gradients; none: only the frame is drawn and a press does nothing.
    static void SetGradientLibrary(GradientLibrary* library);
    static GradientLibrary* GetGradientLibrary();
};
