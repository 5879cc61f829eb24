/*
 * Switches an object between two stored deformations, handing the picture the old or new one to
 * render.
 */
#include "PicOpObjectDeformation.h"

#include "Picture.h"

PicOpObjectDeformation::PicOpObjectDeformation(BV::Picture* picture, int index, unsigned char flag,
                                               const LayerDeformation& oldDeformation,
                                               const LayerDeformation& newDeformation)
    : CalcReverseLayerPicOp(picture, index), m_flag(flag), m_old(oldDeformation), m_new(newDeformation)
{
}

ClipRect PicOpObjectDeformation::GetChangedRect() const
{
    // Covers the larger extent in each direction: 100 x 50 and 80 x 70 give 100 x 70.
    ClipRect rect(GRect::FromSize(m_old.GetBounds().GetSize()));
    rect.Unite(GRect::FromSize(m_new.GetBounds().GetSize()));
    return rect;
}

bool PicOpObjectDeformation::Execute(bool reverse)
{
    // GetObject gives null for index 0, so the background is refused.
    if (!m_picture->GetObject(m_layerIndex))
        return false;
    return m_picture->SetObjectDeformation(m_layerIndex, reverse ? m_old : m_new, m_flag != 0);
}
