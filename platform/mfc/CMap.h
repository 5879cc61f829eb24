// A hash map from keys to values, with the iteration by POSITION of the library's maps (in the
// order the keys were first added).
#pragma once
#include "CObject.h"

#include <functional>
#include <memory>
#include <unordered_map>

// Finds pairs by key through a hash index and walks them in order through a doubly linked list
// threaded through the same pairs. The index owns each CPair by unique_ptr, so a pair keeps its
// address when the table rehashes, and the list and any POSITION can point straight at it. Every
// change must keep index and list in step: Find appends to both, RemoveKey unlinks and then
// erases.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject
{
  public:
    // The POSITION handed to callers is this node itself, seen through its __POSITION base.
    struct CPair : __POSITION
    {
        KEY key{};
        VALUE value{};
        CPair* pNext = nullptr;
        CPair* pPrev = nullptr;
    };

    explicit CMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_index.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_index.empty(); }
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
    {
        (void)bAllocNow;
        m_index.reserve(hashSize);
    }

    // A miss returns FALSE and leaves rValue as it was; nothing is added, unlike operator[].
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return FALSE;
        rValue = it->second->value;
        return TRUE;
    }
    CPair* PLookup(ARG_KEY key)
    {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : it->second.get();
    }
    // A missing key is added with a value-initialised value (null for a pointer), so reading
    // through this can grow the map.
    VALUE& operator[](ARG_KEY key) { return Find(key)->value; }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { Find(key)->value = newValue; }
    BOOL RemoveKey(ARG_KEY key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return FALSE;
        // Unlinking comes before the erase, because the erase destroys the pair. With A, B, C in
        // the list, removing B sets A's pNext to C and C's pPrev to A.
        CPair* p = it->second.get();
        if (p->pPrev)
            p->pPrev->pNext = p->pNext;
        else
            m_pFirst = p->pNext;
        if (p->pNext)
            p->pNext->pPrev = p->pPrev;
        else
            m_pLast = p->pPrev;
        m_index.erase(it);
        return TRUE;
    }
    void RemoveAll()
    {
        m_index.clear();
        m_pFirst = m_pLast = nullptr;
    }

    POSITION GetStartPosition() const { return m_pFirst; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        CPair* p = static_cast<CPair*>(rNextPosition);
        if (!p)
        {
            rNextPosition = nullptr;
            return;
        }
        rKey = p->key;
        rValue = p->value;
        // The position has moved on before the caller sees the pair, so the pair just returned may
        // be removed during a walk; removing the one rNextPosition now names would leave it
        // dangling.
        rNextPosition = p->pNext;
    }

  private:
    CPair* Find(ARG_KEY key)
    {
        auto it = m_index.find(key);
        if (it != m_index.end())
            return it->second.get();
        auto pair = std::make_unique<CPair>();
        pair->key = key;
        CPair* p = pair.get();
        p->pPrev = m_pLast;
        if (m_pLast)
            m_pLast->pNext = p;
        else
            m_pFirst = p;
        m_pLast = p;
        m_index.emplace(key, std::move(pair));
        return p;
    }

    std::unordered_map<KEY, std::unique_ptr<CPair>> m_index;
    CPair* m_pFirst = nullptr;
    CPair* m_pLast = nullptr;
};
