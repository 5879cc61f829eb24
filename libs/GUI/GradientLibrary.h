// The gradient picker's way to the program's gradients and their dialog, which live above the
// toolkit: the start-up hands the picker an object that passes these calls on.
#pragma once
#include "GRect.h"
#include "windows.h"

class GradientLibrary
{
  public:
    virtual ~GradientLibrary() = default;
    // The preview of the program's current gradient (its index in the library) in the rectangle,
    // mapped through the display's three channel tables.
    virtual void PaintCurrentPreview(HDC dc, const GRect& rect) = 0;
    // Runs the gradient dialog modally; on OK (result 1) its chosen gradient becomes the current
    // one. The dialog is gone on return. Gives the modal result.
    virtual int ChooseCurrentGradient() = 0;
};
