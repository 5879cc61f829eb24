/*
 * Makes a rectangular selection with one operation, given the mode, rectangle and edge width kept
 * since construction.
 */
#include "ActnSelectionRectangle.h"

#include "PicOpSelectionRectangle.h"
#include "RStr.h"

#include <new>

ActnSelectionRectangle::~ActnSelectionRectangle() = default;

GString ActnSelectionRectangle::GetName() const
{
    return LoadRStrGString(49940);
}

bool ActnSelectionRectangle::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpSelectionRectangle(m_picture, m_mode, m_rect, m_width));
}
