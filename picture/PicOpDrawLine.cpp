/*
 * Paints one brush segment through the layer, then reapplies the layer's effect over the touched
 * rectangle. Where paint was added to the effect mask or the selection, that mask's bounding
 * rectangle grows first. GetChangedRect supplies the area in layer coordinates, and the inherited
 * GetTargetRect moves it into the picture.
 */
#include "PicOpDrawLine.h"

#include "Layer.h"
#include "LayerBrush.h"
#include "Picture.h"
#include "Selection.h"

namespace
{

// Widens a selection's bounds by a rectangle, kept inside the selection's bytes.
void WidenBounds(Selection& selection, const GRect& rect)
{
    ClipRect bounds(selection.GetBoundingRect());
    // Cut first, because a dab near the border reaches past the mask.
    bounds.Unite(rect.Intersect(GRect::FromSize(selection.GetSize())));
    selection.SetBoundingRect(bounds);
}

} // namespace

PicOpDrawLine::PicOpDrawLine(BV::Picture* picture, int index, const GPoint& from, const GPoint& to,
                             LayerBrush* brush, unsigned char kind)
    : NoBackupLayerPicOp(picture, index), m_from(from), m_to(to), m_brush(brush), m_kind(kind)
{
}

ClipRect PicOpDrawLine::GetChangedRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer || !m_brush)
        return ClipRect();
    // Subtracting the layer's position makes the rectangle layer-relative: with the layer at x 30,
    // picture x 50 becomes 20.
    return ClipRect::MovedBy(m_brush->GetSegmentRect(m_from, m_to, layer->GetEffect()),
                             GPoint(0, 0) - layer->GetPosition());
}

bool PicOpDrawLine::Execute()
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer || !layer->PaintStroke(m_from, m_to, m_brush, m_kind))
        return false;
    const ClipRect changed = GetChangedRect();
    if (m_kind == LayerBrush::DabPaint || m_kind == LayerBrush::DabErase)
    {
        layer->ApplyEffectToRect(changed);
        // Erasing needs no widening: the old bounds still enclose what is left.
        if (m_kind == LayerBrush::DabPaint)
            if (Selection* mask = layer->GetEffectMask())
                WidenBounds(*mask, changed);
        return true;
    }
    if (m_kind == LayerBrush::DabAddSelection)
        WidenBounds(*m_picture->GetSelection(), GetTargetRect().Intersect(m_picture->GetRect()));
    // The layer's own coordinates: the selection is painted on the background, where they are the
    // picture's.
    layer->ApplyEffectToRect(changed);
    return true;
}
