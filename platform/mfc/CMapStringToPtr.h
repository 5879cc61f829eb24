// A map from strings (compared exactly) to untyped pointers, which it never owns.
#pragma once
#include "CMap.h"
#include "CString.h"

#include <functional>

// Wraps a CMap keyed by CString so that callers can pass plain C strings, each turned into a
// temporary CString for the call. The hash specialisation must come before the CMap member that
// needs it, and it hashes the string's text so that equal strings share a hash.
template <> struct std::hash<CString>
{
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};

class CMapStringToPtr : public CObject
{
  public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : m_map(nBlockSize) {}

    INT_PTR GetCount() const { return m_map.GetCount(); }
    INT_PTR GetSize() const { return m_map.GetCount(); }
    BOOL IsEmpty() const { return m_map.IsEmpty(); }
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) { m_map.InitHashTable(hashSize, bAllocNow); }

    BOOL Lookup(LPCSTR key, void*& rValue) const { return m_map.Lookup(CString(key), rValue); }
    BOOL LookupKey(LPCSTR key, LPCSTR& rKey) const;
    // An unknown key is added with a null pointer; use Lookup to ask without adding.
    void*& operator[](LPCSTR key) { return m_map[CString(key)]; }
    void SetAt(LPCSTR key, void* newValue) { m_map.SetAt(CString(key), newValue); }
    BOOL RemoveKey(LPCSTR key) { return m_map.RemoveKey(CString(key)); }
    // Drops the entries only; the objects pointed to remain the caller's to free.
    void RemoveAll() { m_map.RemoveAll(); }

    POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
    void GetNextAssoc(POSITION& rNextPosition, CString& rKey, void*& rValue) const
    {
        m_map.GetNextAssoc(rNextPosition, rKey, rValue);
    }

  private:
    CMap<CString, const CString&, void*, void*> m_map;
};
