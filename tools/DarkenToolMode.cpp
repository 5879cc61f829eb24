/*
 * Sets up a retouch brush that lowers brightness; the brush is loaded before the panel, if any, is
 * synced.
 */
#include "DarkenToolMode.h"

#include "RStr.h"

DarkenToolMode::DarkenToolMode()
{
    TakeLibraryBrush(0);
    if (Panel* panel = GetPanel())
        panel->SyncBrushCombo();
}

GParamSet DarkenToolMode::GetBrushEffectParams() const
{
    GParamSet params;
    params.SetInt(GString(kParamKey), kParamValue);
    return params;
}

GString DarkenToolMode::GetActionName() const
{
    return LoadRStrGString(kActionName);
}
