/*
 * Holds the refresh of the item back while an update block is open.
 */
#include "TListSubItems.h"

#include "TListItem.h"

void TListSubItems::Changed()
{
    TStringList::Changed();
    if (GetUpdateCount() == 0)
        m_item->SubItemsChanged();
}
