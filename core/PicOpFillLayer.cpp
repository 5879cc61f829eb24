#include "PicOpFillLayer.h"

#include "Core.h"
#include "Effect.h"
#include "EffectFactory.h"
#include "Layer.h"
#include "Picture.h"
#include "PictureHost.h"

ClipRect PicOpFillLayer::GetChangedRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer)
        return ClipRect();
    return m_rect.Normalized().Intersect(GRect::FromSize(layer->GetSize()));
}

bool PicOpFillLayer::Execute()
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    EffectFactory* effects = Core::GetEffectSrv();
    if (!layer || !effects)
        return false;
    // A fill that cannot be done must say so: the action is then dropped instead of leaving an
    // undo entry that changed nothing.
    Effect* paint = effects->CreateEffect(kEffectIdPaint, true, -1);
    if (!paint)
        return false;
    // A paint mask that an earlier paint session left on the layer stays.
    const bool keepPaintMask = layer->GetPaintMask() != nullptr;
    if (!layer->AttachEffect(paint, 0))
        return false;
    // The paint effect paints with the program's paint colour: the fill's colour while it runs.
    const std::function<GColor()> saved = g_pictureHost.paintColor;
    g_pictureHost.paintColor = [color = m_color] { return color; };
    layer->ApplyEffectToRect(GetChangedRect());
    layer->DetachEffect(true, keepPaintMask, true);
    g_pictureHost.paintColor = saved;
    return true;
}
