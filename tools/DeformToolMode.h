// The base of the object and crop tools: the deformation frame with its grips, shown over the
// object or the crop area, and the cursor each grip code shows.
#pragma once
#include "DeformationOvOb.h"
#include "ToolMode.h"

class DeformToolMode : public ToolMode
{
  public:
    DeformToolMode();
    ~DeformToolMode() override;

    // The cursor id for SkinForm::SetMouseCursor of a grip code: program cursors above 0, system
    // cursors from 0 down.
    static int GetGripCursor(unsigned char code);
    // Sets that cursor.
    static void ShowGripCursor(unsigned char code);

    DeformationOvOb& GetOverlay() { return m_overlay; }
    const DeformationOvOb& GetOverlay() const { return m_overlay; }

  protected:
    DeformationOvOb m_overlay;
};
