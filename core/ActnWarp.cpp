/*
 * Wraps one warp operation on the layer, passing the form pointer on without copying the form.
 */
#include "ActnWarp.h"

#include "PicOpWarp.h"
#include "RStr.h"

#include <new>

ActnWarp::~ActnWarp() = default;

GString ActnWarp::GetName() const
{
    return LoadRStrGString(49508);
}

bool ActnWarp::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpWarp(m_picture, m_layerIndex, m_form));
}
