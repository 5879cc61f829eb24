/*
 * Takes library brush 0 before an existing panel syncs its combo.
 */
#include "PaintBrushToolMode.h"

PaintBrushToolMode::PaintBrushToolMode()
{
    TakeLibraryBrush(kLibraryBrush);
    if (Panel* panel = GetPanel())
        panel->SyncBrushCombo();
}
