/*
 * Takes the starting brush before the panel's combo syncs to it, and loads the undo step's name.
 */
#include "RedEyesToolMode.h"

#include "RStr.h"

RedEyesToolMode::RedEyesToolMode()
{
    TakeLibraryBrush(0);
    if (Panel* panel = GetPanel())
        panel->SyncBrushCombo();
}

GString RedEyesToolMode::GetActionName() const
{
    return LoadRStrGString(kActionName);
}
