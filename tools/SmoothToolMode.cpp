/*
 * Sets up the soft-focus brush, then syncs the panel's combo if present.
 */
#include "SmoothToolMode.h"

#include "RStr.h"

SmoothToolMode::SmoothToolMode()
{
    TakeLibraryBrush(0);
    if (Panel* panel = GetPanel())
        panel->SyncBrushCombo();
}

GString SmoothToolMode::GetActionName() const
{
    return LoadRStrGString(kActionName);
}
