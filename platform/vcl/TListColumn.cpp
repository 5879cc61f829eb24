/*
 * Holds a column's settings and reports each change to the owning TListColumns, which updates the
 * window. That update sends the width too, so setters refresh m_width first.
 */
#include "TListColumn.h"

#include "TListColumns.h"

void TListColumn::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TListColumn*>(source))
    {
        m_caption = other->m_caption;
        m_width = other->GetWidth();
        m_alignment = other->m_alignment;
        m_owner->ColumnChanged(this);
        return;
    }
    TPersistent::Assign(source);
}

void TListColumn::SetCaption(const AnsiString& value)
{
    if (value == m_caption)
        return;
    // If the user dragged a column from 50 to 120, sending the stale 50 would undo it.
    m_width = GetWidth();
    m_caption = value;
    m_owner->ColumnChanged(this);
}

int TListColumn::GetWidth() const
{
    return m_owner->ColumnWidth(this, m_width);
}

void TListColumn::SetWidth(int value)
{
    // Not compared with m_width, which may be stale after a drag.
    m_width = value;
    m_owner->ColumnChanged(this);
}

void TListColumn::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_width = GetWidth();
    m_alignment = value;
    m_owner->ColumnChanged(this);
}

int TListColumn::GetIndex() const
{
    return m_owner->IndexOf(this);
}
