/*
 * Has the warp form render its strokes and reports the layer's full size, measured from its own
 * origin, as changed.
 */
#include "PicOpWarp.h"

#include "Layer.h"
#include "Picture.h"
#include "WarpForm.h"

ClipRect PicOpWarp::GetChangedRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    return layer ? ClipRect(GRect::FromSize(layer->GetSize())) : ClipRect();
}

bool PicOpWarp::Execute()
{
    // The order matters: the form is called only after both it and the layer are known to exist.
    return m_form && m_picture->GetLayer(m_layerIndex) && m_form->ApplyWarp();
}
