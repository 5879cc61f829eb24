/*
 * Holds size limits, keeps a non-zero maximum from falling below its minimum, and fits a given
 * size between them.
 */
#include "TSizeConstraints.h"

#include <algorithm>

void TSizeConstraints::SetMinWidth(int value)
{
    value = std::max(value, 0);
    if (value == m_minWidth)
        return;
    m_minWidth = value;
    // The maximum gives way to a new minimum: 100 becomes 150 when the minimum is set to 150. A
    // maximum of 0 stays unlimited.
    if (m_maxWidth > 0 && m_maxWidth < m_minWidth)
        m_maxWidth = m_minWidth;
    Changed();
}

void TSizeConstraints::SetMinHeight(int value)
{
    value = std::max(value, 0);
    if (value == m_minHeight)
        return;
    m_minHeight = value;
    if (m_maxHeight > 0 && m_maxHeight < m_minHeight)
        m_maxHeight = m_minHeight;
    Changed();
}

void TSizeConstraints::SetMaxWidth(int value)
{
    value = std::max(value, 0);
    // Here the new value gives way: 50 against a minimum of 80 is stored as 80.
    if (value > 0 && value < m_minWidth)
        value = m_minWidth;
    if (value == m_maxWidth)
        return;
    m_maxWidth = value;
    Changed();
}

void TSizeConstraints::SetMaxHeight(int value)
{
    value = std::max(value, 0);
    if (value > 0 && value < m_minHeight)
        value = m_minHeight;
    if (value == m_maxHeight)
        return;
    m_maxHeight = value;
    Changed();
}

void TSizeConstraints::Constrain(int& width, int& height) const
{
    if (m_maxWidth > 0 && width > m_maxWidth)
        width = m_maxWidth;
    // Even with no minimum set, a negative width comes out as 0.
    if (width < m_minWidth)
        width = m_minWidth;
    if (m_maxHeight > 0 && height > m_maxHeight)
        height = m_maxHeight;
    if (height < m_minHeight)
        height = m_minHeight;
}

void TSizeConstraints::AssignTo(TPersistent* dest)
{
    auto* other = dynamic_cast<TSizeConstraints*>(dest);
    if (!other)
    {
        TPersistent::AssignTo(dest);
        return;
    }
    // Copied past the setters, which would check each value against the old limits and report one
    // by one; OnChange runs once, after all four are in place.
    other->m_minWidth = m_minWidth;
    other->m_minHeight = m_minHeight;
    other->m_maxWidth = m_maxWidth;
    other->m_maxHeight = m_maxHeight;
    other->Changed();
}

void TSizeConstraints::Changed()
{
    if (OnChange)
        OnChange();
}
