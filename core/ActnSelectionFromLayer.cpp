/*
 * Turns an object's alpha into the selection with one operation, told which object by the
 * inherited m_layerIndex.
 */
#include "ActnSelectionFromLayer.h"

#include "PicOpSelectionFromLayer.h"
#include "RStr.h"

#include <new>

ActnSelectionFromLayer::~ActnSelectionFromLayer() = default;

GString ActnSelectionFromLayer::GetName() const
{
    return LoadRStrGString(49724);
}

bool ActnSelectionFromLayer::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpSelectionFromLayer(m_picture, m_layerIndex));
}
