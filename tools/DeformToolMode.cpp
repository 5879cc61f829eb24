/*
 * Keeps the deformation frame in the tool's overlay list for the tool's lifetime and translates
 * the frame's grip codes into mouse cursors.
 */
#include "DeformToolMode.h"

#include "SkinForm.h"

#include <algorithm>

DeformToolMode::DeformToolMode()
{
    GetOverlays().push_back(&m_overlay);
}

DeformToolMode::~DeformToolMode()
{
    // The list holds a bare pointer to a member, so it has to be taken out before that member is
    // destroyed.
    OverlayObjectVector& overlays = GetOverlays();
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_overlay), overlays.end());
}

int DeformToolMode::GetGripCursor(unsigned char code)
{
    switch (code)
    {
    case DeformationOvOb::GripSizeWE:
        return -12;
    case DeformationOvOb::GripSizeNS:
        return -10;
    case DeformationOvOb::GripSizeNWSE:
        return -11;
    case DeformationOvOb::GripSizeNESW:
        return -9;
    case DeformationOvOb::GripFree:
        return 20;
    case DeformationOvOb::GripRefPoint:
        return 21;
    case DeformationOvOb::GripInside:
        return -8;
    case DeformationOvOb::GripInvalid:
        return -7;
    // Code 6, for example, gives 12 + 2 = 14; GripOutside matches no case and gets -3.
    default:
        // The rotate cursors, north clockwise to north-west.
        if (code >= DeformationOvOb::GripRotateN && code < DeformationOvOb::GripRotateN + 8)
            return 12 + (code - DeformationOvOb::GripRotateN);
        return -3;
    }
}

void DeformToolMode::ShowGripCursor(unsigned char code)
{
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(GetGripCursor(code)));
}
