#include "PicOp.h"

#include "Picture.h"

PicOp::~PicOp() = default;

void PicOp::MarkChanged()
{
    // The selection and the overlays are drawn over the picture: their repaint comes elsewhere.
    const OperationTarget target = GetTarget();
    if (target == otPicture || target == otLayer)
        m_picture->AddChangedRect(GetTargetRect());
}
