/*
 * Takes the brush before syncing the panel's combo; loads the action name on request.
 */
#include "SharpenToolMode.h"

#include "RStr.h"

SharpenToolMode::SharpenToolMode()
{
    TakeLibraryBrush(0);
    if (Panel* panel = GetPanel())
        panel->SyncBrushCombo();
}

GString SharpenToolMode::GetActionName() const
{
    return LoadRStrGString(kActionName);
}
