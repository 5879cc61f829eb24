/*
 * Empties the set by reading its first member afresh each round, so destructors may change it
 * meanwhile.
 */
#include "GcComponentSet.h"

#include "GcComponent.h"

void GcComponentSet::DeleteAll()
{
    while (!m_members.empty())
    {
        GcComponent* member = *m_members.begin();
        m_members.erase(m_members.begin());
        delete member;
    }
}
