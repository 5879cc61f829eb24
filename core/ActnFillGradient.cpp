/*
 * Passes the stored fill settings to one picture operation and turns the session byte into a bool,
 * so that any non-zero value counts as set.
 */
#include "ActnFillGradient.h"

#include "PicOpFillGradient.h"
#include "RStr.h"

#include <new>

ActnFillGradient::~ActnFillGradient() = default;

GString ActnFillGradient::GetName() const
{
    return LoadRStrGString(49752);
}

bool ActnFillGradient::CreateSubActions()
{
    return AddPicOp(new (std::nothrow)
                        PicOpFillGradient(m_picture, m_layerIndex, m_effectId, m_inSession != 0, m_start,
                                          m_end, m_gradient, m_fxMixOp, m_fxTransparency));
}
