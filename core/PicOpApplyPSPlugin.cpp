/*
 * Looks up the layer and the effect service at each run; without either, the plug-in is not
 * started.
 */
#include "PicOpApplyPSPlugin.h"

#include "Core.h"
#include "EffectFactory.h"
#include "Picture.h"

bool PicOpApplyPSPlugin::Execute()
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    EffectFactory* effects = Core::GetEffectSrv();
    return layer && effects && effects->RunFilterPlugin(layer, m_rect, m_pluginIndex);
}
