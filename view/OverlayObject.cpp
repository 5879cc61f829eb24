#include "OverlayObject.h"

void OverlayObject::DrawInBlock(const BlockContext& context)
{
    Draw(context);
    m_lastDrawn = GetWindowRect();
}
