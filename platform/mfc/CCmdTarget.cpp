/*
 * Searches message tables from an object's own class towards its bases and runs the handlers that
 * match. OnCmdMsg repeats the search after each handler that declines, until one accepts or the
 * tables end.
 */
#include "CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace
{
// The null pfn ends a table, so the search finds nothing here and then asks NoBase, whose null
// ends the chain.
const AFX_MSGMAP_ENTRY kNoEntries[] = {{0, 0, 0, 0, nullptr, nullptr}};
const AFX_MSGMAP* NoBase()
{
    return nullptr;
}
const AFX_MSGMAP kCmdTargetMap = {&NoBase, &kNoEntries[0]};

bool Matches(const AFX_MSGMAP_ENTRY& e, UINT nMessage, UINT nCode, UINT nID)
{
    // A variable still 0 must not match, or its row would catch message 0.
    if (e.pnRegistered)
        return *e.pnRegistered != 0 && *e.pnRegistered == nMessage;
    return e.nMessage == nMessage && e.nCode == nCode && nID >= e.nID && nID <= e.nLastID;
}
} // namespace

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
    return &kCmdTargetMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID,
                                                     const AFX_MSGMAP_ENTRY* pAfter) const
{
    bool skipping = pAfter != nullptr;
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e)
        {
            if (skipping)
            {
                // Skips up to and including pAfter, so the search resumes at the row behind it,
                // going on into the base tables.
                skipping = e != pAfter;
                continue;
            }
            if (Matches(*e, nMessage, nCode, nID))
                return e;
        }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nMessage, UINT nCode, UINT nID, AFX_MSGCALL& call)
{
    for (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(nMessage, nCode, nID); e;
         e = FindMessageEntry(nMessage, nCode, nID, e))
    {
        call.nID = nID;
        call.nCode = nCode;
        if (e->pfn(this, call))
            return TRUE;
    }
    return FALSE;
}
