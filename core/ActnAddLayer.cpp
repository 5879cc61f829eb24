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
    if (!m_done)
    {
        if (!m_layer || !m_picture->InsertLayer(m_layer, m_insertIndex))
            return false;
        // Where the layer went: an index beyond the stack puts it on top.
        m_placedIndex = m_picture->IndexOfLayer(m_layer);
        if (m_makeCurrent)
            m_picture->SetCurrentLayer(m_placedIndex);
        // The picture owns it now, and a later step may delete it: a delete or cut undone puts a
        // new object back in its place.
        m_layer = nullptr;
    }
    else
    {
        // The undo history is back where this action left it, so the object at that index is the
        // one to take out, whichever object it is now.
        BV::Layer* layer = m_picture->GetObject(m_placedIndex);
        if (!layer || !m_picture->RemoveLayer(layer, false))
            return false;
        m_layer = layer;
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
