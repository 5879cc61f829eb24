/*
 * Walks a private array of FORMATETC records through a COM enumerator. CreateFormatEnumerator
 * checks the arguments and turns a failed allocation into an HRESULT; Clone goes through it as
 * well, then carries its position over. Next and Skip move the same position, and the object
 * deletes itself with its last reference.
 */
#include "CEnumFormatEtc.h"

#include <algorithm>
#include <climits>
#include <new>

CEnumFormatEtc::CEnumFormatEtc(const FORMATETC* descriptions, int count)
    : m_count(count), m_descriptions(new FORMATETC[size_t(count)])
{
    for (int i = 0; i < count; ++i)
    {
        m_descriptions[i] = descriptions[i];
        m_descriptions[i].ptd = nullptr;
    }
}

CEnumFormatEtc::~CEnumFormatEtc()
{
    delete[] m_descriptions;
}

HRESULT CEnumFormatEtc::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumFORMATETC)
    {
        *ppvObject = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CEnumFormatEtc::AddRef()
{
    return ++m_refs;
}

ULONG CEnumFormatEtc::Release()
{
    // Kept in a local because the members are gone after the delete.
    const ULONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

HRESULT CEnumFormatEtc::Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched)
{
    if (celt == 0 || !rgelt)
        return E_INVALIDARG;
    ULONG copied = 0;
    // With 3 records and the position at 2, Next(5) copies one, reports 1 and returns S_FALSE.
    while (copied < celt && m_position >= 0 && m_position < m_count)
        rgelt[copied++] = m_descriptions[m_position++];
    if (pceltFetched)
        *pceltFetched = copied;
    return copied == celt ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Skip(ULONG celt)
{
    // The position saturates instead of wrapping, so a huge skip stays past the end.
    const long long next = std::min<long long>((long long)m_position + celt, INT_MAX);
    m_position = int(next);
    // Landing exactly on the end still succeeds: over 3 records from 0, Skip(3) gives S_OK and
    // Skip(4) S_FALSE.
    return m_position > m_count ? S_FALSE : S_OK;
}

HRESULT CEnumFormatEtc::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT CEnumFormatEtc::Clone(IEnumFORMATETC** ppenum)
{
    const HRESULT hr = CreateFormatEnumerator(UINT(m_count), m_descriptions, ppenum);
    if (hr == S_OK)
        static_cast<CEnumFormatEtc*>(*ppenum)->m_position = m_position;
    return hr;
}

HRESULT CreateFormatEnumerator(UINT count, FORMATETC* descriptions, IEnumFORMATETC** out)
{
    // These failures leave *out untouched, while running out of memory sets it to null.
    if (count == 0 || !descriptions || !out || count > INT_MAX)
        return E_INVALIDARG;
    try
    {
        *out = new CEnumFormatEtc(descriptions, int(count));
    }
    catch (const std::bad_alloc&)
    {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
