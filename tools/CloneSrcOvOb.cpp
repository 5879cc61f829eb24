/*
 * Inverts two lines through the bounds' tenth row and column, first moving the bounds into target
 * coordinates.
 */
#include "CloneSrcOvOb.h"

#include "PixMapARGB32.h"

void CloneSrcOvOb::Draw(const OverlayDrawContext& context)
{
    if (!context.target)
        return;
    const GRect b = GetBounds() - context.origin;
    context.target->DrawLine(GPoint(b.left, b.top + 9), GPoint(b.right, b.top + 9));
    context.target->DrawLine(GPoint(b.left + 9, b.top), GPoint(b.left + 9, b.bottom));
}
