/*
 * Makes an elliptical selection with one operation, which receives the mode, the enclosing
 * rectangle and the soft-edge width.
 */
#include "ActnSelectionEllipse.h"

#include "PicOpSelectionEllipse.h"
#include "RStr.h"

#include <new>

ActnSelectionEllipse::~ActnSelectionEllipse() = default;

GString ActnSelectionEllipse::GetName() const
{
    return LoadRStrGString(49971);
}

bool ActnSelectionEllipse::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpSelectionEllipse(m_picture, m_mode, m_rect, m_width));
}
