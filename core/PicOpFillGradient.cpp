#include "PicOpFillGradient.h"

#include "Core.h"
#include "EffectFactory.h"
#include "GradientFill.h"
#include "Layer.h"
#include "Picture.h"
#include "Selection.h"

ClipRect PicOpFillGradient::GetChangedRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer)
        return ClipRect();
    if (m_layerIndex != 0)
        return ClipRect(GRect::FromSize(layer->GetSize()));
    const Selection* selection = m_picture->GetSelection();
    if (selection && !selection->IsEmpty())
        return ClipRect(selection->GetBoundingRect());
    return ClipRect(m_picture->GetRect());
}

bool PicOpFillGradient::Execute()
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer || !m_gradient)
        return false;
    const GPoint start = m_start - layer->GetPosition();
    const GPoint end = m_end - layer->GetPosition();
    const bool colours = m_effectId == kEffectIdPaint;
    // The session shows the result and later keeps it.
    if (m_inSession)
        return layer->FillGradient(start, end, *m_gradient, colours);

    // A paint mask kept from an earlier session is reused by the attach below.
    const bool hadPaintMask = layer->GetPaintMask() != nullptr;
    EffectFactory* effects = Core::GetEffectSrv();
    Effect* effect = effects ? effects->CreateEffect(m_effectId, true, -1) : nullptr;
    if (!effect || !layer->AttachEffect(effect, 1))
        return false;
    if (!layer->FillGradient(start, end, *m_gradient, colours))
    {
        // The effect is only the tool of this fill: it goes again, nothing of it kept, and the
        // layer is left as it was.
        layer->DetachEffect(false, hadPaintMask, true);
        return false;
    }
    layer->SetFxMixOp(m_fxMixOp);
    layer->SetFxMixTransparency(m_fxTransparency);
    layer->ApplyEffectToRect(GetChangedRect());
    layer->DetachEffect(true, false, true);
    return true;
}
