/*
 * Finds the map's own copy of a key; rKey stays unchanged on a miss.
 */
#include "CMapStringToPtr.h"

BOOL CMapStringToPtr::LookupKey(LPCSTR key, LPCSTR& rKey) const
{
    auto* self = const_cast<CMap<CString, const CString&, void*, void*>*>(&m_map);
    // PLookup is not const but only searches, so the map is not changed here.
    auto* pair = self->PLookup(CString(key));
    if (!pair)
        return FALSE;
    rKey = pair->key.GetString();
    return TRUE;
}
