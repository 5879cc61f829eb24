/*
 * Paints a stroke into the selection through one operation, which is handed the address of the
 * action's own stroke copy.
 */
#include "ActnSelectionPaint.h"

#include "PicOpPaintSelection.h"
#include "RStr.h"

#include <new>

ActnSelectionPaint::~ActnSelectionPaint() = default;

GString ActnSelectionPaint::GetName() const
{
    return LoadRStrGString(49733);
}

bool ActnSelectionPaint::CreateSubActions()
{
    LayerBrush* brush = m_brush;
    // Cleared before the call, so the pointer is dropped even when adding fails.
    m_brush = nullptr;
    return AddPicOp(new (std::nothrow) PicOpPaintSelection(m_picture, &m_stroke, brush));
}
