#include "ActnAddLayer.h"

#include "Layer.h"
#include "Picture.h"
#include "RStr.h"

ActnAddLayer::ActnAddLayer(BV::Picture* picture, BV::Layer* layer, int insertIndex, int previousIndex,
                           unsigned char makeCurrent)
    : PictureAction(picture), m_layer(layer), m_insertIndex(insertIndex), m_previousIndex(previousIndex),
      m_makeCurrent(makeCurrent)
{
}

ActnAddLayer::~ActnAddLayer()
{
    if (!m_done)
        delete m_layer;
}

GString ActnAddLayer::GetName() const
{
    return LoadRStrGString(49830);
}

bool ActnAddLayer::Prepare()
{
    if (!m_layer)
        return false;
    m_rect = m_layer->GetRect();
    return true;
}

bool ActnAddLayer::Toggle()
{
    if (!m_layer)
        return false;
    if (!m_done)
    {
        if (!m_picture->InsertLayer(m_layer, m_insertIndex))
            return false;
        // Where the layer went: an index beyond the stack puts it on top.
        if (m_makeCurrent)
            m_picture->SetCurrentLayer(m_picture->IndexOfLayer(m_layer));
    }
    else
    {
        // This very layer, not whatever now stands at the insert index: the action owns it
        // from here on.
        if (!m_picture->RemoveLayer(m_layer, false))
            return false;
        if (m_makeCurrent)
            m_picture->SetCurrentLayer(m_previousIndex);
    }
    m_done = !m_done;
    return true;
}

OperationTargetRects ActnAddLayer::GetTargetRects() const
{
    OperationTargetRects rects;
    rects[otPicture] = m_rect;
    rects[otOverlay] = m_picture->GetRect();
    return rects;
}
