/*
 * Names the action after its plug-in and leaves the filtering to one PicOpApplyPSPlugin.
 */
#include "ActnApplyPSPlugin.h"

#include "Core.h"
#include "EffectFactory.h"
#include "PicOpApplyPSPlugin.h"
#include "RStr.h"

#include <new>

ActnApplyPSPlugin::~ActnApplyPSPlugin() = default;

GString ActnApplyPSPlugin::GetName() const
{
    EffectFactory* effects = Core::GetEffectSrv();
    // Without the effect service the name starts empty, and just the bracketed string remains.
    GString name = effects ? effects->GetPluginName(m_pluginIndex) : GString();
    name += " (";
    name += LoadRStrGString(49904);
    name += ")";
    return name;
}

bool ActnApplyPSPlugin::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpApplyPSPlugin(m_picture, m_layerIndex, m_rect, m_pluginIndex));
}
