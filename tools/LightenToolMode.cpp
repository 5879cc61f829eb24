/*
 * Sets up a paint brush with fixed effect parameters; the brush is taken before the panel's combo
 * is synced to it.
 */
#include "LightenToolMode.h"

#include "RStr.h"

LightenToolMode::LightenToolMode()
{
    TakeLibraryBrush(0);
    if (Panel* panel = GetPanel())
        panel->SyncBrushCombo();
}

GParamSet LightenToolMode::GetBrushEffectParams() const
{
    GParamSet params;
    params.SetInt(GString(kParamKey), kParamValue);
    return params;
}

GString LightenToolMode::GetActionName() const
{
    return LoadRStrGString(kActionName);
}
