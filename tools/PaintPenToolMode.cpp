/*
 * Takes library brush 23 before an existing panel syncs its combo.
 */
#include "PaintPenToolMode.h"

PaintPenToolMode::PaintPenToolMode()
{
    TakeLibraryBrush(kLibraryBrush);
    if (Panel* panel = GetPanel())
        panel->SyncBrushCombo();
}
