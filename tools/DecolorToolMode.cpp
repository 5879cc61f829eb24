/*
 * Sets up a retouch brush that lowers saturation; its panel, if one exists, is synced after the
 * brush loads.
 */
#include "DecolorToolMode.h"

#include "RStr.h"

DecolorToolMode::DecolorToolMode()
{
    TakeLibraryBrush(0);
    if (Panel* panel = GetPanel())
        panel->SyncBrushCombo();
}

GParamSet DecolorToolMode::GetBrushEffectParams() const
{
    GParamSet params;
    params.SetInt(GString(kParamKey), kParamValue);
    return params;
}

GString DecolorToolMode::GetActionName() const
{
    return LoadRStrGString(kActionName);
}
