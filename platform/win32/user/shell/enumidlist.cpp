/*
 * Hands out copies of item bytes from a snapshot, each finished into a list of its own. Next, Skip
 * and Reset share one position, which never passes the end.
 */
#include "shell/enumidlist.h"

#include <algorithm>

namespace win32::shell
{

EnumIdList::EnumIdList(std::vector<std::string> items) : items_(std::move(items)) {}

HRESULT EnumIdList::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumIDList)
    {
        *ppv = static_cast<IEnumIDList*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT EnumIdList::Next(ULONG celt, PITEMID_CHILD* rgelt, ULONG* pceltFetched)
{
    // The count may be left out only for a single item, where the return code already tells
    // whether one came.
    if (!rgelt || (celt > 1 && !pceltFetched))
        return E_POINTER;
    ULONG fetched = 0;
    while (fetched < celt && next_ < items_.size())
    {
        PITEMID_CHILD item = FinishList(items_[next_]);
        if (!item)
            break;
        // The position moves only once the item exists, so one that could not be made is tried
        // again by the next call.
        rgelt[fetched++] = item;
        ++next_;
    }
    if (pceltFetched)
        *pceltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
}

HRESULT EnumIdList::Skip(ULONG celt)
{
    // With 5 items and the position at 3, Skip(4) stops at 5 and answers S_FALSE.
    const size_t left = items_.size() - next_;
    next_ += std::min<size_t>(celt, left);
    return celt <= left ? S_OK : S_FALSE;
}

HRESULT EnumIdList::Reset()
{
    next_ = 0;
    return S_OK;
}

HRESULT EnumIdList::Clone(IEnumIDList** ppenum)
{
    if (!ppenum)
        return E_POINTER;
    auto* copy = new EnumIdList(items_);
    copy->next_ = next_;
    *ppenum = copy;
    return S_OK;
}

} // namespace win32::shell
